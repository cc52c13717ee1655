# Switching accessibility on, as a screen reader does, takes Qt's platform interface.
target_link_libraries(tst_gauge PRIVATE Qt6::GuiPrivate)
