// What a screen reader learns of the four windows, read through the accessible interfaces that the
// AT-SPI bridge reads: names, roles, texts, values, states, relations, reading order, actions, and
// the events sent when something changes (caught by an update handler).

#include "AccessibilityOn.h"
#include "MainWindowFixture.h"
#include "OpenedAddresses.h"

#include "components/UrlLabel.h"
#include "forms/AboutSettings.h"
#include "widgets/Gauge.h"
#include "widgets/SpinEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

namespace {

// The word list that start() gives has the single word "Abcdefg", so the template line is that
// word five times with spaces between, 39 characters. Tests compare with it and also type from it.
const QString kLine = QStringLiteral("Abcdefg Abcdefg Abcdefg Abcdefg Abcdefg");

// One event as the update handler received it; `text` is a value change's value, the text a
// text update put in, or the name of what was shown.
struct SentEvent {
    // Kept for comparing identity; the record doesn't own the object. init() and cleanup() empty
    // the list, so no pointer is carried from one test's windows into the next.
    QObject* object;
    QAccessible::Event type;
    // Stays empty for the other event types, such as DescriptionChanged, StateChanged or Focus,
    // where tests look at the count or the object instead.
    QString text;
};

// Shared by the handler and the tests. The handler is a plain function without a context argument,
// so the list has to be reachable without an object; it is made on first use.
std::vector<SentEvent>& sentEvents()
{
    static std::vector<SentEvent> events;
    return events;
}

// Copies what the tests need out of the event, which belongs to its sender and is not to be kept
// after the call. The name of a shown object is read right now because the announcer is one widget
// whose name changes from message to message.
void recordEvent(QAccessibleEvent* event)
{
    SentEvent sent{event->object(), event->type(), {}};
    // The type is checked before each cast, as it tells which subclass of QAccessibleEvent has
    // been sent.
    if (event->type() == QAccessible::ValueChanged)
        sent.text = static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
    else if (event->type() == QAccessible::TextUpdated)
        sent.text = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
    else if (event->type() == QAccessible::ObjectShow)
        sent.text = event->accessibleInterface()->text(QAccessible::Name);
    sentEvents().push_back(sent);
}

// Gives one entry for each matching event, in the order they were sent. An event without a text
// adds an empty string, so size() counts events even where the texts say nothing.
QStringList eventTexts(QObject* object, QAccessible::Event type)
{
    QStringList texts;
    for (const SentEvent& event : sentEvents()) {
        if (event.object == object && event.type == type)
            texts.append(event.text);
    }
    return texts;
}

// What a screen reader reads as the control's content: the text interface where there is one,
// the value text otherwise.
QString contentOf(QAccessibleInterface* accessible)
{
    if (QAccessibleTextInterface* text = accessible->textInterface())
        return text->text(0, text->characterCount());
    return accessible->text(QAccessible::Value);
}

// Object names of the controls at the other end of a relation, joined by commas: empty when there
// is none, and "A,B" for two, so an unexpected second relation fails a comparison with one name.
QString relatedName(QAccessibleInterface* accessible, QAccessible::Relation relation)
{
    QStringList names;
    // The call filters by the relation already, so the second half of the pair is not looked at.
    for (const auto& [other, kind] : accessible->relations(relation))
        names.append(other->object()->objectName());
    return names.join(u',');
}

// Follows the accessible children by index, which is the order a screen reader walks them, and not
// the order in which the widgets were made.
QStringList childNames(QAccessibleInterface* accessible)
{
    QStringList names;
    for (int i = 0; i < accessible->childCount(); ++i)
        names.append(accessible->child(i)->object()->objectName());
    return names;
}

// The columns of the tables that verifyControl() reads. Rows must stream their values in this
// order, and the names must match its QFETCH lines. The role is an int, so the tables cast the
// enumerators and verifyControl() casts them back.
void addColumns()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("labelledBy");
    QTest::addColumn<QString>("labelFor");
}

// Compares one control of `window` with the row of the current table.
void verifyControl(QWidget* window)
{
    // QFETCH reads the current row of whichever test is running, so this works outside a test
    // function. A failing check returns from this helper alone: results() goes on to its own check
    // afterwards.
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, content);
    QFETCH(QString, labelledBy);
    QFETCH(QString, labelFor);
    // The search goes through nested children too, which is how the "editor", "up" and "down"
    // parts inside the line-count control are found. Names such as "Label1" occur in several
    // windows, so it must start at the right one.
    auto* widget = window->findChild<QWidget*>(control);
    QVERIFY(widget);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible && accessible->isValid());
    QCOMPARE(accessible->role(), QAccessible::Role(role));
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(contentOf(accessible), content);
    // The two relations are opposite ends of one link. QAccessible::Label asks for the caption of
    // this control, QAccessible::Labelled for the control this one captions: the speed "SpM" gives
    // "Label1" for the first, and "Label1" gives "SpM" for the second.
    QCOMPARE(relatedName(accessible, QAccessible::Label), labelledBy);
    QCOMPARE(relatedName(accessible, QAccessible::Labelled), labelFor);
}

} // namespace

