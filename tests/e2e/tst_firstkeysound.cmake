# The real program in a real X server, its sound device slow to open on purpose: it needs the
# program built and exits with 77 (skipped) when Xvfb or xdotool is missing.
add_dependencies(tst_firstkeysound vetrink)
target_compile_definitions(tst_firstkeysound PRIVATE VETRINK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
set_tests_properties(tst_firstkeysound PROPERTIES TIMEOUT 120)
