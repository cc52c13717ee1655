/*
 * Checks an integer field whose typing is filtered one character at a time: digits, signs and the
 * locale's decimal separator go in, anything else is dropped with a beep. Text that is set or
 * pasted skips the filter, so the field can hold text that is no integer; value() then reads 0,
 * and stepping starts from that 0. init() routes the beep into m_beeps and resets the default
 * locale before every data row, because both settings are shared by the whole process. The tests
 * work through the inner line edit, as a user's keys would.
 */
#include "widgets/SpinEdit.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Types each character as a key press and release carrying that text, as a keyboard layout
// delivers it (QTest's own key clicks know ASCII only).
void typeText(QWidget* widget, const QString& text)
{
    // Events are sent, not posted, so each has been handled by the time sendEvent() returns and
    // the caller can compare text and beeps at once.
    for (const QChar c : text) {
        // Qt's key codes for Latin letters are those of the capitals, hence the upper case; the
        // text of the event keeps the character as typed.
        const int key = c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

} // namespace

// Typing, stepping and reading the integer field, with its beep counted through the hook.
class TestSpinEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void typing_data();
    void typing();
    void editingKeysWork();
    void decimalSeparatorFollowsTheLocale();
    void inputMethodCommitsAreFiltered();
    void pastingIsNotFiltered();
    void stepping_data();
    void stepping();
    void buttonsStepAndFocusTheField();
    void valueReadsTheText_data();
    void valueReadsTheText();
    void enterClosesNothing();

private:
    // Counts refused input since init(); accepted keys and stepping must leave it at 0.
    int m_beeps = 0;
};

void TestSpinEdit::init()
{
    m_beeps = 0;
    // The hook is static and captures this test object, so cleanup() has to take it out again.
    TSpinEdit::setBeepHookForTesting([this] { ++m_beeps; });
    // The C locale makes '.' the decimal separator, which the typing rows count on.
    QLocale::setDefault(QLocale::c());
}

void TestSpinEdit::cleanup()
{
    TSpinEdit::setBeepHookForTesting({});
    QLocale::setDefault(QLocale::c());
}

void TestSpinEdit::typing_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("beeps");
    QTest::newRow("digits") << ""
                            << "0123456789"
                            << "0123456789" << 0;
    // Each character is judged alone, not the number as a whole, so two signs in a row are
    // accepted.
    QTest::newRow("signs") << ""
                           << "+-7"
                           << "+-7" << 0;
    QTest::newRow("decimal point") << "1"
                                   << ".5"
                                   << "1.5" << 0;
    QTest::newRow("a letter") << "12"
                              << "a"
                              << "12" << 1;
    QTest::newRow("letters between digits") << ""
                                            << "1x2y"
                                            << "12" << 2;
    QTest::newRow("a space") << ""
                             << " 3"
                             << "3" << 1;
    // A '$' is read as a hex prefix when the text is set, but it cannot be typed: both characters
    // are refused, one beep each.
    QTest::newRow("hex prefix") << ""
                                << "$x"
                                << "" << 2;
    QTest::newRow("accented letter") << "5" << QStringLiteral(u"ž") << "5" << 1;
}

void TestSpinEdit::typing()
{
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QFETCH(int, beeps);
    TSpinEdit spin;
    spin.setText(start);
    // Puts the cursor behind the starting text with nothing selected, so typed characters are
    // appended and replace nothing.
    spin.editor()->end(false);
    typeText(spin.editor(), typed);
    QCOMPARE(spin.text(), result);
    QCOMPARE(m_beeps, beeps);
}

