# The word list's letters in the template box, the captions and the error box's texts are the same
# under every locale.
vetrink_add_locale_runs(tst_mainwnd)
