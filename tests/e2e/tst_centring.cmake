# The real program in real X servers, one with a window manager (openbox) and one without: it needs
# the program built and exits with 77 (skipped) when Xvfb, xdotool, xprop, xwininfo or openbox is
# missing.
add_dependencies(tst_centring vetrink)
set_tests_properties(tst_centring PROPERTIES TIMEOUT 120)
