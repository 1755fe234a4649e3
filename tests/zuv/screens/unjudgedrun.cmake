# Runs the screenshot program on the offscreen platform, where it cannot judge
# the windows, and checks its verdict: the skip code for a screen of another
# size than the offscreen one (CTest reports such a run as skipped, never as
# passed), success where the sizes agree.
# cmake -DPROGRAM=<zuv_screens_tests> -DSKIP_CODE=<n> -DADDRESS=<127.0.0.x> -P unjudgedrun.cmake
function(run screen expected)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ZUV_SCREEN=${screen} ZUV_SCREENS_ITF=${ADDRESS}
            LC_ALL=C.UTF-8 TZ=UTC DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-session-bus
            ${PROGRAM} --gtest_filter=TextFit.*
    RESULT_VARIABLE code
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT code STREQUAL expected)
    message(FATAL_ERROR "screen ${screen}: the program ended with ${code}, not ${expected}\n${output}")
  endif()
  message(STATUS "screen ${screen} on the offscreen platform: ${code}")
endfunction()

run(1366x768 ${SKIP_CODE})
run(800x600 0)
