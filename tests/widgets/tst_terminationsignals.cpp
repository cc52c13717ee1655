// The end of the desktop session as the application object sees it: a termination signal closes
// what is open and then the main window, as its close box would, and ends the event loop with 0;
// after it no box waits for an answer, and further signals change nothing unless the program is
// stuck past the grace. The X session manager's requests are answered at once.

#include "widgets/Application.h"

#include "system/TerminationSignals.h"
#include "widgets/ErrorBox.h"
#include "widgets/MessageBox.h"
#include "widgets/Modal.h"

#include <QCloseEvent>
#include <QDialog>
#include <QMenu>
#include <QSessionManager>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <csignal>
#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A main window that counts the close requests it accepts, as the close box sends them.
class MainWindow : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        event->accept();
    }
};

// The standard error stream, caught in a file while the object lives.
class CaughtStderr {
public:
    CaughtStderr()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~CaughtStderr() { restore(); }

    QByteArray text()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

TApplication* application()
{
    return static_cast<TApplication*>(QCoreApplication::instance());
}

// Runs the event loop until it ends, or fails it with 99 after a few seconds.
int runLoop()
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(
        &watchdog, &QTimer::timeout, application(), [] { QCoreApplication::exit(99); });
    watchdog.start(5000);
    return QCoreApplication::exec();
}

} // namespace

class TestTerminationSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        MessageBox::setHook({});
        setModalHookForTesting({});
    }

    void aSignalClosesTheOpenWindowsThenTheMainWindow_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    // The signal comes while a message box is open above a modal dialog above the main window.
    void aSignalClosesTheOpenWindowsThenTheMainWindow()
    {
        QFETCH(int, signalNumber);
        MainWindow main;
        main.show();
        application()->endOnTerminationSignals(&main);
        QDialog dialog(&main);
        int dialogResult = -1;
        MessageBox::Answer boxAnswer = MessageBox::Answer::Yes;
        QStringList order;
        bool dialogVisibleAfter = true;
        QTimer::singleShot(0, &main, [&] {
            QTimer::singleShot(0, &dialog, [&] {
                QTimer::singleShot(50, [signalNumber] { ::raise(signalNumber); });
                boxAnswer = MessageBox::show(&dialog, QStringLiteral("Question?"),
                    QStringLiteral("Vetrink"), MessageBox::Buttons::YesNo,
                    MessageBox::Icon::Question);
                order << QStringLiteral("box");
            });
            dialogResult = dialog.exec();
            order << QStringLiteral("dialog");
            // Closed, not only left: the handler goes on as after the dialog's close box.
            dialogVisibleAfter = dialog.isVisible();
        });

        QCOMPARE(runLoop(), 0);
        QCOMPARE(order, QStringList({QStringLiteral("box"), QStringLiteral("dialog")}));
        QCOMPARE(boxAnswer, MessageBox::Answer::No); // as its close box answers
        QCOMPARE(dialogResult, int(QDialog::Rejected));
        QVERIFY(!dialogVisibleAfter);
        QCOMPARE(main.closes, 1);
        QVERIFY(!main.isVisible());
        QVERIFY(application()->isEnding());
    }

    void anOpenMenuDoesNotHoldTheEndBack()
    {
        MainWindow main;
        main.show();
        application()->endOnTerminationSignals(&main);
        QMenu menu(&main);
        menu.addAction(QStringLiteral("Začať odznova"));
        QTimer::singleShot(0, &main, [&] {
            QTimer::singleShot(50, [] { ::raise(SIGTERM); });
            menu.exec(main.mapToGlobal(QPoint(0, 0)));
        });
        QCOMPARE(runLoop(), 0);
        QCOMPARE(main.closes, 1);
    }

    // A signal before the main window was first shown still ends the loop.
    void aSignalBeforeTheMainWindowIsShownEndsTheLoop()
    {
        MainWindow main;
        application()->endOnTerminationSignals(&main);
        ::raise(SIGTERM);
        QCOMPARE(runLoop(), 0);
    }

    // An error box after the signal (a settings file that cannot be written) must not wait for
    // anybody: its text goes to the standard error stream.
    void afterTheSignalAnErrorBoxGoesToStandardError()
    {
        MainWindow main;
        main.show();
        application()->endOnTerminationSignals(&main);
        ::raise(SIGTERM);
        QCOMPARE(runLoop(), 0);
        CaughtStderr caught;
        showErrorBox(QStringLiteral("Unable to write to /tmp/x/vetrink.ini"));
        QCOMPARE(caught.text(), QByteArray("Unable to write to /tmp/x/vetrink.ini.\n"));
    }

    // The session manager's requests as the application sends them (the X11 plugin sends them
    // when the session manager asks), to the session manager object that it owns: the answer
    // asks for no restart and shows nothing.
    void theSessionManagersRequestsAreAnsweredWithoutAWindow()
    {
        int boxes = 0;
        MessageBox::setHook([&](const MessageBox::Request&) {
            ++boxes;
            return MessageBox::Answer::Ok;
        });
        int dialogs = 0;
        setModalHookForTesting([&](QDialog&) {
            ++dialogs;
            return 0;
        });
        auto* manager = application()->findChild<QSessionManager*>();
        QVERIFY(manager);

        manager->setRestartHint(QSessionManager::RestartIfRunning);
        Q_EMIT application()->commitDataRequest(*manager);
        QCOMPARE(manager->restartHint(), QSessionManager::RestartNever);
        manager->setRestartHint(QSessionManager::RestartIfRunning);
        Q_EMIT application()->saveStateRequest(*manager);
        QCOMPARE(manager->restartHint(), QSessionManager::RestartNever);
        QCOMPARE(boxes, 0);
        QCOMPARE(dialogs, 0);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void furtherSignalsWhileEndingChangeNothing_data()
    {
        QTest::addColumn<QList<int>>("signalNumbers");
        QTest::newRow("SIGTERM twice") << QList<int>{SIGTERM, SIGTERM};
        QTest::newRow("SIGTERM three times") << QList<int>{SIGTERM, SIGTERM, SIGTERM};
        QTest::newRow("SIGTERM, SIGINT, SIGHUP") << QList<int>{SIGTERM, SIGINT, SIGHUP};
        QTest::newRow("SIGHUP, SIGTERM") << QList<int>{SIGHUP, SIGTERM};
    }

    // Signals back to back, as a session manager or a user at the terminal sends them: the
    // program lives on, ends once, with 0, and the handlers are still its own.
    void furtherSignalsWhileEndingChangeNothing()
    {
        QFETCH(QList<int>, signalNumbers);
        MainWindow main;
        main.show();
        application()->endOnTerminationSignals(&main);
        QDialog dialog(&main);
        int dialogs = 0;
        QTimer::singleShot(0, &main, [&] {
            QTimer::singleShot(20, [&] {
                for (int signalNumber : signalNumbers)
                    ::raise(signalNumber);
            });
            dialog.exec();
            ++dialogs;
        });
        QCOMPARE(runLoop(), 0);
        QCOMPARE(dialogs, 1);
        QCOMPARE(main.closes, 1);
        for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
            struct sigaction action;
            ::sigaction(signalNumber, nullptr, &action);
            QVERIFY(action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
        }
    }

    void aSignalAfterTheGraceEndsAStuckProgram_data()
    {
        QTest::addColumn<int>("pauseMs"); // between the first and the second signal
        QTest::addColumn<bool>("ends");
        QTest::newRow("within the grace") << 20 << false;
        QTest::newRow("after the grace") << 150 << true;
    }

    // The way out: a program that never gets back to its event loop (here a child that only
    // sleeps) is ended by a further signal once the grace since the first has passed, by the
    // signal itself as if there were no handler; within the grace it lives on.
    void aSignalAfterTheGraceEndsAStuckProgram()
    {
        QFETCH(int, pauseMs);
        QFETCH(bool, ends);
        static_assert(TerminationSignals::kGrace == std::chrono::seconds(5));
        MainWindow main;
        application()->endOnTerminationSignals(&main);
        TerminationSignals::setGraceForTesting(std::chrono::milliseconds(100));
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            // The child's signals must not reach this process's pipe.
            ::close_range(3, ~0U, 0);
            ::raise(SIGTERM);
            ::usleep(useconds_t(pauseMs) * 1000);
            ::raise(SIGINT);
            ::_exit(0);
        }
        TerminationSignals::setGraceForTesting(TerminationSignals::kGrace);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        if (ends) {
            QVERIFY2(WIFSIGNALED(status), "the stuck program lived on");
            QCOMPARE(WTERMSIG(status), SIGINT);
        } else {
            QVERIFY2(WIFEXITED(status), "a signal within the grace ended the program");
            QCOMPARE(WEXITSTATUS(status), 0);
        }
    }
};

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    application.setTitle(QStringLiteral("Vetrink"));
    TestTerminationSignals test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_terminationsignals.moc"
