# Accessibility switched on for real, as a screen reader does (tests/support/AccessibilityOn.h):
# Qt on X in a private server, with its screen-reader bridge told that a reader is enabled.
set_tests_properties(tst_gauge PROPERTIES
    ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:xcb;QT_LINUX_ACCESSIBILITY_ALWAYS_ON=set:1")
