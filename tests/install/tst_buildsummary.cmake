# Runs build.sh test, copied beside a project of its own whose tests are the probes below, run as
# the project's tests are (SkipRules.cmake).
foreach(probe IN ITEMS qt gtest)
    add_executable(summary_probe_${probe} ${CMAKE_CURRENT_SOURCE_DIR}/install/summary_probe_${probe}.cpp)
    set_target_properties(summary_probe_${probe} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_dependencies(tst_buildsummary summary_probe_${probe})
endforeach()
target_link_libraries(summary_probe_qt PRIVATE Qt6::Test)
target_link_libraries(summary_probe_gtest PRIVATE GTest::gtest_main)
target_compile_definitions(tst_buildsummary PRIVATE
    VETRINK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    SUMMARY_PROBE_QT="$<TARGET_FILE:summary_probe_qt>"
    SUMMARY_PROBE_GTEST="$<TARGET_FILE:summary_probe_gtest>")
