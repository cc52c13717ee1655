/*
 * Drives the About dialog, TAbout, with synthetic mouse, key, hover and help events and compares
 * its flags, texts, geometry and behaviour with fixed values, its own table of places and the
 * address constants. The window tests build their own dialog, and those that depend on being on
 * the screen show it and wait for exposure first. What would leave the dialog is caught: message
 * boxes go to a hook, which cleanup() clears, and opened addresses are collected by
 * OpenedAddresses. The picture tests at the end need no window: they pass the stored bytes through
 * TAbout::pictureJpeg() and walk the JPEG's segments.
 */
#include "forms/Unit4.h"

#include "OpenedAddresses.h"
#include "components/UrlLabel.h"
#include "forms/AboutSettings.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include <stdexcept>
#include <string>
#include <vector>

// Qt Test handles the columns of a data table by metatype, and piQuestion_data() has a column of
// this enum.
Q_DECLARE_METATYPE(MessageBox::Answer)

namespace {

const QString kWeb = QString::fromUtf8(AboutSettings::kWebAddress);
const QString kMail = QString::fromUtf8(AboutSettings::kMailAddress);

// An unreadable resource gives an empty array, which the callers' own checks turn into a failure:
// it is shorter than the header, and pictureJpeg() refuses it.
QByteArray storedPicture()
{
    QFile file(QString::fromLatin1(AboutSettings::kPictureResource));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// JPEG stores its numbers high byte first: 0x00 0x78 gives 120. The casts keep a byte from 0x80 up
// from being sign-extended where char is signed. The caller makes sure that at + 1 is within the
// data.
int be16(const QByteArray& data, qsizetype at)
{
    return static_cast<unsigned char>(data[at]) << 8 | static_cast<unsigned char>(data[at + 1]);
}

// One marker segment: the marker code without its leading 0xFF, and the body without the two
// length bytes.
struct Segment {
    int marker;
    QByteArray body;
};

// The marker segments of a JPEG file up to the start of the scan.
std::vector<Segment> segmentsBeforeScan(const QByteArray& jpeg)
{
    std::vector<Segment> segments;
    // The file opens with the two-byte start-of-image marker, which has no length field.
    qsizetype at = 2;
    // Four bytes are needed for 0xFF, the marker and the length. The walk also ends where no 0xFF
    // stands at the expected place.
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        const int marker = static_cast<unsigned char>(jpeg[at + 1]);
        const int length = be16(jpeg, at + 2);
        // The length counts its own two bytes but not the marker. An APP0 segment at 2 with length
        // 16 has its 14-byte body at 6, and the next segment starts at 20.
        segments.push_back({marker, jpeg.mid(at + 4, length - 2)});
        // Compressed data without a length follows the start of scan, so the walk cannot go on.
        // The scan's own segment is already in the list and is its last entry.
        if (marker == 0xDA)
            break;
        at += 2 + length;
    }
    return segments;
}

} // namespace

