// The text the standard error box shows for an error's message, wherever it is shown.

#pragma once

#include <string>
#include <string_view>

// The message with a full stop added when its last character sorts after the full stop, as the
// standard error box shows it. On UTF-8 bytes: the last byte of a letter beyond ASCII sorts after
// it, as the letter itself does.
std::string errorText(std::string_view message);
