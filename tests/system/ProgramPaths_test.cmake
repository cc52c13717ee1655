# A small program that reports its own directory, run by the test through a link and as a copy.
add_executable(program_directory_probe ${CMAKE_CURRENT_SOURCE_DIR}/system/program_directory_probe.cpp)
set_target_properties(program_directory_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(program_directory_probe PRIVATE vetrink_system)
add_dependencies(ProgramPaths_test program_directory_probe)
target_compile_definitions(ProgramPaths_test PRIVATE
    PROGRAM_DIRECTORY_PROBE="$<TARGET_FILE:program_directory_probe>")
if(VETRINK_USER_SETTINGS)
    target_compile_definitions(ProgramPaths_test PRIVATE VETRINK_USER_SETTINGS)
endif()
