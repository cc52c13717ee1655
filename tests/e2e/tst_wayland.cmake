# The real program on a headless Wayland compositor: it needs the program built and exits with 77
# (skipped) when sway or wtype is missing.
add_dependencies(tst_wayland vetrink)
set_tests_properties(tst_wayland PROPERTIES TIMEOUT 120)
