# The settings save as a program of its own, killed at chosen system calls through strace.
vetrink_add_probe(ProfileFile_test profile_save_probe system/profile_save_probe.cpp vetrink_system)
# Only Qt Core is used: the probe starts fast, so the hundred staged runs take little time.
target_link_options(profile_save_probe PRIVATE -Wl,--as-needed)
find_program(VETRINK_STRACE strace)
if(NOT VETRINK_STRACE)
    set(VETRINK_STRACE "")
endif()
target_compile_definitions(ProfileFile_test PRIVATE
    PROFILE_SAVE_PROBE="$<TARGET_FILE:profile_save_probe>" STRACE_PROGRAM="${VETRINK_STRACE}")
