# The same test again at the device pixel ratios of common screens, each a run of its own: Qt reads
# QT_SCALE_FACTOR once, when the application starts. Each run runs the test once more for each
# set of faces of a Debian desktop (theRuleHoldsInEachDesktopFontSet): minutes in the sanitizer
# tree.
set_tests_properties(tst_boxfont PROPERTIES TIMEOUT 600)
foreach(scale IN ITEMS 1.25 1.5 2)
    add_test(NAME tst_boxfont_scale_${scale} COMMAND tst_boxfont
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set_tests_properties(tst_boxfont_scale_${scale} PROPERTIES
        ENVIRONMENT "${VETRINK_TEST_ENVIRONMENT};QT_SCALE_FACTOR=${scale}" TIMEOUT 600)
endforeach()
