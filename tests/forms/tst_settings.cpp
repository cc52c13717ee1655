/*
 * Drives the settings dialog against real files in a temporary folder and checks its look, its
 * keys and, byte for byte, what it reads and writes. Constructing a TSettings reads vetrink.ini,
 * and destroying it writes the pair of line count and letter case back, so many tests put the
 * dialog in an inner scope and look at the file after it. OK is a second, earlier way to the disk,
 * and is therefore checked while the dialog still lives. init() and cleanup() run around every
 * test and data row, swapping in a fresh folder and a hook that records message boxes in m_boxes.
 */
#include "forms/Unit2.h"
#include "system/ProfileFile.h"
#include "system/ProgramPaths.h"
#include "widgets/Fonts.h"
#include "widgets/MessageBox.h"
#include "widgets/SpinEdit.h"

#include "TempDirectory.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

namespace {

// Binary mode keeps \r\n and \n apart, which the byte comparisons rely on. A file that can't be
// opened gives an empty string, the same as an empty file, so a test that must tell them apart
// also asks exists().
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private:
    // Held by pointer so that init() can make a new folder for each row and cleanup() can drop it
    // before the next one.
    std::unique_ptr<TempDirectory> m_dir;
    // Every box requested since init(), in order. An empty vector means that no error was reported
    // so far, not that a later save will succeed.
    std::vector<MessageBox::Request> m_boxes;

    // The file beside the program. Tests that move the settings elsewhere work out their own path
    // and use this one, if at all, to show that nothing was written here.
    std::filesystem::path iniPath() const { return m_dir->path() / "vetrink.ini"; }

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vetrink")); }

    // Qt Test calls this before each test function and again before each data row, so no row sees
    // a file or a box left by another.
    void init()
    {
        m_dir = std::make_unique<TempDirectory>();
        setProgramDirectoryForTesting(m_dir->path());
        m_boxes.clear();
        // The hook answers Ok at once, so a failed save inside a destructor does not leave the
        // test waiting for someone to press a button.
        MessageBox::setHook([this](const MessageBox::Request& request) {
            m_boxes.push_back(request);
            return MessageBox::Answer::Ok;
        });
    }

    // The resets belong here and not at the end of the tests, because a failing QCOMPARE returns
    // from its function early. A test's dialogs are locals and already destroyed by now, so their
    // last save still ran with the overrides in place. The program directory is reset before the
    // folder it names is dropped.
    void cleanup()
    {
        setSettingsPlaceForTesting(std::nullopt);
        qunsetenv("XDG_CONFIG_HOME");
        MessageBox::setHook({});
        setProgramDirectoryForTesting({});
        m_dir.reset();
    }

