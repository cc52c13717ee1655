// Text colours that read on what is behind them, whatever the desktop's colour scheme.

#pragma once

#include <QColor>

// The forms name the desktop's colours (the face of windows and dialogs, the ground of edit boxes
// and the text on them) beside fixed ones (a yellow box, a red box, navy links). The desktop's
// colours are the palette's roles, which the scheme in use gives: the face is Window, an edit
// box's ground is Base, and the text is WindowText on a face and Text in an edit box. These
// helpers choose the text colour wherever a fixed colour meets one of the scheme's.

// The least contrast of text against its ground (WCAG 2's level AA for text).
inline constexpr double kLeastTextContrast = 4.5;

// The luminance of a colour relative to white, 0 for black to 1 for white (WCAG 2).
double relativeLuminance(const QColor& color);

// The contrast of two colours, from 1 (the same) to 21 (black and white).
double contrastRatio(const QColor& first, const QColor& second);

// The text colour for a fixed ground: black or white, whichever stands out more on it.
QColor textColourOn(const QColor& ground);

// The contrast a text colour is brought to when it has to be changed (WCAG 2's level AAA): the
// thin strokes of a small face, smoothed into the ground, still stand out by the least contrast.
inline constexpr double kToneTextContrast = 7.0;

// A fixed text colour on a ground the scheme gives: the colour itself where it reads, otherwise
// the same hue made lighter or darker until it reads well.
QColor readableOn(const QColor& ink, const QColor& ground);
