// What the start puts off until the main window's first frame: the forms it does not show are made
// and the sound service is readied then, once, and not before.

#include "forms/Startup.h"
#include "forms/Unit2.h"

#include "sound/SoundService.h"
#include "system/ProgramPaths.h"
#include "system/SettingsFile.h"
#include "widgets/SpinEdit.h"

#include "TempDirectory.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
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

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Readied after the main window's first frame, without a key: not when the window is made,
    // nor by another window's frame, and only once.
    void soundIsReadiedOnceAfterTheMainWindowsFirstFrame()
    {
        PreparedCount service;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* box = new QLineEdit(&window);
        layout->addWidget(box);
        TStartup::readyForTheFirstKey(window);
        QCoreApplication::processEvents();
        QCOMPARE(service.count, 0);

        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QTest::qWait(20);
        QCOMPARE(service.count, 0);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(service.count, 1);
        // Keys and more frames ready nothing more.
        QTest::keyClicks(box, QStringLiteral("abc"));
        window.update();
        QTest::qWait(20);
        QCOMPARE(service.count, 1);
        QCOMPARE(box->text(), QStringLiteral("abc"));
    }

    void formsPutOffAreMadeOnceAfterTheMainWindowsFirstFrame()
    {
        PreparedCount service;
        int made = 0;
        TStartup::putOffForms([&made] { ++made; });
        QWidget window;
        TStartup::readyForTheFirstKey(window);
        QCoreApplication::processEvents();
        QCOMPARE(made, 0);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(made, 1);
        QCOMPARE(service.count, 1);
        makePutOffForms();
        QCOMPARE(made, 1);
    }

    // The settings dialog's controls, as the program puts them off: made after the first frame,
    // once, with the settings the dialog read before it.
    void settingsControlsPutOffAreMadeOnceAfterTheFirstFrame()
    {
        PreparedCount service;
        const TempDirectory dir;
        setProgramDirectoryForTesting(dir.path());
        dir.write("vetrink.ini", "[Settings]\r\nLines=4\r\nCase=0\r\n");
        {
            TSettings settings(nullptr, TSettings::Controls::Later);
            TStartup::putOffForms([&settings] { settings.makeControls(); });
            QWidget window;
            TStartup::readyForTheFirstKey(window);
            QCoreApplication::processEvents();
            QVERIFY(!settings.hasControls());
            QCOMPARE(settings.lineCount(), 4);

            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTRY_VERIFY(settings.hasControls());
            QCOMPARE(settings.TextLines->value(), 4);
            QVERIFY(settings.Male->isChecked());
            makePutOffForms();
            settings.show();
            QCOMPARE(settings.findChildren<TSpinEdit*>().size(), 1);
        }
        QCOMPARE(readSettings(dir.path() / "vetrink.ini"), (SettingsPair{4, false}));
        setProgramDirectoryForTesting({});
    }

    void windowGoneBeforeItsFirstFrameLeavesNothingBehind()
    {
        PreparedCount service;
        {
            QWidget window;
            TStartup::readyForTheFirstKey(window);
        }
        QLineEdit other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QTest::qWait(20);
        QCOMPARE(service.count, 0);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
