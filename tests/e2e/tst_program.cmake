# The real program in a real X server: it needs the program built and exits with 77 (skipped)
# when Xvfb is missing. It talks to the server itself (libxcb) to press the close box.
add_dependencies(tst_program vetrink)
pkg_check_modules(VETRINK_XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(tst_program PRIVATE PkgConfig::VETRINK_XCB)
set_tests_properties(tst_program PROPERTIES TIMEOUT 180)
