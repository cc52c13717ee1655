/*
 * Checks the stored form of a component in both directions, and that an owner component lets go of
 * what it owns. The expected bytes are put together by hand from small helpers, so writer and
 * reader are each held to the format and not merely to each other. Sample supplies the properties
 * to store and logs each one that is set. Refused input must leave both its values and that log
 * untouched.
 */
#include "streaming/StoredDescription.h"

#include "core/IoError.h"
#include "streaming/Component.h"
#include "streaming/MemoryStream.h"

#include "WaveFiles.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using wavefiles::le32;

namespace {

// A component with one published property of each kind, one whose default is not zero, and a
// block of bytes stored through the hook. It logs the order in which its properties are set.
class Sample : public TComponent {
public:
    using TComponent::TComponent;

    bool flag = false;
    bool onByDefault = true;
    std::int32_t count = 7;
    std::string label;
    std::string blob;
    // Filled only by the setters below, so it stays empty when a read is refused before anything
    // is set.
    std::vector<std::string> applied;

    void GetPublishedProperties(TPublishedProperties& properties) override
    {
        TComponent::GetPublishedProperties(properties);
        add(properties, "Flag", flag);
        // The last argument has to match the member's initialiser; otherwise a fresh Sample would
        // not equal its defaults and would store this entry.
        add(properties, "OnByDefault", onByDefault, true);
        add(properties, "Count", count, std::int32_t(7));
        add(properties, "Label", label);
    }

    void DefineProperties(TFiler& filer) override
    {
        TComponent::DefineProperties(filer);
        // The last argument says whether there is anything to store: an empty blob gets no entry.
        filer.DefineBinaryProperty(
            "Blob",
            [this](TMemoryStream& s) {
                applied.push_back("Blob");
                blob.assign(static_cast<const char*>(s.Memory()), s.Size());
            },
            [this](TMemoryStream& s) { s.Write(blob.data(), blob.size()); }, !blob.empty());
    }

