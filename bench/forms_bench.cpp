// The main window on the offscreen platform: the cost of one key release in the typing box, from
// the event to the repainted box, and what the process holds in memory after thousands of typed
// lines. The exercise judges every key, the window updates its controls and the box is painted at
// once.

#include "core/TypingExercise.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "sound/SoundService.h"
#include "system/ProgramPaths.h"
#include "widgets/SpinEdit.h"

#include "ProgramForms.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

// Plays nothing, so the figure is the window's and not the sound card's.
class SilentSound : public SoundService {
public:
    bool sndPlaySound(const void*, unsigned, std::size_t) override { return true; }
};

// The program's forms on a one-word list in a temporary directory. main() makes it before the
// benchmarks run and ends it after them, while Qt's platform objects are still there: an
// application object left to the static destructors would outlive them.
class Program {
public:
    Program(int& argc, char** argv)
    {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
        application = std::make_unique<QApplication>(argc, argv);
        SoundService::setProgram(&sound);
        QDir::setCurrent(dir.path());
        setProgramDirectoryForTesting(QFile::encodeName(dir.path()).toStdString());
        QFile words(dir.filePath(QStringLiteral("slovnik.sk")));
        words.open(QIODevice::WriteOnly);
        words.write("Abcdefg\r\n");
        words.close();
        MainWnd = new TMainWnd();
        Settings = new TSettings();
        Results = new TResults();
        MainWnd->show();
        QApplication::processEvents();
    }

    ~Program()
    {
        deleteProgramForms();
        SoundService::setProgram(nullptr);
        setProgramDirectoryForTesting({});
        application.reset();
    }

    // The release of Shift changes no text, so every run judges the same typed text.
    void release(bool repaint = true)
    {
        QKeyEvent event(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
        QApplication::sendEvent(MainWnd->Text, &event);
        if (repaint)
            MainWnd->Text->repaint();
    }

    // Types the template line character by character, each an edit of its own in the box's
    // history as a key press makes it, each followed by its key's release; the last release
    // completes the line and brings the next. (The press goes straight to the box's insert: Qt's
    // matching of a press against its key bindings would take most of the time.)
    void typeLine()
    {
        const QString line = MainWnd->Predloha->text();
        for (const QChar c : line) {
            MainWnd->Text->insert(QString(c));
            const auto key = c == u' ' ? Qt::Key_Space : Qt::Key(c.toUpper().unicode());
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(MainWnd->Text, &release);
        }
    }

private:
    QTemporaryDir dir;
    SilentSound sound;
    std::unique_ptr<QApplication> application;
};

Program* program = nullptr;

// The process's resident memory in kilobytes, from /proc/self/statm (its second field, in pages).
double residentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

void BM_MatchingRelease(benchmark::State& state)
{
    MainWnd->Zaaodznova1Click();
    MainWnd->Text->setText(QStringLiteral("Abc"));
    for (auto _ : state)
        program->release();
}
BENCHMARK(BM_MatchingRelease);

void BM_MismatchingRelease(benchmark::State& state)
{
    MainWnd->Zaaodznova1Click();
    MainWnd->Text->setText(QStringLiteral("Abx"));
    for (auto _ : state)
        program->release();
}
BENCHMARK(BM_MismatchingRelease);

// The same without painting: what the judging and the window's bookkeeping cost alone.
void BM_MatchingReleaseUnpainted(benchmark::State& state)
{
    MainWnd->Zaaodznova1Click();
    MainWnd->Text->setText(QStringLiteral("Abc"));
    for (auto _ : state)
        program->release(false);
}
BENCHMARK(BM_MatchingReleaseUnpainted);

// A long session: 5000 lines typed in one exercise that never ends (a line count of 0). The
// resident memory after the first 100 lines and after all of them shows whether anything grows
// with every line; the typing box's undo history did, by about 1.2 KB a line.
void BM_ResidentMemoryOverLines(benchmark::State& state)
{
    constexpr int kFirst = 100;
    constexpr int kAll = 5000;
    const std::int32_t lines = Settings->TextLines->value();
    Settings->TextLines->setValue(0);
    double afterFirst = 0;
    double afterAll = 0;
    for (auto _ : state) {
        MainWnd->Zaaodznova1Click();
        for (int line = 0; line < kFirst; ++line)
            program->typeLine();
        afterFirst = residentKilobytes();
        for (int line = kFirst; line < kAll; ++line)
            program->typeLine();
        afterAll = residentKilobytes();
    }
    Settings->TextLines->setValue(lines);
    if (MainWnd->exercise().LinesDone() != kAll)
        state.SkipWithError("the typed lines were not all completed");
    state.counters["rss_kB_after_100_lines"] = afterFirst;
    state.counters["rss_kB_after_5000_lines"] = afterAll;
    state.counters["growth_B_per_line"] = (afterAll - afterFirst) * 1024.0 / (kAll - kFirst);
}
BENCHMARK(BM_ResidentMemoryOverLines)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        Program forms(argc, argv);
        program = &forms;
        benchmark::RunSpecifiedBenchmarks();
        program = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
