# The real program in a real X server: it needs the program built and exits with 77 (skipped) when
# Xvfb or xdotool is missing.
add_dependencies(tst_openaddress vetrink)
set_tests_properties(tst_openaddress PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
