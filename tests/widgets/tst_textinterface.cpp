// What a screen reader reads of a one-line box or a figure through its text interface: every unit
// (character, word, sentence, line, paragraph) before, at and after every offset, answered at once
// and consistently, and the text attributes in one run over the whole text.

#include "widgets/Accessibility.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Far above any real answer, far below a test's timeout: Qt's own interface never answers for the
// word at the end of a text, and a hang here stops the whole test.
constexpr qint64 kAnswerBoundMs = 500;

struct Answer {
    QString text;
    int start = -2;
    int end = -2;
};

enum class Ask { Before, At, After };

Answer ask(
    QAccessibleTextInterface* text, Ask which, int offset, QAccessible::TextBoundaryType type)
{
    Answer answer;
    switch (which) {
    case Ask::Before:
        answer.text = text->textBeforeOffset(offset, type, &answer.start, &answer.end);
        break;
    case Ask::At:
        answer.text = text->textAtOffset(offset, type, &answer.start, &answer.end);
        break;
    case Ask::After:
        answer.text = text->textAfterOffset(offset, type, &answer.start, &answer.end);
        break;
    }
    return answer;
}

// A one-line box, or a figure: a label tied to its caption, read through its text interface too.
struct Reader {
    explicit Reader(const QString& text, bool figure)
    {
        if (figure) {
            tieCaption(&caption, &label);
            label.setText(text);
        } else {
            edit.setText(text);
        }
        accessible = QAccessible::queryAccessibleInterface(
            figure ? static_cast<QWidget*>(&label) : static_cast<QWidget*>(&edit));
    }
    QLineEdit edit;
    QLabel caption{QStringLiteral("Počet chýb:")};
    QLabel label;
    QAccessibleInterface* accessible = nullptr;
};

const char* nameOf(Ask which)
{
    return which == Ask::Before ? "before" : which == Ask::At ? "at" : "after";
}

} // namespace