// Each test gets a fresh fixture and then calls either start(), for a running exercise, or
// createForms(), for the dialogs; MainWnd, Settings, Results and About are used after that. Tests
// of events clear the list once the set-up is done, act, and compare what was recorded since.
class TestAccessibility : public QObject {
    Q_OBJECT

private:
    // Held by pointer so that init() and cleanup() can build and destroy it around each test; it
    // is null in between.
    std::unique_ptr<MainWindowFixture> m_fixture;

    // One word in the list makes the template line predictable (kLine). The wait is for an active
    // window, without which the typing box can't hold the keyboard focus.
    void start()
    {
        QVERIFY(m_fixture->startWithWordList("Abcdefg\r\n", MainWindowFixture::Wait::Active));
    }

    static void key(Qt::Key key) { QTest::keyClick(MainWnd->Text, key, Qt::NoModifier); }

    // Sends each character as a key with its own text to the typing box. Works for characters
    // whose upper-case code is the Qt::Key value, as with Latin letters.
    static void typeText(const QString& text)
    {
        for (const QChar c : text) {
            // Qt names letter keys by their capitals: 'b' is sent as Qt::Key_B while its text
            // stays "b", so the case reaches the box.
            const Qt::Key key = c == u' ' ? Qt::Key_Space : Qt::Key(c.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Click, MainWnd->Text, key, QString(c), Qt::NoModifier);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Accessibility is on (AccessibilityOn): only then are events sent, here to the handler.
        QAccessible::installUpdateHandler(recordEvent);
        // Without this, tests that expect no event would pass merely because nothing is sent at
        // all.
        QVERIFY(QAccessible::isActive());
    }

    // The list is cleared after the fixture is made, so events sent while making it are not
    // counted.
    void init()
    {
        m_fixture = std::make_unique<MainWindowFixture>();
        sentEvents().clear();
    }

    // The fixture goes first: its destruction may send events of its own, and clearing afterwards
    // drops these together with pointers to objects that are gone.
    void cleanup()
    {
        m_fixture.reset();
        sentEvents().clear();
    }

    // The state before the first key: speed 0, accuracy 100%, nothing typed. A figure takes its
    // caption as name without the colon, and its number is the content, so a reader says what the
    // number means.
    void mainWindow_data()
    {
        addColumns();
        const int text = QAccessible::StaticText;
        QTest::newRow("template") << "Predloha" << int(QAccessible::EditableText) << "Vzor" << kLine
                                  << ""
                                  << "";
        QTest::newRow("typing") << "Text" << int(QAccessible::EditableText) << "Písanie"
                                << ""
                                << ""
                                << "";
        QTest::newRow("speed") << "SpM" << text << "Úderov za minútu"
                               << "0"
                               << "Label1"
                               << "";
        QTest::newRow("speed caption") << "Label1" << text << "Úderov za minútu:"
                                       << ""
                                       << ""
                                       << "SpM";
        QTest::newRow("accuracy") << "Correctness" << int(QAccessible::ProgressBar) << "Presnosť"
                                  << "100%"
                                  << "Label2"
                                  << "";
        QTest::newRow("accuracy caption") << "Label2" << text << "Presnosť:"
                                          << ""
                                          << ""
                                          << "Correctness";
    }

    void mainWindow()
    {
        start();
        verifyControl(MainWnd);
    }

    // Both boxes have the role EditableText, so this state is what tells them apart for a screen
    // reader.
    void templateBoxIsReadOnlyAndTypingBoxIsNot()
    {
        start();
        QVERIFY(QAccessible::queryAccessibleInterface(MainWnd->Predloha)->state().readOnly);
        QVERIFY(!QAccessible::queryAccessibleInterface(MainWnd->Text)->state().readOnly);
    }

    void gaugeValueFollowsTheAccuracy()
    {
        start();
        QAccessibleInterface* gauge = QAccessible::queryAccessibleInterface(MainWnd->Correctness);
        QAccessibleValueInterface* value = gauge->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toInt(), 100);
        QCOMPARE(value->minimumValue().toInt(), 0);
        QCOMPARE(value->maximumValue().toInt(), 100);
        // Three good keys and one wrong: 100 - 1 * 100 / 3.
        typeText(QStringLiteral("Abcx"));
        // 'x' stands where the line has 'd'. One wrong key against three good ones takes 33 from
        // 100 and leaves 67; the number comes bare from the value interface and with a percent
        // sign as text.
        QCOMPARE(value->currentValue().toInt(), 67);
        QCOMPARE(gauge->text(QAccessible::Value), QStringLiteral("67%"));
        const QStringList changes = eventTexts(MainWnd->Correctness, QAccessible::ValueChanged);
        QVERIFY(!changes.isEmpty());
        // Looks at the last event, since keys before the wrong one may send their own. The event
        // carries the number without the percent sign.
        QCOMPARE(changes.back(), QStringLiteral("67"));
    }

