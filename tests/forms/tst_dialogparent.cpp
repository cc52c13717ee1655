// The three dialogs belong to the main window, as the main routine creates them: each dialog's
// window is transient for the main window (so a desktop keeps it above its parent), the dialogs
// look and sit exactly as dialogs of their own would, and the main window refuses to close while
// a modal dialog is open.

#include "MainWindowFixture.h"

#include "widgets/Modal.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

using Opener = std::function<void()>;

// How the main window opens each dialog.
void addDialogRows()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<Opener>("open");
    QTest::newRow("Settings") << QStringLiteral("Settings")
                              << Opener([] { MainWnd->Nastavenia1Click(); });
    QTest::newRow("Results") << QStringLiteral("Results")
                             << Opener([] { MainWnd->showResultsModal(); });
    QTest::newRow("About") << QStringLiteral("About") << Opener([] { MainWnd->Oprograme1Click(); });
}

QDialog* dialogNamed(const QString& name)
{
    if (name == QLatin1String("Settings"))
        return Settings;
    if (name == QLatin1String("Results"))
        return Results;
    return About;
}

// A dialog of the same class made without a parent, as the forms were made before they had one.
std::unique_ptr<QDialog> orphanLike(const QString& name)
{
    if (name == QLatin1String("Settings"))
        return std::make_unique<TSettings>();
    if (name == QLatin1String("Results"))
        return std::make_unique<TResults>();
    return std::make_unique<TAbout>();
}

} // namespace

Q_DECLARE_METATYPE(Opener)

class TestDialogParent : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainWindowFixture> m_fixture;

    void start()
    {
        QVERIFY(m_fixture->startWithWordList("Abcdefg\r\n", MainWindowFixture::Wait::Exposed));
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<MainWindowFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void dialogIsTransientForMainWindow_data() { addDialogRows(); }

    void dialogIsTransientForMainWindow()
    {
        QFETCH(QString, dialog);
        QFETCH(Opener, open);
        start();
        QDialog* expected = dialogNamed(dialog);
        QCOMPARE(expected->parentWidget(), MainWnd);
        QVERIFY(expected->isWindow());

        QWindow* transientParent = nullptr;
        QDialog* shown = nullptr;
        m_fixture->onModal = [&](QDialog& modal) {
            shown = &modal;
            modal.show();
            if (QTest::qWaitForWindowExposed(&modal))
                transientParent = modal.windowHandle()->transientParent();
            modal.hide();
        };
        open();
        QCOMPARE(shown, expected);
        QVERIFY(transientParent);
        QCOMPARE(transientParent, MainWnd->windowHandle());
    }

    // The main window passes on no font, colour or style sheet that a dialog of its own would not
    // have, and a dialog is centred on the desktop, not over the main window, wherever that is.
    void dialogLooksAndSitsAsWithoutParent_data() { addDialogRows(); }

    void dialogLooksAndSitsAsWithoutParent()
    {
        QFETCH(QString, dialog);
        start();
        const QRect desktop = MainWnd->screen()->availableGeometry();
        MainWnd->move(desktop.topLeft());
        QDialog* owned = dialogNamed(dialog);
        const std::unique_ptr<QDialog> orphan = orphanLike(dialog);

        QCOMPARE(owned->font(), orphan->font());
        QCOMPARE(owned->palette(), orphan->palette());
        QRect places[2];
        QImage looks[2];
        int i = 0;
        // One at a time, each drawn as the active window. (A window transient for the active
        // window counts as active to QWindow::isActive() already, so wait for the focus itself.)
        for (QDialog* shown : {owned, orphan.get()}) {
            shown->show();
            QTRY_COMPARE(QApplication::activeWindow(), shown);
            places[i] = shown->frameGeometry();
            looks[i] = shown->grab().toImage();
            shown->hide();
            ++i;
        }
        QVERIFY2((places[0].center() - desktop.center()).manhattanLength() <= 2,
            qPrintable(QStringLiteral("%1,%2").arg(places[0].x()).arg(places[0].y())));
        QCOMPARE(places[0], places[1]);
        QCOMPARE(looks[0], looks[1]);
    }

    // A compositor's close request reaches the main window as QWindow::close(), which Qt lets
    // through even while a modal dialog blocks the window. The main window refuses it then, and
    // takes it as soon as the dialog has closed.
    void closeRefusedWhileModalDialogOpen_data() { addDialogRows(); }

    void closeRefusedWhileModalDialogOpen()
    {
        QFETCH(QString, dialog);
        QFETCH(Opener, open);
        start();
        setModalHookForTesting({});
        QDialog* expected = dialogNamed(dialog);
        QWidget* modal = nullptr;
        bool closed = true;
        bool visibleAfterClose = false;
        QTimer::singleShot(0, expected, [&] {
            modal = QApplication::activeModalWidget();
            closed = MainWnd->windowHandle()->close();
            visibleAfterClose = MainWnd->isVisible();
            expected->close();
        });
        open();
        QCOMPARE(modal, expected);
        QVERIFY(!closed);
        QVERIFY(visibleAfterClose);
        QVERIFY(!expected->isVisible());

        QVERIFY(MainWnd->windowHandle()->close());
        QVERIFY(!MainWnd->isVisible());
    }
};

QTEST_MAIN(TestDialogParent)

#include "tst_dialogparent.moc"
