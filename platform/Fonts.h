#pragma once

#include <QFont>

class QLineEdit;

// The Windows face `family` at a character height of `pixels`, with the Debian face of about the
// same metrics behind it (Liberation Mono for "Courier New", Liberation Sans for the others), so
// that texts take about the widths the forms were laid out for. "Courier New" always resolves to
// a fixed-pitch face: DejaVu Sans Mono, or whichever the system holds, when Liberation Mono is
// missing.
QFont windowsFont(const char* family, int pixels);

// Gives `edit` the largest font of its own face, at its own pixel size or below, in which `count`
// of the widest printable characters of code page 1250 fit in its text area, so that a line of
// that many characters shows whole and never scrolls. The font stays as it is where they fit
// already.
void fitFontToCharacters(QLineEdit& edit, int count);
