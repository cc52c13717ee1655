// The code page 1250 tables, built once from Qt's windows-1250 decoder, and the conversions.

#include "system/Cp1250.h"

#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace {

// Both directions are table look-ups: this runs on every key release, and a table also keeps
// the treatment of lone surrogates and unencodable characters in our hands rather than the
// converter's. The table itself comes from Qt's own windows-1250 decoder, built once.
struct Tables {
    std::array<char16_t, 256> toUnicode{};
    // The upper half, sorted by code unit, for encoding by binary search.
    std::array<std::pair<char16_t, char>, 128> fromUnicode{};

    Tables()
    {
        QStringDecoder decoder("windows-1250", QStringConverter::Flag::Stateless);
        if (!decoder.isValid())
            throw std::runtime_error("The code page windows-1250 is not available");
        for (int byte = 0; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            const QString decoded = decoder.decode(QByteArrayView(&c, 1));
            // A byte the converter has no character for stands for the C1 control character
            // of the same value, as it does in Qt's own table for the undefined bytes.
            toUnicode[byte] = decoded.size() == 1 && decoded[0] != QChar::ReplacementCharacter
                ? decoded[0].unicode()
                : static_cast<char16_t>(byte);
            if (byte >= 0x80)
                fromUnicode[byte - 0x80] = {toUnicode[byte], c};
        }
        std::sort(fromUnicode.begin(), fromUnicode.end());
    }
};

const Tables& tables()
{
    static const Tables instance;
    return instance;
}

char encodeUnit(const Tables& t, char16_t unit)
{
    const auto found = std::lower_bound(t.fromUnicode.begin(), t.fromUnicode.end(),
        std::pair<char16_t, char>{unit, '\0'},
        [](const auto& a, const auto& b) { return a.first < b.first; });
    if (found != t.fromUnicode.end() && found->first == unit)
        return found->second;
    return kUnencodableCp1250Byte;
}

} // namespace

std::string toCp1250(const QString& text)
{
    const Tables& t = tables();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    const QChar* units = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = units[i].unicode();
        if (unit < 0x80) {
            bytes.push_back(static_cast<char>(unit));
        } else if (QChar::isSurrogate(unit)) {
            // A pair is one character outside the code page; a lone half is one as well.
            if (QChar::isHighSurrogate(unit) && i + 1 < size && units[i + 1].isLowSurrogate())
                ++i;
            bytes.push_back(kUnencodableCp1250Byte);
        } else {
            bytes.push_back(encodeUnit(t, unit));
        }
    }
    return bytes;
}

QString fromCp1250(std::string_view bytes)
{
    const Tables& t = tables();
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes)
        *out++ = QChar(t.toUnicode[static_cast<unsigned char>(byte)]);
    return text;
}
