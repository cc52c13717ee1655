# When CTest counts a test as skipped rather than passed: where it exits with 77 (a program it needs
# is missing, and it says which on a line "SKIP: ..."), or where it skipped every case it has and
# failed none (QSKIP, GTEST_SKIP). A test with some cases skipped passes or fails by the others.
# The test command's summary (build.sh) names both kinds; tst_buildsummary tries these rules with it.
#
# The second kind is told by the last lines of the run: Qt Test's totals (initTestCase and
# cleanupTestCase always run and pass, unless the first was skipped) and GoogleTest's list of
# skipped cases after no passed one. CTest takes a match as a skip even when the test fails, so
# each must end the output: GoogleTest lists failed cases after the skipped ones, and a leak or
# undefined behaviour is reported at exit, after both.
set(VETRINK_SKIPPED_EVERY_CASE
    "Totals: [02] passed, 0 failed, [1-9][0-9]* skipped, [0-9]+ blacklisted, [0-9]+ms\n\\*+ Finished testing of [^\n]+\n$"
    "\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*$")

function(vetrink_skip_rules)
    set_tests_properties(${ARGV} PROPERTIES SKIP_RETURN_CODE 77
        SKIP_REGULAR_EXPRESSION "${VETRINK_SKIPPED_EVERY_CASE}")
endfunction()
