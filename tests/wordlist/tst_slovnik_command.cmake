# Runs the command itself, as a user does.
add_dependencies(tst_slovnik_command vetrink-slovnik)
target_compile_definitions(tst_slovnik_command PRIVATE
    VETRINK_SLOVNIK="$<TARGET_FILE:vetrink-slovnik>")
