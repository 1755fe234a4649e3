# Fails when git tracks a leftover of a merge or a patch (*.orig, *.rej) or an
# editor's backup (*~): such a copy builds nowhere, so it goes stale unseen and
# turns up in every search of the sources. Outside a git checkout (a source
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
  COMMAND ${GIT} -C ${SOURCE} ls-files -- "*.orig" "*.rej" "*~"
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
