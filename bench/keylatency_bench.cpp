// Key latency of the real program in a private Xvfb: XTEST key events, and the time until the
// server sees the typing box drawn anew (DAMAGE on the main window, in the box's rectangle). The
// program runs from a folder of its own whose word list holds the one word "aaaa", so "a" always
// matches and "q" never does:
//
//   a (press: the letter drawn)   q (release: the box turns red)   Backspace (release: normal
//   again)
//
// Each session is a fresh program. Three kinds of session take turns, in an order that turns
// with each round of sessions so that none always follows another:
//   - Vetrink, first key "a": its first "a" is the first key of a session, its first "q", 120 ms
//     later, the first wrong key after a matching one; then the rounds of a, q, Backspace;
//   - the bare Qt window (bare_window), the yardstick for drawing a letter: a, Backspace;
//   - Vetrink, first key "q": a wrong key as the very first key of a session, then Backspace;
//   - the bare window, first key "q", its yardstick: a letter that neither program's first line
//     holds, so that each draws it for the first time.
// A first round of sessions warms the caches and is not counted. Each Vetrink session is paired
// with the bare window's session of the same round, and the ratio of their medians is printed for
// each pair, with the median of those ratios: the two sessions of a pair share whatever else the
// machine was doing then. Sound goes to the tests' null ALSA device unless --system-sound is
// given; the output says which.
//
//   build/bin/keylatency_bench [--sessions N] [--rounds N] [--system-sound]
//   build/bin/keylatency_bench --instructions
//
// --instructions counts instead what typing costs each program in instructions, under callgrind:
// after one uncounted "aaaa ", the counts are zeroed (callgrind_control --zero), "aaaa " is typed
// five times more at the same pace, and the counts of those 25 keys are written out (--dump),
// for Vetrink, the bare window and the bare window in the main window's faces and sizes
// (bare_window_fonts), whose boxes draw their letters in the same face as Vetrink's. Vetrink's
// clock ticks meanwhile, and its speed is drawn anew at each tick, as while anyone types.
#include "XSession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr xcb_keysym_t kKeyA = 0x61;
constexpr xcb_keysym_t kKeyQ = 0x71;
constexpr xcb_keysym_t kBackSpace = 0xFF08;
constexpr xcb_keysym_t kSpace = 0x20;
// The gap between keys, about a quick typist's.
constexpr auto kGap = std::chrono::milliseconds(120);

// The rows of the table, in the order printed.
constexpr char kFirst[] = "first key of a session, a: press, letter drawn";
constexpr char kWrongFirstDrawn[] = "first key of a session, q: press, letter drawn";
constexpr char kWrongFirstRed[] = "first key of a session, q: release, box red";
constexpr char kMatching[] = "matching key a: press, letter drawn";
constexpr char kWrongDrawn[] = "wrong key q: press, letter drawn";
constexpr char kWrongRed[] = "wrong key q: release, box red";
constexpr char kWrongAfterFirstRed[] = "first wrong key after a: release, box red";
constexpr char kBackSpaceGone[] = "Backspace: press, letter gone";
constexpr char kBackSpaceNormal[] = "Backspace: release, box normal";
constexpr char kBareFirst[] = "bare Qt: first key a, press, letter drawn";
constexpr char kBareFirstQ[] = "bare Qt: first key q, press, letter drawn";
constexpr char kBareLater[] = "bare Qt: press, letter drawn";

