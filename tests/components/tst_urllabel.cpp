/*
 * Checks a clickable link label from the outside: the address it composes, the hint that shows it,
 * its look under the pointer, and what a click opens. The address tests write properties and read
 * back FullURL and the tool tip, while the hover and click tests send events and read the font,
 * the colour and the handler calls. Each test builds its own label, so no state passes from one to
 * the next. The order of writes matters throughout, because only some setters rebuild the hint,
 * and a type written after the URL shows up only at the next rebuilding write.
 */
#include "components/UrlLabel.h"

#include "OpenedAddresses.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

// The rows of fullUrl hold the enum in a QtTest data column, which stores values by meta-type. The
// macro specialises a global template, so it has to stay outside the unnamed namespace.
Q_DECLARE_METATYPE(TUrlType)

namespace {

// A parent that records every mouse button event reaching it.
class RecordingParent : public QWidget {
public:
    // Qt offers a mouse event that a child widget ignores to its parent, so this stays 0 only as
    // long as the label accepts its own presses, releases and double clicks.
    int mouseEvents = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++mouseEvents; }
    void mouseReleaseEvent(QMouseEvent*) override { ++mouseEvents; }
    void mouseDoubleClickEvent(QMouseEvent*) override { ++mouseEvents; }
};

// Delivers the event straight to the label, without a shown window or a real pointer. sendEvent is
// synchronous, so the label has already reacted when this returns and the caller can compare at
// once.
void enter(TkivUrlLabel& label)
{
    const QPointF at(1, 1);
    // The same point serves as local and window position, which fits a label that is its own
    // window, as in hover(); only the global position needs mapping.
    QEnterEvent event(at, at, label.mapToGlobal(at));
    QApplication::sendEvent(&label, &event);
}

void leave(TkivUrlLabel& label)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&label, &event);
}

