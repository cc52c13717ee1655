// Writes the main window's stored wave player: no flags, its designer place and the error sound as
// its "Data", through the same writer that the player is read back with.
//   make_player_description <error.wav> <output.bin>

#include "components/WavePlay.h"
#include "sound/SoundService.h"
#include "streaming/MemoryStream.h"
#include "streaming/StoredDescription.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

namespace {

// Storing a player sounds nothing; the tool keeps away from the sound device altogether.
class SilentSoundService : public SoundService {
public:
    bool sndPlaySound(const void*, unsigned, std::size_t) override { return false; }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: make_player_description <error.wav> <output.bin>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> sound((std::istreambuf_iterator<char>(in)), {});
    if (!in || sound.empty()) {
        std::cerr << "make_player_description: cannot read " << argv[1] << "\n";
        return 1;
    }
    SilentSoundService silent;
    SoundService::setProgram(&silent);

    TMemoryStream description;
    {
        TWavePlayer player(nullptr);
        player.setLeft(360);
        player.setTop(8);
        player.Sound()->Write(sound.data(), static_cast<std::int64_t>(sound.size()));
        writeComponent(player, description);
    }
    SoundService::setProgram(nullptr);

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(description.Memory()), description.Size());
    out.close();
    if (!out) {
        std::cerr << "make_player_description: cannot write " << argv[2] << "\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
