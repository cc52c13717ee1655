# The captions, the settings file and the error box's texts are the same bytes under every locale.
vetrink_add_locale_runs(tst_settings)
