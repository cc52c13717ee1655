// The fonts of the forms: Windows faces with Debian stand-ins, and a size at which a whole line
// fits a box.

#pragma once

#include <QFont>

class QLineEdit;

// The Windows face `family` at a character height of `pixels`, with the Debian face of about the
// same metrics behind it (Liberation Mono for "Courier New", Liberation Sans for the others), so
// that texts take about the widths the forms were laid out for. The Windows name leads where the
// system has that face and is left out where it has not. "Courier New" always resolves to a
// fixed-pitch face: DejaVu Sans Mono, or whichever the system holds, when Liberation Mono is
// missing.
QFont windowsFont(const char* family, int pixels);

// Whether the system has a face of the name itself, not only one that stands in for it. The
// system's faces are read once, at the first question.
bool faceInstalled(const QString& family);

// `font` at the largest pixel size, its own or below, at which `count` of the widest printable
// characters of code page 1250 fit in the text area of `edit`, so that a line of that many
// characters shows whole and never scrolls. For a box that does not have the font yet: it is laid
// out once, at the size it keeps.
QFont fittedFont(const QLineEdit& edit, QFont font, int count);

// `font` at its own pixel size with full hinting, which rounds every advance of a fixed-pitch
// face to a whole pixel, where `count` characters fit so in `edit`; otherwise fittedFont(). Full
// hinting lets a box of the forms keep the character height it was laid out with.
QFont fittedBoxFont(const QLineEdit& edit, QFont font, int count);

// Makes `font` the application's font until it goes, and then gives the application back its own
// font. For building forms whose controls all have a font of the form's: a new line edit lays out
// its empty text in the application's font before it takes its parent's, and would load a face
// that nothing on the forms draws.
class TFormFontScope {
public:
    explicit TFormFontScope(const QFont& font);
    ~TFormFontScope();
    TFormFontScope(const TFormFontScope&) = delete;
    TFormFontScope& operator=(const TFormFontScope&) = delete;

private:
    QFont m_saved;
};
