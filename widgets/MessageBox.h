// The program's message boxes (the only way it shows one), and the hook through which tests answer.

#pragma once

#include <QString>

#include <functional>

class QWidget;

// Modal message boxes owned by a window, with a text, a caption, a set of buttons and an icon, that
// say which button was pressed. Tests replace the boxes with a hook that records and answers; the
// program never shows a box any other way.
namespace MessageBox {

enum class Buttons { Ok, YesNo };
enum class Icon { Error, Question, Information };
enum class Answer { Ok, Yes, No };

struct Request {
    QWidget* owner;
    QString text;
    QString caption;
    Buttons buttons;
    Icon icon;
};

// Shows the box modally and returns the button pressed. The text is plain text; a carriage return
// that no line feed follows still breaks the line. Closing a Yes/No box by its title bar counts as
// No, closing an OK box as Ok.
Answer show(
    QWidget* owner, const QString& text, const QString& caption, Buttons buttons, Icon icon);

// Replaces every box shown from now on with `hook`, which sees the text as given (carriage
// returns untouched); an empty function brings the real boxes back.
void setHook(std::function<Answer(const Request&)> hook);

// The text as the box displays it: each lone "\r" becomes "\n", "\r\n" stays.
QString displayText(const QString& text);

} // namespace MessageBox
