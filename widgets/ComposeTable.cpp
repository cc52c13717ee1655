// Loading the X locale's compose table ahead of the first key, through Qt's platform input context.

#include "widgets/ComposeTable.h"

#include <QByteArrayView>
#include <QKeyEvent>
#include <QMetaObject>
#include <private/qguiapplication_p.h>
#include <qpa/qplatforminputcontext.h>
#include <qpa/qplatformintegration.h>

bool loadComposeTable()
{
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    QPlatformInputContext* context = integration ? integration->inputContext() : nullptr;
    if (!context || QByteArrayView(context->metaObject()->className()) != "QComposeInputContext")
        return true;
    if (!context->inputMethodAccepted())
        return false;
    // The context loads its table at the first key press it is shown. A press of Shift is one
    // that composes nothing: the compose state ignores a modifier, so nothing is typed and no
    // sequence begins. The event goes to the context alone, not to a window.
    constexpr quint32 kShiftLeft = 0xFFE1; // XK_Shift_L
    const QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, 0, kShiftLeft, 0);
    context->filterEvent(&shift);
    return true;
}
