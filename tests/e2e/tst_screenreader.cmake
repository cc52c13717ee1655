# The real program read through the accessibility bus. It needs the program built, reads the bus
# with libatspi (without it the test is built to report itself skipped) and exits with 77
# (skipped) when the X server, the buses or the typist are missing.
add_dependencies(tst_screenreader vetrink)
pkg_check_modules(VETRINK_ATSPI IMPORTED_TARGET atspi-2 gobject-2.0)
if(VETRINK_ATSPI_FOUND)
    target_link_libraries(tst_screenreader PRIVATE PkgConfig::VETRINK_ATSPI)
    target_compile_definitions(tst_screenreader PRIVATE VETRINK_HAVE_ATSPI)
endif()
set_tests_properties(tst_screenreader PROPERTIES TIMEOUT 120)
