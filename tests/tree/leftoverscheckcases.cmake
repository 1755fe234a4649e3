# The leftovers check judged on throwaway repositories: each leftover kind,
# tracked alone, must fail it, and a tree of ordinary names must pass.
# cmake -DGIT=<git> -DCHECK=<trackedleftovers.cmake> -DWORK=<scratch folder> -P leftoverscheckcases.cmake
if(NOT GIT)
  message("no git to ask: not judged")
  return()
endif()

function(judge name expect_fail)
  set(repo "${WORK}/${name}")
  file(REMOVE_RECURSE "${repo}")
  file(MAKE_DIRECTORY "${repo}")
  execute_process(COMMAND ${GIT} init -q "${repo}" RESULT_VARIABLE code)
  if(NOT code STREQUAL "0")
    message(FATAL_ERROR "git init failed in ${repo}")
  endif()
  file(WRITE "${repo}/plain.cpp" "")
  file(WRITE "${repo}/${name}" "")
  execute_process(COMMAND ${GIT} -C "${repo}" add -A RESULT_VARIABLE code)
  execute_process(COMMAND ${CMAKE_COMMAND} -DGIT=${GIT} -DSOURCE=${repo} -P ${CHECK}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_fail AND code STREQUAL "0")
    message(SEND_ERROR "a tracked \"${name}\" passed the leftovers check")
  elseif(NOT expect_fail AND NOT code STREQUAL "0")
    message(SEND_ERROR "the ordinary file \"${name}\" failed the leftovers check: ${err}")
  endif()
  file(REMOVE_RECURSE "${repo}")
endfunction()

foreach(leftover "page.cpp.orig" "page.cpp.rej" "page.cpp~" "page_BACKUP_4711.cpp" "page_BASE_4711.cpp"
                 "page_LOCAL_4711.cpp" "page_REMOTE_4711.cpp")
  judge("${leftover}" TRUE)
endforeach()
foreach(ordinary "BASE_notes.md" "remote_device.cpp" "local_BASE.h")
  judge("${ordinary}" FALSE)
endforeach()
