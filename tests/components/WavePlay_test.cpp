/*
 * Runs TWavePlayer against a recording sound service and compares the requests it sends with its
 * Active state. A Play sends a stop, then, if the stream holds bytes, a request pointing into the
 * stream's own memory; the service's answer and the loop flag decide what Active reads. Because
 * the sound plays from that memory, a stop has to come before the stream is replaced or destroyed.
 * The later tests write the player to bytes and read it back, where the order of the stored
 * properties decides what is played. Tests clear the recorded requests after their setup, so the
 * counts cover just the step under test.
 */
#include "components/WavePlay.h"

#include "streaming/MemoryStream.h"
#include "streaming/StoredDescription.h"

#include "RecordingSoundService.h"
#include "WaveFiles.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned kStop = SND_MEMORY;

// The constructor gives the player twelve bytes, so its Play has an image to send. Tests about an
// empty stream make a player of their own.
class WavePlayer : public testing::Test {
protected:
    WavePlayer() { player.Sound()->Write("RIFF....WAVE", 12); }

    // The request to stop, as every Play and Stop sends it.
    static bool isStop(const RecordingSoundService::Request& r)
    {
        return r.image == nullptr && r.flags == kStop;
    }
    // Comparing the pointer with Memory() proves the image was not copied, and comparing available
    // with Size() proves that the whole stream was offered, wherever its position stood.
    bool isPlay(const RecordingSoundService::Request& r, unsigned flags) const
    {
        return r.image == player.Sound()->Memory() && r.flags == flags
            && r.available == std::size_t(player.Sound()->Size());
    }

    // Declared before player, so it is built first and destroyed last: the stop sent by the
    // player's destruction still finds it.
    RecordingSoundService service;
    TWavePlayer player{nullptr};
};

struct FlagCase {
    bool stopOthers, waitToStop, loop;
    unsigned flags;
};

// Each of the eight flag combinations runs with the service accepting and refusing, sixteen runs
// in all.
class FlagWords : public WavePlayer,
                  public testing::WithParamInterface<std::tuple<FlagCase, bool>> { };

TEST_P(FlagWords, PlayStopsThenSendsTheImageInPlaceWithTheFlagWord)
{
    const auto& [c, accepted] = GetParam();
    player.setStopOthers(c.stopOthers);
    player.setWaitToStop(c.waitToStop);
    player.setLoop(c.loop);
    player.Sound()->setPosition(5); // plays no part
    service.playResult = accepted;
    player.Play();
    ASSERT_EQ(service.requests.size(), 2u);
    EXPECT_TRUE(isStop(service.requests[0]));
    EXPECT_TRUE(isPlay(service.requests[1], c.flags)) << std::hex << service.requests[1].flags;
    // A one-shot leaves Active false even when accepted, and a refused loop does too.
    EXPECT_EQ(player.Active(), accepted && c.loop);
}

// Every word holds 0x04. Leaving stopOthers off adds 0x10, leaving waitToStop off adds 0x01, and
// loop adds 0x08. With just loop on, that is 0x04 + 0x10 + 0x01 + 0x08 = 0x1D.
INSTANTIATE_TEST_SUITE_P(AllEight, FlagWords,
    testing::Combine(
        testing::Values(FlagCase{false, false, false, 0x0015}, FlagCase{false, false, true, 0x001D},
            FlagCase{false, true, false, 0x0014}, FlagCase{false, true, true, 0x001C},
            FlagCase{true, false, false, 0x0005}, FlagCase{true, false, true, 0x000D},
            FlagCase{true, true, false, 0x0004}, FlagCase{true, true, true, 0x000C}),
        testing::Bool()));

TEST_F(WavePlayer, StartsWithNoFlagsAndTheMainWindowsFlagWord)
{
    TWavePlayer fresh(nullptr);
    EXPECT_FALSE(fresh.Active() || fresh.Loop() || fresh.StopOthers() || fresh.WaitToStop());
    EXPECT_EQ(fresh.Sound()->Size(), 0);
    EXPECT_EQ(fresh.playFlags(), 0x0015u);
}