void TestSpinEdit::editingKeysWork()
{
    TSpinEdit spin;
    spin.setText(QStringLiteral("12345"));
    spin.editor()->end(false);
    QTest::keyClick(spin.editor(), Qt::Key_Backspace);
    QCOMPARE(spin.text(), QStringLiteral("1234"));
    QTest::keyClick(spin.editor(), Qt::Key_Home);
    QTest::keyClick(spin.editor(), Qt::Key_Delete);
    QCOMPARE(spin.text(), QStringLiteral("234"));
    // Moving the cursor changes no text, so the undo that follows still brings back the 1 taken by
    // Delete, and not the 5 taken by Backspace.
    QTest::keyClick(spin.editor(), Qt::Key_Right);
    QTest::keyClick(spin.editor(), Qt::Key_Z, Qt::ControlModifier); // undo the Delete
    QCOMPARE(spin.text(), QStringLiteral("1234"));
    // Editing and control keys are not characters to be filtered, so none of them may beep.
    QCOMPARE(m_beeps, 0);
}

void TestSpinEdit::decimalSeparatorFollowsTheLocale()
{
    // Set before the field is created. The separator is now the comma, so in the text typed below
    // the '.' is the one character refused.
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    TSpinEdit spin;
    typeText(spin.editor(), QStringLiteral("1,5.2"));
    QCOMPARE(spin.text(), QStringLiteral("1,52"));
    QCOMPARE(m_beeps, 1);
}

void TestSpinEdit::inputMethodCommitsAreFiltered()
{
    TSpinEdit spin;
    spin.setText(QStringLiteral("4"));
    spin.editor()->end(false);
    // An input method delivers text without key events, so the filter has to cover this way in as
    // well.
    QInputMethodEvent accented;
    accented.setCommitString(QStringLiteral(u"á"));
    QCoreApplication::sendEvent(spin.editor(), &accented);
    QCOMPARE(spin.text(), QStringLiteral("4"));
    QCOMPARE(m_beeps, 1);
    QInputMethodEvent digit;
    digit.setCommitString(QStringLiteral("2"));
    QCoreApplication::sendEvent(spin.editor(), &digit);
    QCOMPARE(spin.text(), QStringLiteral("42"));
    QCOMPARE(m_beeps, 1);
}