    // The red box carries the error in its description: one change event each way, none while it
    // stays red or normal.
    void typingBoxTellsOfTheError()
    {
        start();
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(MainWnd->Text);
        typeText(QStringLiteral("Ab"));
        QCOMPARE(box->text(QAccessible::Description), QString());
        QCOMPARE(eventTexts(MainWnd->Text, QAccessible::DescriptionChanged).size(), 0);
        // 'x' is wrong where 'c' is due and turns the box red, which is the one event so far; 'y'
        // finds it red already and adds none.
        typeText(QStringLiteral("xy"));
        QCOMPARE(box->text(QAccessible::Description), QStringLiteral("Chyba"));
        QCOMPARE(eventTexts(MainWnd->Text, QAccessible::DescriptionChanged).size(), 1);
        // Takes away 'y' and leaves "Abx", so the error still stands. The next Backspace takes
        // away 'x', and "Ab" is right again: the second event.
        key(Qt::Key_Backspace);
        QCOMPARE(box->text(QAccessible::Description), QStringLiteral("Chyba"));
        key(Qt::Key_Backspace);
        QCOMPARE(box->text(QAccessible::Description), QString());
        QCOMPARE(eventTexts(MainWnd->Text, QAccessible::DescriptionChanged).size(), 2);
        // A right key in a normal box changes nothing in the description, so the count stays at 2.
        typeText(QStringLiteral("c"));
        QCOMPARE(eventTexts(MainWnd->Text, QAccessible::DescriptionChanged).size(), 2);
    }

    // The speed is told once for each tick that changes it, and not at all when a tick leaves it.
    void speedIsToldOncePerChangingTick()
    {
        start();
        QAccessibleInterface* speed = QAccessible::queryAccessibleInterface(MainWnd->SpM);
        const auto toldSpeeds = [] { return eventTexts(MainWnd->SpM, QAccessible::TextUpdated); };
        typeText(QStringLiteral("A"));
        // Calling the tick directly counts a second without waiting for one. The speed is keys
        // times 60 divided by seconds: 1 * 60 / 1 = 60.
        MainWnd->TimerTimer(); // 1 key in 1 s
        QCOMPARE(toldSpeeds(), QStringList{QStringLiteral("60")});
        typeText(QStringLiteral("b"));
        MainWnd->TimerTimer(); // 2 keys in 2 s
        typeText(QStringLiteral("c"));
        MainWnd->TimerTimer(); // 3 keys in 3 s
        // 2 * 60 / 2 and 3 * 60 / 3 are both 60 again, so the two ticks in between have added
        // nothing to the list.
        QCOMPARE(toldSpeeds(), QStringList{QStringLiteral("60")});
        MainWnd->TimerTimer(); // 3 keys in 4 s
        // No key was typed during the fourth second: 3 * 60 / 4 = 45, a change, and so a second
        // entry.
        QCOMPARE(toldSpeeds(), (QStringList{QStringLiteral("60"), QStringLiteral("45")}));
        // The name stays the caption while the number changes; the number is found in the content.
        QCOMPARE(speed->text(QAccessible::Name), QStringLiteral("Úderov za minútu"));
        QCOMPARE(contentOf(speed), QStringLiteral("45"));
    }

    void settings_data()
    {
        addColumns();
        const int button = QAccessible::Button;
        QTest::newRow("line count")
            << "TextLines" << int(QAccessible::SpinBox) << "Počet riadkov textu"
            << "10"
            << "Label1"
            << "";
        // The field inside the spin control holds the keyboard focus, so it gives the same role,
        // name and value itself. The label relation belongs to the outer control alone, hence the
        // empty column here.
        QTest::newRow("line count field")
            << "editor" << int(QAccessible::SpinBox) << "Počet riadkov textu"
            << "10"
            << ""
            << "";
        // The step buttons are children of the spin control and need names in words, having no
        // caption to be read.
        QTest::newRow("up") << "up" << button << "Viac"
                            << ""
                            << ""
                            << "";
        QTest::newRow("down") << "down" << button << "Menej"
                              << ""
                              << ""
                              << "";
        QTest::newRow("caption") << "Label1" << int(QAccessible::StaticText)
                                 << "Počet riadkov textu:"
                                 << ""
                                 << ""
                                 << "TextLines";
        // The radio buttons take the group box around them as their label, so the heading of the
        // choice is known along with the choice itself.
        QTest::newRow("upper case")
            << "Velke" << int(QAccessible::RadioButton) << "Prvé písmeno veľkým"
            << ""
            << "GroupBox1"
            << "";
        QTest::newRow("lower case")
            << "Male" << int(QAccessible::RadioButton) << "Prvé písmeno malým"
            << ""
            << "GroupBox1"
            << "";
        QTest::newRow("OK") << "Button1" << button << "OK"
                            << ""
                            << ""
                            << "";
    }

    void settings()
    {
        // Makes the forms without starting an exercise; the dialog can be checked while it is
        // still hidden, since names and roles do not depend on its being shown.
        m_fixture->createForms();
        verifyControl(Settings);
    }

