#include "components/WavePlay.h"

#include "sound/SoundService.h"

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

// The program's sound service is prepared when the first key is pressed in the main window, and
// not before: not when the window is made, shown or clicked, nor by a key in another window.
class TestWavePlayFirstKey : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void preparesOnceAtTheFirstKey()
    {
        PreparedCount service;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* box = new QLineEdit(&window);
        layout->addWidget(box);
        TWavePlayer::prepareAtFirstKey(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::qWait(20);
        QCOMPARE(service.count, 0);

        QWidget other;
        auto* otherBox = new QLineEdit(&other);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QTest::keyClick(otherBox, Qt::Key_A);
        QTest::qWait(20);
        QCOMPARE(service.count, 0);

        QTest::keyClick(box, Qt::Key_B);
        QTRY_COMPARE(service.count, 1);
        QCOMPARE(box->text(), QStringLiteral("b"));
        // Later keys prepare nothing more.
        QTest::keyClicks(box, QStringLiteral("cd"));
        QTest::qWait(20);
        QCOMPARE(service.count, 1);
    }

    void windowGoneBeforeAKeyLeavesNothingBehind()
    {
        PreparedCount service;
        {
            QWidget window;
            TWavePlayer::prepareAtFirstKey(window);
        }
        QLineEdit other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QTest::keyClick(&other, Qt::Key_A);
        QCoreApplication::processEvents();
        QCOMPARE(service.count, 0);
    }
};

QTEST_MAIN(TestWavePlayFirstKey)
#include "tst_waveplayfirstkey.moc"
