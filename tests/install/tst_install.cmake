# Installs the build into a temporary prefix and runs the installed program in a real X server;
# exits with 77 (skipped) when Xvfb or a checker is missing. It needs everything installed built.
add_dependencies(tst_install vetrink vetrink-slovnik vetrink_icons)
target_link_libraries(tst_install PRIVATE Qt6::Gui)
target_compile_definitions(tst_install PRIVATE
    VETRINK_CMAKE="${CMAKE_COMMAND}"
    VETRINK_BUILD_DIR="${CMAKE_BINARY_DIR}"
    VETRINK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
set_tests_properties(tst_install PROPERTIES TIMEOUT 180)