    // Leaves `applied` out, so a component that was read compares equal to one set by hand. The
    // two flags print as digits: a fresh Sample shows "01".
    std::string state() const
    {
        return Name() + "|" + std::to_string(Tag()) + "|" + std::to_string(Left()) + "|"
            + std::to_string(Top()) + "|" + std::to_string(flag) + std::to_string(onByDefault) + "|"
            + std::to_string(count) + "|" + label + "|" + blob;
    }

private:
    // The lambdas keep a reference to the field and a pointer to the name, so the list must not
    // outlive the Sample, and the names have to be literals.
    template <class T>
    void add(TPublishedProperties& properties, const char* name, T& field, T byDefault = T())
    {
        properties.push_back({name, byDefault, [&field] { return TPropertyValue(field); },
            [this, name, &field](const TPropertyValue& v) {
                applied.push_back(name);
                field = std::get<T>(v);
            }});
    }
};

std::string bytesOf(const TComponent& component)
{
    TMemoryStream stream;
    writeComponent(component, stream);
    // The explicit size keeps zero bytes, which would otherwise end the string early.
    return std::string(static_cast<const char*>(stream.Memory()), stream.Size());
}

void readBytes(TComponent& component, const std::string& bytes)
{
    readComponent(component, bytes.data(), bytes.size());
}

// The pieces of a description, as the format is laid out: the mark, version 1, entries, a zero.
const std::string kHeader = std::string("VTKC\x01", 5);
// The name's length takes one byte, the kind another. integer("Count", 1) gives 5, "Count", 2,
// then le32(1).
std::string entry(const std::string& name, char kind, const std::string& value)
{
    return char(name.size()) + name + kind + value;
}
std::string boolean(const std::string& name, bool v)
{
    // The value is a byte of 0 or 1, not the character '0' or '1'.
    return entry(name, 1, std::string(1, v));
}
std::string integer(const std::string& name, std::uint32_t v)
{
    return entry(name, 2, le32(v));
}
// Kind 3 is text and kind 4 a block of bytes; both put the length before the contents.
std::string text(const std::string& name, const std::string& v, char kind = 3)
{
    return entry(name, kind, le32(std::uint32_t(v.size())) + v);
}
std::string description(const std::string& entries)
{
    // The end mark is added as a char, because the literal "\0" would append nothing. With no
    // entries the result is six bytes.
    return kHeader + entries + '\0';
}

TEST(StoredDescription, DefaultsAreNotWritten)
{
    Sample sample(nullptr);
    EXPECT_EQ(bytesOf(sample), description(""));
}

TEST(StoredDescription, PublishedInDeclarationOrderThenExtras)
{
    Sample sample(nullptr);
    sample.setName("Player1");
    sample.setTag(-3);
    sample.setLeft(360);
    sample.setTop(8);
    sample.flag = true;
    sample.onByDefault = false;
    // Zero is stored here, since this property's default is 7.
    sample.count = 0;
    sample.label = "ahoj";
    sample.blob = std::string("\0\x01\xFF", 3);
    // Left and Top come after Sample's own published properties, although the base class holds
    // them, and the block comes last. A negative Tag is stored as its unsigned pattern: -3 becomes
    // 0xFFFFFFFD.
    EXPECT_EQ(bytesOf(sample),
        description(text("Name", "Player1") + integer("Tag", std::uint32_t(-3))
            + boolean("Flag", true) + boolean("OnByDefault", false) + integer("Count", 0)
            + text("Label", "ahoj") + integer("Left", 360) + integer("Top", 8)
            + text("Blob", std::string("\0\x01\xFF", 3), 4)));
}

struct RoundTrip {
    const char* name;
    void (*set)(Sample&);
};

class StoredRoundTrip : public testing::TestWithParam<RoundTrip> { };

TEST_P(StoredRoundTrip, ReadingBackGivesTheSameComponentAndBytes)
{
    Sample original(nullptr);
    GetParam().set(original);
    const std::string bytes = bytesOf(original);
    Sample copy(nullptr);
    readBytes(copy, bytes);
    EXPECT_EQ(copy.state(), original.state());
    // Writing the copy again also shows that it makes the same choice of which defaults to leave
    // out.
    EXPECT_EQ(bytesOf(copy), bytes);
}

// The 70000-byte block needs a length that does not fit in 16 bits.
INSTANTIATE_TEST_SUITE_P(Components, StoredRoundTrip,
    testing::Values(RoundTrip{"Empty", [](Sample&) {}},
        RoundTrip{"Extremes",
            [](Sample& s) {
                s.setTag(INT32_MIN);
                s.setLeft(INT32_MAX);
                s.setTop(-1);
                s.count = INT32_MIN;
            }},
        RoundTrip{"TextWithZeroAndHighBytes",
            [](Sample& s) {
                s.label = std::string("a\0\xE1\x9A", 4);
                // A component's name is a value here, so the limit on the length of property names
                // does not apply to it.
                s.setName(std::string(200, 'n'));
            }},
        RoundTrip{"LargeBlock", [](Sample& s) { s.blob = std::string(70000, '\x5A'); }},
        RoundTrip{"FlagsOnly",
            [](Sample& s) {
                s.flag = true;
                s.onByDefault = false;
            }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StoredDescription, AppliedInStoredOrder)
{
    Sample sample(nullptr);
    // The entries run against the order of declaration, so the log shows that the bytes decide the
    // order.
    readBytes(sample, description(text("Blob", "x", 4) + integer("Count", 1) + boolean("Flag", 1)));
    EXPECT_EQ(sample.applied, (std::vector<std::string>{"Blob", "Count", "Flag"}));
}

struct Malformed {
    const char* name;
    std::string bytes;
    const char* says; // a piece of the error's message
};

class MalformedDescription : public testing::TestWithParam<Malformed> { };

TEST_P(MalformedDescription, IsRefusedAndChangesNothing)
{
    Sample sample(nullptr);
    // A value other than the default, so that a reader which reset the component before failing
    // would be noticed.
    sample.label = "before";
    const std::string before = sample.state();
    try {
        readBytes(sample, GetParam().bytes);
        FAIL() << "accepted";
    } catch (const StoredDescriptionError& e) {
        // The message is checked too, so that a row refused for some other reason than its own
        // fails.
        EXPECT_NE(std::string(e.what()).find(GetParam().says), std::string::npos) << e.what();
    }
    EXPECT_EQ(sample.state(), before);
    // Catches a setter that ran without changing the state. For GoodPropertyThenBadOne it means
    // that the valid Count must not be set before the bad entry is found.
    EXPECT_TRUE(sample.applied.empty());
}

// Each row breaks one rule and keeps the rest valid. LengthPastEnd claims 0xFFFFFFFF bytes where
// four are left, a length that would wrap if added to a 32-bit position.
INSTANTIATE_TEST_SUITE_P(Descriptions, MalformedDescription,
    testing::Values(Malformed{"Empty", "", "truncated"},
        Malformed{"WrongMark", "VTKD\x01" + std::string(1, '\0'), "format mark"},
        Malformed{"LaterVersion", std::string("VTKC\x02\0", 6), "version 2"},
        Malformed{"NoEndMark", kHeader + integer("Count", 1), "truncated"},
        Malformed{"BytesAfterEnd", description(integer("Count", 1)) + "x", "follow the end"},
        Malformed{"UnknownProperty", description(integer("Width", 1)), "no property 'Width'"},
        Malformed{"WrongKindPublished", description(text("Count", "1")), "expected an integer"},
        Malformed{"WrongKindExtra", description(integer("Blob", 1)), "expected a block"},
        Malformed{"BooleanNeitherZeroNorOne", description(entry("Flag", 1, "\x02")), "neither"},
        Malformed{"StoredTwice", description(integer("Count", 1) + integer("Count", 2)), "twice"},
        Malformed{"UnknownKind", description(entry("Count", 9, "")), "unknown kind"},
        Malformed{"NameNotIdentifier", description(integer("1a", 1)), "not an identifier"},
        Malformed{"NameTooLong", description(integer(std::string(64, 'a'), 1)), "too long"},
        Malformed{"LengthPastEnd", kHeader + entry("Label", 3, le32(0xFFFFFFFF) + "abc") + '\0',
            "truncated"},
        Malformed{"GoodPropertyThenBadOne", description(integer("Count", 1) + integer("X", 1)),
            "no property 'X'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StoredDescription, EveryTruncatedDescriptionIsRefused)
{
    Sample sample(nullptr);
    sample.setName("P");
    sample.flag = true;
    sample.label = "text";
    sample.blob = "block";
    sample.setLeft(5);
    const std::string bytes = bytesOf(sample);
    // Stops short of the full size, which is valid. The longest cut lacks only the end mark.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        Sample target(nullptr);
        EXPECT_THROW(readComponent(target, bytes.data(), size), StoredDescriptionError) << size;
        EXPECT_TRUE(target.applied.empty());
    }
}

TEST(StoredDescription, ReadsTheWholeStreamWhateverItsPosition)
{
    Sample original(nullptr);
    original.count = 42;
    TMemoryStream stream;
    writeComponent(original, stream);
    // Position 3 lies inside the four-byte mark, so a read that started there would be refused.
    stream.setPosition(3);
    Sample copy(nullptr);
    readComponent(copy, stream);
    EXPECT_EQ(copy.count, 42);
}

TEST(StoredDescription, MissingResourceIsAnIoError)
{
    Sample sample(nullptr);
    // What fails here is reaching the bytes, not their contents, hence a different error from the
    // malformed rows.
    EXPECT_THROW(readComponentFromResource(sample, QStringLiteral(":/no/such.bin")), IoError);
}

TEST(Component, OwnerFreesWhatItOwns)
{
    auto* owner = new TComponent(nullptr);
    auto* first = new Sample(owner);
    // No pointer is kept, as deleting the owner frees this one.
    new Sample(owner);
    ASSERT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(first->Owner(), owner);
    // Has to come before the owner is deleted, or `first` would be freed twice.
    delete first; // leaves its owner's list
    EXPECT_EQ(owner->ComponentCount(), 1);
    delete owner;
}

} // namespace
