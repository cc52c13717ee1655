// Opening a web or mail address with the desktop's default handler, as the links of TAbout do.

#pragma once

#include <string>

// Opens `address`, UTF-8 text such as "http://..." or "mailto:...", with the desktop's default
// handler for its scheme through QDesktopServices, and returns at once: it neither waits for the
// handler nor reports whether anything opened. An address with no scheme is not opened (one that
// begins with "-" would read as an option to the desktop's opener). A URL handler installed with
// QDesktopServices::setUrlHandler() for the scheme receives the address instead; tests catch it so.
void openAddress(const std::string& address);
