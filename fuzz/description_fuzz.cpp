// Feeds arbitrary bytes to the stored-description reader, into a component shaped like the wave
// player: the reader either sets it up or throws StoredDescriptionError, and what it reads back
// must store again to a description that reads the same.

#include "streaming/Component.h"
#include "streaming/MemoryStream.h"
#include "streaming/StoredDescription.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class Player : public TComponent {
public:
    Player()
        : TComponent(nullptr)
    { }

    void GetPublishedProperties(TPublishedProperties& properties) override
    {
        TComponent::GetPublishedProperties(properties);
        for (bool* field : {&active, &stopOthers, &waitToStop, &loop}) {
            static const char* const names[] = {"Active", "StopOthers", "WaitToStop", "Loop"};
            const char* name = names[properties.size() - 2];
            properties.push_back({name, false, [field] { return TPropertyValue(*field); },
                [field](const TPropertyValue& v) { *field = std::get<bool>(v); }});
        }
        properties.push_back({"Caption", std::string(), [this] { return TPropertyValue(caption); },
            [this](const TPropertyValue& v) { caption = std::get<std::string>(v); }});
    }

    void DefineProperties(TFiler& filer) override
    {
        TComponent::DefineProperties(filer);
        filer.DefineBinaryProperty(
            "Data", [this](TMemoryStream& s) { sound.LoadFromStream(s); },
            [this](TMemoryStream& s) { sound.SaveToStream(s); }, sound.Size() > 0);
    }

    bool active = false, stopOthers = false, waitToStop = false, loop = false;
    std::string caption;
    TMemoryStream sound;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Player player;
    try {
        readComponent(player, data, size);
    } catch (const StoredDescriptionError&) {
        return 0;
    }
    TMemoryStream stored;
    writeComponent(player, stored);
    Player again;
    readComponent(again, stored);
    TMemoryStream storedAgain;
    writeComponent(again, storedAgain);
    if (storedAgain.bytes() != stored.bytes())
        std::abort();
    return 0;
}
