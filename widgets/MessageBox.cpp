// Showing message boxes with Qt's QMessageBox, or answering them through the tests' hook.

#include "widgets/MessageBox.h"

#include <QMessageBox>

#include <utility>

namespace MessageBox {
namespace {

// The static is built on the first call, so setHook() may run before anything else here. The
// returned reference lets setHook() assign the same function that show() tests.
std::function<Answer(const Request&)>& hook()
{
    static std::function<Answer(const Request&)> instance;
    return instance;
}

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Information:
        return QMessageBox::Information;
    }
    // Reached only by a value outside the enum; without a default case the compiler can warn when
    // a new icon is not handled.
    return QMessageBox::NoIcon;
}

} // namespace

QString displayText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "a\rb\r\nc" becomes "a\nb\r\nc". The test for the end comes first, so a final "\r" does
        // not read past the text.
        const bool loneReturn = text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n');
        shown += loneReturn ? QChar(u'\n') : text[i];
    }
    return shown;
}

Answer show(QWidget* owner, const QString& text, const QString& caption, Buttons buttons, Icon icon)
{
    if (hook())
        return hook()(Request{owner, text, caption, buttons, icon});

    QMessageBox box(qtIcon(icon), caption, displayText(text), QMessageBox::NoButton, owner);
    // Otherwise Qt guesses the format, and a text that looks like markup would be rendered as
    // such.
    box.setTextFormat(Qt::PlainText);
    if (buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // Escape and the title bar's close button count as this button, so exec() then returns No.
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return Answer::Ok;
}

void setHook(std::function<Answer(const Request&)> replacement)
{
    hook() = std::move(replacement);
}

} // namespace MessageBox
