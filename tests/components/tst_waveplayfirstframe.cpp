#include "components/WavePlay.h"

#include "platform/SoundService.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// A program-wide sound service that only counts how often it is prepared.
class PreparedCount : public SoundService {
public:
    PreparedCount() { SoundService::setProgram(this); }
    ~PreparedCount() override { SoundService::setProgram(nullptr); }

    bool sndPlaySound(const void*, unsigned, std::size_t) override { return false; }
    void prepare() override { ++count; }

    int count = 0;
};

} // namespace

// The program's sound service is prepared once the main window has drawn its first frame, and
// not before: not when the window is made, nor while it waits to be shown.
class TestWavePlayFirstFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void preparesOnceAfterTheFirstFrame()
    {
        PreparedCount service;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLineEdit(&window));
        TWavePlayer::prepareAfterFirstFrame(window);
        QCoreApplication::processEvents();
        QCOMPARE(service.count, 0);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(service.count, 1);
        // Later frames prepare nothing more.
        window.repaint();
        window.update();
        QTest::qWait(20);
        QCOMPARE(service.count, 1);
    }

    void windowGoneBeforeItsFrameLeavesNothingBehind()
    {
        PreparedCount service;
        {
            QWidget window;
            TWavePlayer::prepareAfterFirstFrame(window);
        }
        QCoreApplication::processEvents();
        QCOMPARE(service.count, 0);
    }
};

QTEST_MAIN(TestWavePlayFirstFrame)
#include "tst_waveplayfirstframe.moc"
