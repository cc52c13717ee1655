# The word list's letters turn into the same text under every locale.
vetrink_add_locale_runs(cp1250_test)
