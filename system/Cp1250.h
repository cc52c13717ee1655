// Converting text between Qt's strings and code page 1250, the bytes in which the word list, the
// template line and the typed text are held.

#pragma once

#include <string>
#include <string_view>

class QString;

// Conversion between Qt's text and the single-byte Central European code page 1250 (windows-1250)
// in which the word list, the template line and the typed text are held and compared. Not a
// general codec: it knows this one code page only.

// The byte every character that code page 1250 cannot hold becomes. It is 0x1A, the byte that ends
// the word-list data, so no template line ever contains it and an unencodable typed character can
// never match. Surrogate pairs count as one character and give one byte.
inline constexpr char kUnencodableCp1250Byte = '\x1A';

std::string toCp1250(const QString& text);

// The five bytes that code page 1250 leaves undefined (0x81, 0x83, 0x88, 0x90, 0x98) decode to the
// C1 control characters of the same value (U+0081 ...), which encode back to the same byte.
QString fromCp1250(std::string_view bytes);
