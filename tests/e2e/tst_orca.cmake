# The real program read by the real Orca. It needs the program built and skips (QSKIP),
# naming the package, when the X server, the window manager, the buses, the typist,
# speech-dispatcher or Orca are missing. Orca runs in a process namespace of its own, so another
# Orca of the same user on the machine does not keep it from starting.
add_dependencies(tst_orca vetrink)
set_tests_properties(tst_orca PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)
