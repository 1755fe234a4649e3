# Runs a test program whose one test hangs, with a watchdog limit of 2 s, and
# checks that the program ends by itself, soon, as a failure, with the line
# that names the hung test.
# cmake -DPROGRAM=<zuv_test_watchdog_check> -P testwatchdogcheck.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ZUV_TEST_WATCHDOG_S=2 ${PROGRAM}
  RESULT_VARIABLE code
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output
  TIMEOUT 120)
if(code MATCHES "timeout")
  message(FATAL_ERROR "the hanging test was not stopped within 120 s\n${output}")
endif()
if(code STREQUAL "0")
  message(FATAL_ERROR "the hanging test's program ended with success\n${output}")
endif()
set(expected "[ WATCHDOG ] TestWatchdog.AHangingTest has not ended within 2 s: taken as hung")
string(FIND "${output}" "${expected}" at)
if(at LESS 0)
  message(FATAL_ERROR "no line \"${expected}\" (the program ended with ${code})\n${output}")
endif()
message(STATUS "stopped as hung, ending with ${code}")
