# Run by CTest before it runs anything (corvelle_discover_test_suites in CorvelleModule.cmake):
# lists the cases of one GoogleTest program and writes one CTest test per test suite into
# CTEST_FILE, each running that suite's cases in one process.
#
# Set before it is included: TEST_EXECUTABLE, CTEST_FILE, TEST_LABELS and TEST_ENVIRONMENT (lists),
# TEST_DESKTOP_SUITES (a regular expression: each suite it matches takes CORVELLE_DESKTOP_SUITE_SLOTS
# of CTest's job slots, a variable the including script sets when CTest reads the tests; empty:
# none) and
# TEST_TIMEOUT (seconds, for a whole suite); TEST_QUICK_SUITES,
# the suites that draw with Qt Quick in their own process: OpenGL on Mesa leaks at exit from a
# module it unloads, where no suppression can match, so their leak check is off, as for the views.

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  TIMEOUT 60
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Could not list the cases of ${TEST_EXECUTABLE} (${result}):\n${output}\n${errors}")
endif()

# A suite's line is its name and a dot, then "  # TypeParam = ..." for a typed suite; a parameterised
# suite is named "Instantiation/Suite" and a typed one "Suite/0". Case lines start with spaces.
string(REPLACE ";" "\\;" output "${output}")
string(REPLACE "\n" ";" lines "${output}")
set(script "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    # Disabled suites stay disabled, as when the program runs on its own.
    if(suite MATCHES "(^|/)DISABLED_")
      continue()
    endif()
    set(processors 1)
    if(NOT TEST_DESKTOP_SUITES STREQUAL "" AND suite MATCHES "${TEST_DESKTOP_SUITES}")
      # Read each time CTest reads the tests, not when they are listed.
      set(processors "\${CORVELLE_DESKTOP_SUITE_SLOTS}")
    endif()
    string(APPEND script
      "add_test([==[${suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES TIMEOUT ${TEST_TIMEOUT} PROCESSORS ${processors}"
      " LABELS [==[${TEST_LABELS}]==]")
    set(environment "${TEST_ENVIRONMENT}")
    list(FIND TEST_QUICK_SUITES "${suite}" quick)
    if(NOT quick EQUAL -1)
      list(APPEND environment "ASAN_OPTIONS=detect_leaks=0")
    endif()
    if(NOT environment STREQUAL "")
      string(APPEND script " ENVIRONMENT [==[${environment}]==]")
    endif()
    string(APPEND script ")\n")
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
