// The watch that waits for the first event of a kind and then runs the work put off.

#include "widgets/FirstEvent.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <utility>

namespace {

// Filters the application's events until one matches, then takes itself off and queues the work
// with itself as context. As a child of the owner it dies with it, and a call still queued is then
// dropped.
class FirstEventWatch : public QObject {
public:
    FirstEventWatch(QObject& owner, QEvent::Type type, std::function<bool(const QWidget&)> accepts,
        std::function<void()> then)
        : QObject(&owner)
        , m_type(type)
        , m_accepts(std::move(accepts))
        , m_then(std::move(then))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The cheap type test comes first, as every event passes here; isWidgetType() makes the
        // cast valid.
        if (event->type() == m_type && watched->isWidgetType()
            && m_accepts(*static_cast<const QWidget*>(watched))) {
            // Removed before the call runs, so a second matching event in between cannot queue the
            // work twice.
            QCoreApplication::instance()->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_then();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        // The event goes on to its widget, matched or not.
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<bool(const QWidget&)> m_accepts;
    std::function<void()> m_then;
};

} // namespace

void afterFirstEvent(QObject& owner, QEvent::Type type, std::function<bool(const QWidget&)> accepts,
    std::function<void()> then)
{
    new FirstEventWatch(owner, type, std::move(accepts), std::move(then));
}
