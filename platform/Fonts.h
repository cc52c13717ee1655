#pragma once

#include <QFont>

// The Windows face `family` at a character height of `pixels`, with the Debian face of about the
// same metrics behind it (Liberation Mono for "Courier New", Liberation Sans for the others), so
// that texts take about the widths the forms were laid out for.
QFont windowsFont(const char* family, int pixels);
