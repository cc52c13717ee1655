// The template and typing boxes show a whole line of the longest kind, 40 of the widest letters,
// in whichever fixed-pitch face the system gives: no letter is cut off at the right and the typing
// box never scrolls its text. Where full hinting fits such a line at the form's height, the boxes
// keep that height. CTest runs this at device pixel ratios 1, 1.25, 1.5 and 2
// (QT_SCALE_FACTOR, tst_boxfont.cmake).

#include "MainWindowFixture.h"

#include "system/Cp1250.h"
#include "widgets/Fonts.h"
#include "widgets/SpinEdit.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr int kLongestLine = 40;
constexpr int kFormPixels = 27;

// The widest printable character of code page 1250 in `font`, as drawn in `box`.
QChar widestCharacter(const QFont& font, const QLineEdit& box)
{
    const QFontMetricsF metrics(font, &box);
    QChar widest = u' ';
    for (int byte = 0x21; byte <= 0xFF; ++byte) {
        const QString c = fromCp1250(std::string(1, char(byte)));
        if (c[0].category() == QChar::Other_Control)
            continue;
        if (metrics.horizontalAdvance(c[0]) > metrics.horizontalAdvance(widest))
            widest = c[0];
    }
    return widest;
}

// The width the box's text may take: its style's contents rectangle less the text margins and the
// two pixels the line edit keeps clear at either side.
int areaOf(const QLineEdit& box)
{
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.rect = box.contentsRect();
    option.lineWidth = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box);
    option.state |= QStyle::State_Sunken;
    return box.style()
               ->subElementRect(QStyle::SE_LineEditContents, &option, &box)
               .marginsRemoved(box.textMargins())
               .width()
        - 4;
}

struct Measure {
    qreal advance; // of the widest character
    qreal line; // of a line of the longest kind made of it
    qreal overhang; // the most that any character's ink reaches past its advance
    int area;
    // The line edit scrolls a text whose width, rounded, and the cursor's pixel do not fit; a last
    // letter whose ink reaches past the area is cut off.
    bool fits() const { return qRound(line) + 1 <= area && line + overhang <= area; }
};

Measure measure(const QFont& font, const QLineEdit& box)
{
    const QFontMetricsF metrics(font, &box);
    const QChar widest = widestCharacter(font, box);
    qreal overhang = 0;
    for (int byte = 0x21; byte <= 0xFF; ++byte) {
        const QString c = fromCp1250(std::string(1, char(byte)));
        overhang = std::max(overhang, -metrics.rightBearing(c[0]));
    }
    return {metrics.horizontalAdvance(widest),
        metrics.horizontalAdvance(QString(kLongestLine, widest)), overhang, areaOf(box)};
}

int cursorX(QLineEdit* box)
{
    return box->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
}

void typeCharacter(QLineEdit* box, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(box, &release);
}

// Types `text` into the box key by key and tells whether its first character is drawn at the end
// where it was drawn after the first key: the box has not scrolled. Both the cursor's place and the
// pixels of the first character's left half are compared.
bool firstCharacterStays(QLineEdit* box, const QString& text)
{
    box->setText(QString());
    const int start = cursorX(box);
    typeCharacter(box, text[0]);
    const QImage first = box->grab().toImage();
    const int afterFirst = cursorX(box);
    for (const QChar c : text.mid(1))
        typeCharacter(box, c);
    const QImage all = box->grab().toImage();
    const int afterAll = cursorX(box);

    const QFontMetricsF metrics(box->font(), box);
    const int expected
        = qRound(metrics.horizontalAdvance(text)) - qRound(metrics.horizontalAdvance(text.left(1)));
    if (std::abs(afterAll - afterFirst - expected) > 1)
        return false;
    const qreal ratio = first.devicePixelRatio();
    const int columns = int((start + metrics.horizontalAdvance(text[0]) / 2) * ratio);
    return first.copy(0, 0, columns, first.height()) == all.copy(0, 0, columns, all.height());
}

} // namespace

