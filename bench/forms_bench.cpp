// The cost of one key release in the typing box, from the event to the repainted box, on the
// offscreen platform: the exercise judges it, the window updates its controls and the box is
// painted at once.

#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "platform/ProgramPaths.h"
#include "platform/SoundService.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Plays nothing, so the figure is the window's and not the sound card's.
class SilentSound : public SoundService {
public:
    bool sndPlaySound(const void*, unsigned, std::size_t) override { return true; }
};

// The program's forms on a one-word list in a temporary directory, made once for all runs.
struct Program {
    Program()
    {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
        static int argc = 1;
        static char name[] = "forms_bench";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
        SoundService::setProgram(&sound);
        QDir::setCurrent(dir.path());
        setProgramDirectoryForTesting(dir.path());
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

    // The release of Shift changes no text, so every run judges the same typed text.
    void release(bool repaint = true)
    {
        QKeyEvent event(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
        QApplication::sendEvent(MainWnd->Text, &event);
        if (repaint)
            MainWnd->Text->repaint();
    }

    QTemporaryDir dir;
    SilentSound sound;
    std::unique_ptr<QApplication> application;
};

Program& program()
{
    static Program instance;
    return instance;
}

void BM_MatchingRelease(benchmark::State& state)
{
    Program& p = program();
    MainWnd->Zaaodznova1Click();
    MainWnd->Text->setText(QStringLiteral("Abc"));
    for (auto _ : state)
        p.release();
}
BENCHMARK(BM_MatchingRelease);

void BM_MismatchingRelease(benchmark::State& state)
{
    Program& p = program();
    MainWnd->Zaaodznova1Click();
    MainWnd->Text->setText(QStringLiteral("Abx"));
    for (auto _ : state)
        p.release();
}
BENCHMARK(BM_MismatchingRelease);

// The same without painting: what the judging and the window's bookkeeping cost alone.
void BM_MatchingReleaseUnpainted(benchmark::State& state)
{
    Program& p = program();
    MainWnd->Zaaodznova1Click();
    MainWnd->Text->setText(QStringLiteral("Abc"));
    for (auto _ : state)
        p.release(false);
}
BENCHMARK(BM_MatchingReleaseUnpainted);

} // namespace