    void spinEditValueAndButtons()
    {
        m_fixture->createForms();
        Settings->show();
        QVERIFY(QTest::qWaitForWindowExposed(Settings));
        QAccessibleInterface* spin = QAccessible::queryAccessibleInterface(Settings->TextLines);
        QAccessibleValueInterface* value = spin->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toInt(), 10);
        // The limits are those of a 32-bit int. They are compared as 64-bit numbers, so a limit
        // beyond that range would not be mistaken for one that fits.
        QCOMPARE(value->minimumValue().toLongLong(), -2147483648LL);
        QCOMPARE(value->maximumValue().toLongLong(), 2147483647LL);

        QAccessibleInterface* more
            = QAccessible::queryAccessibleInterface(Settings->TextLines->upButton());
        more->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Waits for the value, as pressing a button through its action may take effect only when
        // the event loop runs.
        QTRY_COMPARE(Settings->TextLines->value(), 11);
        QCOMPARE(value->currentValue().toInt(), 11);
        // The new value is told as the spin control's own, not as the button's that was pressed.
        QCOMPARE(eventTexts(Settings->TextLines, QAccessible::ValueChanged).back(),
            QStringLiteral("11"));
        QAccessibleInterface* less
            = QAccessible::queryAccessibleInterface(Settings->TextLines->downButton());
        less->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(Settings->TextLines->value(), 10);

