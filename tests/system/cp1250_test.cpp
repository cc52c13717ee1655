#include "system/Cp1250.h"

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Python's cp1250 codec has no character for five bytes and replaces them with U+FFFD; Qt's
// windows-1250 decoder gives the C1 control character of the same value, and so do we.
constexpr char16_t kUndefined = 0xFFFD;

// The character of each byte, from
// `python3 -c "print(', '.join('0x%04X' % ord(bytes([b]).decode('cp1250', 'replace'))
//                              for b in range(256)))"`
// clang-format off
constexpr std::array<char16_t, 256> kPythonCp1250 = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007,
    0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,
    0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017,
    0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021,
    0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
// clang-format on

char16_t expectedCharacter(int byte)
{
    const char16_t fromPython = kPythonCp1250[static_cast<std::size_t>(byte)];
    return fromPython == kUndefined ? static_cast<char16_t>(byte) : fromPython;
}

TEST(Cp1250, EveryByteDecodesToItsCharacterAndEncodesBack)
{
    int undefined = 0;
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const std::string bytes(1, static_cast<char>(byte));
        const QString text = fromCp1250(bytes);
        ASSERT_EQ(text.size(), 1);
        EXPECT_EQ(text[0].unicode(), expectedCharacter(byte));
        EXPECT_EQ(toCp1250(text), bytes);
        undefined += kPythonCp1250[static_cast<std::size_t>(byte)] == kUndefined;
    }
    EXPECT_EQ(undefined, 5);
}

TEST(Cp1250, AllBytesInOneStringRoundTrip)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    EXPECT_EQ(toCp1250(fromCp1250(all)), all);
}

TEST(Cp1250, SlovakLettersEncodeToTheirBytes)
{
    // `python3 -c "print('ÁáČčĎďÉéÍíĹĺĽľŇňÓóÔôŔŕŠšŤťÚúÝýŽž'.encode('cp1250').hex())"`
    const std::string expected = "\xC1\xE1\xC8\xE8\xCF\xEF\xC9\xE9\xCD\xED\xC5\xE5\xBC\xBE\xD2\xF2"
                                 "\xD3\xF3\xD4\xF4\xC0\xE0\x8A\x9A\x8D\x9D\xDA\xFA\xDD\xFD\x8E\x9E";
    EXPECT_EQ(toCp1250(QStringLiteral(u"ÁáČčĎďÉéÍíĹĺĽľŇňÓóÔôŔŕŠšŤťÚúÝýŽž")), expected);
}

struct UnencodableRow {
    const char* name;
    QString text;
    std::string expected;
};

QString withUnits(std::initializer_list<char16_t> units)
{
    QString text;
    for (const char16_t unit : units)
        text.append(QChar(unit));
    return text;
}

TEST(Cp1250, EachUnencodableCharacterBecomesOneByteNoTemplateHolds)
{
    const UnencodableRow rows[] = {
        {"Latin-1 letter", QStringLiteral(u"añb"),
            "a\x1A"
            "b"},
        {"Cyrillic", QStringLiteral(u"жж"), "\x1A\x1A"},
        {"surrogate pair", QStringLiteral(u"x😀y"), "x\x1Ay"},
        {"replacement character", withUnits({0xFFFD}), "\x1A"},
        {"lone high surrogate at the end", withUnits({'a', 'b', 0xD800}), "ab\x1A"},
        {"lone high surrogate inside", withUnits({'a', 0xD83D, 'c'}),
            "a\x1A"
            "c"},
        {"lone low surrogate", withUnits({0xDE00, 'q'}), "\x1Aq"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(toCp1250(row.text), row.expected);
    }
    // The byte a typed character becomes when the code page cannot hold it is the one byte that
    // ends the word list, so it is never part of a word.
    EXPECT_EQ(kUnencodableCp1250Byte, '\x1A');
}

// Qt's own windows-1250 converter (ICU's), which the program once built its tables from: the
// program's constant table gives the same character for every byte...
TEST(Cp1250, EveryByteDecodesAsQtsConverterDecodesIt)
{
    QStringDecoder decoder("windows-1250", QStringConverter::Flag::Stateless);
    ASSERT_TRUE(decoder.isValid());
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const char c = static_cast<char>(byte);
        const QString qts = decoder.decode(QByteArrayView(&c, 1));
        ASSERT_EQ(qts.size(), 1);
        EXPECT_EQ(fromCp1250(std::string(1, c)), qts);
    }
}

// ... and the same byte for every code point that the converter maps to a byte and back; every
// other code point (none of the converter's best fits) is unencodable.
TEST(Cp1250, EveryCodePointEncodesAsQtsConverterEncodesIt)
{
    QStringEncoder encoder("windows-1250", QStringConverter::Flag::Stateless);
    QStringDecoder decoder("windows-1250", QStringConverter::Flag::Stateless);
    ASSERT_TRUE(encoder.isValid() && decoder.isValid());
    int mapped = 0;
    for (char32_t point = 0; point <= 0x10FFFF; ++point) {
        if (point >= 0xD800 && point <= 0xDFFF)
            continue; // a lone surrogate is no code point (the table above has those rows)
        // Not QString::fromUcs4, which would drop U+FEFF as a byte order mark.
        QString text;
        if (QChar::requiresSurrogates(point)) {
            text.append(QChar(QChar::highSurrogate(point)));
            text.append(QChar(QChar::lowSurrogate(point)));
        } else {
            text.append(QChar(char16_t(point)));
        }
        const QByteArray qts = encoder.encode(text);
        const bool roundTrip = qts.size() == 1 && decoder.decode(qts) == text;
        mapped += roundTrip;
        const std::string expected
            = roundTrip ? std::string(1, qts[0]) : std::string(1, kUnencodableCp1250Byte);
        if (toCp1250(text) != expected) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(point);
            break;
        }
    }
    EXPECT_EQ(mapped, 256);
}

TEST(Cp1250, EmptyTextsStayEmpty)
{
    EXPECT_EQ(toCp1250(QString()), "");
    EXPECT_TRUE(fromCp1250("").isEmpty());
}

} // namespace
