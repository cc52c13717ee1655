#include "MainWindowFixture.h"

#include "core/LineGenerator.h"
#include "core/TypingExercise.h"
#include "forms/Startup.h"
#include "system/Cp1250.h"
#include "system/KeyCodes.h"
#include "widgets/Colours.h"
#include "widgets/Fonts.h"
#include "widgets/Gauge.h"
#include "widgets/SpinEdit.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace {

// The one-word list makes the template known: five words of seven letters.
const QString kLine = QStringLiteral("Abcdefg Abcdefg Abcdefg Abcdefg Abcdefg");

QColor baseOf(const QWidget* widget)
{
    return widget->palette().color(QPalette::Base);
}

// Counts the spontaneous show events of one widget.
class ShowEvents : public QObject {
public:
    explicit ShowEvents(QWidget* widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Show && event->spontaneous())
            ++spontaneous;
        return false;
    }

    int spontaneous = 0;

private:
    QWidget* m_widget;
};

} // namespace

class TestMainWnd : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainWindowFixture> m_fixture;

    // Shows the main window on a one-word list and waits until it has the keyboard.
    void start(const std::string& words = "Abcdefg\r\n")
    {
        m_fixture->writeWordList(words);
        m_fixture->createForms();
        MainWnd->show();
        QVERIFY(QTest::qWaitForWindowActive(MainWnd));
    }

    // Sends one step of a key script to the typing box:
    //   a single character     press and release of that key with its text
    //   <Key> or <Shift+K>     a named key; with Shift the Shift key is pressed around it
    //   <held:K>               K pressed, repeated three times by auto-repeat, then released
    void send(const QString& step)
    {
        QLineEdit* text = MainWnd->Text;
        if (step.size() == 1) {
            const QChar c = step[0];
            const Qt::Key key
                = c.isLetter() ? Qt::Key(c.toUpper().unicode()) : Qt::Key(c.unicode());
            QTest::sendKeyEvent(
                QTest::Click, QApplication::focusWidget(), key, step, Qt::NoModifier);
            return;
        }
        const QString name = step.mid(1, step.size() - 2);
        if (name.startsWith(QLatin1String("Shift+"))) {
            // The Shift key's own press and release around the shifted key, as a keyboard sends.
            const QString rest = name.mid(6);
            const bool letter = rest.size() == 1;
            Qt::Key key = letter ? Qt::Key(rest[0].unicode()) : QKeySequence(rest)[0].key();
            if (key == Qt::Key_Tab)
                key = Qt::Key_Backtab;
            const QString typed = letter ? rest : QString();
            QTest::keyPress(QApplication::focusWidget(), Qt::Key_Shift);
            QKeyEvent press(QEvent::KeyPress, key, Qt::ShiftModifier, typed);
            QApplication::sendEvent(QApplication::focusWidget(), &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::ShiftModifier, typed);
            QApplication::sendEvent(QApplication::focusWidget(), &release);
            QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Shift);
        } else if (name.startsWith(QLatin1String("Alt+"))) {
            // A letter typed with Alt held, as a keyboard sends it: the letter's text comes with
            // it, and QTest presses Alt before the letter and releases it after.
            const QChar c = name.back();
            const auto key = Qt::Key(c.toUpper().unicode());
            QWidget* focus = QApplication::focusWidget();
            QTest::sendKeyEvent(QTest::Press, focus, key, QString(c.toLower()), Qt::AltModifier);
            QTest::sendKeyEvent(QTest::Release, focus, key, QString(c.toLower()), Qt::AltModifier);
        } else if (name.startsWith(QLatin1String("held:"))) {
            const QChar c = name.back();
            const auto key = Qt::Key(c.unicode());
            QTest::sendKeyEvent(QTest::Press, text, key, QString(c), Qt::NoModifier);
            for (int i = 0; i < 3; ++i) {
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c), true);
                QApplication::sendEvent(text, &release);
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c), true);
                QApplication::sendEvent(text, &press);
            }
            QTest::sendKeyEvent(QTest::Release, text, key, QString(c), Qt::NoModifier);
        } else {
            const QKeySequence sequence(name);
            QVERIFY2(sequence.count() == 1, qPrintable(name));
            const QKeyCombination combination = sequence[0];
            // Like a person, the key goes to whichever control has the focus.
            QTest::keyClick(
                QApplication::focusWidget(), combination.key(), combination.keyboardModifiers());
        }
    }

    void type(const QString& script)
    {
        for (const QString& step : script.split(u' ', Qt::SkipEmptyParts))
            send(step);
    }

    // On the offscreen platform a closed popup keeps the activation, which a window system gives
    // back to the window the popup came from; the window's focus widget shows then. (The popup
    // is a transient of the window, so the window counts as active and activateWindow() would
    // ask for nothing.)
    void reactivateAfterPopup()
    {
        if (QGuiApplication::focusWindow() != MainWnd->windowHandle())
            MainWnd->windowHandle()->requestActivate();
        QTRY_VERIFY(QGuiApplication::focusWindow() == MainWnd->windowHandle());
    }

    void typeLine(const QString& line)
    {
        for (const QChar c : line)
            send(c == u' ' ? QStringLiteral("<Space>") : QString(c));
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<MainWindowFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void window()
    {
        start();
        QCOMPARE(MainWnd->windowTitle(), QStringLiteral("Vetrink"));
        QCOMPARE(MainWnd->centralWidget()->size(), QSize(660, 201));
        QCOMPARE(MainWnd->centralWidget()->y(), MainWnd->menuBar()->height());
        QCOMPARE(MainWnd->minimumSize(), MainWnd->maximumSize());
        const Qt::WindowFlags flags = MainWnd->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // No icon of its own: it takes the application's, which comes after the first frame.
        QVERIFY(!MainWnd->testAttribute(Qt::WA_SetWindowIcon));
        QCOMPARE(MainWnd->font().families(), windowsFont("MS Sans Serif", 11).families());
        QCOMPARE(MainWnd->font().pixelSize(), 11);
        QCOMPARE(QApplication::focusWidget(), MainWnd->Text);
        QVERIFY(MainWnd->Predloha->isReadOnly());
        QVERIFY(!MainWnd->Text->isReadOnly());
        QVERIFY(!MainWnd->Timer->isActive());
        QCOMPARE(MainWnd->Timer->interval(), 1000);
        QCOMPARE(MainWnd->Timer->timerType(), Qt::PreciseTimer);
        QVERIFY(!MainWnd->Timer->isSingleShot());
        QCOMPARE(MainWnd->Predloha->text(), kLine);
        QCOMPARE(MainWnd->SpM->text(), QStringLiteral("0"));
        QCOMPARE(MainWnd->Correctness->progress(), 100);
        // Centred on the desktop, as the dialogs are (with no window manager to frame it here,
        // the window itself; tst_centring sees the frame centred under one).
        const QPoint centre = MainWnd->screen()->availableGeometry().center();
        QCOMPARE(MainWnd->frameGeometry().center(), centre);
    }

    void places_data()
    {
        QTest::addColumn<QString>("name");
        for (const TMainWnd::Place& place : TMainWnd::places())
            QTest::newRow(place.name) << QString::fromLatin1(place.name);
    }

    void places()
    {
        QFETCH(QString, name);
        start();
        const auto rows = TMainWnd::places();
        const auto row = std::find_if(
            rows.begin(), rows.end(), [&](const auto& r) { return name == QLatin1String(r.name); });
        auto* control = MainWnd->centralWidget()->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->pos(), QPoint(row->left, row->top));
        QCOMPARE(control->height(), row->height);
        QCOMPARE(control->width(), row->autoSize ? control->sizeHint().width() : row->width);
        QCOMPARE(control->font().families(),
            windowsFont(row->fontFamily ? row->fontFamily : "MS Sans Serif", row->fontPixels)
                .families());
        // Where the face is too wide for a whole line the boxes take a smaller height of it
        // (tst_boxfont).
        if (row->kind == TMainWnd::Kind::Edit)
            QVERIFY(control->font().pixelSize() <= row->fontPixels);
        else
            QCOMPARE(control->font().pixelSize(), row->fontPixels);
        QCOMPARE(control->font().bold(), row->bold);
        if (row->background)
            QCOMPARE(baseOf(control), QColor(*row->background));
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            QCOMPARE(edit->isReadOnly(), row->readOnly);
            // The desktop's text colour, or on a fixed ground the colour that reads on it.
            const QColor text = row->fontColor ? QColor(*row->fontColor)
                : row->background              ? textColourOn(QColor(*row->background))
                                               : QApplication::palette(edit).color(QPalette::Text);
            QCOMPARE(edit->palette().color(QPalette::Text), text);
        }
        if (auto* label = qobject_cast<QLabel*>(control)) {
            QCOMPARE(label->text(), QString::fromUtf8(row->caption));
            QCOMPARE(bool(label->alignment() & Qt::AlignRight), row->rightAligned);
        }
    }

    void anchorsFollowAWiderClientArea()
    {
        start();
        MainWnd->centralWidget()->resize(760, 201);
        for (const TMainWnd::Place& place : TMainWnd::places()) {
            auto* control
                = MainWnd->centralWidget()->findChild<QWidget*>(QLatin1String(place.name));
            const bool left = place.anchors & TMainWnd::AnchorLeft;
            const bool right = place.anchors & TMainWnd::AnchorRight;
            QCOMPARE(control->x(), right && !left ? place.left + 100 : place.left);
            if (!place.autoSize)
                QCOMPARE(control->width(), right && left ? place.width + 100 : place.width);
        }
    }

    void colours()
    {
        m_fixture->writeWordList("Abcdefg\r\n");
        m_fixture->createForms();
        // The form's grey until the show-time step lightens it.
        QCOMPARE(MainWnd->vetrink->palette().color(QPalette::WindowText), QColor(0x808080));
        MainWnd->show();
        QVERIFY(QTest::qWaitForWindowActive(MainWnd));
        QCOMPARE(MainWnd->vetrink->palette().color(QPalette::WindowText), QColor(0xA7A7A7));
        QCOMPARE(baseOf(MainWnd->Predloha), QColor(Qt::yellow));
        QCOMPARE(baseOf(MainWnd->Text), QColor(Qt::white));
        QCOMPARE(MainWnd->Correctness->foreColor(), QColor(0, 0, 128));
        QCOMPARE(MainWnd->Correctness->backColor(), QColor(Qt::white));
        send(QStringLiteral("x"));
        QCOMPARE(baseOf(MainWnd->Text), QColor(Qt::red));
        send(QStringLiteral("<Backspace>"));
        QCOMPARE(baseOf(MainWnd->Text), QColor(Qt::white));
    }

    void menu()
    {
        start();
        const QList<QAction*> bar = MainWnd->Menu->actions();
        QCOMPARE(bar.size(), 2);
        QCOMPARE(bar[0]->menu(), MainWnd->Sbor1);
        QCOMPARE(bar[1]->menu(), MainWnd->Pomocnk1);
        QCOMPARE(MainWnd->Sbor1->title(), QStringLiteral("Súbor"));
        QCOMPARE(MainWnd->Pomocnk1->title(), QStringLiteral("Pomocník"));
        QList<QAction*> expected{MainWnd->Zaaodznova1, MainWnd->Pauza1, MainWnd->Nastavenia1,
            MainWnd->N1, MainWnd->Skoni1};
        QCOMPARE(MainWnd->Sbor1->actions(), expected);
        QCOMPARE(MainWnd->Pomocnk1->actions(), QList<QAction*>{MainWnd->Oprograme1});
        for (const TMainWnd::MenuPlace& place : TMainWnd::menuPlaces()) {
            if (!place.menu)
                continue;
            auto* action = MainWnd->findChild<QAction*>(QLatin1String(place.name));
            QVERIFY2(action, place.name);
            QCOMPARE(action->isSeparator(), std::string_view(place.caption) == "-");
            if (action->isSeparator())
                continue;
            QCOMPARE(action->text(), QString::fromUtf8(place.caption));
            QCOMPARE(action->shortcut(), QKeySequence(place.shortcut));
            QCOMPARE(action->icon().isNull(), !place.image);
            QCOMPARE(action->isChecked(), place.checked);
        }
        QVERIFY(MainWnd->Pauza1->isCheckable());
    }

    void shortcutNumbers_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("number");
        // The stored shortcut numbers: the virtual-key code, plus 16384 with Ctrl.
        QTest::newRow("start again") << "Zaaodznova1" << 113;
        QTest::newRow("pause") << "Pauza1" << 114;
        QTest::newRow("settings") << "Nastavenia1" << 115;
        QTest::newRow("about") << "Oprograme1" << 16449;
    }

    void shortcutNumbers()
    {
        QFETCH(QString, command);
        QFETCH(int, number);
        start();
        const QKeyCombination shortcut = MainWnd->findChild<QAction*>(command)->shortcut()[0];
        const int ctrl = shortcut.keyboardModifiers() == Qt::ControlModifier ? 16384 : 0;
        QCOMPARE(virtualKeyFromQtKey(shortcut.key()) + ctrl, number);
    }

    void keySequences_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("keyCount");
        QTest::addColumn<int>("errorCount");
        QTest::addColumn<int>("accuracy");
        QTest::addColumn<bool>("red");
        QTest::addColumn<int>("sounds");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("running");
        QTest::newRow("nothing") << "" << 0 << 0 << 100 << false << 0 << "" << false;
        QTest::newRow("right letters") << "A b c" << 3 << 0 << 100 << false << 0 << "Abc" << true;
        QTest::newRow("wrong first letter") << "x" << 1 << 1 << 0 << true << 1 << "x" << true;
        QTest::newRow("Backspace back to a right prefix")
            << "x <Backspace>" << 1 << 1 << 50 << false << 1 << "" << true;
        QTest::newRow("editing key on a mismatch takes a stroke away")
            << "A x <Left>" << 0 << 1 << 0 << true << 2 << "Ax" << true;
        QTest::newRow("capital with Shift counts two")
            << "<Shift+A>" << 2 << 0 << 100 << false << 0 << "A" << true;
        QTest::newRow("wrong capital then Shift counts two errors")
            << "<Shift+X>" << 1 << 2 << 0 << true << 2 << "X" << true;
        QTest::newRow("Tab keeps the focus and counts")
            << "A <Tab>" << 2 << 0 << 100 << false << 0 << "A" << true;
        QTest::newRow("Backtab keeps the focus and counts")
            << "A <Shift+Tab>" << 3 << 0 << 100 << false << 0 << "A" << true;
        // Alt with a letter no menu uses types nothing; the letter's release and Alt's count.
        QTest::newRow("Alt with a letter no menu uses")
            << "A <Alt+K>" << 3 << 0 << 100 << false << 0 << "A" << true;
        QTest::newRow("Alt with a letter no menu uses in a red box")
            << "x <Alt+K>" << 1 << 3 << 0 << true << 3 << "x" << true;
        QTest::newRow("held key counts once")
            << "<held:A>" << 1 << 1 << 0 << true << 1 << "AAAA" << true;
    }

    void keySequences()
    {
        QFETCH(QString, keys);
        QFETCH(int, keyCount);
        QFETCH(int, errorCount);
        QFETCH(int, accuracy);
        QFETCH(bool, red);
        QFETCH(int, sounds);
        QFETCH(QString, typed);
        QFETCH(bool, running);
        start();
        Settings->TextLines->setValue(5);
        type(keys);
        const TypingExercise& exercise = MainWnd->exercise();
        QCOMPARE(QApplication::focusWidget(), MainWnd->Text);
        // Tab and Backtab pass through the template box, which must not select its text.
        QVERIFY(!MainWnd->Predloha->hasSelectedText());
        QCOMPARE(MainWnd->Text->text(), typed);
        QCOMPARE(exercise.KeyCount(), keyCount);
        QCOMPARE(exercise.ErrorCount(), errorCount);
        QCOMPARE(MainWnd->Correctness->progress(), accuracy);
        QCOMPARE(baseOf(MainWnd->Text) == QColor(Qt::red), red);
        QCOMPARE(m_fixture->soundsPlayed(), sounds);
        QCOMPARE(MainWnd->Timer->isActive(), running);
        QCOMPARE(MainWnd->Pauza1->isChecked(), !running);
        QVERIFY(m_fixture->boxes.empty());
    }

    void functionKeysActOnThePress_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("key");
        // After the press, before the release reaches the typing box.
        QTest::addColumn<QString>("pressedTyped");
        QTest::addColumn<int>("pressedKeyCount");
        QTest::addColumn<int>("pressedErrorCount");
        QTest::addColumn<bool>("pressedRed");
        // After the release.
        QTest::addColumn<int>("releasedKeyCount");
        QTest::addColumn<int>("releasedErrorCount");
        // Start again clears the text and the counts but leaves a red box red; the release of F2
        // finds the empty box matching and starts a new exercise with one stroke.
        QTest::newRow("F2 starts again")
            << "A x" << int(Qt::Key_F2) << "" << 0 << 0 << true << 1 << 0;
        // Pause stops a running clock; the release of F3 starts it again and counts a stroke.
        QTest::newRow("F3 pauses") << "A" << int(Qt::Key_F3) << "A" << 1 << 0 << false << 2 << 0;
    }

    void functionKeysActOnThePress()
    {
        QFETCH(QString, before);
        QFETCH(int, key);
        QFETCH(QString, pressedTyped);
        QFETCH(int, pressedKeyCount);
        QFETCH(int, pressedErrorCount);
        QFETCH(bool, pressedRed);
        QFETCH(int, releasedKeyCount);
        QFETCH(int, releasedErrorCount);
        start();
        type(before);
        const TypingExercise& exercise = MainWnd->exercise();
        QVERIFY(MainWnd->Timer->isActive());
        QVERIFY(!MainWnd->Pauza1->isChecked());

        QTest::keyPress(MainWnd->Text, Qt::Key(key));
        QVERIFY(!MainWnd->Timer->isActive());
        QVERIFY(MainWnd->Pauza1->isChecked());
        QCOMPARE(MainWnd->Text->text(), pressedTyped);
        QCOMPARE(exercise.KeyCount(), pressedKeyCount);
        QCOMPARE(exercise.ErrorCount(), pressedErrorCount);
        QCOMPARE(baseOf(MainWnd->Text) == QColor(Qt::red), pressedRed);

        QTest::keyRelease(MainWnd->Text, Qt::Key(key));
        QVERIFY(MainWnd->Timer->isActive());
        QVERIFY(!MainWnd->Pauza1->isChecked());
        QCOMPARE(MainWnd->Text->text(), pressedTyped);
        QCOMPARE(exercise.KeyCount(), releasedKeyCount);
        QCOMPARE(exercise.ErrorCount(), releasedErrorCount);
        QCOMPARE(baseOf(MainWnd->Text) == QColor(Qt::red), false);
        QCOMPARE(QApplication::focusWidget(), MainWnd->Text);
    }

    void textIsComparedInCodePage1250_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("errorCount");
        QTest::newRow("Slovak letters match") << QStringLiteral("ďľ") << 0;
        QTest::newRow("a letter code page 1250 lacks never matches") << QStringLiteral("ж") << 1;
    }

    void textIsComparedInCodePage1250()
    {
        QFETCH(QString, typed);
        QFETCH(int, errorCount);
        // "ďľa" in code page 1250.
        start("\xEF\xBE"
              "a\r\n");
        QVERIFY(MainWnd->Predloha->text().startsWith(QStringLiteral("ďľa ďľa")));
        for (const QChar c : typed) {
            QTest::sendKeyEvent(QTest::Click, MainWnd->Text, Qt::Key(c.toUpper().unicode()),
                QString(c), Qt::NoModifier);
        }
        QCOMPARE(MainWnd->exercise().ErrorCount(), errorCount);
        QCOMPARE(MainWnd->typedText(), std::string_view(toCp1250(typed)));
    }

    // The start makes the results and About dialogs after the first frame; a command that wants
    // one sooner makes both then, once, in the forms' font.
    void dialogsPutOffByTheStartAreMadeWhenFirstWanted()
    {
        m_fixture->writeWordList("Abcdefg\r\n");
        MainWnd = new TMainWnd();
        Settings = new TSettings(MainWnd);
        int made = 0;
        QFont fontWhileMade;
        TStartup::putOffForms([&] {
            ++made;
            fontWhileMade = QApplication::font();
            Results = new TResults(MainWnd);
            About = new TAbout(MainWnd);
        });
        MainWnd->show();
        QVERIFY(QTest::qWaitForWindowActive(MainWnd));
        QCOMPARE(made, 0);

        QTest::keyClick(MainWnd->Text, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(made, 1);
        QCOMPARE(m_fixture->modals, std::vector<QDialog*>{About});
        QCOMPARE(fontWhileMade, windowsFont("MS Sans Serif", 11));
        QVERIFY(QApplication::font() != fontWhileMade);

        Settings->TextLines->setValue(1);
        typeLine(kLine);
        QCOMPARE(made, 1);
        QCOMPARE(m_fixture->modals, (std::vector<QDialog*>{About, Results}));
        QCOMPARE(Results->Chyb->text(), QStringLiteral("100 %"));
        makePutOffForms();
        QCOMPARE(made, 1);
    }

    void ctrlAOpensAboutAndSelectsNothing()
    {
        start();
        type(QStringLiteral("A b"));
        QTest::keyClick(MainWnd->Text, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m_fixture->modals, std::vector<QDialog*>{About});
        QVERIFY(!MainWnd->Text->hasSelectedText());
        QCOMPARE(MainWnd->Text->text(), QStringLiteral("Ab"));
    }

    void theMouseNeitherFocusesNorSelectsTheTemplate_data()
    {
        QTest::addColumn<bool>("typingBoxEnabled");
        QTest::newRow("typing box enabled") << true;
        QTest::newRow("typing box disabled") << false;
    }

    void theMouseNeitherFocusesNorSelectsTheTemplate()
    {
        QFETCH(bool, typingBoxEnabled);
        start();
        if (!typingBoxEnabled)
            MainWnd->setTypingBoxEnabled(false);
        QLineEdit* const templateBox = MainWnd->Predloha;
        // What the template box holds that it must not: the focus or a selection.
        const auto heldByTheTemplate = [&] {
            QString held;
            if (QApplication::focusWidget() == templateBox)
                held += QStringLiteral("the focus; ");
            else if (typingBoxEnabled && QApplication::focusWidget() != MainWnd->Text)
                held += QStringLiteral("the focus away from the typing box; ");
            if (templateBox->hasSelectedText())
                held += QStringLiteral("the selection \"%1\"").arg(templateBox->selectedText());
            return held;
        };

        QTest::mouseClick(templateBox, Qt::LeftButton);
        QCOMPARE(heldByTheTemplate(), QString());
        const QPoint from(4, templateBox->height() / 2);
        const QPoint to(templateBox->width() - 4, templateBox->height() / 2);
        QTest::mousePress(templateBox, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent drag(QEvent::MouseMove, QPointF(to), templateBox->mapToGlobal(QPointF(to)),
            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(templateBox, &drag);
        QTest::mouseRelease(templateBox, Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(heldByTheTemplate(), QString());
        QTest::mouseDClick(templateBox, Qt::LeftButton, Qt::NoModifier, from);
        QCOMPARE(heldByTheTemplate(), QString());

        // The context menu would offer to select all; any that opens is recorded and closed.
        bool menuOpened = false;
        QTimer::singleShot(0, this, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                menuOpened = true;
                popup->close();
            }
        });
        QContextMenuEvent menu(QContextMenuEvent::Mouse, from, templateBox->mapToGlobal(from));
        QApplication::sendEvent(templateBox, &menu);
        QCoreApplication::processEvents();
        QVERIFY(!menuOpened);
        QCOMPARE(heldByTheTemplate(), QString());

        templateBox->setFocus(Qt::TabFocusReason);
        QCOMPARE(heldByTheTemplate(), QString());
        templateBox->setFocus(Qt::BacktabFocusReason);
        QCOMPARE(heldByTheTemplate(), QString());
    }

    void pauseFromTheMenuPausesARunningExercise()
    {
        start();
        type(QStringLiteral("A"));
        QVERIFY(MainWnd->Timer->isActive());
        MainWnd->Pauza1->trigger();
        QVERIFY(!MainWnd->Timer->isActive());
        QVERIFY(MainWnd->Pauza1->isChecked());
        MainWnd->Pauza1->trigger();
        QVERIFY(MainWnd->Timer->isActive());
        QVERIFY(!MainWnd->Pauza1->isChecked());
    }

    void theClockTicksIntoTheSpeed()
    {
        start();
        type(QStringLiteral("A b c"));
        QVERIFY(MainWnd->Timer->isActive());
        // The first tick is a whole period after the first key, not at once.
        QVERIFY(MainWnd->Timer->remainingTime() > 500);
        QVERIFY(MainWnd->Timer->remainingTime() <= 1000);
        // Three strokes in the first second: 180 strokes per minute.
        QTRY_COMPARE_WITH_TIMEOUT(MainWnd->exercise().Seconds(), 1, 5000);
        QCOMPARE(MainWnd->SpM->text(), QStringLiteral("180"));
        QCOMPARE(MainWnd->SpM->width(), MainWnd->SpM->sizeHint().width());
        // Starting a running clock does not restart it.
        const int id = MainWnd->Timer->timerId();
        MainWnd->startClock();
        QCOMPARE(MainWnd->Timer->timerId(), id);
    }

    void linesOfTheExerciseThenResults()
    {
        start();
        Settings->TextLines->setValue(2);
        typeLine(kLine);
        QCOMPARE(MainWnd->Text->text(), QString());
        QCOMPARE(MainWnd->Predloha->text(), kLine);
        QVERIFY(m_fixture->modals.empty());
        typeLine(kLine);
        QCOMPARE(m_fixture->modals, std::vector<QDialog*>{Results});
        QVERIFY(!MainWnd->Text->isEnabled());
        QVERIFY(!MainWnd->Timer->isActive());
        QVERIFY(MainWnd->Pauza1->isChecked());
        QCOMPARE(Results->StlK->text(), QStringLiteral("78"));
        QCOMPARE(Results->Chib->text(), QStringLiteral("0"));
        QCOMPARE(Results->Chyb->text(), QStringLiteral("100 %"));
        QVERIFY(Results->DlzT->text().endsWith(QLatin1String(" s")));
        QCOMPARE(Results->Us->text(), MainWnd->SpM->text());

        // A second exercise overwrites every figure of the first.
        m_fixture->modals.clear();
        TResults::setValueText(Results->MinU, QStringLiteral("stale"));
        // The template box never keeps the focus, also not while the typing box is disabled.
        QVERIFY(QApplication::focusWidget() != MainWnd->Text);
        QVERIFY(QApplication::focusWidget() != MainWnd->Predloha);
        QVERIFY(!MainWnd->Predloha->hasSelectedText());
        send(QStringLiteral("<F2>"));
        QVERIFY(MainWnd->Text->isEnabled());
        QCOMPARE(QApplication::focusWidget(), MainWnd->Text);
        type(QStringLiteral("x <Backspace>"));
        typeLine(kLine);
        typeLine(kLine);
        QCOMPARE(m_fixture->modals, std::vector<QDialog*>{Results});
        QCOMPARE(Results->StlK->text(), QStringLiteral("79"));
        QCOMPARE(Results->Chib->text(), QStringLiteral("1"));
        QCOMPARE(Results->Chyb->text(), QStringLiteral("99 %"));
        QCOMPARE(Results->MinU->text(), QString::number(MainWnd->exercise().MinSpeed()));
        QCOMPARE(Results->MinU->width(), Results->MinU->sizeHint().width());
    }

    void settingsCommandThenLowerCase()
    {
        start();
        m_fixture->onModal = [](QDialog& dialog) {
            QCOMPARE(&dialog, static_cast<QDialog*>(Settings));
            Settings->Male->setChecked(true);
        };
        type(QStringLiteral("A"));
        QTest::keyClick(MainWnd->Text, Qt::Key_F4);
        QCOMPARE(m_fixture->modals, std::vector<QDialog*>{Settings});
        QCOMPARE(MainWnd->Predloha->text(), kLine.toLower());
        QCOMPARE(MainWnd->Text->text(), QStringLiteral("A"));
        QVERIFY(MainWnd->isLowerCaseChosen());
    }

    // The line generator draws from all but the last word, so with "Abc" and "Zzz" every line is
    // the same: a line Ctrl+Z brought back into the typing box would complete the next one.
    void ctrlZBringsNoFinishedLineBack()
    {
        start("Abc\r\nZzz\r\n");
        Settings->TextLines->setValue(3);
        const QString line = MainWnd->Predloha->text();
        QVERIFY(line.startsWith(QLatin1String("Abc Abc")));
        typeLine(line);
        QCOMPARE(MainWnd->exercise().LinesDone(), 1);
        QTest::keyClick(MainWnd->Text, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(MainWnd->Text, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(MainWnd->Text->text(), QString());
        QCOMPARE(MainWnd->exercise().LinesDone(), 1);
        QVERIFY(m_fixture->modals.empty());
        QVERIFY(MainWnd->Text->isEnabled());
    }

    // Whatever text the window sets in the two boxes leaves nothing to undo in either.
    void theWindowsTextsLeaveNothingToUndo_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("wholeLine");
        QTest::newRow("shown") << "" << false;
        QTest::newRow("new line") << "" << true;
        QTest::newRow("start again") << "A b c <F2>" << false;
        QTest::newRow("start again after a wrong key") << "A x <F2>" << false;
        QTest::newRow("typed, then cleared") << "A b" << false;
    }

    void theWindowsTextsLeaveNothingToUndo()
    {
        QFETCH(QString, keys);
        QFETCH(bool, wholeLine);
        start();
        Settings->TextLines->setValue(5);
        type(keys);
        if (wholeLine)
            typeLine(kLine);
        if (!keys.contains(QLatin1String("<F2>")) && !wholeLine)
            MainWnd->clearTypedText();
        QCOMPARE(MainWnd->Text->text(), QString());
        QVERIFY(!MainWnd->Text->isUndoAvailable());
        // A read-only box reports no undo at all; its history shows once it may be edited.
        MainWnd->Predloha->setReadOnly(false);
        QVERIFY(!MainWnd->Predloha->isUndoAvailable());
        MainWnd->Predloha->setReadOnly(true);
        QTest::keyClick(MainWnd->Text, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(MainWnd->Text->text(), QString());
        QCOMPARE(MainWnd->Predloha->text(), kLine);
    }

    // A menu that closes without a command gives the focus back where it was, so the next keys
    // reach the typing box; Qt's menu bar would keep it after Escape until a second Escape.
    void aMenuClosedWithoutACommandGivesTheFocusBack_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("close");
        QTest::addColumn<bool>("typingBoxEnabled");
        QTest::newRow("Súbor, Escape") << "Sbor1"
                                       << "escape" << true;
        QTest::newRow("Pomocník, Escape") << "Pomocnk1"
                                          << "escape" << true;
        QTest::newRow("Súbor, Left then Escape") << "Sbor1"
                                                 << "left escape" << true;
        QTest::newRow("Súbor, a click on its title") << "Sbor1"
                                                     << "title" << true;
        QTest::newRow("Súbor, a click into the window") << "Sbor1"
                                                        << "window" << true;
        // A finished exercise: the window itself holds the focus, never the template box.
        QTest::newRow("typing box disabled, Escape") << "Sbor1"
                                                     << "escape" << false;
    }

    void aMenuClosedWithoutACommandGivesTheFocusBack()
    {
        QFETCH(QString, menu);
        QFETCH(QString, close);
        QFETCH(bool, typingBoxEnabled);
        start();
        type(QStringLiteral("A b"));
        if (!typingBoxEnabled)
            MainWnd->setTypingBoxEnabled(false);
        QWidget* const focusBefore = QApplication::focusWidget();
        QCOMPARE(focusBefore, typingBoxEnabled ? MainWnd->Text : static_cast<QWidget*>(MainWnd));
        auto* const opened = MainWnd->findChild<QMenu*>(menu);
        const QPoint title = MainWnd->Menu->actionGeometry(opened->menuAction()).center();
        QTest::mouseClick(MainWnd->Menu, Qt::LeftButton, Qt::NoModifier, title);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QWidget* popup = QApplication::activePopupWidget();
        if (close == QLatin1String("title")) {
            QTest::mouseClick(MainWnd->Menu, Qt::LeftButton, Qt::NoModifier, title);
        } else if (close == QLatin1String("window")) {
            // A click outside a popup closes it and goes nowhere else.
            const QPoint at = MainWnd->vetrink->mapToGlobal(QPoint(4, 4));
            QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, popup->mapFromGlobal(at));
        } else {
            for (const QString& key : close.split(u' ')) {
                popup = QApplication::activePopupWidget();
                QVERIFY(popup);
                QTest::keyClick(
                    popup, key == QLatin1String("left") ? Qt::Key_Left : Qt::Key_Escape);
            }
        }
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        QCoreApplication::processEvents();
        reactivateAfterPopup();
        QCOMPARE(QApplication::focusWidget(), focusBefore);
        QVERIFY(!MainWnd->Predloha->hasSelectedText());
        type(QStringLiteral("g h"));
        QCOMPARE(MainWnd->Text->text(),
            typingBoxEnabled ? QStringLiteral("Abgh") : QStringLiteral("Ab"));
        QVERIFY(m_fixture->modals.empty());
    }

    // A command chosen from the menu runs as before; the focus is where the command leaves it.
    void aMenuCommandStillRuns()
    {
        start();
        type(QStringLiteral("A b"));
        const QPoint title
            = MainWnd->Menu->actionGeometry(MainWnd->Pomocnk1->menuAction()).center();
        QTest::mouseClick(MainWnd->Menu, Qt::LeftButton, Qt::NoModifier, title);
        QTRY_VERIFY(QApplication::activePopupWidget() == MainWnd->Pomocnk1);
        const QRect item = MainWnd->Pomocnk1->actionGeometry(MainWnd->Oprograme1);
        QTest::mouseClick(MainWnd->Pomocnk1, Qt::LeftButton, Qt::NoModifier, item.center());
        QTRY_COMPARE(m_fixture->modals, std::vector<QDialog*>{About});
        QCoreApplication::processEvents();
        reactivateAfterPopup();
        QCOMPARE(QApplication::focusWidget(), MainWnd->Text);
        type(QStringLiteral("c"));
        QCOMPARE(MainWnd->Text->text(), QStringLiteral("Abc"));
    }

    void quitAndTheCloseBoxEndTheProgram_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Skončiť") << false;
        // QWindow::close() asks the platform window to close, which reaches the window as the
        // same close event that the window manager's close box sends.
        QTest::newRow("close box") << true;
    }

    void quitAndTheCloseBoxEndTheProgram()
    {
        QFETCH(bool, closeBox);
        start();
        type(QStringLiteral("A b"));
        // The main routine's event loop, run here as it runs there, must end by the closing
        // alone; the guard only keeps a broken close from hanging the test.
        QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
        QTimer::singleShot(0, MainWnd, [closeBox] {
            if (closeBox)
                MainWnd->windowHandle()->close();
            else
                MainWnd->Skoni1->trigger();
        });
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        guard.start(30000);
        const int status = QApplication::exec();
        guard.stop();
        QCOMPARE(status, 0);
        QVERIFY(!MainWnd->isVisible());
        QCOMPARE(lastWindowClosed.count(), 1);
        // No question is asked on the way out.
        QVERIFY(m_fixture->modals.empty());
        QVERIFY(m_fixture->boxes.empty());
    }

    void minimisingAndRestoringLoadsNothingAgain()
    {
        start("Abcdefg\r\n");
        type(QStringLiteral("A b"));
        // A new show-time step would make its line from this list.
        m_fixture->writeWordList("Xyz\r\n");
        ShowEvents shows(MainWnd);
        MainWnd->showMinimized();
        QVERIFY(MainWnd->isMinimized());
        MainWnd->showNormal();
        QVERIFY(!MainWnd->isMinimized());
        QVERIFY(MainWnd->isVisible());
        // Restoring shows the window again, as a spontaneous show, like a window system does.
        QCOMPARE(shows.spontaneous, 1);
        QCOMPARE(MainWnd->Predloha->text(), kLine);
        QCOMPARE(MainWnd->Text->text(), QStringLiteral("Ab"));
        QCOMPARE(MainWnd->exercise().KeyCount(), 2);
        QVERIFY(MainWnd->Timer->isActive());
        QVERIFY(m_fixture->boxes.empty());
    }

    void missingWordListShowsTheErrorBeforeTheWindow()
    {
        m_fixture->createForms();
        MainWnd->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainWnd));
        QCOMPARE(m_fixture->boxes.size(), std::size_t(1));
        const MainWindowFixture::Box& box = m_fixture->boxes[0];
        QCOMPARE(box.request.text, QStringLiteral("File not found."));
        QCOMPARE(box.request.caption, QStringLiteral("Vetrink"));
        QCOMPARE(box.request.icon, MessageBox::Icon::Error);
        QVERIFY(!box.mainWindowMapped);
        QCOMPARE(MainWnd->Predloha->text(), QStringLiteral("Slovník sa nenačítal."));
        QCOMPARE(MainWnd->vetrink->palette().color(QPalette::WindowText), QColor(0x808080));
        QVERIFY(!MainWnd->Text->isEnabled());
        QCOMPARE(MainWnd->exercise().MinSpeed(), 32000);
        MainWnd->Zaaodznova1->trigger();
        QVERIFY(!MainWnd->Text->isEnabled());
    }

    void emptyWordListKeepsTheTypingBoxDisabled()
    {
        start("");
        QVERIFY(m_fixture->boxes.empty());
        QCOMPARE(MainWnd->Predloha->text(), fromCp1250(kNoWordsText));
        QVERIFY(!MainWnd->Text->isEnabled());
        MainWnd->Zaaodznova1->trigger();
        QVERIFY(!MainWnd->Text->isEnabled());
    }

    // Slovak letters arrive through a dead key or an input method as a commit, not as the text of
    // a key press. They change the text as usual, and every release that follows counts like any
    // other: the dead key's own release as well as the letter key's.
    void deadKeysAndInputMethodCommitsCountLikeOtherKeys()
    {
        // "Ďateľ" in code page 1250 (Ď 0xCF, ľ 0xBE): the template repeats it.
        start("\xCF"
              "ate"
              "\xBE\r\n");
        QVERIFY(MainWnd->Predloha->text().startsWith(QStringLiteral("Ďateľ Ďateľ")));
        const auto commit = [](const QString& text) {
            QInputMethodEvent event;
            event.setCommitString(text);
            QApplication::sendEvent(MainWnd->Text, &event);
        };
        const auto release = [](Qt::Key key) {
            QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(MainWnd->Text, &event);
        };

        QKeyEvent deadPress(QEvent::KeyPress, Qt::Key_Dead_Caron, Qt::NoModifier);
        QApplication::sendEvent(MainWnd->Text, &deadPress);
        release(Qt::Key_Dead_Caron);
        commit(QStringLiteral("Ď"));
        release(Qt::Key_D);
        QCOMPARE(MainWnd->Text->text(), QStringLiteral("Ď"));
        QCOMPARE(MainWnd->exercise().KeyCount(), 2);
        QCOMPARE(MainWnd->exercise().ErrorCount(), 0);
        QCOMPARE(baseOf(MainWnd->Text), QColor(Qt::white));

        type(QStringLiteral("a t e"));
        commit(QStringLiteral("ĺ")); // a near miss: ĺ (0xE5) where ľ (0xBE) belongs
        release(Qt::Key_L);
        QCOMPARE(MainWnd->exercise().ErrorCount(), 1);
        QCOMPARE(baseOf(MainWnd->Text), QColor(Qt::red));
        QTest::keyClick(MainWnd->Text, Qt::Key_Backspace);
        commit(QStringLiteral("ľ"));
        release(Qt::Key_L);
        QCOMPARE(MainWnd->Text->text(), QStringLiteral("Ďateľ"));
        QCOMPARE(baseOf(MainWnd->Text), QColor(Qt::white));
        QCOMPARE(MainWnd->exercise().ErrorCount(), 1);
    }

    // The modal dialogs run a nested event loop, and the clock goes on ticking in it: a running
    // exercise counts the seconds the settings or About dialog stands open.
    void theClockTicksOnWhileADialogIsOpen_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Nastavenia") << QStringLiteral("<F4>");
        QTest::newRow("O programe...") << QStringLiteral("<Ctrl+A>");
    }

    void theClockTicksOnWhileADialogIsOpen()
    {
        QFETCH(QString, command);
        start();
        type(QStringLiteral("A"));
        bool ticked = false;
        m_fixture->onModal = [&ticked](QDialog&) {
            QVERIFY(MainWnd->Timer->isActive());
            const int before = MainWnd->exercise().Seconds();
            QTRY_VERIFY_WITH_TIMEOUT(MainWnd->exercise().Seconds() > before, 5000);
            ticked = true;
        };
        send(command);
        QCOMPARE(m_fixture->modals.size(), std::size_t(1));
        QVERIFY(ticked);
        QVERIFY(MainWnd->Timer->isActive());
        QVERIFY(!MainWnd->Pauza1->isChecked());
    }
};

QTEST_MAIN(TestMainWnd)
#include "tst_mainwnd.moc"