// Gives UTF-8, the encoding in which the label's std::string setters are fed here; fullUrl turns
// the result back with fromStdString, so accented letters survive the round trip.
std::string str(const QString& text)
{
    return text.toStdString();
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name, which then runs once for each row.
class TestUrlLabel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Values are streamed into a row in the order of the columns added here, so a new column needs
    // a value at the same place in every row. The ordinal column fixes the number behind each
    // enumerator; hintFollowsTheWrites casts such numbers back to the enum.
    void fullUrl_data()
    {
        QTest::addColumn<TUrlType>("type");
        QTest::addColumn<int>("ordinal");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        using enum TUrlType;
        QTest::newRow("custom without its text") << utCustom << 0 << ""
                                                 << "x.y"
                                                 << ""
                                                 << ""
                                                 << "x.y";
        QTest::newRow("custom carries its separator") << utCustom << 0 << "irc://"
                                                      << "host"
                                                      << ""
                                                      << ""
                                                      << "irc://host";
        QTest::newRow("file") << utFile << 1 << ""
                              << "h"
                              << ""
                              << ""
                              << "file://h";
        QTest::newRow("ftp") << utFtp << 2 << ""
                             << "h"
                             << ""
                             << ""
                             << "ftp://h";
        QTest::newRow("gopher") << utGopher << 3 << ""
                                << "h"
                                << ""
                                << ""
                                << "gopher://h";
        QTest::newRow("http") << utHttp << 4 << ""
                              << "h"
                              << ""
                              << ""
                              << "http://h";
        QTest::newRow("https") << utHttps << 5 << ""
                               << "h"
                               << ""
                               << ""
                               << "https://h";
        QTest::newRow("mail alone") << utMail << 6 << ""
                                    << "a@b"
                                    << ""
                                    << ""
                                    << "mailto:a@b";
        // News, telnet and wais take a bare colon, unlike the types above with "://": "news:" and
        // "h" give "news:h".
        QTest::newRow("news") << utNews << 7 << ""
                              << "h"
                              << ""
                              << ""
                              << "news:h";
        QTest::newRow("telnet") << utTelnet << 8 << ""
                                << "h"
                                << ""
                                << ""
                                << "telnet:h";
        QTest::newRow("wais") << utWais << 9 << ""
                              << "h"
                              << ""
                              << ""
                              << "wais:h";
        // The first mail field present is introduced by "?" and the second by "&", with the
        // subject ahead of the body. The next row has no subject, so there the body takes the "?"
        // itself.
        QTest::newRow("mail subject and body") << utMail << 6 << ""
                                               << "a@b"
                                               << "s"
                                               << "b"
                                               << "mailto:a@b?Subject=s&Body=b";
        QTest::newRow("mail body alone") << utMail << 6 << ""
                                         << "a@b"
                                         << ""
                                         << "b"
                                         << "mailto:a@b?Body=b";
        QTest::newRow("mail subject alone") << utMail << 6 << ""
                                            << "a@b"
                                            << "s"
                                            << ""
                                            << "mailto:a@b?Subject=s";
        // Fields are joined as plain text. The subject "x & y?" ends in its own question mark, so
        // the "&" that introduces the body follows it directly as "?&Body=", and "%20" stays three
        // characters.
        QTest::newRow("nothing escaped") << utMail << 6 << ""
                                         << "a b@c"
                                         << "x & y?"
                                         << "1+1=2 %20"
                                         << "mailto:a b@c?Subject=x & y?&Body=1+1=2 %20";
        QTest::newRow("mail fields ignored elsewhere") << utFtp << 2 << ""
                                                       << "h"
                                                       << "s"
                                                       << "b"
                                                       << "ftp://h";
        QTest::newRow("custom text ignored elsewhere") << utHttps << 5 << "x:"
                                                       << "h"
                                                       << ""
                                                       << ""
                                                       << "https://h";
        QTest::newRow("scheme in url not recognised") << utHttp << 4 << ""
                                                      << "http://a"
                                                      << ""
                                                      << ""
                                                      << "http://http://a";
        QTest::newRow("empty url") << utHttp << 4 << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "http://";
        QTest::newRow("utf-8 kept") << utHttp << 4 << ""
                                    << "čaj.sk/ľ"
                                    << ""
                                    << ""
                                    << "http://čaj.sk/ľ";
    }
    // Compares both FullURL and the tool tip with the expected text, so the two cannot drift apart
    // for any row.
    void fullUrl()
    {
        QFETCH(TUrlType, type);
        QFETCH(int, ordinal);
        QFETCH(QString, custom);
        QFETCH(QString, url);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        // Pins the enum's storage to one byte; a wider underlying type stops the build instead of
        // failing a row.
        static_assert(sizeof(TUrlType) == 1);
        QCOMPARE(static_cast<int>(type), ordinal);

        TkivUrlLabel label;
        label.setURLType(type);
        label.setCustomURLType(str(custom));
        label.setMailSubject(str(subject));
        label.setMailBody(str(body));
        // The URL comes last because writing it rebuilds the hint. With the type or the custom
        // text written after it, the tool tip could still show the address composed from the
        // earlier values.
        label.setURL(str(url));
        QCOMPARE(QString::fromStdString(label.FullURL()), expected);
        QCOMPARE(label.toolTip(), expected);
    }

    // Each write is "what=value": type (an ordinal), custom, url, subject, body, show (0 or 1),
    // or hint (the hint set by hand).
    void hintFollowsTheWrites_data()
    {
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("hint");
        // With no writes at all the hint is already the address of an empty URL under the default
        // type, which is the bare prefix.
        QTest::newRow("new label") << QStringList{} << "http://";
        QTest::newRow("url builds it") << QStringList{"url=a.sk"} << "http://a.sk";
        QTest::newRow("type written after url is not caught up")
            << QStringList{"url=a@b", "type=6"} << "http://a@b";
        QTest::newRow("type before url") << QStringList{"type=6", "url=a@b"} << "mailto:a@b";
        QTest::newRow("subject catches up")
            << QStringList{"url=a@b", "type=6", "subject=s"} << "mailto:a@b?Subject=s";
        QTest::newRow("body catches up") << QStringList{"url=a", "type=2", "body=b"} << "ftp://a";
        QTest::newRow("custom text alone does not rebuild")
            << QStringList{"type=0", "custom=x:"} << "http://";
        QTest::newRow("custom then url") << QStringList{"type=0", "custom=x:", "url=y"} << "x:y";
        QTest::newRow("show on catches up")
            << QStringList{"url=a", "type=5", "show=1"} << "https://a";
        QTest::newRow("off clears the address") << QStringList{"url=a", "show=0"} << "";
        QTest::newRow("off keeps a hand-set hint")
            << QStringList{"url=a", "hint=Hand", "show=0"} << "Hand";
        QTest::newRow("off compares letter case")
            << QStringList{"url=a.sk", "hint=HTTP://A.SK", "show=0"} << "HTTP://A.SK";
        QTest::newRow("off keeps a hint built for the old type")
            << QStringList{"url=a", "type=5", "show=0"} << "http://a";
        QTest::newRow("on replaces a hand-set hint")
            << QStringList{"hint=Hand", "show=1"} << "http://";
        QTest::newRow("writes while off leave the hint")
            << QStringList{"show=0", "hint=Hand", "url=a", "subject=s"} << "Hand";
        // Values written while the hint is off are still stored; switching it on composes the
        // address from all of them at once.
        QTest::newRow("on again uses the current values") << QStringList{"show=0", "type=6",
            "url=a@b", "body=x", "show=1"} << "mailto:a@b?Body=x";
    }
    void hintFollowsTheWrites()
    {
        QFETCH(QStringList, writes);
        QFETCH(QString, hint);
        TkivUrlLabel label;
        for (const QString& write : writes) {
            // Only the first "=" separates: section 0 to 0 is the name, and everything from
            // section 1 on is the value, so a value may contain further equals signs. "url=a@b"
            // splits into "url" and "a@b".
            const QString what = write.section(u'=', 0, 0);
            const std::string value = str(write.section(u'=', 1));
            // std::stoi throws on text that is not a number, so a type has to be written as its
            // ordinal, such as 6 for mail.
            if (what == u"type")
                label.setURLType(static_cast<TUrlType>(std::stoi(value)));
            else if (what == u"custom")
                label.setCustomURLType(value);
            else if (what == u"url")
                label.setURL(value);
            else if (what == u"subject")
                label.setMailSubject(value);
            else if (what == u"body")
                label.setMailBody(value);
            else if (what == u"show")
                label.setShowUrlHint(value == "1");
            else if (what == u"hint")
                label.setToolTip(QString::fromStdString(value));
            else
                QFAIL("unknown write");
        }
        QCOMPARE(label.toolTip(), hint);
    }

    void newLabelHasTheDefaults()
    {
        QWidget parent;
        // Every attribute set here differs from what the label should show, so anything inherited
        // from the parent would fail a comparison below.
        QFont parentFont(QStringLiteral("DejaVu Serif"));
        parentFont.setPixelSize(20);
        parentFont.setBold(true);
        parentFont.setItalic(true);
        parent.setFont(parentFont);
        TkivUrlLabel label(&parent);

        // 16711680 is 0xFF0000 and 8388608 is 0x800000. The high byte of a TColor is blue, so
        // these are the clBlue and clNavy that the hiding test compares with.
        QCOMPARE(label.ActiveColor(), TColor(16711680));
        QCOMPARE(label.InactiveColor(), TColor(8388608));
        QVERIFY(label.DetectMouse());
        QVERIFY(label.ShowUrlHint());
        QCOMPARE(label.URLType(), TUrlType::utHttp);
        QVERIFY(label.CustomURLType().empty() && label.URL().empty());
        QVERIFY(label.MailSubject().empty() && label.MailBody().empty());
        QVERIFY(!label.OnMouseEnter() && !label.OnMouseLeave());
        QCOMPARE(label.fontColor(), TColor(8388608));
        QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!label.font().underline());
        // The expected face depends on the fonts installed: Verdana where the font database lists
        // it, otherwise Arial, whether or not Arial is there.
        const QString face = QFontDatabase::families().contains(QStringLiteral("Verdana"))
            ? QStringLiteral("Verdana")
            : QStringLiteral("Arial");
        QCOMPARE(label.font().family(), face);
        // Size and style are the default label font's, not the parent's.
        const QFont standard = QApplication::font(&label);
        // A QFont holds its size in points or in pixels and reports -1 for the unit not in use.
        // Comparing both checks the unit as well as the number.
        QCOMPARE(label.font().pointSizeF(), standard.pointSizeF());
        QCOMPARE(label.font().pixelSize(), standard.pixelSize());
        QVERIFY(!label.font().bold() && !label.font().italic());
        // The face is the label's own: a later change of the parent's font leaves it.
        QFont other(QStringLiteral("DejaVu Sans Mono"));
        parent.setFont(other);
        QCOMPARE(label.font().family(), face);
    }

    // Switching detection off underlines the text for good, and switching it on takes the
    // underline away. Bold and italic are set first to show that only the underline is changed,
    // not the whole font replaced.
    void detectMouseSetsTheUnderlineOnly()
    {
        TkivUrlLabel label;
        QFont style = label.font();
        style.setBold(true);
        style.setItalic(true);
        label.setFont(style);
        label.setDetectMouse(false);
        QVERIFY(label.font().underline());
        QVERIFY(label.font().bold() && label.font().italic());
        label.setDetectMouse(true);
        QVERIFY(!label.font().underline());
        QVERIFY(label.font().bold() && label.font().italic());
    }

    void hover_data()
    {
        QTest::addColumn<bool>("detectMouse");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<uint>("enteredColor");
        QTest::addColumn<bool>("enteredUnderline");
        QTest::addColumn<bool>("enteredBold");
        QTest::addColumn<uint>("leftColor");
        QTest::addColumn<bool>("leftUnderline");
        QTest::addColumn<bool>("leftBold");
        // The label starts red: until the pointer first leaves, the given colour shows.
        QTest::newRow("plain") << true << false << 0xFF0000u << true << false << 0x008000u << false
                               << false;
        // Entering clears bold along with setting the underline, and leaving does not bring it
        // back, so enteredBold and leftBold are both false for a label that began bold.
        QTest::newRow("bold dropped")
            << true << true << 0xFF0000u << true << false << 0x008000u << false << false;
        // Without detection, neither entering nor leaving touches the look: the starting colour,
        // the permanent underline and, in the next row, bold all remain.
        QTest::newRow("detect off")
            << false << false << 0x0000FFu << true << false << 0x0000FFu << true << false;
        QTest::newRow("detect off bold")
            << false << true << 0x0000FFu << true << true << 0x0000FFu << true << true;
    }
    void hover()
    {
        QFETCH(bool, detectMouse);
        QFETCH(bool, bold);
        QFETCH(uint, enteredColor);
        QFETCH(bool, enteredUnderline);
        QFETCH(bool, enteredBold);
        QFETCH(uint, leftColor);
        QFETCH(bool, leftUnderline);
        QFETCH(bool, leftBold);
        TkivUrlLabel label;
        label.setText(QStringLiteral("odkaz"));
        // Three different colours make it visible which one is in use: 0x0000FF was set directly,
        // 0xFF0000 is the active colour and 0x008000 the inactive one.
        label.setFontColor(0x0000FF);
        label.setActiveColor(0xFF0000);
        label.setInactiveColor(0x008000);
        QFont style = label.font();
        style.setBold(bold);
        label.setFont(style);
        label.setDetectMouse(detectMouse);
        std::vector<std::string> events;
        // QCOMPARE returns from the lambda on a mismatch, not from the test. A wrong sender is
        // therefore recorded as a failure and its event is also missing from the list compared at
        // the end.
        label.setOnMouseEnter([&](TkivUrlLabel* sender) {
            QCOMPARE(sender, &label);
            events.push_back("enter");
        });
        label.setOnMouseLeave([&](TkivUrlLabel* sender) {
            QCOMPARE(sender, &label);
            events.push_back("leave");
        });

        // Setting the active and inactive colours has not recoloured the text; that waits for the
        // first enter or leave.
        QCOMPARE(label.fontColor(), TColor(0x0000FF));
        enter(label);
        QCOMPARE(label.fontColor(), TColor(enteredColor));
        QCOMPARE(label.font().underline(), enteredUnderline);
        QCOMPARE(label.font().bold(), enteredBold);
        leave(label);
        QCOMPARE(label.fontColor(), TColor(leftColor));
        QCOMPARE(label.font().underline(), leftUnderline);
        QCOMPARE(label.font().bold(), leftBold);
        // Expected for every row, so the handlers are called even when detection is off and the
        // look stays the same.
        QCOMPARE(events, (std::vector<std::string>{"enter", "leave"}));
    }

    // A label hidden under the pointer, by itself or with its window, has left it: the leave look
    // and one OnMouseLeave at the hiding, none again when the pointer moves on or the label is
    // shown again, and the hover as before once the pointer comes back. The pointer moves by the
    // window system's mouse events, as a real one does.
    void hiddenUnderThePointerHasLeft_data()
    {
        QTest::addColumn<bool>("wholeWindow");
        QTest::newRow("label hidden") << false;
        QTest::newRow("window hidden") << true;
    }
    void hiddenUnderThePointerHasLeft()
    {
        QFETCH(bool, wholeWindow);
        QWidget elsewhere;
        // The two windows are placed apart, so a move into this one takes the pointer clear of the
        // label.
        elsewhere.setGeometry(0, 0, 40, 40);
        QWidget window;
        window.setGeometry(200, 200, 200, 60);
        // The window owns the label and deletes it, so there is no delete here.
        auto* label = new TkivUrlLabel(&window);
        label->setText(QStringLiteral("odkaz"));
        label->move(10, 10);
        label->adjustSize();
        std::vector<std::string> events;
        label->setOnMouseEnter([&](TkivUrlLabel*) { events.push_back("enter"); });
        label->setOnMouseLeave([&](TkivUrlLabel*) { events.push_back("leave"); });
        elsewhere.show();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mouseMove(label, label->rect().center());
        QCOMPARE(events, std::vector<std::string>{"enter"});
        QCOMPARE(label->fontColor(), TkivUrlLabel::clBlue);
        if (wholeWindow)
            window.hide();
        else
            label->hide();
        // Compared straight after hide(), with no event processing in between: the leave has to
        // happen during the hiding, not when the pointer next moves.
        QCOMPARE(events, (std::vector<std::string>{"enter", "leave"}));
        QCOMPARE(label->fontColor(), TkivUrlLabel::clNavy);
        QVERIFY(!label->font().underline());

        QTest::mouseMove(&elsewhere, elsewhere.rect().center());
        window.show();
        label->show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A different point from the earlier move, so that the pointer really moves once more
        // after the label is back. A second leave, or an enter without the pointer on the label,
        // would lengthen the list.
        QTest::mouseMove(&elsewhere, QPoint(5, 5));
        QCOMPARE(events, (std::vector<std::string>{"enter", "leave"}));
        QCOMPARE(label->fontColor(), TkivUrlLabel::clNavy);
        QVERIFY(!label->font().underline());

        QTest::mouseMove(label, label->rect().center());
        QTest::mouseMove(&elsewhere, elsewhere.rect().center());
        QCOMPARE(events, (std::vector<std::string>{"enter", "leave", "enter", "leave"}));
        QCOMPARE(label->fontColor(), TkivUrlLabel::clNavy);
    }

    // A click opens the full address and nothing else: no mouse event is passed on to the parent.
    void clickOpensTheAddressOnly()
    {
        // Created before any click, because the test reads from it which addresses the label
        // opened.
        OpenedAddresses opened;
        RecordingParent parent;
        parent.resize(200, 50);
        auto* label = new TkivUrlLabel(&parent);
        label->setText(QStringLiteral("napíšte nám"));
        label->setURLType(TUrlType::utMail);
        label->setURL("a@b.sk");
        label->setMailSubject("Ahoj & dik");
        label->adjustSize();
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));

        QTest::mouseClick(label, Qt::LeftButton);
        // The "&" and the blanks of the subject reach the opened address unescaped, just as they
        // appear in FullURL.
        QCOMPARE(opened.addresses(), std::vector<std::string>{"mailto:a@b.sk?Subject=Ahoj & dik"});
        // A double click arrives as press, release, double-click press, release: one click.
        QTest::mouseClick(label, Qt::LeftButton);
        QTest::mouseDClick(label, Qt::LeftButton);
        QTest::mouseRelease(label, Qt::LeftButton);
        // The count is 1 after the first click and 2 after the second. The double-click press and
        // its release add nothing, and the plain click that follows makes it 3, so a double click
        // does not block later ones.
        QCOMPARE(opened.urls.size(), std::size_t(2));
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(opened.urls.size(), std::size_t(3));
        QCOMPARE(parent.mouseEvents, 0);
    }

    // Covers two gestures that must open nothing: a click with the right button, and a left press
    // on the label released beyond it.
    void noClickWithoutAReleaseOnTheLabel()
    {
        OpenedAddresses opened;
        QWidget parent;
        parent.resize(200, 50);
        auto* label = new TkivUrlLabel(&parent);
        label->setText(QStringLiteral("odkaz"));
        label->adjustSize();
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));

        QTest::mouseClick(label, Qt::RightButton);
        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(2, 2));
        // The release is still sent to the label, as with a real drag, but its point lies 20
        // pixels past the right edge, so the label has to judge by position.
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() + 20, 2));
        QCOMPARE(opened.urls.size(), std::size_t(0));
    }

    // Stored settings are applied in the order of the properties, so the type is in place
    // before URL builds the hint, whatever order the fields were filled in.
    void storedSettingsApplyTypeBeforeUrl()
    {
        TkivUrlLabel label;
        TkivUrlLabel::Properties stored;
        // The URL is filled in before the type on purpose. Were it applied in this order too, the
        // hint would be built with the type still at its default.
        stored.URL = "a@b.sk";
        stored.URLType = TUrlType::utMail;
        stored.MailSubject = "s";
        stored.DetectMouse = false;
        stored.ActiveColor = 0x00FF00;
        label.applyProperties(stored);
        QCOMPARE(label.toolTip(), QStringLiteral("mailto:a@b.sk?Subject=s"));
        QCOMPARE(label.ActiveColor(), TColor(0x00FF00));
        // Stored detection goes through to the look as well: off brings the permanent underline,
        // just as calling setDetectMouse(false) does.
        QVERIFY(!label.DetectMouse() && label.font().underline());

        TkivUrlLabel custom;
        TkivUrlLabel::Properties customStored;
        customStored.URL = "host";
        customStored.URLType = TUrlType::utCustom;
        // The custom text also has to be in place before the URL is applied, since writing it
        // alone does not rebuild the hint.
        customStored.CustomURLType = "irc://";
        custom.applyProperties(customStored);
        QCOMPARE(custom.toolTip(), QStringLiteral("irc://host"));

        TkivUrlLabel hidden;
        TkivUrlLabel::Properties hiddenStored;
        hiddenStored.URL = "a";
        hiddenStored.ShowUrlHint = false;
        hidden.applyProperties(hiddenStored);
        QCOMPARE(hidden.toolTip(), QString());
    }
};

// Supplies a main() that creates the QApplication the widgets need and then runs the slots. The
// moc file is included after it because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestUrlLabel)
#include "tst_urllabel.moc"