class TestAbout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, also after a failed one. The
    // hook in piQuestion() refers to local variables there, so it must not outlive that call.
    void cleanup() { MessageBox::setHook({}); }

    void windowIsAFixedDialogWithACloseButtonOnly()
    {
        TAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("O programe..."));
        const Qt::WindowFlags flags = about.windowFlags();
        QVERIFY(flags.testFlag(Qt::Dialog));
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes are what keeps the user from resizing the dialog.
        QCOMPARE(about.minimumSize(), QSize(299, 136));
        QCOMPARE(about.maximumSize(), QSize(299, 136));
    }

    // Every control stands where its table row puts it, is of the row's kind, and the
    // controls are stacked in creation order.
    void controlsFollowTheTable()
    {
        TAbout about;
        // Sized to their contents as the dialog is first shown.
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QStringList created;
        // Qt keeps child widgets in stacking order, bottom first, and raise() or lower() would
        // move them in this list. Comparing it with the table therefore checks the stacking too.
        for (QObject* child : about.children())
            if (child->isWidgetType())
                created << child->objectName();
        QStringList expected;
        for (const TAbout::ControlPlace& place : TAbout::controlPlaces()) {
            expected << QString::fromLatin1(place.name);
            auto* control = about.findChild<QWidget*>(QString::fromLatin1(place.name));
            QVERIFY2(control, place.name);
            QCOMPARE(control->pos(), QPoint(place.left, place.top));
            // right() and bottom() name the last pixel inside the control, so "less than" is the
            // exact bound: the picture at 8, 83 wide, has its right() at 90.
            QVERIFY(control->geometry().right() < TAbout::ClientWidth);
            QVERIFY(control->geometry().bottom() < TAbout::ClientHeight);
            switch (place.kind) {
            case TAbout::ControlKind::Button:
                QVERIFY(qobject_cast<QPushButton*>(control));
                QCOMPARE(control->size(), QSize(place.width, place.height));
                break;
            // A link's size follows its text and font, so only its kind and place are checked;
            // labels and the picture below may be larger than their row but not smaller.
            case TAbout::ControlKind::Link:
                QVERIFY(qobject_cast<TkivUrlLabel*>(control));
                break;
            case TAbout::ControlKind::Label:
            case TAbout::ControlKind::Picture:
                // The second cast keeps a link from passing as a plain label.
                QVERIFY(qobject_cast<QLabel*>(control) && !qobject_cast<TkivUrlLabel*>(control));
                QVERIFY(control->width() >= place.width && control->height() >= place.height);
                break;
            }
            // Checked both ways: the button must take the focus and no other control in the table
            // may.
            QCOMPARE(control->focusPolicy() != Qt::NoFocus, control == about.Button1);
        }
        QCOMPARE(created, expected);
        QCOMPARE(about.Image1->size(), QSize(83, 120));
        QCOMPARE(about.Image1->pixmap().size(), QSize(83, 120));
    }

    // The picture is decoded, once, when the dialog is first shown: the same picture as the
    // stored one, and still the same when shown again.
    void pictureIsDecodedOnTheFirstShow()
    {
        TAbout about;
        QVERIFY(about.Image1->pixmap().isNull());
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QImage stored;
        QVERIFY(stored.loadFromData(TAbout::pictureJpeg(storedPicture()), "JPG"));
        const QPixmap shown = about.Image1->pixmap();
        // Images of different formats compare unequal even with the same pixels, so both sides are
        // brought to one format.
        QCOMPARE(shown.toImage().convertToFormat(QImage::Format_RGB32),
            stored.convertToFormat(QImage::Format_RGB32));
        QCOMPARE(about.Image1->geometry(), QRect(8, 8, 83, 120));
        about.close();
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // Equal pixels would not reveal a second decoding; the cache key would, since a newly made
        // pixmap gets a new one.
        QCOMPARE(about.Image1->pixmap().cacheKey(), shown.cacheKey());
    }

    void controlsShowTheirTexts()
    {
        TAbout about;
        QCOMPARE(about.Label1->text(), QStringLiteral("Vetrink"));
        QVERIFY(about.Label1->font().bold());
        QCOMPARE(about.Label2->text(), QString::fromUtf8(AboutSettings::kCopyright));
        QCOMPARE(about.Label4->text(), QStringLiteral("Viac informácií v nápovede programu."));
        QCOMPARE(about.Label5->text(), QStringLiteral("mail:"));
        QCOMPARE(about.Label6->text(), QStringLiteral("web:"));
        QCOMPARE(about.LabelPi->text(), QString(QChar(0x03C0)));
        QCOMPARE(about.LabelPi->font().family(), QStringLiteral("Arial"));
        QCOMPARE(about.LabelPi->font().pixelSize(), 11);
        QCOMPARE(about.LabelPi->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(about.Button1->text(), QStringLiteral("OK"));
        QVERIFY(!about.Button1->autoDefault() && !about.Button1->isDefault());
        QVERIFY(about.Label3 == nullptr);
    }

    void linksStandForTheProgramsAddresses()
    {
        TAbout about;
        QCOMPARE(about.url->URLType(), TUrlType::utHttp);
        QCOMPARE(QString::fromStdString(about.url->URL()), kWeb);
        QCOMPARE(about.url->text(), "http://" + kWeb);
        QCOMPARE(about.url->toolTip(), "http://" + kWeb);
        QCOMPARE(about.mail->URLType(), TUrlType::utMail);
        // The mail link shows the bare address and keeps the scheme for its tooltip, while the web
        // link shows the scheme in both.
        QCOMPARE(about.mail->text(), kMail);
        QCOMPARE(about.mail->toolTip(), "mailto:" + kMail);
        for (TkivUrlLabel* link : {about.url, about.mail}) {
            QVERIFY(link->DetectMouse() && link->ShowUrlHint());
            QCOMPARE(link->fontColor(), TkivUrlLabel::clNavy);
            QCOMPARE(link->ActiveColor(), TkivUrlLabel::clBlue);
            QVERIFY(!link->font().underline() && !link->font().bold());
            QCOMPARE(link->font().pixelSize(), 11);
            QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        }
    }

    void linksOpenTheirAddressesAndTheDialogStays()
    {
        OpenedAddresses opened;
        TAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTest::mouseClick(about.url, Qt::LeftButton);
        QTest::mouseClick(about.mail, Qt::LeftButton);
        // The whole list is compared, so a wrong order or an address opened twice fails as well.
        QCOMPARE(opened.addresses(),
            (std::vector<std::string>{
                "http://" + kWeb.toStdString(), "mailto:" + kMail.toStdString()}));
        QVERIFY(about.isVisible());
    }

    void hoverTurnsALinkBlueAndUnderlined()
    {
        TAbout about;
        // The events are sent straight to the label, so the result does not hang on where the real
        // pointer is.
        QEnterEvent entering(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(about.url, &entering);
        QCOMPARE(about.url->fontColor(), TkivUrlLabel::clBlue);
        QVERIFY(about.url->font().underline());
        QEvent leaving(QEvent::Leave);
        QApplication::sendEvent(about.url, &leaving);
        QCOMPARE(about.url->fontColor(), TkivUrlLabel::clNavy);
        QVERIFY(!about.url->font().underline());
    }

    void noTooltipAppears()
    {
        // A plain label shows first that a help event can bring up a tooltip here; otherwise the
        // absence checked below would prove nothing.
        QLabel probe(QStringLiteral("probe"));
        probe.setToolTip(QStringLiteral("shown"));
        probe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&probe));
        QHelpEvent probeHelp(QEvent::ToolTip, QPoint(1, 1), probe.mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(&probe, &probeHelp);
        if (!QToolTip::isVisible())
            QSKIP("this platform shows no tooltips at all");
        // isVisible() answers for the whole application, so the probe's own tooltip must be gone
        // before the links are tried.
        QToolTip::hideText();
        probe.hide();

        TAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        for (QWidget* control : std::initializer_list<QWidget*>{about.url, about.mail}) {
            // The links do have a tooltip text, so a missing tooltip is not merely due to an empty
            // one.
            QVERIFY(!control->toolTip().isEmpty());
            QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), control->mapToGlobal(QPoint(1, 1)));
            QApplication::sendEvent(control, &help);
            QVERIFY(!QToolTip::isVisible());
        }
    }

    void clicksOnControlsDoNotClose()
    {
        // A click on LabelPi asks a question and clicks on the links open addresses. Both are
        // caught, so no box waits for an answer in the middle of the loop.
        MessageBox::setHook([](const MessageBox::Request&) { return MessageBox::Answer::No; });
        OpenedAddresses opened;
        TAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        for (QWidget* control :
            std::initializer_list<QWidget*>{about.Image1, about.Label1, about.Label2, about.Label4,
                about.Label5, about.Label6, about.url, about.mail, about.LabelPi}) {
            QTest::mouseClick(control, Qt::LeftButton);
            QVERIFY2(about.isVisible(), qPrintable(control->objectName()));
        }
        // A press on the background released over the picture is no click on the background.
        QTest::mousePress(&about, Qt::LeftButton, {}, QPoint(290, 5));
        // The release goes to the dialog itself, in the dialog's coordinates: the centre of the
        // picture is 49, 67.
        QTest::mouseRelease(&about, Qt::LeftButton, {}, about.Image1->geometry().center());
        QVERIFY(about.isVisible());
    }

    void clickOnTheBackgroundCloses_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::newRow("top right corner") << QPoint(290, 5);
        // The picture covers 8 to 90 across and 8 to 127 down, so this point and the next lie just
        // outside it, still within the 299 by 136 window.
        QTest::newRow("below the picture") << QPoint(50, 132);
        QTest::newRow("between the picture and the texts") << QPoint(97, 60);
    }
    void clickOnTheBackgroundCloses()
    {
        QFETCH(QPoint, at);
        TAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // The click below is sent to the dialog even if a control covers the point, so the point
        // must be shown to be bare background first.
        QVERIFY(about.childAt(at) == nullptr);
        QTest::mouseClick(&about, Qt::LeftButton, {}, at);
        QVERIFY(!about.isVisible());
        // Shown again, it is the same dialog with the same content.
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.url->text(), "http://" + kWeb);
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("toDialog");
        QTest::addColumn<bool>("closes");
        QTest::newRow("return") << int(Qt::Key_Return) << false << true;
        QTest::newRow("enter") << int(Qt::Key_Enter) << false << true;
        QTest::newRow("space") << int(Qt::Key_Space) << false << true;
        // QDialog by itself closes on Escape; here it must stay open, whether the key arrives at
        // the focused button or at the dialog directly.
        QTest::newRow("escape at the button") << int(Qt::Key_Escape) << false << false;
        QTest::newRow("escape at the dialog") << int(Qt::Key_Escape) << true << false;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(bool, toDialog);
        QFETCH(bool, closes);
        TAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // keyClick() delivers to its target regardless of focus, so this is what shows that a
        // user's keys would reach the button.
        QCOMPARE(about.focusWidget(), about.Button1);
        QWidget* target = toDialog ? static_cast<QWidget*>(&about) : about.Button1;
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(about.isVisible(), !closes);
    }

    void shownCentredOnTheDesktop()
    {
        TAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // The available area leaves out panels and docks, and the dialog is measured with its
        // window frame.
        const QPoint centre = about.screen()->availableGeometry().center();
        QCOMPARE(about.frameGeometry().center(), centre);
    }

    void piQuestion_data()
    {
        QTest::addColumn<MessageBox::Answer>("answer");
        QTest::addColumn<int>("boxes");
        QTest::newRow("no") << MessageBox::Answer::No << 1;
        // Yes brings a second box after the question; No ends with the question alone.
        QTest::newRow("yes") << MessageBox::Answer::Yes << 2;
    }
    void piQuestion()
    {
        QFETCH(MessageBox::Answer, answer);
        QFETCH(int, boxes);
        std::vector<MessageBox::Request> shown;
        MessageBox::setHook([&](const MessageBox::Request& request) {
            shown.push_back(request);
            // Only the question gets the row's answer; the box that follows has just an OK button.
            return request.buttons == MessageBox::Buttons::YesNo ? answer : MessageBox::Answer::Ok;
        });
        TAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTest::mouseClick(about.LabelPi, Qt::LeftButton);

        // A failed comparison leaves the test function, so the entries read below are sure to
        // exist.
        QCOMPARE(int(shown.size()), boxes);
        QCOMPARE(shown[0].owner, &about);
        QCOMPARE(shown[0].caption, QStringLiteral("SiS hack"));
        QCOMPARE(shown[0].buttons, MessageBox::Buttons::YesNo);
        QCOMPARE(shown[0].icon, MessageBox::Icon::Question);
        // The lines are joined by a lone carriage return, as the original boxes had them.
        QCOMPARE(shown[0].text.toUtf8(),
            QByteArray("This will allow you to see secret\x0D"
                       "SIS (Slovak Information Service) files.\x0D"
                       "Continue?"));
        if (boxes == 2) {
            QCOMPARE(shown[1].owner, &about);
            QCOMPARE(shown[1].caption, QStringLiteral("Information"));
            QCOMPARE(shown[1].buttons, MessageBox::Buttons::Ok);
            QCOMPARE(shown[1].icon, MessageBox::Icon::Information);
            QCOMPARE(shown[1].text.toUtf8(),
                QByteArray("Sorry, this function is available\x0D"
                           "only for hackers. You aren't hacker..."));
        }
        QVERIFY(about.isVisible());
    }

    // The form's stored picture: one-byte length, "TJPEGImage", 32-bit little-endian size, data.
    void storedPictureHasItsHeaderAndSize()
    {
        const QByteArray stored = storedPicture();
        // The header takes 1 + 10 + 4 = 15 bytes, so past this check the indexes 0 to 14 are
        // valid.
        QVERIFY(stored.size() > 15);
        QCOMPARE(int(static_cast<unsigned char>(stored[0])), 10);
        QCOMPARE(stored.mid(1, 10), QByteArray("TJPEGImage"));
        // The top byte is widened to quint32 before its shift, since a value from 0x80 up would
        // not fit a signed int after 24 places.
        const quint32 size = static_cast<unsigned char>(stored[11])
            | static_cast<unsigned char>(stored[12]) << 8
            | static_cast<unsigned char>(stored[13]) << 16
            | quint32(static_cast<unsigned char>(stored[14])) << 24;
        // The size must match exactly, so nothing may follow the picture data either.
        QCOMPARE(qsizetype(size), stored.size() - 15);
        QCOMPARE(TAbout::pictureJpeg(stored), stored.mid(15));
    }

    void pictureIsBaselineJfif420()
    {
        const QByteArray jpeg = TAbout::pictureJpeg(storedPicture());
        QCOMPARE(jpeg.left(2), QByteArray("\xFF\xD8"));
        const std::vector<Segment> segments = segmentsBeforeScan(jpeg);
        QVERIFY(!segments.empty());
        // APP0: "JFIF\0", version 1.01, no density unit with a 1:1 ratio, no thumbnail.
        QCOMPARE(segments[0].marker, 0xE0);
        // The length is given because the literal contains zero bytes, at the first of which the
        // array would otherwise end.
        QCOMPARE(segments[0].body, QByteArray("JFIF\0\x01\x01\x00\x00\x01\x00\x01\x00\x00", 14));
        bool sawFrame = false;
        for (const Segment& segment : segments) {
            // APP1 to APP15 have the markers 0xE1 to 0xEF; only APP0 may be present.
            QVERIFY2(segment.marker == 0xE0 || segment.marker < 0xE1 || segment.marker > 0xEF,
                "no EXIF or other application data");
            QVERIFY2(segment.marker != 0xC2, "not progressive");
            // 0xC0 is the baseline frame header. With any other kind of frame alone, sawFrame
            // stays false and the test fails.
            if (segment.marker != 0xC0)
                continue;
            sawFrame = true;
            const QByteArray& frame = segment.body;
            // The frame body holds the sample precision, two bytes of height, two of width and the
            // component count, then three bytes for each component: identifier, sampling factors,
            // quantisation table. The sampling bytes thus lie at 7, 10 and 13. 0x22 for the
            // brightness against 0x11 for both colour components halves the colour resolution in
            // each direction, which is 4:2:0.
            QCOMPARE(int(static_cast<unsigned char>(frame[0])), 8);
            QCOMPARE(be16(frame, 1), 120);
            QCOMPARE(be16(frame, 3), 83);
            QCOMPARE(int(frame[5]), 3);
            QCOMPARE(int(static_cast<unsigned char>(frame[7])), 0x22);
            QCOMPARE(int(static_cast<unsigned char>(frame[10])), 0x11);
            QCOMPARE(int(static_cast<unsigned char>(frame[13])), 0x11);
        }
        QVERIFY(sawFrame);
        // Shows that the walk reached the scan and did not stop early at a broken segment.
        QCOMPARE(segments.back().marker, 0xDA);

        QImage picture;
        QVERIFY(picture.loadFromData(jpeg, "JPG"));
        QCOMPARE(picture.size(), QSize(83, 120));
        // Blue tones: the blue channel outweighs red and green over the picture.
        qint64 red = 0, green = 0, blue = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                red += c.red();
                green += c.green();
                blue += c.blue();
            }
        QVERIFY(blue > red && blue > green);
    }

    void malformedStoredPictureIsRefused_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("empty") << QByteArray();
        // Thirteen bytes: the size field has only two of its four.
        QTest::newRow("header cut short") << QByteArray("\x0ATJPEGImage\x01\x00", 13);
        QTest::newRow("wrong length byte") << QByteArray("\x09TJPEGImage\x00\x00\x00\x00", 15);
        // The name is ten characters long like the right one, so the length byte fits and only the
        // name is wrong.
        QTest::newRow("other class") << QByteArray("\x0ATBitmapXYZ\x00\x00\x00\x00", 15);
        // The header promises five bytes and two follow.
        QTest::newRow("size beyond the data")
            << QByteArray("\x0ATJPEGImage\x05\x00\x00\x00\xFF\xD8", 17);
        // Read as signed, this size is -1, and adding the 15 header bytes in 32 bits wraps round
        // to 14, so a careless bounds check would let it through.
        QTest::newRow("huge size") << QByteArray("\x0ATJPEGImage\xFF\xFF\xFF\xFF\xFF\xD8", 17);
    }
    void malformedStoredPictureIsRefused()
    {
        QFETCH(QByteArray, stored);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, TAbout::pictureJpeg(stored));
    }
};

// Makes the QApplication that widgets need before it runs the tests.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
