// The fonts of the forms: Windows faces with Debian stand-ins, and a size at which a whole line
// fits a box.

#pragma once

#include <QFont>

class QLineEdit;

// The Windows face `family` at a character height of `pixels`, under one name: the Windows face
// where the system has it, otherwise the first installed of the Debian faces of about its metrics
// (Liberation Mono, Cousine, then DejaVu Sans Mono for "Courier New"; Liberation Sans for the
// others), so that texts take about the widths the forms were laid out for. Where none is
// installed, the first of them for fontconfig to give a face for; "Courier New" then asks for a
// fixed-pitch one.
QFont windowsFont(const char* family, int pixels);

// Whether the system has a face of the name itself, not only one that stands in for it. The
// system's faces are read once, at the first question.
bool faceInstalled(const QString& family);

// `font` at the largest pixel size, its own or below, at which `count` of the widest printable
// characters of code page 1250 fit in the text area of `edit`, so that a line of that many
// characters shows whole and never scrolls: the line's advances leave room for the cursor, and the
// ink of any last letter, drawn at the edit's device pixel ratio, stays in the rectangle the line
// edit clips its text to. For a box that does not have the font yet: it is laid out once, at the
// size it keeps.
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
