// Key latency of the real program in a private Xvfb: XTEST key events, and the time until the
// server sees the typing box drawn anew (DAMAGE on the main window, in the box's rectangle). The
// program runs from a folder of its own whose word list holds the one word "aaaa", so "a" always
// matches and "q" never does:
//
//   a (press: the letter drawn)   q (release: the box turns red)   Backspace (release: normal
//   again)
//
// Each session is a fresh program, so its first "a" is the first key of a session, at whose press
// the program begins to open the sound device, and its first "q", 120 ms later, the first wrong
// key. A bare Qt window (bare_window) gives the yardstick for drawing a
// letter. Sound goes to the tests' null ALSA device unless --system-sound is given.
//
//   build/bin/keylatency_bench [--sessions N] [--rounds N] [--system-sound]
#include "XSession.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr xcb_keysym_t kKeyA = 0x61;
constexpr xcb_keysym_t kKeyQ = 0x71;
constexpr xcb_keysym_t kBackSpace = 0xFF08;
// The gap between keys, about a quick typist's.
constexpr auto kGap = std::chrono::milliseconds(120);

class Session {
public:
    Session(XServer& server, const std::string& path, const std::string& directory,
        const std::vector<std::string>& environment)
        : m_server(server)
        , m_program(server, path, directory, environment, nullptr)
    {
        const auto frame = waitFirstFrame(server, m_program, std::chrono::seconds(20));
        if (!frame)
            throw std::runtime_error(path + " drew nothing within 20 s");
        m_window = frame->window;
        // The client area lies below the menu bar; the typing box at 8, 88 in it, 646 x 39.
        const int menuBar = frame->geometry.height - 201;
        m_box = {8, static_cast<std::int16_t>(menuBar + 88), 646, 39};
        server.focus(m_window);
        server.drain(std::chrono::milliseconds(300));
    }

    // Sends the key event and returns the milliseconds until the typing box is drawn anew, or
    // NaN when it is not within half a second.
    double timed(bool press, xcb_keysym_t key)
    {
        m_server.drain();
        const auto sent = Clock::now();
        m_server.fakeKey(press, m_server.keycodeOf(key));
        const auto deadline = sent + std::chrono::milliseconds(500);
        while (const auto damage = m_server.nextDamage(deadline)) {
            // The blinking cursor redraws a sliver of the box; a new text or colour all of it.
            if (damage->window == m_window && damage->area.width >= 20 && intersectsBox(*damage))
                return millisecondsBetween(sent, damage->at);
        }
        return std::nan("");
    }

    void untimed(bool press, xcb_keysym_t key)
    {
        m_server.fakeKey(press, m_server.keycodeOf(key));
        m_server.drain(std::chrono::milliseconds(20));
    }

    void pause() { m_server.drain(kGap); }

private:
    bool intersectsBox(const XServer::Damage& damage) const
    {
        const auto& a = damage.area;
        return a.x < m_box.x + m_box.width && m_box.x < a.x + a.width
            && a.y < m_box.y + m_box.height && m_box.y < a.y + a.height;
    }

    XServer& m_server;
    Program m_program;
    xcb_window_t m_window = 0;
    xcb_rectangle_t m_box{};
};

} // namespace

int main(int argc, char** argv)
{
    int sessions = 5;
    int rounds = 10;
    bool systemSound = false;
    if (!parseOptions(argc, argv, {{"--sessions", &sessions}, {"--rounds", &rounds}},
            {{"--system-sound", &systemSound}}, "[--sessions N] [--rounds N] [--system-sound]"))
        return 2;
    try {
        const std::string bin = programDirectory();
        const fs::path folder = makeProgramFolder(bin, "[Settings]\r\nLines=100\r\nCase=0\r\n");
        std::vector<std::string> environment;
        if (!systemSound)
            environment.push_back(
                "ALSA_CONFIG_PATH=" VETRINK_SOURCE_DIR "/tests/data/alsa/asound.conf");
        XServer server;
        std::map<std::string, std::vector<double>> rows;
        const auto add = [&](const char* row, double ms) {
            if (!std::isnan(ms))
                rows[row].push_back(ms);
            else
                rows[row]; // counted as missing
        };

        for (int s = 0; s < sessions; ++s) {
            Session session(server, (folder / "vetrink").string(), folder.string(), environment);
            for (int round = 0; round < rounds; ++round) {
                add(round == 0 ? "first key of a session: press, letter drawn"
                               : "matching key a: press, letter drawn",
                    session.timed(true, kKeyA));
                session.untimed(false, kKeyA);
                session.pause();
                add("wrong key q: press, letter drawn", session.timed(true, kKeyQ));
                add(round == 0 ? "first wrong key of a session: release, box red"
                               : "wrong key q: release, box red",
                    session.timed(false, kKeyQ));
                session.pause();
                add("Backspace: press, letter gone", session.timed(true, kBackSpace));
                add("Backspace: release, box normal", session.timed(false, kBackSpace));
                session.pause();
                session.untimed(true, kBackSpace);
                session.untimed(false, kBackSpace);
                session.pause();
            }
        }
        for (int s = 0; s < sessions; ++s) {
            Session bare(server, bin + "/bare_window", bin, {});
            for (int round = 0; round < rounds; ++round) {
                add(round == 0 ? "bare Qt: first key, press, letter drawn"
                               : "bare Qt: press, letter drawn",
                    bare.timed(true, kKeyA));
                bare.untimed(false, kKeyA);
                bare.pause();
                bare.untimed(true, kBackSpace);
                bare.untimed(false, kBackSpace);
                bare.pause();
            }
        }
        fs::remove_all(folder);

        std::printf("key event (XTEST) to the typing box drawn anew (DAMAGE), %d sessions of %d "
                    "rounds\n",
            sessions, rounds);
        std::printf(
            "%-48s %8s %8s %8s %6s\n", "key and what is drawn", "median", "min", "max", "n");
        for (const char* row : {"first key of a session: press, letter drawn",
                 "matching key a: press, letter drawn", "wrong key q: press, letter drawn",
                 "wrong key q: release, box red", "first wrong key of a session: release, box red",
                 "Backspace: press, letter gone", "Backspace: release, box normal",
                 "bare Qt: first key, press, letter drawn", "bare Qt: press, letter drawn"}) {
            const Summary summary = summarise(rows[row]);
            std::printf("%-48s %8.2f %8.2f %8.2f %6zu\n", row, summary.median, summary.min,
                summary.max, summary.count);
        }
        std::printf("(milliseconds)\n");
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "keylatency_bench: %s\n", error.what());
        return 1;
    }
}