class TestTextInterface : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { installAccessibleFactory(); }

    void everyUnitAtEveryOffset_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("figure");
        const QList<std::pair<const char*, QString>> texts{
            {"empty", QString()},
            {"one letter", QStringLiteral("a")},
            {"diacritics", QStringLiteral("Hrnček Špor ďaleko")},
            {"trailing space", QStringLiteral("Hrnček Špor ")},
            {"sentences", QStringLiteral("Áno. Nie! Ďalej")},
        };
        const QList<std::pair<const char*, QAccessible::TextBoundaryType>> types{
            {"char", QAccessible::CharBoundary},
            {"word", QAccessible::WordBoundary},
            {"sentence", QAccessible::SentenceBoundary},
            {"line", QAccessible::LineBoundary},
            {"paragraph", QAccessible::ParagraphBoundary},
        };
        for (const bool figure : {false, true}) {
            for (const auto& [textName, text] : texts) {
                for (const auto& [typeName, type] : types)
                    QTest::addRow("%s %s, %s", figure ? "figure" : "box", textName, typeName)
                        << text << int(type) << figure;
            }
        }
    }

    // Each answer comes at once, lies within the text, is the text between its offsets, and the
    // unit at an offset holds it; the units before and after it are its neighbours.
    void everyUnitAtEveryOffset()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(bool, figure);
        const auto boundary = QAccessible::TextBoundaryType(type);
        const Reader reader(text, figure);
        QAccessibleTextInterface* textInterface = reader.accessible->textInterface();
        QVERIFY(textInterface);
        const int length = int(text.size());
        QCOMPARE(textInterface->characterCount(), length);

        for (int offset = 0; offset <= length; ++offset) {
            Answer answers[3];
            for (const Ask which : {Ask::Before, Ask::At, Ask::After}) {
                QElapsedTimer clock;
                clock.start();
                const Answer answer = ask(textInterface, which, offset, boundary);
                const QByteArray where = QByteArray(nameOf(which)) + " offset "
                    + QByteArray::number(offset) + ": '" + answer.text.toUtf8() + "' "
                    + QByteArray::number(answer.start) + "-" + QByteArray::number(answer.end);
                QVERIFY2(clock.elapsed() < kAnswerBoundMs, where.constData());
                // Nothing is answered as an empty text, with -1 for both offsets as Qt does.
                const bool nothing
                    = answer.text.isEmpty() && answer.start == -1 && answer.end == -1;
                QVERIFY2(nothing
                        || (0 <= answer.start && answer.start <= answer.end
                            && answer.end <= length),
                    where.constData());
                QVERIFY2(
                    nothing || answer.text == text.mid(answer.start, answer.end - answer.start),
                    where.constData());
                answers[int(which)] = answer;
            }
            const Answer& before = answers[int(Ask::Before)];
            const Answer& at = answers[int(Ask::At)];
            const Answer& after = answers[int(Ask::After)];
            const QByteArray where = "offset " + QByteArray::number(offset);
            if (boundary == QAccessible::CharBoundary && offset == length) {
                QCOMPARE(at.start, length);
                QCOMPARE(at.end, length);
            } else if (length > 0) {
                // At the end of the text the last unit still answers.
                QVERIFY2(!at.text.isEmpty(), where.constData());
                QVERIFY2((at.start <= std::min(offset, length - 1) && offset < at.end)
                        || (offset == length && at.end == length),
                    where.constData());
            }
            QVERIFY2(before.text.isEmpty() || before.end == at.start, where.constData());
            QVERIFY2(before.text.isEmpty() == (at.start == 0), where.constData());
            QVERIFY2(after.text.isEmpty() || after.start == at.end, where.constData());
            QVERIFY2(after.text.isEmpty() == (at.end == length), where.constData());
        }
    }

    // What the units are: a word takes the spaces after it, as screen readers expect; a sentence
    // ends after its mark and spaces; a line and a paragraph are the whole box.
    void unitsOfAText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("unit");
        const QString words = QStringLiteral("Hrnček Špor ");
        QTest::newRow("letter") << words << int(QAccessible::CharBoundary) << 4 << "e";
        QTest::newRow("first word") << words << int(QAccessible::WordBoundary) << 0 << "Hrnček ";
        QTest::newRow("in the space") << words << int(QAccessible::WordBoundary) << 6 << "Hrnček ";
        QTest::newRow("second word") << words << int(QAccessible::WordBoundary) << 7 << "Špor ";
        QTest::newRow("word at the end")
            << words << int(QAccessible::WordBoundary) << 12 << "Špor ";
        QTest::newRow("word without space")
            << QStringLiteral("Hrn") << int(QAccessible::WordBoundary) << 3 << "Hrn";
        const QString sentences = QStringLiteral("Áno. Nie! Ďalej");
        QTest::newRow("first sentence")
            << sentences << int(QAccessible::SentenceBoundary) << 2 << "Áno. ";
        QTest::newRow("second sentence")
            << sentences << int(QAccessible::SentenceBoundary) << 5 << "Nie! ";
        QTest::newRow("last sentence")
            << sentences << int(QAccessible::SentenceBoundary) << 15 << "Ďalej";
        QTest::newRow("line") << words << int(QAccessible::LineBoundary) << 12 << words;
        QTest::newRow("paragraph") << words << int(QAccessible::ParagraphBoundary) << 3 << words;
    }

    void unitsOfAText()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(int, offset);
        QFETCH(QString, unit);
        QLineEdit edit(text);
        QAccessibleTextInterface* textInterface
            = QAccessible::queryAccessibleInterface(&edit)->textInterface();
        int start = -1, end = -1;
        QCOMPARE(
            textInterface->textAtOffset(offset, QAccessible::TextBoundaryType(type), &start, &end),
            unit);
    }

    // One run of attributes over the whole text at every offset: Orca splits what it reads at the
    // runs' ends, and lost the last character of a box in Qt's empty runs.
    void attributesInOneRun()
    {
        for (const bool figure : {false, true})
            for (const QString& text : {QString(), QStringLiteral("a"), QStringLiteral("Hrnček")}) {
                const Reader reader(text, figure);
                QAccessibleTextInterface* textInterface = reader.accessible->textInterface();
                for (int offset = 0; offset <= text.size(); ++offset) {
                    int start = -1, end = -1;
                    textInterface->attributes(offset, &start, &end);
                    QCOMPARE(start, 0);
                    QCOMPARE(end, int(text.size()));
                }
            }
    }

    // The box's states and its text as its value, as Qt's own interface tells them; a read-only
    // box cannot be edited through the interface.
    void statesAndEditing()
    {
        QLineEdit edit(QStringLiteral("Hrn"));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&edit);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("Hrn"));
        QVERIFY(accessible->state().editable);
        QVERIFY(accessible->editableTextInterface());
        accessible->editableTextInterface()->insertText(3, QStringLiteral("ček"));
        QCOMPARE(edit.text(), QStringLiteral("Hrnček"));
        accessible->textInterface()->setSelection(0, 1, 3);
        QCOMPARE(edit.selectedText(), QStringLiteral("rn"));
        int start = -1, end = -1;
        accessible->textInterface()->selection(0, &start, &end);
        QCOMPARE(start, 1);
        QCOMPARE(end, 3);

        edit.setReadOnly(true);
        QVERIFY(accessible->state().readOnly);
        QVERIFY(!accessible->state().editable);
        QVERIFY(!accessible->editableTextInterface());
    }
};

QTEST_MAIN(TestTextInterface)
#include "tst_textinterface.moc"