class Session {
public:
    // `arguments` come after the program's name: a program run under valgrind is its argument.
    Session(XServer& server, const std::string& path, const std::string& directory,
        const std::vector<std::string>& environment, const std::vector<std::string>& arguments = {})
        : m_server(server)
        , m_program(server, path, directory, environment, nullptr, arguments)
    {
        const auto limit = std::chrono::seconds(arguments.empty() ? 20 : 120);
        const auto frame = waitFirstFrame(server, m_program, limit);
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

    // Types "aaaa ", a key at a time at the typist's pace.
    void typeWord()
    {
        for (const xcb_keysym_t key : {kKeyA, kKeyA, kKeyA, kKeyA, kSpace}) {
            untimed(true, key);
            untimed(false, key);
            pause();
        }
    }

    pid_t pid() const { return m_program.pid(); }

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

// The figures of one session, by row.
using SessionRows = std::map<std::string, std::vector<double>>;

// Runs one session of `kind` and returns its figures; a key whose redraw did not come within half
// a second is counted under `lost`.
enum class Kind { FirstKeyMatching, Bare, FirstKeyWrong, BareFirstKeyWrong };

SessionRows runSession(Kind kind, XServer& server, const std::string& bin, const fs::path& folder,
    const std::vector<std::string>& environment, int rounds, std::map<std::string, int>& lost)
{
    SessionRows rows;
    const auto add = [&](const char* row, double ms) {
        if (std::isnan(ms))
            ++lost[row];
        else
            rows[row].push_back(ms);
    };
    if (kind == Kind::Bare) {
        Session bare(server, bin + "/bare_window", bin, {});
        for (int round = 0; round < rounds; ++round) {
            add(round == 0 ? kBareFirst : kBareLater, bare.timed(true, kKeyA));
            bare.untimed(false, kKeyA);
            bare.pause();
            bare.untimed(true, kBackSpace);
            bare.untimed(false, kBackSpace);
            bare.pause();
        }
        return rows;
    }
    if (kind == Kind::BareFirstKeyWrong) {
        Session bare(server, bin + "/bare_window", bin, {});
        add(kBareFirstQ, bare.timed(true, kKeyQ));
        bare.untimed(false, kKeyQ);
        return rows;
    }
    Session session(server, (folder / "vetrink").string(), folder.string(), environment);
    if (kind == Kind::FirstKeyWrong) {
        add(kWrongFirstDrawn, session.timed(true, kKeyQ));
        add(kWrongFirstRed, session.timed(false, kKeyQ));
        session.pause();
        session.untimed(true, kBackSpace);
        session.untimed(false, kBackSpace);
        session.pause();
        return rows;
    }
    for (int round = 0; round < rounds; ++round) {
        add(round == 0 ? kFirst : kMatching, session.timed(true, kKeyA));
        session.untimed(false, kKeyA);
        session.pause();
        add(kWrongDrawn, session.timed(true, kKeyQ));
        add(round == 0 ? kWrongAfterFirstRed : kWrongRed, session.timed(false, kKeyQ));
        session.pause();
        add(kBackSpaceGone, session.timed(true, kBackSpace));
        add(kBackSpaceNormal, session.timed(false, kBackSpace));
        session.pause();
        session.untimed(true, kBackSpace);
        session.untimed(false, kBackSpace);
        session.pause();
    }
    return rows;
}

// The instructions that typing 25 keys costs the program at `path` (in `directory`), under
// callgrind.
double instructionsForKeys(XServer& server, const std::string& path, const std::string& directory,
    const std::vector<std::string>& environment)
{
    const CallgrindCounts counts("keys");
    {
        Session session(server, "valgrind", directory, environment, counts.arguments(path));
        session.typeWord();
        server.drain(std::chrono::seconds(1));
        counts.control(session.pid(), "--zero");
        for (int word = 0; word < 5; ++word)
            session.typeWord();
        server.drain(std::chrono::milliseconds(500));
        counts.control(session.pid(), "--dump");
    }
    // Once the program has ended, and with it the counts' own file that callgrind writes then.
    return counts.takeDump();
}

} // namespace

int main(int argc, char** argv)
{
    int sessions = 5;
    int rounds = 10;
    bool systemSound = false;
    bool countInstructions = false;
    if (!parseOptions(argc, argv, {{"--sessions", &sessions}, {"--rounds", &rounds}},
            {{"--system-sound", &systemSound}, {"--instructions", &countInstructions}},
            "[--sessions N] [--rounds N] [--system-sound] [--instructions]"))
        return 2;
    try {
        const std::string bin = programDirectory();
        const fs::path folder = makeProgramFolder(bin, "[Settings]\r\nLines=100\r\nCase=0\r\n");
        const std::vector<std::string> environment = soundEnvironment(systemSound);
        XServer server;
        if (countInstructions) {
            std::printf("instructions for 25 keys (\"aaaa \" five times) under callgrind\n%s\n",
                soundDescription(systemSound).c_str());
            const double own
                = instructionsForKeys(server, (folder / "vetrink").string(), folder, environment);
            const double bare = instructionsForKeys(server, bin + "/bare_window", bin, {});
            const double bareFonts
                = instructionsForKeys(server, bin + "/bare_window_fonts", bin, {});
            fs::remove_all(folder);
            for (const auto& [name, count] :
                {std::pair{"Vetrink", own}, {"bare Qt", bare}, {"bare fonts", bareFonts}})
                std::printf(
                    "%-10s %7.2f million, %6.0f thousand a key\n", name, count / 1e6, count / 25e3);
            std::printf("Vetrink against bare Qt %.3f, against bare fonts %.3f\n", own / bare,
                own / bareFonts);
            return 0;
        }
        std::map<std::string, int> lost;
        // By kind, the figures of each of its sessions in the order run.
        std::map<Kind, std::vector<SessionRows>> sessionsOf;
        const Kind kinds[]
            = {Kind::FirstKeyMatching, Kind::Bare, Kind::FirstKeyWrong, Kind::BareFirstKeyWrong};
        // One warm-up round of sessions fills the page cache, the font cache and the server's
        // glyphs; it is not counted.
        for (int s = -1; s < sessions; ++s) {
            for (std::size_t k = 0; k < std::size(kinds); ++k) {
                const Kind kind
                    = kinds[(k + static_cast<std::size_t>(std::max(s, 0))) % std::size(kinds)];
                std::map<std::string, int> lostNow;
                SessionRows rows = runSession(
                    kind, server, bin, folder, environment, rounds, s < 0 ? lostNow : lost);
                if (s >= 0)
                    sessionsOf[kind].push_back(std::move(rows));
            }
        }
        fs::remove_all(folder);

        std::printf("key event (XTEST) to the typing box drawn anew (DAMAGE), %d interleaved "
                    "sessions of each kind, %d rounds a session\n",
            sessions, rounds);
        std::printf("%s\n", soundDescription(systemSound).c_str());
        std::printf("%-48s %8s %8s %8s %6s %5s\n", "key and what is drawn", "median", "min", "max",
            "n", "lost");
        const auto all = [&](const char* row) {
            std::vector<double> values;
            for (const auto& [kind, list] : sessionsOf)
                for (const SessionRows& rows : list)
                    if (const auto found = rows.find(row); found != rows.end())
                        values.insert(values.end(), found->second.begin(), found->second.end());
            return values;
        };
        for (const char* row : {kFirst, kWrongFirstDrawn, kWrongFirstRed, kMatching, kWrongDrawn,
                 kWrongRed, kWrongAfterFirstRed, kBackSpaceGone, kBackSpaceNormal, kBareFirst,
                 kBareFirstQ, kBareLater}) {
            const Summary summary = summarise(all(row));
            std::printf("%-48s %8.2f %8.2f %8.2f %6zu %5d\n", row, summary.median, summary.min,
                summary.max, summary.count, lost[row]);
        }
        std::printf("(milliseconds)\n");

        // Each Vetrink session against the bare window's of the same round of sessions.
        std::printf("\npaired: Vetrink's median / the bare window's median, in each round of "
                    "sessions, and the median of those ratios\n");
        const auto paired = [&](const char* label, Kind kind, const char* row, Kind bareKind,
                                const char* bareRow) {
            std::vector<double> ratios;
            std::string each;
            for (int s = 0; s < sessions; ++s) {
                const SessionRows& own = sessionsOf[kind][static_cast<std::size_t>(s)];
                const SessionRows& bare = sessionsOf[bareKind][static_cast<std::size_t>(s)];
                const auto mine = own.find(row);
                const auto yardstick = bare.find(bareRow);
                char text[32];
                if (mine == own.end() || yardstick == bare.end()) {
                    each += " -";
                    continue;
                }
                const double ratio
                    = summarise(mine->second).median / summarise(yardstick->second).median;
                ratios.push_back(ratio);
                std::snprintf(text, sizeof text, " %.2f", ratio);
                each += text;
            }
            std::printf("%-48s %8.2f  [%s ]\n", label, summarise(ratios).median, each.c_str());
        };
        paired("first key a / bare first key a", Kind::FirstKeyMatching, kFirst, Kind::Bare,
            kBareFirst);
        paired("first key q / bare first key q", Kind::FirstKeyWrong, kWrongFirstDrawn,
            Kind::BareFirstKeyWrong, kBareFirstQ);
        paired("later letters a / bare later letters", Kind::FirstKeyMatching, kMatching,
            Kind::Bare, kBareLater);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "keylatency_bench: %s\n", error.what());
        return 1;
    }
}
