// Writing a component's properties in the program's stored format ("VTKC") and reading them
// back, checked as a whole before anything is applied.

#include "streaming/StoredDescription.h"

#include "streaming/Component.h"
#include "streaming/MemoryStream.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

// A description is "VTKC", a format version byte, then one entry per stored property and a zero
// byte that ends the list; nothing may follow. An entry is a name (length byte 1..63, then an
// identifier), a kind byte and the value: a Boolean byte 0 or 1, a 32-bit little-endian integer,
// or a 32-bit little-endian length and that many bytes (text or raw data).

namespace {

// Turns a component's properties into a compact byte description and back. Both directions ask the
// component for its published properties and, through a CollectingFiler, for those it declares
// itself, and then work from these two lists. Writing builds the description in a stream of its
// own and copies it out at the end. Reading parses all the bytes into entries, matches each with a
// property of the same kind, and only then calls the setters.
constexpr char kMagic[4] = {'V', 'T', 'K', 'C'};
constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kMaxNameLength = 63;

// These numbers are part of the stored format, so changing one would make existing descriptions
// unreadable. TagEnd is met where a name length would stand; as a kind byte, 0 is refused like an
// unknown kind.
enum Tag : std::uint8_t {
    TagEnd = 0,
    TagBoolean = 1,
    TagInteger = 2,
    TagString = 3,
    TagBinary = 4
};

const char* tagName(std::uint8_t tag)
{
    switch (tag) {
    case TagBoolean:
        return "a Boolean";
    case TagInteger:
        return "an integer";
    case TagString:
        return "a text";
    case TagBinary:
        return "a block of bytes";
    default:
        return "an unknown kind";
    }
}

std::uint8_t tagOf(TPropertyKind kind)
{
    switch (kind) {
    case TPropertyKind::Boolean:
        return TagBoolean;
    case TPropertyKind::Integer:
        return TagInteger;
    case TPropertyKind::String:
        break;
    }
    return TagString;
}

// The variant's index is taken as the kind, so both lists must keep the same order: an integer
// value has index 1, which is TPropertyKind::Integer and is stored as 2.
std::uint8_t tagOf(const TPropertyValue& value)
{
    return tagOf(static_cast<TPropertyKind>(value.index()));
}

[[noreturn]] void fail(const std::string& what)
{
    throw StoredDescriptionError("Invalid stored component description: " + what);
}

// Accepts ASCII letters, digits and underscores only, with no digit first: "a1" passes, "1a" does
// not. The writer and the parser share this check, so a name that can be written can also be read.
bool isIdentifier(std::string_view name)
{
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

// Every read is checked against the end first, so a description is never read past its end.
class Cursor {
public:
    // The cursor only borrows the bytes; pointers returned by take are valid as long as the
    // caller's buffer is.
    Cursor(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    { }

    const std::uint8_t* take(std::size_t count, const char* what)
    {
        // The offset never passes the size, so this subtraction cannot wrap. Adding `count` to the
        // offset instead could overflow for a huge stored length where size_t has 32 bits.
        if (count > m_size - m_offset)
            fail("truncated at byte " + std::to_string(m_offset) + " (" + what + " needs "
                + std::to_string(count) + " bytes, " + std::to_string(m_size - m_offset)
                + " left)");
        const std::uint8_t* p = m_data + m_offset;
        m_offset += count;
        return p;
    }
    std::uint8_t byte(const char* what) { return *take(1, what); }
    std::uint32_t u32(const char* what)
    {
        const std::uint8_t* p = take(4, what);
        // Put together byte by byte, so the result does not depend on the machine's byte order: 01
        // 02 00 00 gives 513.
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
            | std::uint32_t(p[3]) << 24;
    }
    std::size_t offset() const { return m_offset; }
    bool atEnd() const { return m_offset == m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
};

// `bytes` points into the buffer being parsed, not to a copy, so that buffer must outlive the
// entry.
struct Entry {
    std::string name;
    std::uint8_t tag;
    TPropertyValue value; // Boolean, integer and text entries
    const std::uint8_t* bytes = nullptr; // block entries
    std::size_t byteCount = 0;
};

std::vector<Entry> parse(const std::uint8_t* data, std::size_t size)
{
    Cursor in(data, size);
    if (std::memcmp(in.take(4, "the format mark"), kMagic, 4) != 0)
        fail("it does not start with the format mark");
    const std::uint8_t version = in.byte("the format version");
    if (version != kVersion)
        fail("format version " + std::to_string(version) + " is not supported");

    std::vector<Entry> entries;
    for (;;) {
        // Remembered so that a bad name is reported at its length byte, not where the cursor
        // stands after it.
        const std::size_t start = in.offset();
        const std::uint8_t nameLength = in.byte("a property's name length");
        if (nameLength == TagEnd)
            break;
        if (nameLength > kMaxNameLength)
            fail("the property name at byte " + std::to_string(start) + " is too long");
        const auto* nameBytes = in.take(nameLength, "a property's name");
        Entry entry;
        entry.name.assign(reinterpret_cast<const char*>(nameBytes), nameLength);
        if (!isIdentifier(entry.name))
            fail("the property name at byte " + std::to_string(start) + " is not an identifier");
        // A name may occur once only; otherwise the same setter would run twice and the later
        // value would silently win.
        for (const Entry& earlier : entries)
            if (earlier.name == entry.name)
                fail("property '" + entry.name + "' is stored twice");
        entry.tag = in.byte("a property's kind");
        switch (entry.tag) {
        case TagBoolean: {
            const std::uint8_t b = in.byte("a Boolean value");
            if (b > 1)
                fail("property '" + entry.name + "' holds a Boolean that is neither 0 nor 1");
            // The comparison yields a bool, which makes the variant hold its Boolean alternative;
            // assigning the byte itself would not.
            entry.value = b == 1;
            break;
        }
        case TagInteger:
            // The cast restores the sign, FF FF FF FF becoming -1, and selects the integer
            // alternative of the variant.
            entry.value = static_cast<std::int32_t>(in.u32("an integer value"));
            break;
        case TagString:
        case TagBinary: {
            const std::uint32_t length = in.u32("a length");
            const auto* p = in.take(length, entry.tag == TagString ? "a text" : "a block of bytes");
            if (entry.tag == TagString)
                entry.value = std::string(reinterpret_cast<const char*>(p), length);
            // Set for a text too, though applying a text uses only `value`.
            entry.bytes = p;
            entry.byteCount = length;
            break;
        }
        default:
            fail("property '" + entry.name + "' has unknown kind " + std::to_string(entry.tag));
        }
        entries.push_back(std::move(entry));
    }
    if (!in.atEnd())
        fail(std::to_string(size - in.offset()) + " bytes follow the end of the description");
    return entries;
}

// Collects what a component declares through DefineProperties, for both directions.
class CollectingFiler : public TFiler {
public:
    // Either the two value functions or the two data functions are filled; `tag` tells which,
    // TagBinary meaning the data pair. Check it before calling one, since calling an empty
    // std::function throws.
    struct Declared {
        std::string name;
        std::uint8_t tag;
        std::function<void(const TPropertyValue&)> readValue;
        std::function<TPropertyValue()> writeValue;
        std::function<void(TMemoryStream&)> readData;
        std::function<void(TMemoryStream&)> writeData;
        bool hasData;
    };

    void DefineProperty(const std::string& name, TPropertyKind kind,
        std::function<void(const TPropertyValue&)> readValue,
        std::function<TPropertyValue()> writeValue, bool hasData) override
    {
        declared.push_back(
            {name, tagOf(kind), std::move(readValue), std::move(writeValue), {}, {}, hasData});
    }

    void DefineBinaryProperty(const std::string& name, std::function<void(TMemoryStream&)> readData,
        std::function<void(TMemoryStream&)> writeData, bool hasData) override
    {
        declared.push_back(
            {name, TagBinary, {}, {}, std::move(readData), std::move(writeData), hasData});
    }

    std::vector<Declared> declared;
};

void putU32(TMemoryStream& out, std::uint32_t v)
{
    const std::uint8_t b[4]
        = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    out.Write(b, 4);
}

// Writes the head of an entry. The name is checked before the first byte goes out, and the limit
// of 63 is what lets its length fit in one byte.
void putName(TMemoryStream& out, const std::string& name, std::uint8_t tag)
{
    if (!isIdentifier(name))
        throw std::logic_error("Property name '" + name + "' cannot be stored");
    const auto length = static_cast<std::uint8_t>(name.size());
    out.Write(&length, 1);
    out.Write(name.data(), length);
    out.Write(&tag, 1);
}

void putBlock(TMemoryStream& out, const void* data, std::size_t size)
{
    // The length goes out as 32 bits, and a larger size would be cut to its low half and no longer
    // match the bytes after it.
    if (size > UINT32_MAX)
        throw std::length_error("A stored property cannot hold more than 4 GiB");
    putU32(out, static_cast<std::uint32_t>(size));
    out.Write(data, static_cast<std::int64_t>(size));
}

// Writes one whole entry: an integer 5 named "Tag" becomes 03, the three letters, 02, then 05 00
// 00 00, nine bytes in all.
void putValue(TMemoryStream& out, const std::string& name, const TPropertyValue& value)
{
    putName(out, name, tagOf(value));
    if (const bool* b = std::get_if<bool>(&value)) {
        const std::uint8_t byte = *b ? 1 : 0;
        out.Write(&byte, 1);
    } else if (const std::int32_t* i = std::get_if<std::int32_t>(&value)) {
        putU32(out, static_cast<std::uint32_t>(*i));
    } else {
        const std::string& s = std::get<std::string>(value);
        putBlock(out, s.data(), s.size());
    }
}

} // namespace

void writeComponent(const TComponent& component, TMemoryStream& stream)
{
    // The declarations hand out readers as well as writers, so they are not const members;
    // writing only ever calls the writers.
    auto& source = const_cast<TComponent&>(component);
    TPublishedProperties published;
    source.GetPublishedProperties(published);
    CollectingFiler filer;
    source.DefineProperties(filer);

    // Built apart from the target, so an exception from a getter or an unstorable name leaves
    // `stream` unchanged.
    TMemoryStream out;
    out.Write(kMagic, 4);
    out.Write(&kVersion, 1);
    for (const TPublishedProperty& property : published) {
        // A getter must return the same kind as its default: the reader expects the default's kind
        // and would refuse an entry of another.
        const TPropertyValue value = property.get();
        if (value != property.defaultValue)
            putValue(out, property.name, value);
    }
    for (const auto& declared : filer.declared) {
        if (!declared.hasData)
            continue;
        if (declared.tag == TagBinary) {
            // The length stands before the bytes, so the component writes into a separate stream
            // first and its size is then known.
            TMemoryStream data;
            declared.writeData(data);
            putName(out, declared.name, TagBinary);
            putBlock(out, data.Memory(), static_cast<std::size_t>(data.Size()));
        } else {
            putValue(out, declared.name, declared.writeValue());
        }
    }
    // Written even if no property was: a component with nothing but defaults gives six bytes, the
    // mark, the version and this zero.
    const std::uint8_t end = TagEnd;
    out.Write(&end, 1);
    out.SaveToStream(stream);
}

void readComponent(TComponent& component, const void* data, std::size_t size)
{
    // Block entries still point into `data`, so the caller's bytes must stay valid and unchanged
    // until the last step has run.
    const std::vector<Entry> entries = parse(static_cast<const std::uint8_t*>(data), size);

    TPublishedProperties published;
    component.GetPublishedProperties(published);
    CollectingFiler filer;
    component.DefineProperties(filer);

    // Every entry is matched with its property before the first is applied.
    std::vector<std::function<void()>> steps;
    steps.reserve(entries.size());
    for (const Entry& entry : entries) {
        std::uint8_t expected = TagEnd;
        std::function<void()> step;
        // The published properties are searched first, so one of them wins over a declared
        // property of the same name.
        for (const TPublishedProperty& property : published) {
            if (property.name == entry.name) {
                expected = tagOf(property.defaultValue);
                // The steps hold references into `published`, `filer.declared` and `entries`. None
                // of these may be changed before the steps have run, or the references could
                // dangle.
                step = [&property, &entry] { property.set(entry.value); };
                break;
            }
        }
        if (!step) {
            for (const auto& declared : filer.declared) {
                if (declared.name != entry.name)
                    continue;
                expected = declared.tag;
                if (declared.tag == TagBinary)
                    step = [&declared, &entry] {
                        TMemoryStream payload;
                        payload.Write(entry.bytes, static_cast<std::int64_t>(entry.byteCount));
                        // Write leaves the position behind the last byte, where the component
                        // would read nothing.
                        payload.setPosition(0);
                        declared.readData(payload);
                    };
                else
                    step = [&declared, &entry] { declared.readValue(entry.value); };
                break;
            }
        }
        if (!step)
            fail("the component has no property '" + entry.name + "'");
        // Without this check a value of the wrong kind would reach a setter, whose std::get would
        // throw while earlier properties were already set.
        if (expected != entry.tag)
            fail("property '" + entry.name + "' holds " + tagName(entry.tag) + ", expected "
                + tagName(expected));
        steps.push_back(std::move(step));
    }
    // The steps run in stored order, so a setter sees the effect of those before it. An exception
    // from a setter ends the loop and leaves the earlier values in place.
    for (const auto& step : steps)
        step();
}

void readComponent(TComponent& component, const TMemoryStream& stream)
{
    // Passes the whole content whatever the stream's position, which stays as it is.
    readComponent(component, stream.Memory(), static_cast<std::size_t>(stream.Size()));
}
