#pragma once

#include "streaming/Component.h"

#include <memory>

class QWidget;

// A non-visual component holding one sound, a complete RIFF WAVE image in memory, stored with its
// form as "Data" and played through the program's sound service. It never looks inside the image.
class TWavePlayer : public TComponent {
public:
    explicit TWavePlayer(TComponent* AOwner);
    ~TWavePlayer() override;

    void Play();
    void Stop();

    // Has the program's sound service ready its device as soon as the first key is pressed in
    // `window`, so that a program that is started and not typed in never reads the sound
    // configuration nor loads a sound server's libraries. A sound asked for before the device is
    // ready (a wrong first key released at once) begins the readying and plays once it is ready.
    static void prepareAtFirstKey(QWidget& window);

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
