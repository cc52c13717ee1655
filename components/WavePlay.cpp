// The sound player: playing and stopping its sound, and storing the sound with its form.

#include "components/WavePlay.h"

#include "sound/SoundService.h"
#include "streaming/MemoryStream.h"

TWavePlayer::TWavePlayer(TComponent* AOwner)
    : TComponent(AOwner)
    , FSound(std::make_unique<TMemoryStream>())
{ }

TWavePlayer::~TWavePlayer()
{
    // The service may still be reading the stream's memory.
    Stop();
    FSound.reset();
}

unsigned TWavePlayer::playFlags() const
{
    return (FStopOthers ? 0 : SND_NOSTOP) | (FWaitToStop ? SND_SYNC : SND_ASYNC)
        | (FLoop ? SND_LOOP : 0) | SND_MEMORY;
}

void TWavePlayer::Play()
{
    Stop();
    if (FSound->Size() == 0)
        return;
    // Handed over in place; the size keeps the service inside the stream whatever the image's
    // header claims.
    const bool accepted = SoundService::program().sndPlaySound(
        FSound->Memory(), playFlags(), static_cast<std::size_t>(FSound->Size()));
    FActive = accepted && FLoop;
}

void TWavePlayer::Stop()
{
    FActive = false;
    SoundService::program().sndPlaySound(nullptr, SND_MEMORY);
}

void TWavePlayer::setActive(bool value)
{
    if (value == FActive)
        return;
    if (value)
        Play();
    else
        Stop();
}

void TWavePlayer::setSound(const TMemoryStream* stream)
{
    if (!stream || stream == FSound.get())
        return;
    if (FSound->Size() > 0)
        Stop();
    FSound->LoadFromStream(*stream);
}

void TWavePlayer::GetPublishedProperties(TPublishedProperties& properties)
{
    TComponent::GetPublishedProperties(properties);
    const auto flag = [&properties](const char* name, bool& field, auto write) {
        properties.push_back({name, false, [&field] { return TPropertyValue(field); },
            [write](const TPropertyValue& v) { write(std::get<bool>(v)); }});
    };
    flag("Active", FActive, [this](bool v) { setActive(v); });
    flag("StopOthers", FStopOthers, [this](bool v) { FStopOthers = v; });
    flag("WaitToStop", FWaitToStop, [this](bool v) { FWaitToStop = v; });
    flag("Loop", FLoop, [this](bool v) { FLoop = v; });
}

void TWavePlayer::DefineProperties(TFiler& filer)
{
    TComponent::DefineProperties(filer);
    filer.DefineBinaryProperty(
        "Data", [this](TMemoryStream& s) { ReadData(s); },
        [this](TMemoryStream& s) { WriteData(s); }, FSound->Size() > 0);
}

void TWavePlayer::ReadData(TMemoryStream& stream)
{
    // New content moves the stream's memory, which a playing sound may be reading.
    if (FSound->Size() > 0)
        Stop();
    FSound->LoadFromStream(stream);
}

void TWavePlayer::WriteData(TMemoryStream& stream)
{
    FSound->SaveToStream(stream);
}