// Writing Active, from each state: what it sends and what it reads afterwards.
struct ActiveCase {
    // Becomes part of the test's name, so it must be unique and hold just letters, digits and
    // underscores.
    const char* name;
    bool loop;
    // Needs loop as well, since a one-shot Play leaves Active false and the assertion on the
    // starting state would fail.
    bool startActive; // a looping Play before the write
    bool write;
    int requests; // sent by the write
    // Goes with requests == 2, because the play is looked up at index 1, after the stop.
    bool playSent;
    bool activeAfter;
};

class WritingActive : public WavePlayer, public testing::WithParamInterface<ActiveCase> { };

TEST_P(WritingActive, ActsOnlyOnAChange)
{
    const ActiveCase& c = GetParam();
    player.setLoop(c.loop);
    if (c.startActive)
        player.Play();
    ASSERT_EQ(player.Active(), c.startActive);
    // Drops the two requests of the preparing Play.
    service.requests.clear();
    player.setActive(c.write);
    ASSERT_EQ(int(service.requests.size()), c.requests);
    if (c.requests > 0) {
        EXPECT_TRUE(isStop(service.requests[0]));
    }
    if (c.playSent) {
        EXPECT_TRUE(isPlay(service.requests[1], player.playFlags()));
    }
    EXPECT_EQ(player.Active(), c.activeAfter);
}

