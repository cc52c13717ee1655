# Qt's private application class: the test plays the X session manager's save request through it.
target_link_libraries(tst_terminationsignals PRIVATE Qt6::GuiPrivate)
