# The real program in a real X server with openbox, its colours from GTK: it needs the program
# built and exits with 77 (skipped) when Xvfb, xdotool, xprop, ImageMagick's import, openbox or
# Qt's GTK platform theme (qt6-gtk-platformtheme) is missing.
add_dependencies(tst_desktopscheme vetrink)
set_tests_properties(tst_desktopscheme PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
