// The sound player component (TWavePlayer): one WAVE sound stored with its form and played by
// the program's sound service, such as the main window's error sound.

#pragma once

#include "streaming/Component.h"

#include <memory>

// A non-visual component holding one sound, a complete RIFF WAVE image in memory, stored with its
// form as "Data" and played through the program's sound service. It never looks inside the image.
class TWavePlayer : public TComponent {
public:
    explicit TWavePlayer(TComponent* AOwner);
    ~TWavePlayer() override;

    void Play();
    void Stop();

    bool Active() const { return FActive; }
    void setActive(bool value);
    bool StopOthers() const { return FStopOthers; }
    void setStopOthers(bool value) { FStopOthers = value; }
    bool WaitToStop() const { return FWaitToStop; }
    void setWaitToStop(bool value) { FWaitToStop = value; }
    bool Loop() const { return FLoop; }
    void setLoop(bool value) { FLoop = value; }

    // The player's own stream; the player always holds exactly one.
    TMemoryStream* Sound() const { return FSound.get(); }
    // Replaces the sound with the whole content of `stream` (the caller keeps `stream`).
    void setSound(const TMemoryStream* stream);

    void GetPublishedProperties(TPublishedProperties& properties) override;
    void DefineProperties(TFiler& filer) override;

    // The flags of the play request for the current properties.
    unsigned playFlags() const;

private:
    void ReadData(TMemoryStream& stream);
    void WriteData(TMemoryStream& stream);

    std::unique_ptr<TMemoryStream> FSound;
    bool FActive = false;
    bool FLoop = false;
    bool FStopOthers = false;
    bool FWaitToStop = false;
};
