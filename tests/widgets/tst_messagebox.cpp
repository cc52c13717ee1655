/*
 * Checks the message box on both of its paths. With a hook set, show() hands the request to the
 * hook and returns the hook's answer without opening anything; with none set, it opens a modal
 * QMessageBox and translates the pressed button into an answer. Lone carriage returns are turned
 * into line feeds for the real box only, so the hook receives the caller's text as it was given.
 * cleanup() removes the hook after each data row, and the real box test depends on that.
 */
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <vector>

// Lets these enums be stored in QTest data columns; the declarations have to come before the first
// addColumn() or QFETCH that uses them.
Q_DECLARE_METATYPE(MessageBox::Buttons)
Q_DECLARE_METATYPE(MessageBox::Icon)
Q_DECLARE_METATYPE(MessageBox::Answer)

class TestMessageBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The hook in hookSeesTheRequestUnchangedAndAnswers() refers to locals of that test, so it
    // must be gone before anything else calls show().
    void cleanup() { MessageBox::setHook({}); }

    void displayTextBreaksLoneReturns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("lone returns") << QStringLiteral("a\rb\rc") << QStringLiteral("a\nb\nc");
        QTest::newRow("return line feed kept")
            << QStringLiteral("a\r\nb") << QStringLiteral("a\r\nb");
        QTest::newRow("trailing return") << QStringLiteral("a\r") << QStringLiteral("a\n");
        QTest::newRow("line feeds untouched") << QStringLiteral("a\nb") << QStringLiteral("a\nb");
        QTest::newRow("double return") << QStringLiteral("a\r\rb") << QStringLiteral("a\n\nb");
        // The first and last returns stand alone and become line feeds, while the pair in the
        // middle is kept whole. Converting every return would turn that pair into two line breaks.
        QTest::newRow("mixed") << QStringLiteral("\ra\r\n\r") << QStringLiteral("\na\r\n\n");
        QTest::newRow("empty") << QString() << QString();
    }
    void displayTextBreaksLoneReturns()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(MessageBox::displayText(text), shown);
    }

    void hookSeesTheRequestUnchangedAndAnswers_data()
    {
        QTest::addColumn<MessageBox::Buttons>("buttons");
        QTest::addColumn<MessageBox::Icon>("icon");
        QTest::addColumn<MessageBox::Answer>("answer");
        QTest::newRow("yes") << MessageBox::Buttons::YesNo << MessageBox::Icon::Question
                             << MessageBox::Answer::Yes;
        QTest::newRow("no") << MessageBox::Buttons::YesNo << MessageBox::Icon::Question
                            << MessageBox::Answer::No;
        QTest::newRow("ok") << MessageBox::Buttons::Ok << MessageBox::Icon::Information
                            << MessageBox::Answer::Ok;
        QTest::newRow("error") << MessageBox::Buttons::Ok << MessageBox::Icon::Error
                               << MessageBox::Answer::Ok;
    }
    void hookSeesTheRequestUnchangedAndAnswers()
    {
        QFETCH(MessageBox::Buttons, buttons);
        QFETCH(MessageBox::Icon, icon);
        QFETCH(MessageBox::Answer, answer);
        QWidget owner;
        std::vector<MessageBox::Request> seen;
        MessageBox::setHook([&](const MessageBox::Request& request) {
            seen.push_back(request);
            return answer;
        });
        // Contains both a lone return and markup, the two things the real box treats specially, to
        // show that neither is touched on the way to the hook.
        const QString text = QStringLiteral("first\rsecond <b>x</b>");
        QCOMPARE(MessageBox::show(&owner, text, QStringLiteral("Caption"), buttons, icon), answer);
        // One call to show() must reach the hook exactly once; this is also checked before seen[0]
        // is read.
        QCOMPARE(seen.size(), std::size_t(1));
        QCOMPARE(seen[0].owner, &owner);
        QCOMPARE(seen[0].text, text);
        QCOMPARE(seen[0].caption, QStringLiteral("Caption"));
        QCOMPARE(seen[0].buttons, buttons);
        QCOMPARE(seen[0].icon, icon);
    }

    // With the hook removed a real box opens: it is modal, owned by the given window, shows
    // the text as plain text with its lone returns broken, and reports the button pressed.
    void realBoxShowsPlainTextAndReportsTheButton_data()
    {
        QTest::addColumn<MessageBox::Buttons>("buttons");
        // The button is kept as an int, which needs no metatype of its own, and is cast back to a
        // StandardButton where it is pressed.
        QTest::addColumn<int>("press");
        QTest::addColumn<MessageBox::Answer>("answer");
        QTest::newRow("yes") << MessageBox::Buttons::YesNo << int(QMessageBox::Yes)
                             << MessageBox::Answer::Yes;
        QTest::newRow("no") << MessageBox::Buttons::YesNo << int(QMessageBox::No)
                            << MessageBox::Answer::No;
        QTest::newRow("ok") << MessageBox::Buttons::Ok << int(QMessageBox::Ok)
                            << MessageBox::Answer::Ok;
    }
    void realBoxShowsPlainTextAndReportsTheButton()
    {
        QFETCH(MessageBox::Buttons, buttons);
        QFETCH(int, press);
        QFETCH(MessageBox::Answer, answer);
        QWidget owner;
        owner.show();
        bool inspected = false;
        // show() does not return until the box is closed, so the checks are queued beforehand and
        // run inside the event loop of the box. The click at their end is what lets show() return.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            // Set only once a box has been found, so the check after show() fails if this callback
            // never ran or saw no modal box.
            inspected = true;
            QCOMPARE(box->parentWidget(), &owner);
            QCOMPARE(box->textFormat(), Qt::PlainText);
            // The tags appear literally because the format is plain text, and the lone return has
            // become a line feed.
            QCOMPARE(box->text(), QStringLiteral("<i>a</i>\nb"));
            QCOMPARE(box->windowTitle(), QStringLiteral("Title"));
            // Counting the buttons makes sure that no extra one, such as Cancel, is offered.
            QCOMPARE(box->buttons().size(), buttons == MessageBox::Buttons::YesNo ? 2 : 1);
            QAbstractButton* button = box->button(QMessageBox::StandardButton(press));
            QVERIFY(button);
            button->click();
        });
        const MessageBox::Answer got = MessageBox::show(&owner, QStringLiteral("<i>a</i>\rb"),
            QStringLiteral("Title"), buttons, MessageBox::Icon::Question);
        QVERIFY(inspected);
        QCOMPARE(got, answer);
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
