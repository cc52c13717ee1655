// The base of the non-visual components such as TWavePlayer (TComponent), with the property
// values and declarations by which a component is stored and restored.

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

class TMemoryStream;

// The value of a stored property: a Boolean, a 32-bit integer or a text. The order of the
// alternatives is the order of TPropertyKind.
using TPropertyValue = std::variant<bool, std::int32_t, std::string>;
enum class TPropertyKind : std::uint8_t { Boolean, Integer, String };

// One published property as the stored description sees it: its name, its default (whose kind is
// the property's kind), how to read it and how to write it.
struct TPublishedProperty {
    std::string name;
    TPropertyValue defaultValue;
    std::function<TPropertyValue()> get;
    std::function<void(const TPropertyValue&)> set;
};
using TPublishedProperties = std::vector<TPublishedProperty>;

// What a component talks to when it declares stored properties of its own beyond the published
// ones: the writer asks each declared property for its value, the reader hands the stored value
// back. A property whose `hasData` is false is not written.
class TFiler {
public:
    virtual ~TFiler() = default;

    virtual void DefineProperty(const std::string& name, TPropertyKind kind,
        std::function<void(const TPropertyValue&)> readValue,
        std::function<TPropertyValue()> writeValue, bool hasData)
        = 0;

    // `readData` receives a stream that holds exactly the stored bytes, positioned at 0;
    // `writeData` writes the bytes to store into an empty stream.
    virtual void DefineBinaryProperty(const std::string& name,
        std::function<void(TMemoryStream&)> readData, std::function<void(TMemoryStream&)> writeData,
        bool hasData)
        = 0;
};

// The base of the program's non-visual components: an owner that frees what it owns, a name, a
// tag, the component's place in the form designer ("Left", "Top"), and the two declarations the
// stored description is written from. It knows nothing of the stored format itself.
class TComponent {
public:
    explicit TComponent(TComponent* AOwner);
    virtual ~TComponent();

    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return m_owner; }
    int ComponentCount() const { return static_cast<int>(m_components.size()); }
    TComponent* Components(int index) const { return m_components.at(index); }

    const std::string& Name() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    std::int32_t Tag() const { return m_tag; }
    void setTag(std::int32_t tag) { m_tag = tag; }

    // The place in the form designer; it means nothing at run time and is only kept and stored.
    std::int32_t Left() const { return m_left; }
    void setLeft(std::int32_t left) { m_left = left; }
    std::int32_t Top() const { return m_top; }
    void setTop(std::int32_t top) { m_top = top; }

    // The published properties in declaration order; a derived class calls its base first and
    // appends its own.
    virtual void GetPublishedProperties(TPublishedProperties& properties);

    // The hook for stored properties beyond the published ones; the base declares "Left" and
    // "Top". A derived class calls its base first.
    virtual void DefineProperties(TFiler& filer);

private:
    TComponent* m_owner;
    std::vector<TComponent*> m_components;
    std::string m_name;
    std::int32_t m_tag = 0;
    std::int32_t m_left = 0;
    std::int32_t m_top = 0;
};
