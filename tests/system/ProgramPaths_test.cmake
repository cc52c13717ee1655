# A small program that reports its own directory, run by the test through a link and as a copy.
vetrink_add_probe(ProgramPaths_test program_directory_probe system/program_directory_probe.cpp
    vetrink_system)
target_compile_definitions(ProgramPaths_test PRIVATE
    PROGRAM_DIRECTORY_PROBE="$<TARGET_FILE:program_directory_probe>")
if(VETRINK_USER_SETTINGS)
    target_compile_definitions(ProgramPaths_test PRIVATE VETRINK_USER_SETTINGS)
endif()
# The real program is run in folders of any name under the C, C.UTF-8, sk_SK.UTF-8 and
# sk_SK.ISO-8859-2 locales. The two Slovak ones are made here, into the build tree, from the
# locale sources of Debian's locales package, so that the test needs no locale of the machine's
# and nothing done as root; the program finds them through LOCPATH.
set(VETRINK_TEST_LOCALES ${CMAKE_BINARY_DIR}/tests/locales CACHE INTERNAL "the test locales")
find_program(VETRINK_LOCALEDEF localedef REQUIRED)
add_custom_command(
    OUTPUT ${VETRINK_TEST_LOCALES}/sk_SK.UTF-8/LC_CTYPE
        ${VETRINK_TEST_LOCALES}/sk_SK.ISO-8859-2/LC_CTYPE
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VETRINK_TEST_LOCALES}
    COMMAND ${VETRINK_LOCALEDEF} -i sk_SK -f UTF-8 ${VETRINK_TEST_LOCALES}/sk_SK.UTF-8
    COMMAND ${VETRINK_LOCALEDEF} -i sk_SK -f ISO-8859-2 ${VETRINK_TEST_LOCALES}/sk_SK.ISO-8859-2
    COMMENT "Making the test locales sk_SK.UTF-8 and sk_SK.ISO-8859-2")
add_custom_target(vetrink_test_locales
    DEPENDS ${VETRINK_TEST_LOCALES}/sk_SK.UTF-8/LC_CTYPE
        ${VETRINK_TEST_LOCALES}/sk_SK.ISO-8859-2/LC_CTYPE)
add_dependencies(ProgramPaths_test vetrink_test_locales vetrink)
target_compile_definitions(ProgramPaths_test PRIVATE VETRINK_TEST_LOCALES="${VETRINK_TEST_LOCALES}")

# Runs the test `name` once more under each locale other than the default C.UTF-8, for tests that
# pin texts byte for byte (tst_settings, cp1250_test): they must hold under every locale.
function(vetrink_add_locale_runs name)
    foreach(locale C sk_SK.UTF-8 sk_SK.ISO-8859-2)
        add_test(NAME ${name}@${locale} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
        set_tests_properties(${name}@${locale} PROPERTIES TIMEOUT 120 ENVIRONMENT
            "QT_QPA_PLATFORM=offscreen;LC_ALL=${locale};LANG=${locale};TZ=UTC;LOCPATH=${VETRINK_TEST_LOCALES}")
    endforeach()
    add_dependencies(${name} vetrink_test_locales)
endfunction()