        // Setting the value through the interface writes the text of the field, and negative
        // numbers are taken as they are.
        value->setCurrentValue(-3);
        QCOMPARE(Settings->TextLines->text(), QStringLiteral("-3"));
        // A text that is no integer reads as 0, as the exercise reads it.
        Settings->TextLines->setText(QStringLiteral("abc"));
        // The number and the text part ways here: the value interface says 0 while the text read
        // out is still what stands in the field.
        QCOMPARE(value->currentValue().toInt(), 0);
        QCOMPARE(spin->text(QAccessible::Value), QStringLiteral("abc"));
    }

    void radioButtonsTellWhichIsChosen()
    {
        m_fixture->createForms();
        QVERIFY(QAccessible::queryAccessibleInterface(Settings->Velke)->state().checked);
        QVERIFY(!QAccessible::queryAccessibleInterface(Settings->Male)->state().checked);
        // The two buttons exclude each other, so checking one must show as cleared in the state of
        // the other.
        Settings->Male->setChecked(true);
        QVERIFY(!QAccessible::queryAccessibleInterface(Settings->Velke)->state().checked);
        QVERIFY(QAccessible::queryAccessibleInterface(Settings->Male)->state().checked);
    }

    void results_data()
    {
        addColumns();
        const int text = QAccessible::StaticText;
        // Each entry makes two test rows, one for the figure and one for its caption. The first
        // gives "Us" the content "231" and the label "Label1"; its partner expects "Label1" to
        // carry the same name plus a colon and to be the label for "Us".
        const struct {
            const char* caption;
            const char* figure;
            const char* name;
            const char* value;
        } rows[] = {
            {"Label1", "Us", "Priemerný počet úderov za minútu", "231"},
            {"Label2", "Mu", "Maximálny počet úderov za minútu", "260"},
            {"Label3", "MinU", "Najmenší počet úderov za minútu", "180"},
            {"Label5", "StlK", "Počet stlačených kláves", "412"},
            {"Label6", "DlzT", "Dĺžka trvania cvičenia", "107 s"},
            {"Label4", "Chib", "Počet chýb", "1"},
            {"Label7", "Chyb", "Presnosť", "99 %"},
        };
        for (const auto& row : rows) {
            // The names hold Slovak letters as UTF-8 bytes, so they are converted before the colon
            // is added.
            const QString name = QString::fromUtf8(row.name);
            QTest::newRow(row.figure)
                << row.figure << text << name << row.value << row.caption << "";
            QTest::newRow(row.caption) << row.caption << text << name + u':' << ""
                                       << "" << row.figure;
        }
        QTest::newRow("OK") << "OK" << int(QAccessible::Button) << "OK"
                            << ""
                            << ""
                            << "";
    }

    void results()
    {
        m_fixture->createForms();
        // The texts are set through the main window and read in the Results dialog. They must be
        // the same as the values in results_data(). Designated initialisers have to follow the
        // order in which the members are declared.
        MainWnd->setResultTexts({.Us = "231",
            .Mu = "260",
            .MinU = "180",
            .StlK = "412",
            .DlzT = "107 s",
            .Chib = "1",
            .Chyb = "99 %"});
        verifyControl(Results);
        // Read with the dialog as it opens: every figure after its caption, in the rows' order.
        QCOMPARE(QAccessible::queryAccessibleInterface(Results)->text(QAccessible::Description),
            QStringLiteral(
                "Priemerný počet úderov za minútu 231, Maximálny počet úderov za "
                "minútu 260, Najmenší počet úderov za minútu 180, Počet stlačených "
                "kláves 412, Dĺžka trvania cvičenia 107 s, Počet chýb 1, Presnosť 99 %"));
    }

    // The template line, the error and its mend are notifications: what a screen reader says of
    // them is the name of what is shown. The error is said once, however long the box stays red.
    void announcementsTellTheLineAndTheError()
    {
        start();
        // Finds the announcer anew at each call and gives what has been said since the list was
        // last cleared. Comparing the whole list also catches a message said twice.
        const auto said = [] {
            return eventTexts(MainWnd->findChild<QWidget*>(QStringLiteral("vetrinkAnnouncer")),
                QAccessible::ObjectShow);
        };
        // The first line may be announced after start() has returned, so this waits for it. The
        // list must hold exactly that one message.
        QVERIFY(QTest::qWaitFor([&] { return said() == QStringList{kLine}; }));
        QWidget* announcer = MainWnd->findChild<QWidget*>(QStringLiteral("vetrinkAnnouncer"));
        QCOMPARE(
            QAccessible::queryAccessibleInterface(announcer)->role(), QAccessible::Notification);
        // The announcer exists for screen readers alone and takes no room in the window.
        QCOMPARE(announcer->size(), QSize(0, 0));
        sentEvents().clear();
        // The third key is the wrong one and brings "Chyba". The 'y' after it makes another
        // mistake in a box already red and must bring nothing more.
        typeText(QStringLiteral("Abx"));
        typeText(QStringLiteral("y"));
        QCOMPARE(said(), QStringList{QStringLiteral("Chyba")});
        // The first Backspace leaves "Abx", still wrong; the second leaves "Ab" and brings "Bez
        // chyby".
        key(Qt::Key_Backspace);
        key(Qt::Key_Backspace);
        QCOMPARE(said(), (QStringList{QStringLiteral("Chyba"), QStringLiteral("Bez chyby")}));
        sentEvents().clear();
        // "Ab" is still in the box, so typing goes on from the third character to the end of the
        // line. The finished line brings the next one, which reads the same because the list has a
        // single word, and it must be announced all the same.
        typeText(kLine.mid(2));
        QCOMPARE(said(), QStringList{kLine});
        sentEvents().clear();
        // The list was cleared before this wait, so a message coming late from the finished line
        // would be counted too and fail the comparison below.
        QTest::qWait(300);
        // Starting again announces the line anew, although its text has not changed.
        MainWnd->Zaaodznova1->trigger();
        QCOMPARE(said(), QStringList{kLine});
    }

    // Tab hands the focus on to the template box, which hands it straight back: screen readers are
    // told of the typing box's focus last.
    void tabLeavesTheTypingBoxFocusedLast()
    {
        start();
        sentEvents().clear();
        key(Qt::Key_Tab);
        // Lets focus changes that are still queued arrive before the list is read.
        QCoreApplication::processEvents();
        // Stays null if no focus event came, and the comparison then fails. The last event counts,
        // as the template box may be named on the way.
        QObject* last = nullptr;
        for (const SentEvent& event : sentEvents()) {
            if (event.type == QAccessible::Focus)
                last = event.object;
        }
        QCOMPARE(last, MainWnd->Text);
        QVERIFY(MainWnd->Text->hasFocus());
    }

    // Alt and a menu's first letter open the menu, as no letter of the captions is marked; the
    // letter is not typed into the box.
    void altAndFirstLetterOpenTheMenu()
    {
        start();
        QTest::keyClick(MainWnd->Text, Qt::Key_S, Qt::AltModifier);
        // Opening is waited for and not expected at once, since the menu may come up only when
        // events are handled.
        QVERIFY(QTest::qWaitFor([] { return MainWnd->Sbor1->isVisible(); }));
        QCOMPARE(MainWnd->Text->text(), QString());
        // Closed before the second letter is tried, so that no more than one menu is open at a
        // time.
        MainWnd->Sbor1->close();
        QTest::keyClick(MainWnd->Text, Qt::Key_P, Qt::AltModifier);
        QVERIFY(QTest::qWaitFor([] { return MainWnd->Pomocnk1->isVisible(); }));
        MainWnd->Pomocnk1->close();
    }

    // The pause command tells its check mark, and tells of each change of it.
    void pauseTellsItsCheckMark()
    {
        start();
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(MainWnd->Sbor1);
        QAccessibleInterface* pause = nullptr;
        // The accessible children of a menu stand for its actions and not for widgets, so the
        // command is found by comparing the object behind each child.
        for (int i = 0; i < menu->childCount(); ++i) {
            if (menu->child(i)->object() == MainWnd->Pauza1)
                pause = menu->child(i);
        }
        QVERIFY(pause);
        QCOMPARE(pause->text(QAccessible::Name), QStringLiteral("Pauza"));
        // A check box: as a menu item, a screen reader on Linux would say a clear mark as nothing.
        QCOMPARE(pause->role(), QAccessible::CheckBox);
        QCOMPARE(pause->parent()->object(), MainWnd->Sbor1);
        // The replaced role must not cost the command its place: its index among the accessible
        // children is its index among the menu's actions.
        QCOMPARE(
            menu->indexOfChild(pause), int(MainWnd->Sbor1->actions().indexOf(MainWnd->Pauza1)));
        QVERIFY(pause->state().checkable);
        // A started exercise is paused until the first key, so the mark is set here; the 'A' typed
        // below takes it away.
        QVERIFY(pause->state().checked);
        // Drops events from the set-up, so that the count below is that of the one change.
        sentEvents().clear();
        typeText(QStringLiteral("A"));
        QVERIFY(!pause->state().checked);
        QCOMPARE(eventTexts(MainWnd->Pauza1, QAccessible::StateChanged).size(), 1);
    }

    // The commands of a menu keep their places in it, each with its role.
    void menuCommandsKnowTheirPlaces_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("role");
        QTest::newRow("start again") << "Zaaodznova1" << int(QAccessible::MenuItem);
        QTest::newRow("pause") << "Pauza1" << int(QAccessible::CheckBox);
        // A separator is an action as well and has its own index. Leaving it out would shift the
        // commands after it.
        QTest::newRow("separator") << "N1" << int(QAccessible::Separator);
        QTest::newRow("about") << "Oprograme1" << int(QAccessible::MenuItem);
    }

    void menuCommandsKnowTheirPlaces()
    {
        QFETCH(QString, command);
        QFETCH(int, role);
        start();
        auto* action = MainWnd->findChild<QAction*>(command);
        QVERIFY(action);
        QMenu* menu = nullptr;
        // The row names the command alone; the menu that holds it is found by asking both.
        for (QMenu* candidate : {MainWnd->Sbor1, MainWnd->Pomocnk1}) {
            if (candidate->actions().contains(action))
                menu = candidate;
        }
        QVERIFY(menu);
        QAccessibleInterface* menuAccessible = QAccessible::queryAccessibleInterface(menu);
        const int index = int(menu->actions().indexOf(action));
        QAccessibleInterface* accessible = menuAccessible->child(index);
        QVERIFY(accessible);
        QCOMPARE(accessible->object(), action);
        QCOMPARE(accessible->role(), QAccessible::Role(role));
        // Index to child and child to index must agree, and the child must lead back up to its
        // menu, or a screen reader would lose its place while walking the menu.
        QCOMPARE(menuAccessible->indexOfChild(accessible), index);
        QCOMPARE(accessible->parent()->object(), menu);
        // Counts separators too, so no action is missing from the tree and none is there twice.
        QCOMPARE(menuAccessible->childCount(), int(menu->actions().size()));
        // The menu hangs below the menu bar's command that opens it.
        QCOMPARE(menuAccessible->parent()->object(), menu->menuAction());
    }

    // Each showing of a dialog gives screen readers new objects for it and its controls, whose
    // states they ask afresh: the first ones were told while the dialog was hidden.
    void dialogsAreNewToScreenReadersAtEachShowing_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("control");
        QTest::newRow("results") << "Results"
                                 << "Chyb";
        QTest::newRow("about") << "About"
                               << "url";
        QTest::newRow("settings") << "Settings"
                                  << "Male";
    }

    void dialogsAreNewToScreenReadersAtEachShowing()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, control);
        m_fixture->createForms();
        // Built after createForms(), as the dialog pointers are copied into the table at this
        // point.
        const QHash<QString, QWidget*> dialogs{{QStringLiteral("Results"), Results},
            {QStringLiteral("About"), About}, {QStringLiteral("Settings"), Settings}};
        QWidget* window = dialogs.value(dialog);
        QVERIFY(window);
        auto* child = window->findChild<QWidget*>(control);
        QVERIFY(child);
        // Two rounds, because a second showing must bring new objects again and not reuse those of
        // the first.
        for (int showing = 0; showing < 2; ++showing) {
            QAccessibleInterface* hidden = QAccessible::queryAccessibleInterface(window);
            QVERIFY(hidden->state().invisible);
            // The ids are kept for comparison, since the interfaces themselves may be gone once
            // the dialog is shown; they are asked for again afterwards.
            const QAccessible::Id hiddenId = QAccessible::uniqueId(hidden);
            const QAccessible::Id hiddenChildId
                = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(child));
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(window);
            QVERIFY(QAccessible::uniqueId(shown) != hiddenId);
            QVERIFY(!shown->state().invisible);
            QAccessibleInterface* shownChild = QAccessible::queryAccessibleInterface(child);
            QVERIFY(QAccessible::uniqueId(shownChild) != hiddenChildId);
            QVERIFY(!shownChild->state().invisible);
            // Puts the dialog back to hidden, which the next round checks first.
            window->hide();
        }
    }

    // Up and Down in the line-count field tell the new value once, as the field's, which has the
    // focus: by a value change, or where the value's length changes by the caret's move to its
    // new end, at which a screen reader reads the field already. Typing tells no value, as the
    // typed digit is read already.
    void steppedValueIsToldOnce_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        // The exact value changes expected from the field; an empty list means that none may be
        // sent. The caret column says whether a caret move is expected instead.
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("caretMoves");
        // "10" and "11" are both two characters long, so the caret stays at position 2 and says
        // nothing; the value change has to tell it.
        QTest::newRow("up within one length")
            << 10 << int(Qt::Key_Up) << QStringList{"11"} << false;
        QTest::newRow("down within one length")
            << 11 << int(Qt::Key_Down) << QStringList{"10"} << false;
        // From "9" to "10" the end moves from 1 to 2, and that caret move makes the reader read
        // the field. A value change on top would have the number said twice.
        QTest::newRow("up from 9 to 10") << 9 << int(Qt::Key_Up) << QStringList() << true;
        QTest::newRow("down from 10 to 9") << 10 << int(Qt::Key_Down) << QStringList() << true;
        // The digit is put after "10" and gives "105". The caret moves from 2 to 3, and no value
        // is told.
        QTest::newRow("typed digit") << 10 << int(Qt::Key_5) << QStringList() << true;
    }

    void steppedValueIsToldOnce()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(QStringList, values);
        QFETCH(bool, caretMoves);
        m_fixture->createForms();
        Settings->show();
        QVERIFY(QTest::qWaitForWindowExposed(Settings));
        Settings->TextLines->setValue(start);
        QLineEdit* field = Settings->TextLines->editor();
        field->setFocus();
        // Puts the caret at the end without selecting. The caret expectations in the table count
        // from there.
        field->end(false);
        QAccessibleValueInterface* value
            = QAccessible::queryAccessibleInterface(field)->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toInt(), start);
        // Setting the value, the focus and the caret can send the very events that are counted
        // below, so the list starts empty at the key.
        sentEvents().clear();
        QTest::keyClick(field, Qt::Key(key));
        QCOMPARE(eventTexts(field, QAccessible::ValueChanged), values);
        QCOMPARE(!eventTexts(field, QAccessible::TextCaretMoved).isEmpty(), caretMoves);
        Settings->hide();
    }

    void readingOrder_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("role");
        QTest::addColumn<QStringList>("order");
        // The captions stand left of their figures, and the form made "Počet chýb:" fourth.
        QTest::newRow("results") << "Results" << int(QAccessible::Dialog)
                                 << QStringList{"Label1", "Us", "Label2", "Mu", "Label3", "MinU",
                                        "Label5", "StlK", "Label6", "DlzT", "Label4", "Chib",
                                        "Label7", "Chyb", "OK"};
        // "Presnosť:" and the gauge at the left of the top row, the speed at its right end.
        QTest::newRow("main window")
            << "ClientArea" << int(QAccessible::Client)
            << QStringList{"Label2", "Correctness", "Label1", "SpM", "Predloha", "Text", "vetrink"};
        // The picture beside the name; "web:" and "mail:" before their links, made after them.
        QTest::newRow("about") << "About" << int(QAccessible::Dialog)
                               << QStringList{"Image1", "Label1", "Label2", "Label4", "Label6",
                                      "url", "Label5", "mail", "Button1", "LabelPi"};
    }

    void readingOrder()
    {
        QFETCH(QString, window);
        QFETCH(int, role);
        QFETCH(QStringList, order);
        m_fixture->createForms();
        // The main window is checked at its central widget, where its controls are children; the
        // dialogs are checked directly.
        const QHash<QString, QWidget*> windows{
            {QStringLiteral("ClientArea"), MainWnd->centralWidget()},
            {QStringLiteral("Results"), Results}, {QStringLiteral("About"), About}};
        QWidget* container = windows.value(window);
        QVERIFY(container);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(container);
        QCOMPARE(accessible->role(), QAccessible::Role(role));
        QCOMPARE(childNames(accessible), order);
        for (int i = 0; i < accessible->childCount(); ++i) {
            // Going from index to child and back must end at the same index, also where the
            // reading order differs from the order of making.
            QCOMPARE(accessible->indexOfChild(accessible->child(i)), i);
            QCOMPARE(accessible->child(i)->parent()->object(), container);
        }
        // Just past the end and below zero there is no child, and null is the answer expected for
        // both.
        QCOMPARE(accessible->child(int(order.size())), nullptr);
        QCOMPARE(accessible->child(-1), nullptr);
    }

    void resultsDialogIsNamedByItsCaption()
    {
        m_fixture->createForms();
        QCOMPARE(QAccessible::queryAccessibleInterface(Results)->text(QAccessible::Name),
            QStringLiteral("Výsledky"));
    }

    // A second exercise tells of each figure that changed, once, and of none that stayed.
    void resultsTellOfChangedFigures()
    {
        m_fixture->createForms();
        ExerciseWindow::ResultTexts texts{.Us = "231",
            .Mu = "260",
            .MinU = "180",
            .StlK = "412",
            .DlzT = "107 s",
            .Chib = "1",
            .Chyb = "99 %"};
        // These figures are the ones to compare with; the events they bring are cleared before the
        // second set.
        MainWnd->setResultTexts(texts);
        sentEvents().clear();
        // Two of the seven figures differ the second time, so two labels tell their new text and
        // the other five stay silent.
        texts.Chib = "2";
        texts.Chyb = "98 %";
        MainWnd->setResultTexts(texts);
        QCOMPARE(eventTexts(Results->Chib, QAccessible::TextUpdated), QStringList{"2"});
        QCOMPARE(eventTexts(Results->Chyb, QAccessible::TextUpdated), QStringList{"98 %"});
        for (QLabel* same : {Results->Us, Results->Mu, Results->MinU, Results->StlK, Results->DlzT})
            QCOMPARE(eventTexts(same, QAccessible::TextUpdated), QStringList());
        // The dialog's description is made anew once for the new figures, not once for each.
        QCOMPARE(eventTexts(Results, QAccessible::DescriptionChanged).size(), 1);
    }

    void about_data()
    {
        addColumns();
        // Made from the same constants as the dialog uses, so the table follows a change of
        // address. The web link shows its scheme as part of its name; the mail link shows the bare
        // address and has "mailto:" in its content alone.
        const QString web
            = QStringLiteral("http://") + QString::fromUtf8(AboutSettings::kWebAddress);
        const QString mail = QString::fromUtf8(AboutSettings::kMailAddress);
        const int link = QAccessible::Link;
        QTest::newRow("web") << "url" << link << web << web << ""
                             << "";
        QTest::newRow("mail") << "mail" << link << mail << QStringLiteral("mailto:") + mail << ""
                              << "";
        QTest::newRow("picture") << "Image1" << int(QAccessible::Graphic) << "Klávesnica"
                                 << ""
                                 << ""
                                 << "";
        // A label on screen, but it can be pressed, so it is told as a button and named by what
        // pressing it does.
        QTest::newRow("pi") << "LabelPi" << int(QAccessible::Button) << "Zobraziť tajné súbory SIS"
                            << ""
                            << ""
                            << "";
        QTest::newRow("name") << "Label1" << int(QAccessible::StaticText) << "Vetrink"
                              << ""
                              << ""
                              << "";
        QTest::newRow("OK") << "Button1" << int(QAccessible::Button) << "OK"
                            << ""
                            << ""
                            << "";
    }

    void about()
    {
        m_fixture->createForms();
        verifyControl(About);
    }

    void linksCarryTheirAddress_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("address");
        QTest::newRow("web") << "url"
                             << QStringLiteral("http://")
                + QString::fromUtf8(AboutSettings::kWebAddress);
        QTest::newRow("mail") << "mail"
                              << QStringLiteral("mailto:")
                + QString::fromUtf8(AboutSettings::kMailAddress);
    }

    void linksCarryTheirAddress()
    {
        QFETCH(QString, control);
        QFETCH(QString, address);
        // Must exist before the link is pressed, as it collects the addresses that get opened.
        OpenedAddresses opened;
        m_fixture->createForms();
        auto* link = About->findChild<TkivUrlLabel*>(control);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(link);
        QVERIFY(accessible->state().linked);
        // The name says the address already; a description would have it read twice.
        QVERIFY(address.endsWith(accessible->text(QAccessible::Name)));
        QCOMPARE(accessible->text(QAccessible::Description), QString());
        QCOMPARE(accessible->text(QAccessible::Value), address);
        QAccessibleHyperlinkInterface* hyperlink = accessible->hyperlinkInterface();
        QVERIFY(hyperlink && hyperlink->isValid());
        QCOMPARE(hyperlink->anchorTarget(), address);
        QCOMPARE(hyperlink->anchor(), link->text());
        // The link covers the full text of the label, so its end index is the length of that text.
        QCOMPARE(hyperlink->endIndex(), int(link->text().size()));

        QCOMPARE(accessible->actionInterface()->actionNames(),
            QStringList{QAccessibleActionInterface::pressAction()});
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // One press opens one address, and it is the full one with its scheme.
        QCOMPARE(opened.addresses(), std::vector<std::string>{address.toStdString()});
    }

    void pictureHasADescription()
    {
        m_fixture->createForms();
        QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(About->Image1);
        QCOMPARE(picture->text(QAccessible::Description),
            QStringLiteral("Fotografia klávesov v modrých tónoch"));
    }

    // Pressing π asks the question as a click does, after the press has returned.
    void piPressAsksTheQuestion()
    {
        m_fixture->createForms();
        About->show();
        QVERIFY(QTest::qWaitForWindowExposed(About));
        QAccessibleInterface* pi = QAccessible::queryAccessibleInterface(About->LabelPi);
        QCOMPARE(pi->actionInterface()->actionNames(),
            QStringList{QAccessibleActionInterface::pressAction()});
        pi->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Still empty straight after the press: the question comes up from the event loop, so the
        // caller of the action is not held up until it is answered.
        QVERIFY(m_fixture->boxes.empty());
        QTRY_COMPARE(m_fixture->boxes.size(), std::size_t(1));
        QCOMPARE(m_fixture->boxes[0].request.caption, QStringLiteral("SiS hack"));
        // The question does not close the dialog it was asked from.
        QVERIFY(About->isVisible());
    }
};

// Takes the place of QTEST_MAIN, because the tests need accessibility switched on, which
// initTestCase() checks.
int main(int argc, char** argv)
{
    return AccessibilityOn::exec<TestAccessibility>(argc, argv);
}
#include "tst_accessibility.moc"
