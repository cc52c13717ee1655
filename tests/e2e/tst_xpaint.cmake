# The real program and a plain Qt window in a real X server: it needs both built and exits with 77
# (skipped) when Xvfb or xdotool is missing. The plain window is the start-up benchmark's
# yardstick, built here too, since the sanitizer tree builds no benchmarks.
add_executable(tst_xpaint_plain_window ${CMAKE_SOURCE_DIR}/bench/bare_window.cpp)
target_link_libraries(tst_xpaint_plain_window PRIVATE Qt6::Widgets)
add_dependencies(tst_xpaint vetrink tst_xpaint_plain_window)
set_tests_properties(tst_xpaint PROPERTIES TIMEOUT 120)
