# The real program in a real X server: it needs the program built, and is skipped when Xvfb or
# xdotool is missing.
add_dependencies(tst_openaddress vetrink)
set_tests_properties(tst_openaddress PROPERTIES TIMEOUT 120)
