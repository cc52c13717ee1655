# The settings save as a program of its own, killed at chosen system calls through strace.
add_executable(profile_save_probe ${CMAKE_CURRENT_SOURCE_DIR}/system/profile_save_probe.cpp)
set_target_properties(profile_save_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(profile_save_probe PRIVATE vetrink_system)
# Only Qt Core is used: the probe starts fast, so the hundred staged runs take little time.
target_link_options(profile_save_probe PRIVATE -Wl,--as-needed)
add_dependencies(ProfileFile_test profile_save_probe)
find_program(VETRINK_STRACE strace)
if(NOT VETRINK_STRACE)
    set(VETRINK_STRACE "")
endif()
target_compile_definitions(ProfileFile_test PRIVATE
    PROFILE_SAVE_PROBE="$<TARGET_FILE:profile_save_probe>" STRACE_PROGRAM="${VETRINK_STRACE}")