    void form()
    {
        TSettings settings;
        QCOMPARE(settings.windowTitle(), QStringLiteral("Nastavenia"));
        QCOMPARE(settings.size(), QSize(198, 186));
        // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
        QCOMPARE(settings.minimumSize(), settings.maximumSize());
        QVERIFY(!(settings.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(settings.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(settings.windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(settings.font().families(), windowsFont("MS Sans Serif", 11).families());
        QCOMPARE(settings.font().pixelSize(), 11);
        // Sized to their texts as the dialog is first shown.
        settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&settings));
        // Walks the form's own table of controls, so a control added to places() is checked here
        // without a change to the test.
        for (const TSettings::Place& place : TSettings::places()) {
            // The lookup goes by object name, so each control must carry the name its table entry
            // has.
            auto* control = settings.findChild<QWidget*>(QLatin1String(place.name));
            QVERIFY2(control, place.name);
            QCOMPARE(control->pos(), QPoint(place.left, place.top));
            QCOMPARE(control->height(), place.height);
            // A label sizes itself to its text; the others keep the form's width.
            QCOMPARE(control->width(),
                qobject_cast<QLabel*>(control) ? control->sizeHint().width() : place.width);
            const QString parentName = control->parentWidget()->objectName();
            // An entry with an empty parent name sits directly on the dialog, whose object name is
            // "Settings"; any other entry must be a child of the control it names.
            QCOMPARE(parentName,
                *place.parent ? QLatin1String(place.parent) : QStringLiteral("Settings"));
        }
        QCOMPARE(settings.Label1->text(), QStringLiteral("Počet riadkov textu:"));
        QCOMPARE(settings.GroupBox1->title(), QStringLiteral("Prvé pímeno slova"));
        QCOMPARE(settings.Velke->text(), QStringLiteral("Prvé písmeno veľkým"));
        QCOMPARE(settings.Male->text(), QStringLiteral("Prvé písmeno malým"));
        QCOMPARE(settings.Button1->text(), QStringLiteral("OK"));
        // A QPushButton in a dialog is auto-default unless told otherwise, and Enter in the field
        // would then press it. keysAndClosing() checks the resulting behaviour.
        QVERIFY(!settings.Button1->autoDefault());
        QVERIFY(!settings.Button1->isDefault());
    }

    // What the dialog's first show sets up shows as the form: the group box's caption on its frame
    // by its style sheet, the radio buttons in the dialog's font, the label as wide as its text;
    // every later show alike.
    void theFirstShowLooksAsTheForm()
    {
        TSettings settings;
        settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&settings));
        QVERIFY(settings.GroupBox1->styleSheet().contains(QLatin1String("QGroupBox::title")));
        QCOMPARE(settings.Velke->font(), settings.font());
        QCOMPARE(settings.Male->font(), settings.font());
        QCOMPARE(settings.Label1->width(), settings.Label1->sizeHint().width());
        // The radio buttons are drawn by the group box's style sheet too, as when they were made
        // under it.
        QCOMPARE(settings.Velke->style(), settings.GroupBox1->style());
        QCOMPARE(settings.Male->style(), settings.GroupBox1->style());
        // The sheet gives the group box a style object of its own. Without this check the two
        // comparisons above would also pass if every widget simply shared the dialog's style.
        QVERIFY(settings.GroupBox1->style() != settings.style());
        // A later show changes nothing.
        const QRect label = settings.Label1->geometry();
        const QString sheet = settings.GroupBox1->styleSheet();
        settings.hide();
        settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&settings));
        QCOMPARE(settings.Label1->geometry(), label);
        QCOMPARE(settings.GroupBox1->styleSheet(), sheet);
    }

    void focusOpensInTheFieldAndTabFollowsTheOrder()
    {
        TSettings settings;
        settings.show();
        // Waits for the window to be active, not just exposed, since QApplication::focusWidget()
        // is null while none of the program's windows has the focus.
        QVERIFY(QTest::qWaitForWindowActive(&settings));
        // The focus lands on the edit field inside TextLines, not on TextLines itself, so key
        // events have to go to editor().
        QCOMPARE(QApplication::focusWidget(), settings.TextLines->editor());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), settings.Button1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), settings.Velke);
    }

    // Each row is a whole file and the two values the dialog must show for it. A value that can't
    // be read falls back to its own default, 10 lines or Velke, without a message.
    void loading_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<bool>("male");
        // Keeps Case at 1 so that a row varies the line count alone; the next helper does the
        // reverse with Lines at 10.
        const auto lines = [](const char* value) {
            return QByteArray("[Settings]\r\nLines=") + value + "\r\nCase=1\r\n";
        };
        const auto kase = [](const char* value) {
            return QByteArray("[Settings]\r\nLines=10\r\nCase=") + value + "\r\n";
        };
        // An empty byte array tells loading() to write no file at all.
        QTest::newRow("no file") << QByteArray() << "10" << false;
        QTest::newRow("no section") << QByteArray("[Other]\nLines=5\n") << "10" << false;
        // Hexadecimal is accepted after 0x, $ or X: 1A is 1 * 16 + 10 = 26.
        QTest::newRow("0x1A") << lines("0x1A") << "26" << false;
        QTest::newRow("$1a") << lines("$1a") << "26" << false;
        QTest::newRow("X1A") << lines("X1A") << "26" << false;
        QTest::newRow("+7") << lines("+7") << "7" << false;
        QTest::newRow("007") << lines("007") << "7" << false;
        QTest::newRow("-3") << lines("-3") << "-3" << false;
        QTest::newRow("lowest") << lines("-2147483648") << "-2147483648" << false;
        // Hexadecimal may fill all 32 bits, and the result is taken as signed, so FFFFFFFF comes
        // out as -1.
        QTest::newRow("FFFFFFFF") << lines("0xFFFFFFFF") << "-1" << false;
        QTest::newRow("empty") << lines("") << "10" << false;
        // A number followed by other characters is refused as a whole: the result is the default
        // 10, not the leading 12.
        QTest::newRow("12abc") << lines("12abc") << "10" << false;
        QTest::newRow("1.5") << lines("1.5") << "10" << false;
        // A minus sign goes with decimal digits, as in -3 above, but not with a hexadecimal
        // prefix.
        QTest::newRow("-$10") << lines("-$10") << "10" << false;
        QTest::newRow("0x") << lines("0x") << "10" << false;
        // One more than the largest signed 32-bit value, 2147483647. In decimal this does not wrap
        // round as FFFFFFFF does but gives the default.
        QTest::newRow("2147483648") << lines("2147483648") << "10" << false;
        QTest::newRow("case names ignore letter case")
            << QByteArray("[settings]\nLINES=4\ncase=0\n") << "4" << true;
        // Any spelling of zero selects Male. Every other value below, whether another number,
        // empty or a word, selects Velke.
        QTest::newRow("Case 0") << kase("0") << "10" << true;
        QTest::newRow("Case 0x0") << kase("0x0") << "10" << true;
        QTest::newRow("Case 1") << kase("1") << "10" << false;
        QTest::newRow("Case 2") << kase("2") << "10" << false;
        QTest::newRow("Case -1") << kase("-1") << "10" << false;
        QTest::newRow("Case empty") << kase("") << "10" << false;
        QTest::newRow("Case false") << kase("false") << "10" << false;
    }

    void loading()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, lines);
        QFETCH(bool, male);
        if (!file.isEmpty())
            m_dir->write("vetrink.ini", file.toStdString());
        TSettings settings;
        QCOMPARE(settings.TextLines->text(), lines);
        QCOMPARE(settings.Male->isChecked(), male);
        QCOMPARE(settings.Velke->isChecked(), !male);
        // Checked while the dialog still lives, so this speaks for reading only; the save at the
        // end of the scope comes later.
        QVERIFY(m_boxes.empty());
    }

    // Rows give the file before, what the user does, and the exact bytes after the dialog is gone.
    void saving_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("typedLines"); // empty: leave the field alone
        QTest::addColumn<bool>("chooseMale");
        QTest::addColumn<QByteArray>("after");
        // With no file to follow, the new one gets \r\n line ends and both keys, even though
        // nothing was changed in the dialog.
        QTest::newRow("created from nothing") << QByteArray() << QString() << false
                                              << QByteArray("[Settings]\r\nLines=10\r\nCase=1\r\n");
        // The end's save writes the values in plain form even when they mean the same: 0x1A
        // becomes 26 and Case=2 becomes 1. The comment, the foreign key, the blank line and the \n
        // line ends stay as they were.
        QTest::newRow("rewritten in the program's form, other keys kept")
            << QByteArray("; mine\n[Settings]\nLines=0x1A\nColour=red\nCase=2\n\n[Other]\nA=1\n")
            << QString() << false
            << QByteArray("; mine\n[Settings]\nLines=26\nColour=red\nCase=1\n\n[Other]\nA=1\n");
        QTest::newRow("negative value and lower case")
            << QByteArray("[Settings]\r\nLines=10\r\nCase=1\r\n") << "-3" << true
            << QByteArray("[Settings]\r\nLines=-3\r\nCase=0\r\n");
        // The "" arrives as an empty but non-null QString, so saving() does clear the field.
        // QString() is null and would leave the default 10 in it.
        QTest::newRow("cleared field writes 0")
            << QByteArray() << "" << false << QByteArray("[Settings]\r\nLines=0\r\nCase=1\r\n");
        QTest::newRow("pasted letters write 0")
            << QByteArray() << "abc" << false << QByteArray("[Settings]\r\nLines=0\r\nCase=1\r\n");
        // New keys go after the last line of [Settings] and before [Next], with the \n line ends
        // the file already uses. Put at the end of the file they would belong to the wrong
        // section.
        QTest::newRow("missing keys appended to their section")
            << QByteArray("[Settings]\nOther=x\n[Next]\n") << "12" << false
            << QByteArray("[Settings]\nOther=x\nLines=12\nCase=1\n[Next]\n");
    }

    void saving()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, typedLines);
        QFETCH(bool, chooseMale);
        QFETCH(QByteArray, after);
        if (!before.isEmpty())
            m_dir->write("vetrink.ini", before.toStdString());
        {
            // The inner scope matters: leaving it destroys the dialog, which is what writes the
            // file compared below.
            TSettings settings;
            // isNull() and not isEmpty(), since an empty text is a real input here: it stands for
            // a field the user cleared.
            if (!typedLines.isNull())
                settings.TextLines->setText(typedLines);
            if (chooseMale)
                settings.Male->setChecked(true);
        }
        QCOMPARE(QByteArray::fromStdString(readFile(iniPath())), after);
        QVERIFY(m_boxes.empty());
    }

    // A cleared field is stored as 0, and 0 is a valid value on reading, so the next dialog shows
    // 0 and not the default 10.
    void savedValueComesBackAtNextStart()
    {
        {
            TSettings settings;
            settings.TextLines->setText(QString());
        }
        TSettings next;
        QCOMPARE(next.TextLines->text(), QStringLiteral("0"));
    }

    void unwritableLocationShowsTheErrorBox()
    {
        // This folder is never created, so the dialog finds no file to read and has nowhere to
        // write one.
        const std::filesystem::path missing = m_dir->path() / "gone";
        setProgramDirectoryForTesting(missing);
        {
            TSettings settings;
        }
        // Exactly one box for a whole life of the dialog: a missing file is no error on reading,
        // only the failed save reports.
        QCOMPARE(m_boxes.size(), std::size_t(1));
        const QString path = QString::fromStdString((missing / "vetrink.ini").string());
        QCOMPARE(m_boxes[0].text, QStringLiteral("Unable to write to ") + path + u'.');
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Vetrink"));
        QCOMPARE(m_boxes[0].buttons, MessageBox::Buttons::Ok);
        QCOMPARE(m_boxes[0].icon, MessageBox::Icon::Error);
        // The save must not make the program's own folder. Only the user's configuration folder is
        // made on demand, as userConfigurationFolderIsMadeAndKept() shows.
        QVERIFY(!std::filesystem::exists(missing));
    }

    // A settings file one byte over the bound is not read, and at the end not written either:
    // the dialog shows the defaults, the end shows the error box, and not a byte of it is lost.
    void aFileOverTheBoundIsNeitherReadNorWritten()
    {
        // The text ends in an open comment line, so the padding that follows can't change the
        // meaning of the settings above it.
        std::string file = "[Settings]\r\nLines=5\r\nCase=0\r\n;";
        // Fills up to one byte over the bound. The text so far has 30 bytes and the closing \r\n
        // takes 2, so kMaxProfileFileSize - 31 letters are added: 30 + (max - 31) + 2 = max + 1.
        file += std::string(kMaxProfileFileSize + 1 - file.size() - 2, 'x') + "\r\n";
        QCOMPARE(file.size(), kMaxProfileFileSize + 1);
        m_dir->write("vetrink.ini", file);
        {
            TSettings settings;
            // The file holds valid values, 5 and 0, so seeing 10 and Velke proves that it was not
            // read, not even in part.
            QCOMPARE(settings.TextLines->text(), QStringLiteral("10"));
            QVERIFY(settings.Velke->isChecked());
            // Moves the dialog away from both the defaults and the file, so a save that went
            // through would show in the bytes compared below.
            settings.TextLines->setText(QStringLiteral("7"));
        }
        QCOMPARE(m_boxes.size(), std::size_t(1));
        QCOMPARE(m_boxes[0].text,
            QStringLiteral("Unable to write to ") + QString::fromStdString(iniPath().string())
                + u'.');
        QVERIFY(readFile(iniPath()) == file);
    }

    // In the user's configuration folder (the Debian package's build): the folders are made on
    // the way out, the file is read back at the next start, and a hand-edited file keeps its
    // other lines; the program's own folder plays no part.
    void userConfigurationFolderIsMadeAndKept_data()
    {
        QTest::addColumn<QByteArray>("folder");
        QTest::newRow("config") << QByteArray("config");
        // "café" in Latin-1: a name that is not UTF-8 is found as any other.
        QTest::newRow("a name not UTF-8") << QByteArray("caf\xE9");
    }

    void userConfigurationFolderIsMadeAndKept()
    {
        QFETCH(QByteArray, folder);
        // The place and the variable must both be set before the dialog is constructed, as
        // construction already reads the file.
        setSettingsPlaceForTesting(SettingsPlace::UserConfiguration);
        const std::filesystem::path config = m_dir->path() / folder.toStdString();
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.native()));
        const std::filesystem::path ini = config / "vetrink" / "vetrink.ini";
        {
            TSettings settings;
            settings.TextLines->setText(QStringLiteral("4"));
        }
        QCOMPARE(QByteArray::fromStdString(readFile(ini)),
            QByteArray("[Settings]\r\nLines=4\r\nCase=1\r\n"));
        // The new folder is open to its owner alone, mode 0700.
        QCOMPARE(std::filesystem::status(ini.parent_path()).permissions(),
            std::filesystem::perms::owner_all);
        QVERIFY(!std::filesystem::exists(iniPath()));

        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before the next dialog reads it.
        std::ofstream(ini, std::ios::binary | std::ios::trunc)
            << "; mine\n[Other]\nx=1\n[Settings]\nLines=7\nCase=0\nExtra=yes\n";
        {
            TSettings settings;
            QCOMPARE(settings.TextLines->value(), 7);
            QVERIFY(settings.Male->isChecked());
            // Changes one value of the pair. Lines=7 must come back as it was, and the keys are
            // updated where they stand, although [Settings] is not the first section here.
            settings.Velke->setChecked(true);
        }
        QCOMPARE(QByteArray::fromStdString(readFile(ini)),
            QByteArray("; mine\n[Other]\nx=1\n[Settings]\nLines=7\nCase=1\nExtra=yes\n"));
        QVERIFY(m_boxes.empty());
    }

    // A configuration folder that cannot be made (a file stands in its way, which stops root as
    // well) gives the error box with the file's full path, as everywhere.
    void unmakeableUserConfigurationFolderShowsTheErrorBox()
    {
        setSettingsPlaceForTesting(SettingsPlace::UserConfiguration);
        // A plain file takes the name the configuration folder needs, so no folder can be made
        // below it.
        const std::string blocker = m_dir->write("config", "not a folder");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(QString::fromStdString(blocker)));
        {
            TSettings settings;
        }
        QCOMPARE(m_boxes.size(), std::size_t(1));
        // The message names the file that was wanted, though its path leads through a plain file
        // and can't exist.
        QCOMPARE(m_boxes[0].text,
            QStringLiteral("Unable to write to ") + QString::fromStdString(blocker)
                + QStringLiteral("/vetrink/vetrink.ini."));
        QCOMPARE(m_boxes[0].icon, MessageBox::Icon::Error);
    }

    // OK writes a changed pair before it returns, so that an end that saves nothing (SIGKILL, the
    // compositor gone) keeps it; a pair OK does not change is not written.
    void okWritesAChangeAtOnce_data()
    {
        QTest::addColumn<QByteArray>("before"); // empty: no file
        QTest::addColumn<QString>("typedLines"); // null: leave the field alone
        QTest::addColumn<bool>("chooseMale");
        QTest::addColumn<QByteArray>("atOk"); // empty: no file
        const QByteArray defaults("[Settings]\r\nLines=10\r\nCase=1\r\n");
        QTest::newRow("a change is on the disk when OK returns")
            << defaults << "7" << true << QByteArray("[Settings]\r\nLines=7\r\nCase=0\r\n");
        // The missing Case counts as 1 when read. The write stores the full pair, so the key is
        // appended although only Lines was changed.
        QTest::newRow("other keys kept")
            << QByteArray("; mine\n[Settings]\nLines=3\nX=1\n") << "4" << false
            << QByteArray("; mine\n[Settings]\nLines=4\nX=1\nCase=1\n");
        // Sameness is judged by value, not by spelling: 0x1A is 26 and Case=2 means the same as 1,
        // so OK leaves the bytes alone. The save at the end would rewrite them in plain form, as
        // in saving_data().
        QTest::newRow("the same pair is not written")
            << QByteArray("[Settings]\r\nLines=0x1A\r\nCase=2\r\n") << "26" << false
            << QByteArray("[Settings]\r\nLines=0x1A\r\nCase=2\r\n");
        QTest::newRow("no file and no change: none made")
            << QByteArray() << QString() << false << QByteArray();
        // Without a file the pair starts as the defaults, so 0 against 10 is a change and OK
        // creates the file.
        QTest::newRow("no file, a change: made")
            << QByteArray() << "0" << false << QByteArray("[Settings]\r\nLines=0\r\nCase=1\r\n");
    }

    void okWritesAChangeAtOnce()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, typedLines);
        QFETCH(bool, chooseMale);
        QFETCH(QByteArray, atOk);
        if (!before.isEmpty())
            m_dir->write("vetrink.ini", before.toStdString());
        // No inner scope here, on purpose of the check: the dialog is still alive when the file is
        // read, so the bytes can only come from OK and not from the save at the end.
        TSettings settings;
        settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&settings));
        if (!typedLines.isNull())
            settings.TextLines->setText(typedLines);
        if (chooseMale)
            settings.Male->setChecked(true);
        QTest::mouseClick(settings.Button1, Qt::LeftButton);
        QVERIFY(!settings.isVisible());
        // Asked separately because readFile() returns the same empty string for a missing file and
        // an empty one.
        QCOMPARE(std::filesystem::exists(iniPath()), !atOk.isEmpty());
        QCOMPARE(QByteArray::fromStdString(readFile(iniPath())), atOk);
        QVERIFY(m_boxes.empty());
    }

    // A write at OK that fails shows nothing; the end's save tries again and shows its error box
    // as it would have alone, once.
    void aFailedWriteAtOkShowsNothing_data()
    {
        QTest::addColumn<bool>("folderGone");
        QTest::newRow("folder gone") << true;
        QTest::newRow("file over the bound") << false;
    }

    void aFailedWriteAtOkShowsNothing()
    {
        QFETCH(bool, folderGone);
        std::string big = "[Settings]\r\nLines=5\r\n;";
        // Padded as in aFileOverTheBoundIsNeitherReadNorWritten(): 22 bytes, max - 23 letters and
        // \r\n make max + 1.
        big += std::string(kMaxProfileFileSize + 1 - big.size() - 2, 'x') + "\r\n";
        const std::filesystem::path missing = m_dir->path() / "gone";
        if (folderGone)
            setProgramDirectoryForTesting(missing);
        else
            m_dir->write("vetrink.ini", big);
        // Asked for only after the directory is chosen, so it names the file that this row's
        // dialog will use.
        const std::filesystem::path ini = settingsFilePath();
        {
            TSettings settings;
            settings.show();
            QVERIFY(QTest::qWaitForWindowExposed(&settings));
            // Without a change OK would not try to write at all, and the silence checked below
            // would prove nothing.
            settings.TextLines->setText(QStringLiteral("7"));
            QTest::mouseClick(settings.Button1, Qt::LeftButton);
            QVERIFY(!settings.isVisible());
            // Still inside the scope, so this covers the attempt at OK alone. The one box counted
            // after the scope then belongs to the end's save.
            QVERIFY(m_boxes.empty());
        }
        QCOMPARE(m_boxes.size(), std::size_t(1));
        QCOMPARE(m_boxes[0].text,
            QStringLiteral("Unable to write to ") + QString::fromStdString(ini.string()) + u'.');
        if (folderGone)
            QVERIFY(!std::filesystem::exists(missing));
        else
            QVERIFY(readFile(ini) == big);
    }

    void keysAndClosing_data()
    {
        QTest::addColumn<QString>("focus"); // "field" or "button"
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        // A QDialog closes on Escape by default; this one must stay open wherever the focus is.
        QTest::newRow("Escape in the field") << "field" << int(Qt::Key_Escape) << false;
        QTest::newRow("Escape on OK") << "button" << int(Qt::Key_Escape) << false;
        // Enter closes the dialog only when OK itself has the focus, which depends on the button
        // being neither default nor auto-default, as form() checks.
        QTest::newRow("Enter in the field") << "field" << int(Qt::Key_Return) << false;
        QTest::newRow("keypad Enter in the field") << "field" << int(Qt::Key_Enter) << false;
        QTest::newRow("Enter on OK") << "button" << int(Qt::Key_Return) << true;
        QTest::newRow("Space on OK") << "button" << int(Qt::Key_Space) << true;
    }

    void keysAndClosing()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, closes);
        TSettings settings;
        settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&settings));
        // The cast gives both arms of the conditional one type, QWidget*; the field's keys go to
        // its inner editor.
        QWidget* target = focus == QLatin1String("field")
            ? static_cast<QWidget*>(settings.TextLines->editor())
            : settings.Button1;
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(settings.isVisible(), !closes);
    }

    void closeBoxAndOkEndTheModalShowingAndKeepChanges_data()
    {
        QTest::addColumn<bool>("byCloseBox");
        QTest::newRow("close box") << true;
        QTest::newRow("OK") << false;
    }

    void closeBoxAndOkEndTheModalShowingAndKeepChanges()
    {
        QFETCH(bool, byCloseBox);
        TSettings settings;
        // exec() blocks until the dialog closes, so the user's steps are queued first and run from
        // its event loop. With the dialog as context, the call is dropped if the dialog is gone.
        QTimer::singleShot(0, &settings, [&] {
            QTest::keyClick(settings.TextLines->editor(), Qt::Key_Escape);
            settings.TextLines->setText(QStringLiteral("3"));
            settings.Male->setChecked(true);
            if (byCloseBox)
                settings.close();
            else
                QTest::mouseClick(settings.Button1, Qt::LeftButton);
        });
        settings.exec();
        QVERIFY(!settings.isVisible());
        // Read from the controls and not the file: closing, by either way, must not put the old
        // values back.
        QCOMPARE(settings.TextLines->value(), 3);
        QVERIFY(settings.Male->isChecked());
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the moc output is included below it; Qt Test
// finds the slots, and pairs each test with its _data function, through that meta-object.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
