# Run by CTest before the tests (see qz_test in QzLibrary.cmake): lists the
# test program's suites and makes one CTest test of each, run in a process
# of its own with --gtest_filter=<suite>.*. A process per test paid the
# sanitizers' and Qt's start-up once per test; a process per suite pays it
# once per suite, and tests of one suite still never share a process with
# another suite's.
#
# Set by the including file: QZ_PROGRAMME, QZ_NOM, QZ_ENV, QZ_DELAI.
if(NOT EXISTS "${QZ_PROGRAMME}")
  add_test("${QZ_NOM}_NOT_BUILT" "${QZ_PROGRAMME}")
  return()
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "${QZ_ENV}" "${QZ_PROGRAMME}" --gtest_list_tests
                OUTPUT_VARIABLE qz_liste ERROR_VARIABLE qz_erreurs RESULT_VARIABLE qz_code
                TIMEOUT 60)
if(NOT qz_code EQUAL 0)
  # The listing failed: a test that runs the program shows why.
  add_test("${QZ_NOM}_NOT_LISTED" "${QZ_PROGRAMME}" --gtest_list_tests)
  set_tests_properties("${QZ_NOM}_NOT_LISTED" PROPERTIES ENVIRONMENT "${QZ_ENV}")
  return()
endif()
string(REPLACE "\n" ";" qz_lignes "${qz_liste}")
foreach(qz_ligne IN LISTS qz_lignes)
  # A suite line starts in the first column: "Suite." or "Prefix/Suite/0."
  # followed by a comment for typed suites.
  if(qz_ligne MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.")
    set(qz_suite "${CMAKE_MATCH_1}")
    add_test("${qz_suite}" "${QZ_PROGRAMME}" "--gtest_filter=${qz_suite}.*")
    # A suite where a test skipped and none failed shows as skipped, not
    # passed (the line is printed by tests/support/test_main.cpp).
    set_tests_properties("${qz_suite}" PROPERTIES TIMEOUT "${QZ_DELAI}" ENVIRONMENT "${QZ_ENV}"
                         SKIP_REGULAR_EXPRESSION "Tests skipped: [0-9]+ \\(none failed\\)")
  endif()
endforeach()
