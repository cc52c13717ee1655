# The opening of an address without a handler of the program's own goes through the platform's
# services, which the offscreen platform lacks: a probe program opens it on X, in an X server the
# test starts, where a stand-in for the desktop's opener is first on the search path.
vetrink_add_probe(tst_addressopener address_opener_probe components/address_opener_probe.cpp
    vetrink_components)
target_compile_definitions(tst_addressopener PRIVATE
    ADDRESS_OPENER_PROBE="$<TARGET_FILE:address_opener_probe>")
