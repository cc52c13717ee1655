# The light scheme is Qt's own as Fusion draws it, whatever style the desktop would choose.
set_property(TEST tst_colours APPEND PROPERTY ENVIRONMENT QT_STYLE_OVERRIDE=Fusion)