class TestBoxFont : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainWindowFixture> m_fixture;

    void start()
    {
        QVERIFY(m_fixture->startWithWordList("Abcdefg\r\n", MainWindowFixture::Wait::Active));
        Settings->TextLines->setValue(5);
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<MainWindowFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // The face the system resolves, as the window sets it up: both boxes alike, the form's height
    // where a whole line fits at it and otherwise the largest height at which it does.
    void theWindowsBoxesFitALongestLine()
    {
        start();
        QLineEdit* const box = MainWnd->Text;
        QCOMPARE(MainWnd->Predloha->font(), box->font());
        QCOMPARE(MainWnd->Predloha->size(), box->size());
        QCOMPARE(areaOf(*MainWnd->Predloha), areaOf(*box));
        QFont font = box->font();
        const Measure chosen = measure(font, *box);
        qInfo("face %s, %d px, scale %.2f: widest %.3f px, 40 of them %.2f px, overhang %.2f px, "
              "text area %d px",
            qPrintable(QFontInfo(font).family()), font.pixelSize(), box->devicePixelRatioF(),
            chosen.advance, chosen.line, chosen.overhang, chosen.area);
        QVERIFY(chosen.fits());
        if (font.pixelSize() < kFormPixels) {
            font.setPixelSize(font.pixelSize() + 1);
            QVERIFY(!measure(font, *box).fits());
        }
        QVERIFY(firstCharacterStays(box, QString(kLongestLine, widestCharacter(font, *box))));
        QVERIFY(firstCharacterStays(box, QString(kLongestLine, u'ť')));
    }

    // The form's height where full hinting fits a line of the longest kind into the box as it
    // stands: then the template's 40th letter is drawn whole, with nothing of its ink cut off at
    // the box's right, and both boxes keep their 646 pixels.
    void theFormsHeightIsKeptWhereFullHintingFits()
    {
        start();
        QLineEdit* const box = MainWnd->Predloha;
        QCOMPARE(box->width(), 646);
        QCOMPARE(MainWnd->Text->width(), 646);
        QFont hinted = windowsFont("Courier New", kFormPixels);
        hinted.setBold(true);
        hinted.setHintingPreference(QFont::PreferFullHinting);
        const Measure atForm = measure(hinted, *box);
        qInfo("face %s with full hinting, scale %.2f: at %d px widest %.3f px, 40 of them %.2f px, "
              "overhang %.2f px, text area %d px",
            qPrintable(QFontInfo(hinted).family()), box->devicePixelRatioF(), kFormPixels,
            atForm.advance, atForm.line, atForm.overhang, atForm.area);
        if (!atForm.fits())
            QSKIP("full hinting does not fit the line at the form's height in this face");
        QCOMPARE(box->font().pixelSize(), kFormPixels);
        QCOMPARE(box->font().hintingPreference(), QFont::PreferFullHinting);
        QCOMPARE(MainWnd->Text->font(), box->font());

        // Each letter alone as the 40th of the line, and as the 39th: the 40th shows the same
        // pixels one advance further right, its ink cut nowhere.
        const QFontMetricsF metrics(box->font(), box);
        const qreal ratio = box->devicePixelRatioF();
        const int shift = qRound(metrics.horizontalAdvance(u'M') * ratio);
        QCOMPARE(shift, metrics.horizontalAdvance(u'M') * ratio);
        QChar reaching = u'M';
        for (int byte = 0x21; byte <= 0xFF; ++byte) {
            const QChar c = fromCp1250(std::string(1, char(byte)))[0];
            if (c.category() != QChar::Other_Control
                && metrics.rightBearing(c) < metrics.rightBearing(reaching))
                reaching = c;
        }
        const auto shown = [box](const QString& text) {
            box->setText(text);
            box->setCursorPosition(0);
            return box->grab().toImage();
        };
        const QImage empty = shown(QString(kLongestLine, u' '));
        for (const QChar letter :
            {reaching, QChar(u'M'), QChar(u'W'), QChar(u'ť'), QChar(u'ď'), QChar(u'_')}) {
            const QImage at39 = shown(QString(kLongestLine - 2, u' ') + letter + u' ');
            const QImage at40 = shown(QString(kLongestLine - 1, u' ') + letter);
            int first = -1, last = -1;
            for (int x = 0; x < empty.width(); ++x) {
                if (at39.copy(x, 0, 1, at39.height()) != empty.copy(x, 0, 1, empty.height())) {
                    first = first < 0 ? x : first;
                    last = x;
                }
            }
            const QByteArray what = QString(letter).toUtf8() + " ink at "
                + QByteArray::number(first) + ".." + QByteArray::number(last) + " of "
                + QByteArray::number(empty.width());
            QVERIFY2(first >= 0, what.constData());
            QVERIFY2(last + shift < at40.width(), what.constData());
            QVERIFY2(at40.copy(first + shift, 0, last - first + 1, at40.height())
                    == at39.copy(first, 0, last - first + 1, at39.height()),
                what.constData());
        }
        box->setText(QString());
    }

    // The same rule in each fixed-pitch face the system may give for "Courier New", where
    // installed: the form's height with full hinting where the line fits so in the typing box,
    // and otherwise the face's own largest height that fits.
    void eachFaceKeepsTheFormsHeightWhereFullHintingFits_data() { eachFixedPitchFaceFits_data(); }

    void eachFaceKeepsTheFormsHeightWhereFullHintingFits()
    {
        QFETCH(QString, face);
        start();
        QLineEdit* const box = MainWnd->Text;
        QFont font(face);
        font.setPixelSize(kFormPixels);
        font.setBold(true);
        if (QFontInfo(font).family() != face)
            QSKIP("the face is not installed");
        QFont hinted = font;
        hinted.setHintingPreference(QFont::PreferFullHinting);
        const Measure atForm = measure(hinted, *box);
        const QFont chosen = fittedBoxFont(*box, font, kLongestLine);
        qInfo(
            "face %s, scale %.2f: with full hinting at %d px 40 of them %.2f px, overhang %.2f px, "
            "text area %d px: %d px chosen",
            qPrintable(face), box->devicePixelRatioF(), kFormPixels, atForm.line, atForm.overhang,
            atForm.area, chosen.pixelSize());
        QCOMPARE(chosen.family(), face);
        if (atForm.fits()) {
            QCOMPARE(chosen.pixelSize(), kFormPixels);
            QCOMPARE(chosen.hintingPreference(), QFont::PreferFullHinting);
        } else {
            QCOMPARE(chosen, fittedFont(*box, font, kLongestLine));
        }
        box->setFont(chosen);
        QVERIFY(measure(chosen, *box).fits());
        QVERIFY(firstCharacterStays(box, QString(kLongestLine, widestCharacter(chosen, *box))));
    }

    // Every fixed-pitch face the system may give for "Courier New", where installed.
    void eachFixedPitchFaceFits_data()
    {
        QTest::addColumn<QString>("face");
        QTest::newRow("Liberation Mono") << QStringLiteral("Liberation Mono");
        QTest::newRow("DejaVu Sans Mono") << QStringLiteral("DejaVu Sans Mono");
        QTest::newRow("Courier New") << QStringLiteral("Courier New");
    }

    void eachFixedPitchFaceFits()
    {
        QFETCH(QString, face);
        start();
        QLineEdit* const box = MainWnd->Text;
        QFont font(face);
        font.setPixelSize(kFormPixels);
        font.setBold(true);
        if (QFontInfo(font).family() != face)
            QSKIP("the face is not installed");
        const Measure atForm = measure(font, *box);
        const QFont fitted = fittedFont(*box, font, kLongestLine);
        box->setFont(fitted);
        QCOMPARE(fitted.family(), face);
        QVERIFY(fitted.bold());
        const Measure chosen = measure(fitted, *box);
        qInfo("face %s, scale %.2f: at %d px widest %.3f px, 40 of them %.2f px; at %d px widest "
              "%.3f px, 40 of them %.2f px, overhang %.2f px; text area %d px",
            qPrintable(face), box->devicePixelRatioF(), kFormPixels, atForm.advance, atForm.line,
            fitted.pixelSize(), chosen.advance, chosen.line, chosen.overhang, chosen.area);
        QVERIFY(chosen.fits());
        if (atForm.fits()) {
            QCOMPARE(fitted.pixelSize(), kFormPixels);
        } else {
            QVERIFY(fitted.pixelSize() < kFormPixels);
            QFont larger = fitted;
            larger.setPixelSize(fitted.pixelSize() + 1);
            const Measure tooLarge = measure(larger, *box);
            QVERIFY(!tooLarge.fits());
            // One pixel more and the box would scroll: the measure is the line edit's own.
            if (qRound(tooLarge.line) + 1 > tooLarge.area) {
                box->setFont(larger);
                QVERIFY(!firstCharacterStays(
                    box, QString(kLongestLine, widestCharacter(larger, *box))));
                box->setFont(fitted);
            }
        }
        QVERIFY(firstCharacterStays(box, QString(kLongestLine, widestCharacter(fitted, *box))));
    }

    // Boxes fitted one after another each get the height their own face and width need: one of
    // the same face and width as the box before takes the same height, one of another width or
    // face is measured for itself.
    void eachBoxIsFittedForItsOwnWidthAndFace_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("width");
        QTest::newRow("the form's box") << QStringLiteral("Liberation Mono") << 646;
        QTest::newRow("the same again") << QStringLiteral("Liberation Mono") << 646;
        QTest::newRow("narrower") << QStringLiteral("Liberation Mono") << 420;
        QTest::newRow("the form's width again") << QStringLiteral("Liberation Mono") << 646;
        QTest::newRow("another face") << QStringLiteral("DejaVu Sans Mono") << 646;
        QTest::newRow("bold off") << QString() << 646;
    }

    void eachBoxIsFittedForItsOwnWidthAndFace()
    {
        QFETCH(QString, face);
        QFETCH(int, width);
        QWidget window;
        QFont font(face.isEmpty() ? QStringLiteral("Liberation Mono") : face);
        font.setPixelSize(kFormPixels);
        font.setBold(!face.isEmpty());
        if (QFontInfo(font).family() != font.family())
            QSKIP("the face is not installed");
        auto* box = new QLineEdit(&window);
        box->setGeometry(8, 40, width, 39);
        const QFont fitted = fittedFont(*box, font, kLongestLine);
        box->setFont(fitted);
        QCOMPARE(fitted.family(), font.family());
        QCOMPARE(fitted.bold(), font.bold());
        QVERIFY(measure(fitted, *box).fits());
        if (fitted.pixelSize() < kFormPixels) {
            QFont larger = fitted;
            larger.setPixelSize(fitted.pixelSize() + 1);
            QVERIFY(!measure(larger, *box).fits());
        }
    }

    // Every width a box may have, in faces of one advance for all characters (where the face's own
    // tables settle most heights without measuring each character) and in a face of many: the
    // height chosen is the largest at which every character's own measure fits.
    void theHeightChosenIsTheLargestThatFits_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<bool>("bold");
        QTest::newRow("Liberation Mono Bold") << QStringLiteral("Liberation Mono") << true;
        QTest::newRow("Liberation Mono") << QStringLiteral("Liberation Mono") << false;
        QTest::newRow("DejaVu Sans Mono Bold") << QStringLiteral("DejaVu Sans Mono") << true;
        QTest::newRow("Liberation Sans Bold") << QStringLiteral("Liberation Sans") << true;
    }

    void theHeightChosenIsTheLargestThatFits()
    {
        QFETCH(QString, face);
        QFETCH(bool, bold);
        QWidget window;
        QFont font(face);
        font.setPixelSize(kFormPixels);
        font.setBold(bold);
        if (QFontInfo(font).family() != face)
            QSKIP("the face is not installed");
        auto* box = new QLineEdit(&window);
        for (int width = 160; width <= 700; width += 9) {
            box->resize(width, 39);
            const QFont fitted = fittedFont(*box, font, kLongestLine);
            const QByteArray where = QByteArray::number(width) + " px wide, "
                + QByteArray::number(fitted.pixelSize()) + " px high";
            QCOMPARE(fitted.families(), font.families());
            QVERIFY2(measure(fitted, *box).fits(), where.constData());
            if (fitted.pixelSize() < kFormPixels) {
                QFont larger = fitted;
                larger.setPixelSize(fitted.pixelSize() + 1);
                QVERIFY2(!measure(larger, *box).fits(), where.constData());
            }
        }
    }

    // The forms' Windows faces: the name leads where the system has that face, and the face
    // drawn is the one of about its metrics that Debian has.
    void windowsFacesResolveToTheirStandIns_data()
    {
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QString>("standIn");
        QTest::addColumn<bool>("fixedPitch");
        QTest::newRow("MS Sans Serif") << "MS Sans Serif"
                                       << "Liberation Sans" << false;
        QTest::newRow("Courier New") << "Courier New"
                                     << "Liberation Mono" << true;
    }

    void windowsFacesResolveToTheirStandIns()
    {
        QFETCH(QString, windows);
        QFETCH(QString, standIn);
        QFETCH(bool, fixedPitch);
        const QFont font = windowsFont(windows.toLatin1().constData(), 11);
        QCOMPARE(font.pixelSize(), 11);
        const bool installed = QFontDatabase::families().contains(windows, Qt::CaseInsensitive);
        QCOMPARE(font.families().first() == windows, installed);
        QVERIFY(font.families().contains(standIn));
        if (installed)
            QSKIP("the Windows face itself is installed");
        if (!QFontDatabase::families().contains(standIn))
            QSKIP("the stand-in is not installed");
        QCOMPARE(QFontInfo(font).family(), standIn);
        QCOMPARE(QFontInfo(font).fixedPitch(), fixedPitch);
    }
};

QTEST_MAIN(TestBoxFont)
#include "tst_boxfont.moc"
