// Showing a dialog modally through one place, so that tests can stand in for the showing.

#pragma once

#include <functional>

class QDialog;

// Shows `dialog` modally and returns its result. Every modal showing of the program goes through
// here, so a test can replace it.
int showModal(QDialog& dialog);

// Replaces the showing: `hook` is called instead with the dialog (shown or not, as it likes) and
// its return value is the result. An empty function brings the real showing back.
void setModalHookForTesting(std::function<int(QDialog&)> hook);