void TestSpinEdit::pastingIsNotFiltered()
{
    TSpinEdit spin;
    spin.setText(QStringLiteral("10"));
    // The whole text is selected, so the paste replaces the 10 instead of being added to it.
    spin.editor()->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    QTest::keyClick(spin.editor(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(spin.text(), QStringLiteral("abc"));
    QCOMPARE(spin.value(), 0);
    QCOMPARE(m_beeps, 0);
}

void TestSpinEdit::stepping_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("result");
    QTest::newRow("up") << "10" << int(Qt::Key_Up) << "11";
    QTest::newRow("down") << "10" << int(Qt::Key_Down) << "9";
    QTest::newRow("down through 0") << "0" << int(Qt::Key_Down) << "-1";
    // Text that is no integer counts as 0, so one step up gives 1 and one step down gives -1. The
    // same holds for an empty field and for 1.5.
    QTest::newRow("up from no integer") << "abc" << int(Qt::Key_Up) << "1";
    QTest::newRow("down from empty") << "" << int(Qt::Key_Down) << "-1";
    // Hex is read but not kept: 0x1A is 26, and the step writes the decimal 27. Likewise +007
    // loses its sign and zeros and becomes 8.
    QTest::newRow("up from hex") << "0x1A" << int(Qt::Key_Up) << "27";
    QTest::newRow("up from sign and zeros") << "+007" << int(Qt::Key_Up) << "8";
    QTest::newRow("decimal text is no integer") << "1.5" << int(Qt::Key_Up) << "1";
    // A step past either end of the int range is dropped instead of wrapping to the other end.
    QTest::newRow("up at the top stays") << "2147483647" << int(Qt::Key_Up) << "2147483647";
    QTest::newRow("down at the bottom stays")
        << "-2147483648" << int(Qt::Key_Down) << "-2147483648";
    QTest::newRow("down from the top") << "2147483647" << int(Qt::Key_Down) << "2147483646";
    // Eight hex digits are taken as a 32-bit pattern: all ones is -1, and one step up from there
    // is 0.
    QTest::newRow("up from hex top pattern") << "$FFFFFFFF" << int(Qt::Key_Up) << "0";
}

void TestSpinEdit::stepping()
{
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(QString, result);
    TSpinEdit spin;
    spin.setText(start);
    QTest::keyClick(spin.editor(), Qt::Key(key));
    QCOMPARE(spin.text(), result);
    QCOMPARE(m_beeps, 0);
}

void TestSpinEdit::buttonsStepAndFocusTheField()
{
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* spin = new TSpinEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(other);
    layout->addWidget(spin);
    spin->setValue(5);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Focus starts on another widget, so the last check shows that clicking the step buttons moved
    // it into the field.
    other->setFocus();
    // Focus arrives through the event loop, so the check is retried until it holds or times out.
    QTRY_VERIFY(other->hasFocus());

    QVERIFY(spin->upButton()->isVisible());
    QVERIFY(spin->upButton()->geometry().right() <= spin->width());
    QTest::mouseClick(spin->upButton(), Qt::LeftButton);
    QTest::mouseClick(spin->upButton(), Qt::LeftButton);
    // Two clicks up from 5 give 7; the click down then leaves 6.
    QCOMPARE(spin->value(), 7);
    QTest::mouseClick(spin->downButton(), Qt::LeftButton);
    QCOMPARE(spin->text(), QStringLiteral("6"));
    QTRY_VERIFY(spin->editor()->hasFocus());
}

void TestSpinEdit::valueReadsTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << "42" << 42;
    QTest::newRow("negative") << "-3" << -3;
    QTest::newRow("lowest") << "-2147483648" << std::numeric_limits<int>::min();
    // One more than the largest int. It neither wraps nor stops at the limit but counts as no
    // integer, so it reads as 0.
    QTest::newRow("too large") << "2147483648" << 0;
    QTest::newRow("hex") << "$1a" << 26;
    QTest::newRow("empty") << "" << 0;
    // The whole text has to be a number; leading digits alone are not picked out.
    QTest::newRow("letters") << "12abc" << 0;
    QTest::newRow("non-ASCII digits") << QStringLiteral(u"١٢") << 0;
}

void TestSpinEdit::valueReadsTheText()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    TSpinEdit spin;
    spin.setText(text);
    QCOMPARE(spin.value(), value);
    // Writing the value back leaves plain decimal digits whatever the text was before: $1a becomes
    // 26, and an empty field becomes 0.
    spin.setValue(value);
    QCOMPARE(spin.text(), QString::number(value));
}

void TestSpinEdit::enterClosesNothing()
{
    QDialog dialog;
    auto* spin = new TSpinEdit(&dialog);
    auto* button = new QPushButton(QStringLiteral("OK"), &dialog);
    // A dialog clicks its default button when Enter reaches it, so this button would give away a
    // key that the field let through.
    button->setDefault(true);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(spin);
    layout->addWidget(button);
    int clicks = 0;
    connect(button, &QPushButton::clicked, &dialog, [&] { ++clicks; });
    spin->setValue(10);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    spin->editor()->setFocus();
    QTRY_VERIFY(spin->editor()->hasFocus());

    QTest::keyClick(spin->editor(), Qt::Key_Return);
    // Enter on the keypad has a key code of its own, apart from Return, so both are tried.
    QTest::keyClick(spin->editor(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(clicks, 0);
    QVERIFY(dialog.isVisible());
    // The result is 0 for a rejected dialog as well as for an untouched one, which is why
    // visibility is checked too.
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(spin->text(), QStringLiteral("10"));
    // The field takes both keys itself and refuses each with a beep.
    QCOMPARE(m_beeps, 2);
}

QTEST_MAIN(TestSpinEdit)
#include "tst_spinedit.moc"
