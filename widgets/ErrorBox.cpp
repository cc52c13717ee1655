// The error box's text and its showing, or the standard error stream when there is no screen.

#include "widgets/ErrorBox.h"

#include "system/ErrorText.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QString>

#include <cstdio>

QString errorBoxText(const QString& message)
{
    return QString::fromStdString(errorText(message.toStdString()));
}

void showErrorBox(const QString& message)
{
    const QString text = errorBoxText(message);
    // Without an application object there is no screen to show a box on (an error while the
    // program is still starting or already ending); the message must not be lost.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return;
    }
    QWidget* owner = QApplication::activeModalWidget();
    if (owner == nullptr)
        owner = QApplication::activeWindow();
    MessageBox::show(owner, text, QGuiApplication::applicationDisplayName(),
        MessageBox::Buttons::Ok, MessageBox::Icon::Error);
}

void showErrorBox(const std::exception& error)
{
    showErrorBox(QString::fromUtf8(error.what()));
}

void showUnknownErrorBox()
{
    showErrorBox(QStringLiteral("Unknown error"));
}
