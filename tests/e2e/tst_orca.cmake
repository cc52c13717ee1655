# The real program read by the real Orca. It needs the program built and exits with 77 (skipped)
# when the X server, the window manager, the buses, the typist, speech-dispatcher or Orca are
# missing, or when Orca does not start (as when another Orca runs as the same user).
add_dependencies(tst_orca vetrink)
set_tests_properties(tst_orca PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)
