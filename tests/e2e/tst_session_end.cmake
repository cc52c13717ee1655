# The real program in a real X server, ended by signals: it needs the program built and exits with
# 77 (skipped) when Xvfb or xdotool is missing.
add_dependencies(tst_session_end vetrink)
set_tests_properties(tst_session_end PROPERTIES TIMEOUT 180)
