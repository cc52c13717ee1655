// Opening a web or mail address with the desktop's default handler (xdg-open), as the links of
// TAbout do.

#pragma once

#include <functional>
#include <string>

// Opens an address (a web page, a "mailto:" address, a file, ...) with the desktop's default
// handler for it. It hands the address over and returns at once; it neither waits for the handler
// nor reports whether anything opened.

// Starts `xdg-open` detached with the address, UTF-8 text, as its one argument; no shell is
// involved. An address that begins with "-" is not opened, since xdg-open would read it as an
// option. A missing xdg-open or a handler that fails changes nothing.
void openAddress(const std::string& address);

// Replaces the starting of the handler: `opener` receives every address that would be handed to
// xdg-open. An empty function brings the real opener back.
void setOpenerForTesting(std::function<void(const std::string&)> opener);
