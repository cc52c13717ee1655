# The opening of an address without a handler of the program's own goes through the platform's
# services, which the offscreen platform lacks: a probe program opens it on X, in an X server the
# test starts, where a stand-in for the desktop's opener is first on the search path.
add_executable(address_opener_probe ${CMAKE_CURRENT_SOURCE_DIR}/components/address_opener_probe.cpp)
set_target_properties(address_opener_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(address_opener_probe PRIVATE vetrink_components)
add_dependencies(tst_addressopener address_opener_probe)
target_compile_definitions(tst_addressopener PRIVATE
    ADDRESS_OPENER_PROBE="$<TARGET_FILE:address_opener_probe>")
