#include "widgets/Application.h"

#include "core/IoError.h"
#include "widgets/MessageBox.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QIcon>
#include <QObject>
#include <QWidget>

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace {

// An object whose handling of a user event fails, as a handler without its own guard would.
class Failing : public QObject {
public:
    int handled = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw IoError::fromErrno(ENOENT);
        if (event->type() == QEvent::Type(QEvent::User + 1)) {
            ++handled;
            return true;
        }
        return QObject::event(event);
    }
};

// Notes whether `window` has been painted, when its paint event has been handled: the icon must
// not come before it.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget& window, bool& painted)
        : m_painted(painted)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            EXPECT_TRUE(QApplication::windowIcon().isNull()) << "the icon came before the frame";
            m_painted = true;
        }
        return false;
    }

private:
    bool& m_painted;
};

// The application object is made once for the whole executable, as in the program.
class ApplicationTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "application_test";
        static char* argv[] = {name, nullptr};
        application = new TApplication(argc, argv);
        application->setTitle(QStringLiteral("Vetrink"));
        application->setIconAfterFirstFrame();
    }
    static void TearDownTestSuite()
    {
        delete application;
        application = nullptr;
    }

    void SetUp() override
    {
        MessageBox::setHook([this](const MessageBox::Request& request) {
            shown.push_back(request);
            return MessageBox::Answer::Ok;
        });
    }
    void TearDown() override { MessageBox::setHook({}); }

    static inline TApplication* application = nullptr;
    std::vector<MessageBox::Request> shown;
};

TEST_F(ApplicationTest, TitleIsTheDisplayName)
{
    EXPECT_EQ(application->title(), QStringLiteral("Vetrink"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Vetrink"));
}

// The windows take the application's icon, the small sizes only. It is drawn once the first
// window has been painted, off the way to the first frame. (The first test that paints a window.)
TEST_F(ApplicationTest, TheIconComesAfterTheFirstWindowIsPainted)
{
    QCoreApplication::processEvents();
    EXPECT_TRUE(QApplication::windowIcon().isNull());
    QWidget window;
    window.resize(120, 80);
    bool painted = false;
    PaintWatch watch(window, painted);
    window.show();
    const QDeadlineTimer deadline(5000);
    while (QApplication::windowIcon().isNull() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(painted);
    EXPECT_EQ(QApplication::windowIcon().availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}));
    EXPECT_EQ(window.windowIcon().availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}));
}

TEST_F(ApplicationTest, AnEscapingErrorIsShownAndTheLoopGoesOn)
{
    Failing target;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::Type(QEvent::User + 1)));
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("File not found."));
    EXPECT_EQ(shown[0].caption, QStringLiteral("Vetrink"));
    EXPECT_EQ(shown[0].icon, MessageBox::Icon::Error);
    EXPECT_EQ(target.handled, 1);
}

TEST_F(ApplicationTest, ASentEventThatFailsCountsAsNotHandled)
{
    Failing target;
    QEvent event(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&target, &event));
    EXPECT_EQ(shown.size(), 1u);
}

} // namespace
