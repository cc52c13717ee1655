#include "widgets/CursorBlink.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QStyleHints>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Counts the timer events of a line edit's cursor, which go to its inner line control.
class TimerCounter : public QObject {
public:
    explicit TimerCounter(QLineEdit& edit)
    {
        for (QObject* child : edit.children())
            child->installEventFilter(this);
        edit.installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        return false;
    }
};

int darkPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 64;
    return count;
}

} // namespace

// The cursor of a focused edit box blinks until no key has come for the timeout, then rests, and
// the next key starts the blinking again.
class TestCursorBlink : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QApplication::setCursorFlashTime(40); }

    void blinkStopsAfterTheTimeoutAndTheNextKeyStartsIt()
    {
        QLineEdit edit;
        edit.show();
        edit.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        edit.setFocus();
        TimerCounter timers(edit);
        CursorBlinkTimeout timeout(nullptr, 300ms);

        QTest::qWait(150);
        QVERIFY2(timers.count >= 3, "the cursor blinks before the timeout");
        QVERIFY(timeout.isBlinking());

        QTRY_VERIFY_WITH_TIMEOUT(!timeout.isBlinking(), 2000);
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 0);
        timers.count = 0;
        QTest::qWait(200);
        QCOMPARE(timers.count, 0);

        QTest::keyClick(&edit, Qt::Key_A);
        QVERIFY(timeout.isBlinking());
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 40);
        QCOMPARE(edit.text(), QStringLiteral("a"));
        QTest::qWait(150);
        QVERIFY2(timers.count >= 3, "the cursor blinks again after a key");

        QTRY_VERIFY_WITH_TIMEOUT(!timeout.isBlinking(), 2000);
    }

    // Stopped, the cursor rests shown, whichever phase of its blinking it was in: an empty box
    // shows nothing dark but its cursor.
    void cursorRestsShown()
    {
        QLineEdit edit;
        edit.resize(200, 30);
        edit.show();
        edit.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        // Without the focus there is no cursor, and nothing dark.
        edit.clearFocus();
        QCOMPARE(darkPixels(edit.grab().toImage()), 0);
        edit.setFocus();
        for (int attempt = 0; attempt < 6; ++attempt) {
            CursorBlinkTimeout timeout(nullptr, std::chrono::milliseconds(50 + 7 * attempt));
            QTRY_VERIFY(!timeout.isBlinking());
            QVERIFY(darkPixels(edit.grab().toImage()) > 5);
        }
    }

    // Each key starts the timeout afresh: a typist never sees the cursor stop.
    void keysKeepTheCursorBlinking()
    {
        QLineEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.setFocus();
        CursorBlinkTimeout timeout(nullptr, 300ms);
        for (int i = 0; i < 8; ++i) {
            QTest::qWait(100);
            QTest::keyClick(&edit, Qt::Key_B);
            QVERIFY(timeout.isBlinking());
        }
        QCOMPARE(edit.text().size(), 8);
    }

    // Ending, the timeout gives the flash time back, so nothing stays stopped behind it.
    void endingGivesTheFlashTimeBack()
    {
        {
            CursorBlinkTimeout timeout(nullptr, 10ms);
            QTRY_VERIFY(!timeout.isBlinking());
            QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 0);
        }
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 40);
    }
};

QTEST_MAIN(TestCursorBlink)
#include "tst_cursorblink.moc"