INSTANTIATE_TEST_SUITE_P(Writes, WritingActive,
    testing::Values(ActiveCase{"FalseOverFalseDoesNothing", false, false, false, 0, false, false},
        ActiveCase{"TrueOverFalsePlaysAOneShot", false, false, true, 2, true, false},
        ActiveCase{"TrueOverFalseStartsALoop", true, false, true, 2, true, true},
        ActiveCase{"TrueOverTrueDoesNothing", true, true, true, 0, false, true},
        ActiveCase{"FalseOverTrueStops", true, true, false, 1, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WavePlayer, RefusedLoopLeavesActiveFalse)
{
    player.setLoop(true);
    service.playResult = false;
    player.Play();
    EXPECT_FALSE(player.Active());
}

// The first Stop meets an idle player and still sends its request. One for it, two for Play and
// one for the last Stop make four, so the stops checked are at 0 and 3.
TEST_F(WavePlayer, StopClearsActiveAndAlwaysAsksTheService)
{
    player.Stop();
    player.setLoop(true);
    player.Play();
    player.Stop();
    EXPECT_FALSE(player.Active());
    ASSERT_EQ(service.requests.size(), 4u);
    EXPECT_TRUE(isStop(service.requests[0]));
    EXPECT_TRUE(isStop(service.requests[3]));
}

TEST_F(WavePlayer, EmptyStreamSendsOnlyTheStop)
{
    TWavePlayer empty(nullptr);
    // With loop on, an accepted play would set Active, so the final check also shows that no play
    // took place.
    empty.setLoop(true);
    service.requests.clear();
    empty.Play();
    ASSERT_EQ(service.requests.size(), 1u);
    EXPECT_TRUE(isStop(service.requests[0]));
    EXPECT_FALSE(empty.Active());
}

TEST_F(WavePlayer, DestructionStopsBeforeTheStreamGoes)
{
    auto doomed = std::make_unique<TWavePlayer>(nullptr);
    doomed->Sound()->Write("RIFF", 4);
    service.requests.clear();
    // The sound plays from the stream's memory: at the stop request it must still be there.
    bool streamAliveAtStop = false;
    // reset() empties the unique_ptr before it deletes the player, so the callback needs a plain
    // pointer taken beforehand.
    const TWavePlayer* player = doomed.get();
    service.onRequest = [&](const RecordingSoundService::Request& request) {
        if (request.image == nullptr)
            streamAliveAtStop = player->Sound() != nullptr && player->Sound()->Size() == 4;
    };
    doomed.reset();
    // The callback refers to locals of this test, and the fixture's player sends another stop
    // after they are gone.
    service.onRequest = nullptr;
    ASSERT_EQ(service.requests.size(), 1u);
    EXPECT_TRUE(isStop(service.requests[0]));
    EXPECT_TRUE(streamAliveAtStop);
}

TEST_F(WavePlayer, SettingTheSoundCopiesTheWholeStream)
{
    TMemoryStream other;
    other.Write("RIFFxxxxWAVEmore", 16);
    // The copy must start at byte 0 whatever the source's position; copying from 7 would give 9 of
    // the 16 bytes.
    other.setPosition(7);
    player.setSound(&other);
    EXPECT_EQ(player.Sound()->bytes(), other.bytes());
    EXPECT_NE(player.Sound(), &other);
}

// Builds the string from pointer and length, since the binary form may contain zero bytes.
std::string stored(const TComponent& c)
{
    TMemoryStream s;
    writeComponent(c, s);
    return std::string(static_cast<const char*>(s.Memory()), s.Size());
}

TEST_F(WavePlayer, EmptyPlayerStoresNoData)
{
    TWavePlayer empty(nullptr);
    EXPECT_EQ(stored(empty).find("Data"), std::string::npos);
}

TEST_F(WavePlayer, StoredPlayerRoundTripsByteForByte)
{
    player.setName("WavePly");
    player.setLeft(360);
    player.setTop(8);
    player.setStopOthers(true);
    player.setWaitToStop(true);
    player.Sound()->setPosition(player.Sound()->Size()); // stored from byte 0 all the same
    const std::string bytes = stored(player);

    TWavePlayer copy(nullptr);
    readComponent(copy, bytes.data(), bytes.size());
    EXPECT_EQ(copy.Sound()->bytes(), player.Sound()->bytes());
    EXPECT_EQ(copy.Sound()->Position(), 0);
    EXPECT_TRUE(copy.StopOthers() && copy.WaitToStop());
    EXPECT_FALSE(copy.Loop());
    EXPECT_EQ(copy.Left(), 360);
    EXPECT_EQ(copy.Top(), 8);
    // Writing the copy again also covers stored properties that the getters above do not read.
    EXPECT_EQ(stored(copy), bytes);
}

// Active is applied before Data fills the stream, so its Play meets an empty stream.
TEST_F(WavePlayer, StoredActiveLoadsInactiveAndSilent)
{
    player.setLoop(true);
    player.Play();
    ASSERT_TRUE(player.Active());
    const std::string bytes = stored(player);
    // Without a stored Active, the load below would have nothing to apply and would prove nothing.
    ASSERT_NE(bytes.find("Active"), std::string::npos);

    TWavePlayer copy(nullptr);
    service.requests.clear();
    readComponent(copy, bytes.data(), bytes.size());
    EXPECT_FALSE(copy.Active());
    EXPECT_TRUE(copy.Loop());
    EXPECT_EQ(copy.Sound()->bytes(), player.Sound()->bytes());
    for (const auto& r : service.requests)
        EXPECT_TRUE(isStop(r));
}

TEST_F(WavePlayer, NewDataStopsTheSoundItReplaces)
{
    // The player reads back its own data, so the content stays the same and the stop comes from
    // the loading itself.
    const std::string bytes = stored(player);
    service.requests.clear();
    readComponent(player, bytes.data(), bytes.size());
    ASSERT_FALSE(service.requests.empty());
    EXPECT_TRUE(isStop(service.requests[0]));
}

TEST(MainWindowPlayer, ResourceHoldsTheErrorSoundAtItsPlace)
{
    RecordingSoundService service;
    TWavePlayer player(nullptr);
    readComponentFromResource(player, QStringLiteral(":/components/MainWnd.WavePly.bin"));
    EXPECT_EQ(player.Sound()->bytes(), wavefiles::readFile(VETRINK_ERROR_SOUND));
    EXPECT_EQ(player.Sound()->Size(), 5708);
    EXPECT_EQ(player.Left(), 360);
    EXPECT_EQ(player.Top(), 8);
    EXPECT_FALSE(player.Active() || player.Loop() || player.StopOthers() || player.WaitToStop());
    EXPECT_EQ(player.playFlags(), 0x0015u);
    // No flag is stored: regenerating from the player gives the resource's bytes.
    QFile resource(QStringLiteral(":/components/MainWnd.WavePly.bin"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray stored = resource.readAll();
    TMemoryStream again;
    writeComponent(player, again);
    // The iterator constructor converts QByteArray's char elements to the stream's unsigned bytes.
    EXPECT_EQ(again.bytes(), std::vector<std::uint8_t>(stored.begin(), stored.end()));
}

} // namespace
