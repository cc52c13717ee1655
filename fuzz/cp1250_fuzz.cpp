// Code page 1250 both ways: any bytes decode to text that encodes back to the same bytes, one
// character a byte; any UTF-16 text encodes to one byte a character (a surrogate pair is one),
// and what it encodes to is stable under decoding and encoding again.

#include "system/Cp1250.h"

#include "fuzz/FuzzCheck.h"

#include <QString>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

qsizetype characters(const QString& text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = inputBytes(data, size);
    const QString decoded = fromCp1250(bytes);
    require(decoded.size() == qsizetype(size));
    for (const QChar c : decoded)
        require(c != QChar::ReplacementCharacter && !c.isSurrogate());
    require(toCp1250(decoded) == bytes);

    std::vector<char16_t> units(size / 2);
    if (!units.empty())
        std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
    const QString text = QString::fromUtf16(units.data(), qsizetype(units.size()));
    const std::string encoded = toCp1250(text);
    require(qsizetype(encoded.size()) == characters(text));
    require(toCp1250(fromCp1250(encoded)) == encoded);
    return 0;
}
