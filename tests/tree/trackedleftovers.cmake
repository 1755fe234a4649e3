# Fails when git tracks a leftover of a merge or a patch (*.orig, *.rej, a merge
# tool's *_BACKUP_<pid>*, *_BASE_<pid>*, *_LOCAL_<pid>*, *_REMOTE_<pid>* copies)
# or an editor's backup (*~): such a copy goes stale unseen and turns up in every
# search of the sources, and where a target takes every source of its folder it
# is even compiled. Outside a git checkout (a source
# archive) there is nothing to judge, which the test reports as a skip.
# cmake -DGIT=<git> -DSOURCE=<source folder> -P trackedleftovers.cmake
if(NOT GIT)
  message("no git to ask: not judged")
  return()
endif()
execute_process(
  COMMAND ${GIT} -C ${SOURCE} rev-parse --is-inside-work-tree
  RESULT_VARIABLE code
  OUTPUT_QUIET ERROR_QUIET)
if(NOT code STREQUAL "0")
  message("${SOURCE} is no git checkout: not judged")
  return()
endif()
execute_process(
  COMMAND ${GIT} -C ${SOURCE} ls-files -- "*.orig" "*.rej" "*~" "*_BACKUP_[0-9]*" "*_BASE_[0-9]*" "*_LOCAL_[0-9]*"
          "*_REMOTE_[0-9]*"
  RESULT_VARIABLE code
  OUTPUT_VARIABLE tracked
  ERROR_VARIABLE error)
if(NOT code STREQUAL "0")
  message(FATAL_ERROR "git ls-files failed (${code}): ${error}")
endif()
if(NOT tracked STREQUAL "")
  message(FATAL_ERROR "git tracks leftovers of a merge, a patch or an editor; remove them:\n${tracked}")
endif()
message(STATUS "no tracked leftovers")
