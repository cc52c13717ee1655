#pragma once

#include <QFont>

class QLineEdit;

// The Windows face `family` at a character height of `pixels`, with the Debian face of about the
// same metrics behind it (Liberation Mono for "Courier New", Liberation Sans for the others), so
// that texts take about the widths the forms were laid out for. "Courier New" always resolves to
// a fixed-pitch face: DejaVu Sans Mono, or whichever the system holds, when Liberation Mono is
// missing.
QFont windowsFont(const char* family, int pixels);

// The width, in pixels, that a one-line edit box gives its text before it scrolls it sideways:
// the style's contents rectangle less the box's text margins and the 2 pixels Qt's line edit keeps
// clear at either side.
int textAreaWidth(const QLineEdit& edit);

// The width that `count` characters of `font` may take at most, drawn in `edit`: `count` times the
// widest advance among the printable characters of code page 1250, plus the pixel of the cursor
// behind the last one or the part of a letter's ink that reaches past its advance (the caron of
// "ď" in some faces), whichever is more.
qreal widestCharactersWidth(const QFont& font, const QLineEdit& edit, int count);

// Gives `edit` the largest font of its own face, at its own pixel size or below, in which `count`
// of the widest characters fit in its text area, so that a line of that many characters shows
// whole and never scrolls. The font stays as it is where they fit already.
void fitFontToCharacters(QLineEdit& edit, int count);
