# Runs build.sh test, copied beside a project of its own whose tests are the probes below, run as
# the project's tests are (SkipRules.cmake).
vetrink_add_probe(tst_buildsummary summary_probe_qt install/summary_probe_qt.cpp Qt6::Test)
vetrink_add_probe(tst_buildsummary summary_probe_gtest install/summary_probe_gtest.cpp
    GTest::gtest_main)
target_compile_definitions(tst_buildsummary PRIVATE
    VETRINK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    SUMMARY_PROBE_QT="$<TARGET_FILE:summary_probe_qt>"
    SUMMARY_PROBE_GTEST="$<TARGET_FILE:summary_probe_gtest>")
