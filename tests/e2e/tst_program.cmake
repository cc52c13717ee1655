# The real program in a real X server: it needs the program built and exits with 77 (skipped)
# when Xvfb is missing.
add_dependencies(tst_program vetrink)
set_tests_properties(tst_program PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
