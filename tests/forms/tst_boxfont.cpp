// The template and typing boxes show a whole line of the longest kind, 40 of the widest letters,
// in whichever face stands in for "Courier New": no letter is cut off at the right and the typing
// box never scrolls its text, judged from the pixels the boxes draw. Where full hinting fits such a
// line at the form's height, the boxes keep that height; otherwise they take the largest height
// that fits. The test runs itself once more for each set of faces a Debian desktop may have, with
// a font configuration of its own that names the packages' files. CTest runs it at device pixel
// ratios 1, 1.25, 1.5 and 2 (QT_SCALE_FACTOR, tst_boxfont.cmake).

#include "MainWindowFixture.h"

#include "system/Cp1250.h"
#include "widgets/Fonts.h"
#include "widgets/SpinEdit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr int kLongestLine = 40;
constexpr int kFormPixels = 27;

// The printable characters of code page 1250 but the space.
const QString& printableCharacters()
{
    static const QString characters = [] {
        QString text;
        for (int byte = 0x21; byte <= 0xFF; ++byte) {
            const QString c = fromCp1250(std::string(1, char(byte)));
            if (c[0].category() != QChar::Other_Control)
                text += c;
        }
        return text;
    }();
    return characters;
}

// The widest printable character of code page 1250 in `font`, as laid out in `box`.
QChar widestCharacter(const QFont& font, const QLineEdit& box)
{
    const QFontMetricsF metrics(font, &box);
    QChar widest = u' ';
    for (const QChar c : printableCharacters()) {
        if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest))
            widest = c;
    }
    return widest;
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
    box->setText(QString());

    const QFontMetricsF metrics(box->font(), box);
    const int expected
        = qRound(metrics.horizontalAdvance(text)) - qRound(metrics.horizontalAdvance(text.left(1)));
    if (std::abs(afterAll - afterFirst - expected) > 1)
        return false;
    const qreal ratio = first.devicePixelRatio();
    const int columns = int((start + metrics.horizontalAdvance(text[0]) / 2) * ratio);
    return first.copy(0, 0, columns, first.height()) == all.copy(0, 0, columns, all.height());
}

// A box made as `box` is, of its width or of `width`: the same font, colours, frame and margins.
// A box of its own, so that what is typed into it reaches no form.
std::unique_ptr<QLineEdit> boxLike(const QLineEdit& box, int width = 0)
{
    auto like = std::make_unique<QLineEdit>();
    like->setFont(box.font());
    like->setPalette(box.palette());
    like->setReadOnly(box.isReadOnly());
    like->setFrame(box.hasFrame());
    like->setTextMargins(box.textMargins());
    like->resize(width > 0 ? width : box.width(), box.height());
    return like;
}

// A line of the longest kind whose last letter is `c`, the others the widest, as the box draws it
// when the last letter comes: the line before it was drawn, and the cursor is behind the last.
QImage drawnLast(QLineEdit& box, QChar widest, QChar c)
{
    box.setText(QString(kLongestLine - 1, widest));
    box.grab();
    box.setText(QString(kLongestLine - 1, widest) + c);
    return box.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The printable characters whose ink reaches furthest right when drawn last in a line of the
// longest kind, from a box like `box` but wide enough that nothing is cut off (the pixels where
// the line differs from one whose last letter is a space), with the line as that box draws it.
struct Ink {
    QChar widest;
    QImage blank;
    QHash<QChar, QImage> furthest;
};

const Ink& inkOf(const QLineEdit& box)
{
    static QHash<QString, Ink> inks;
    const QMargins margins = box.textMargins();
    const QString key = box.font().toString() + u'|'
        + QString::number(int(box.font().hintingPreference())) + u'|'
        + QString::number(box.devicePixelRatioF()) + u'|' + QString::number(box.height()) + u'|'
        + QString::number(box.isReadOnly()) + u'|' + QString::number(margins.left()) + u'|'
        + QString::number(margins.right()) + u'|' + box.palette().color(QPalette::Base).name()
        + u'|' + box.palette().color(QPalette::Text).name();
    const auto found = inks.constFind(key);
    if (found != inks.constEnd())
        return *found;
    Ink ink;
    ink.widest = widestCharacter(box.font(), box);
    // Room for the line and eight letters more: no letter's ink reaches that far past its advance.
    const QFontMetricsF metrics(box.font(), &box);
    const auto wide = boxLike(box,
        qCeil(metrics.horizontalAdvance(QString(kLongestLine + 8, ink.widest))
            + 4 * metrics.height()));
    ink.blank = drawnLast(*wide, ink.widest, u' ');
    int furthest = -1;
    for (const QChar c : printableCharacters()) {
        const QImage image = drawnLast(*wide, ink.widest, c);
        int right = -1;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            const auto* blank = reinterpret_cast<const QRgb*>(ink.blank.constScanLine(y));
            for (int x = image.width() - 1; x > right; --x) {
                if (line[x] != blank[x]) {
                    right = x;
                    break;
                }
            }
        }
        if (right > furthest) {
            furthest = right;
            ink.furthest.clear();
        }
        if (right == furthest)
            ink.furthest.insert(c, image);
    }
    return *inks.insert(key, ink);
}

// The characters that `box`, in its font, does not draw whole as the last letter of a line of the
// longest kind: each pixel that their ink changes in a box wide enough for any line must be
// changed by it here too (at a device pixel ratio that is not whole, the last pixel at the right
// may be part frame, and the ink drawn over it then gives another colour).
// Only those whose ink reaches furthest right can be cut off first; they are looked at as drawn.
QString cutOffCharacters(const QLineEdit& box)
{
    const Ink& ink = inkOf(box);
    const auto like = boxLike(box);
    const QImage blank = drawnLast(*like, ink.widest, u' ');
    QString cut;
    for (auto it = ink.furthest.cbegin(); it != ink.furthest.cend(); ++it) {
        const QImage& wide = it.value();
        const QImage drawn = drawnLast(*like, ink.widest, it.key());
        bool whole = true;
        for (int y = 0; y < wide.height() && whole; ++y) {
            const auto* inked = reinterpret_cast<const QRgb*>(wide.constScanLine(y));
            const auto* wideBlank = reinterpret_cast<const QRgb*>(ink.blank.constScanLine(y));
            const auto* shown = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
            const auto* shownBlank = reinterpret_cast<const QRgb*>(blank.constScanLine(y));
            for (int x = 0; x < wide.width() && whole; ++x) {
                if (inked[x] != wideBlank[x])
                    whole = x < drawn.width() && shown[x] != shownBlank[x];
            }
        }
        if (!whole)
            cut += it.key();
    }
    return cut;
}

// Whether a box like `box`, in `font`, shows a line of the longest kind whole, as drawn: an
// editable box does not scroll while 40 of the widest letters are typed, and no letter drawn last
// is cut off.
bool showsALongestLineWhole(const QLineEdit& box, const QFont& font)
{
    const auto like = boxLike(box);
    like->setFont(font);
    return cutOffCharacters(*like).isEmpty()
        && (like->isReadOnly()
            || firstCharacterStays(
                like.get(), QString(kLongestLine, widestCharacter(font, *like))));
}

// The face's version from its font header, as fontconfig tells one release of a face from another.
QString versionOf(const QFont& font)
{
    const QByteArray head = QRawFont::fromFont(font).fontTable("head");
    if (head.size() < 8)
        return QStringLiteral("?");
    const auto byte = [&head](int i) { return quint32(quint8(head[i])); };
    const quint32 revision = byte(4) << 24 | byte(5) << 16 | byte(6) << 8 | byte(7);
    return QString::number(revision / 65536.0, 'f', 3);
}

// The largest-height rule of fittedFont() for `fitted`, fitted to `box` from `font`.
void checkTheLargestHeight(const QLineEdit& box, const QFont& font, const QFont& fitted)
{
    const QByteArray what = QFontInfo(font).family().toUtf8() + ", "
        + QByteArray::number(box.width()) + " px wide, " + QByteArray::number(fitted.pixelSize())
        + " px high";
    QCOMPARE(fitted.families(), font.families());
    QCOMPARE(fitted.bold(), font.bold());
    QVERIFY2(showsALongestLineWhole(box, fitted), what.constData());
    if (fitted.pixelSize() < font.pixelSize()) {
        QFont larger = fitted;
        larger.setPixelSize(fitted.pixelSize() + 1);
        QVERIFY2(!showsALongestLineWhole(box, larger), what.constData());
    }
}

// The box's rule, for `font` (the form's face at the form's height) as fittedBoxFont() fits it to
// `box`: the form's height with full hinting where the line is drawn whole so, and otherwise the
// largest height at which it is drawn whole.
void checkTheBoxRule(const QLineEdit& box, const QFont& font, const QFont& chosen)
{
    QFont hinted = font;
    hinted.setHintingPreference(QFont::PreferFullHinting);
    const bool formsHeightFits = showsALongestLineWhole(box, hinted);
    const QByteArray what = QFontInfo(font).family().toUtf8() + ' ' + versionOf(font).toUtf8()
        + ", " + QByteArray::number(chosen.pixelSize()) + " px chosen";
    QCOMPARE(chosen.families(), font.families());
    QCOMPARE(chosen.bold(), font.bold());
    if (formsHeightFits) {
        QVERIFY2(chosen == hinted, what.constData());
        return;
    }
    QVERIFY2(chosen.hintingPreference() == font.hintingPreference(), what.constData());
    checkTheLargestHeight(box, font, chosen);
}

QFont formsBoxFace()
{
    QFont font = windowsFont("Courier New", kFormPixels);
    font.setBold(true);
    return font;
}

// The fixed-pitch faces that may stand in for "Courier New" on a Debian desktop.
const QStringList& fixedPitchFaces()
{
    static const QStringList faces{QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
        QStringLiteral("Cousine"), QStringLiteral("DejaVu Sans Mono"),
        QStringLiteral("Noto Sans Mono"), QStringLiteral("Noto Mono"), QStringLiteral("FreeMono")};
    return faces;
}

// The files of the Debian 12 packages of faces, as the packages install them: a folder stands for
// every face file in it.
struct FontPackage {
    const char* name;
    QStringList files;
};

const QList<FontPackage>& fontPackages()
{
    static const QString truetype = QStringLiteral("/usr/share/fonts/truetype/");
    static const QList<FontPackage> packages{
        {"fonts-liberation", {truetype + "liberation"}},
        {"fonts-liberation2", {truetype + "liberation2"}},
        {"fonts-dejavu-core",
            {truetype + "dejavu/DejaVuSans.ttf", truetype + "dejavu/DejaVuSans-Bold.ttf",
                truetype + "dejavu/DejaVuSansMono.ttf", truetype + "dejavu/DejaVuSansMono-Bold.ttf",
                truetype + "dejavu/DejaVuSerif.ttf", truetype + "dejavu/DejaVuSerif-Bold.ttf"}},
        {"fonts-noto-mono",
            {truetype + "noto/NotoMono-Regular.ttf", truetype + "noto/NotoSansMono-Regular.ttf",
                truetype + "noto/NotoSansMono-Bold.ttf"}},
        {"fonts-freefont-ttf", {truetype + "freefont"}},
        // Cousine, with Arimo and Tinos.
        {"fonts-croscore", {truetype + "croscore"}},
    };
    return packages;
}

// Makes a folder of links to the files of `packages`, one folder for each package (two packages
// may have files of one name), and a font configuration that gives those faces alone, with the
// system's rules for them. Returns the configuration file, or the reason it could not be made.
QString writeFontConfiguration(const QDir& folder, const QStringList& packages, QString* failure)
{
    for (const QString& name : packages) {
        const auto package = std::find_if(fontPackages().cbegin(), fontPackages().cend(),
            [&name](const FontPackage& p) { return name == QLatin1String(p.name); });
        if (package == fontPackages().cend()) {
            *failure = name + QStringLiteral(": no such package in the table");
            return {};
        }
        const QString linked = folder.filePath(QStringLiteral("fonts/") + name);
        QDir().mkpath(linked);
        for (const QString& path : package->files) {
            const QFileInfo info(path);
            const QStringList files = info.isDir()
                ? QDir(path).entryList(
                    {QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)
                : QStringList{info.fileName()};
            if (!info.exists() || files.isEmpty()) {
                *failure = path + QStringLiteral(" is missing: install ") + name
                    + QStringLiteral(" (tools/setup test installs it)");
                return {};
            }
            for (const QString& file : files) {
                const QString source = info.isDir() ? QDir(path).filePath(file) : path;
                QFile::link(source, linked + u'/' + file);
            }
        }
    }
    const QString configuration = folder.filePath(QStringLiteral("fonts.conf"));
    QFile file(configuration);
    const QByteArray text = "<?xml version=\"1.0\"?>\n"
                            "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                            "<fontconfig>\n  <dir>"
        + folder.filePath(QStringLiteral("fonts")).toUtf8() + "</dir>\n  <cachedir>"
        + folder.filePath(QStringLiteral("cache")).toUtf8()
        + "</cachedir>\n"
          "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n</fontconfig>\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        *failure = configuration + QStringLiteral(": ") + file.errorString();
        return {};
    }
    return configuration;
}

// The tests of the faces the system gives the forms, run again for each set of faces. Every width
// a box may have is tried in every face the test's packages install in the run of the test itself.
const QStringList& testsOfTheFacesGiven()
{
    static const QStringList tests{QStringLiteral("theWindowsBoxesFollowTheRule"),
        QStringLiteral("eachInstalledFixedPitchFaceFollowsTheRule"),
        QStringLiteral("windowsFacesNameOneInstalledStandIn")};
    return tests;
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

    // The face the system gives, as the window sets it up: both boxes alike, and the rule holds in
    // each, as drawn.
    void theWindowsBoxesFollowTheRule()
    {
        start();
        QLineEdit* const box = MainWnd->Text;
        QCOMPARE(MainWnd->Predloha->font(), box->font());
        QCOMPARE(MainWnd->Predloha->size(), box->size());
        QCOMPARE(box->width(), 646);
        const QFont chosen = box->font();
        qInfo("the boxes show \"%s\" %s at %d px, %s hinting, scale %.2f",
            qPrintable(QFontInfo(chosen).family()), qPrintable(versionOf(chosen)),
            chosen.pixelSize(),
            chosen.hintingPreference() == QFont::PreferFullHinting ? "full" : "default",
            box->devicePixelRatioF());
        checkTheBoxRule(*box, formsBoxFace(), chosen);
        QVERIFY(showsALongestLineWhole(*MainWnd->Predloha, chosen));
        QVERIFY(firstCharacterStays(box, QString(kLongestLine, u'ť')));
    }

    // The same rule in each fixed-pitch face that may stand in for "Courier New" and that the
    // system has, fitted to the typing box.
    void eachInstalledFixedPitchFaceFollowsTheRule_data()
    {
        QTest::addColumn<QString>("face");
        for (const QString& face : fixedPitchFaces()) {
            if (faceInstalled(face))
                QTest::newRow(qPrintable(face)) << face;
        }
    }

    void eachInstalledFixedPitchFaceFollowsTheRule()
    {
        QFETCH(QString, face);
        start();
        QLineEdit* const box = MainWnd->Text;
        QFont font(face);
        font.setPixelSize(kFormPixels);
        font.setBold(true);
        QCOMPARE(QFontInfo(font).family(), face);
        const QFont chosen = fittedBoxFont(*box, font, kLongestLine);
        qInfo("%s %s: %d px, %s hinting", qPrintable(face), qPrintable(versionOf(font)),
            chosen.pixelSize(),
            chosen.hintingPreference() == QFont::PreferFullHinting ? "full" : "default");
        checkTheBoxRule(*box, font, chosen);
        checkTheLargestHeight(*box, font, fittedFont(*box, font, kLongestLine));
    }

    // Boxes fitted one after another each get the height their own face and width need: one of
    // the same face and width as the box before takes the same height, one of another width or
    // face is measured for itself.
    void eachBoxIsFittedForItsOwnWidthAndFace_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<int>("width");
        QFont sans = windowsFont("MS Sans Serif", kFormPixels);
        sans.setBold(true);
        QFont regular = formsBoxFace();
        regular.setBold(false);
        QTest::newRow("the form's box") << formsBoxFace() << 646;
        QTest::newRow("the same again") << formsBoxFace() << 646;
        QTest::newRow("narrower") << formsBoxFace() << 420;
        QTest::newRow("the form's width again") << formsBoxFace() << 646;
        QTest::newRow("another face") << sans << 646;
        QTest::newRow("bold off") << regular << 646;
    }

    void eachBoxIsFittedForItsOwnWidthAndFace()
    {
        QFETCH(QFont, font);
        QFETCH(int, width);
        QWidget window;
        auto* box = new QLineEdit(&window);
        box->setGeometry(8, 40, width, 39);
        checkTheLargestHeight(*box, font, fittedFont(*box, font, kLongestLine));
    }

    // Every width a box may have, in each fixed-pitch face that may stand in for "Courier New" and
    // that the system has (where the face's own tables settle most heights without measuring each
    // character), and in the forms' face of many advances: the height chosen is the largest at
    // which the line is drawn whole.
    void theHeightChosenIsTheLargestThatFits_data()
    {
        QTest::addColumn<QFont>("font");
        for (const QString& face : fixedPitchFaces()) {
            if (!faceInstalled(face))
                continue;
            QFont font(face);
            font.setPixelSize(kFormPixels);
            QTest::newRow(qPrintable(face)) << font;
            font.setBold(true);
            QTest::newRow(qPrintable(face + QStringLiteral(", bold"))) << font;
        }
        QFont sans = windowsFont("MS Sans Serif", kFormPixels);
        sans.setBold(true);
        QTest::newRow("the forms' face, bold") << sans;
    }

    void theHeightChosenIsTheLargestThatFits()
    {
        QFETCH(QFont, font);
        QWidget window;
        auto* box = new QLineEdit(&window);
        for (int width = 160; width <= 700; width += 9) {
            box->resize(width, 39);
            checkTheLargestHeight(*box, font, fittedFont(*box, font, kLongestLine));
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The forms' Windows faces name one face: the Windows face where the system has it, otherwise
    // the first of its Debian stand-ins that the system has, and that face is the one drawn.
    void windowsFacesNameOneInstalledStandIn_data()
    {
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QStringList>("standIns");
        QTest::addColumn<bool>("fixedPitch");
        QTest::newRow("MS Sans Serif")
            << "MS Sans Serif" << QStringList{QStringLiteral("Liberation Sans")} << false;
        QTest::newRow("Courier New")
            << "Courier New"
            << QStringList{QStringLiteral("Liberation Mono"), QStringLiteral("Cousine"),
                   QStringLiteral("DejaVu Sans Mono")}
            << true;
    }

    void windowsFacesNameOneInstalledStandIn()
    {
        QFETCH(QString, windows);
        QFETCH(QStringList, standIns);
        QFETCH(bool, fixedPitch);
        const QFont font = windowsFont(windows.toLatin1().constData(), 11);
        QCOMPARE(font.pixelSize(), 11);
        const QStringList installed = QFontDatabase::families();
        QStringList candidates = standIns;
        candidates.prepend(windows);
        const auto first = std::find_if(candidates.cbegin(), candidates.cend(),
            [&installed](const QString& face) { return installed.contains(face); });
        const QString expected = first == candidates.cend() ? standIns.first() : *first;
        QCOMPARE(font.families(), QStringList{expected});
        if (first != candidates.cend())
            QCOMPARE(QFontInfo(font).family(), expected);
        // Fixed pitch as the boxes need it: every printable character of code page 1250 takes one
        // advance (a face's own flag for it may say otherwise where a few glyphs beyond are wider).
        if (fixedPitch) {
            const QFontMetricsF metrics(font);
            for (const QChar c : printableCharacters())
                QCOMPARE(metrics.horizontalAdvance(c), metrics.horizontalAdvance(u'M'));
        }
    }

    // The tests of the faces given once more for each set of faces that a Debian 12 desktop may
    // have, each in a run of its own whose font configuration gives those faces alone
    // (fontconfig's configuration is read once, before the first font): the face the boxes show,
    // the one name the forms' faces have, and the rule in every fixed-pitch face of the set.
    void theRuleHoldsInEachDesktopFontSet_data()
    {
        QTest::addColumn<QStringList>("packages");
        QTest::addColumn<QString>("face"); // the face the boxes show, and the start of its version
        QTest::newRow("fonts-liberation")
            << QStringList{"fonts-liberation"} << "\"Liberation Mono\" 1.";
        QTest::newRow("fonts-liberation2")
            << QStringList{"fonts-liberation2"} << "\"Liberation Mono\" 2.";
        QTest::newRow("both Liberations")
            << QStringList{"fonts-liberation", "fonts-liberation2"} << "\"Liberation Mono\" ";
        QTest::newRow("fonts-dejavu-core")
            << QStringList{"fonts-dejavu-core"} << "\"DejaVu Sans Mono\" ";
        QTest::newRow("fonts-dejavu-core, fonts-noto-mono")
            << QStringList{"fonts-dejavu-core", "fonts-noto-mono"} << "\"DejaVu Sans Mono\" ";
        QTest::newRow("fonts-dejavu-core, fonts-freefont-ttf")
            << QStringList{"fonts-dejavu-core", "fonts-freefont-ttf"} << "\"DejaVu Sans Mono\" ";
        QTest::newRow("fonts-dejavu-core, fonts-croscore")
            << QStringList{"fonts-dejavu-core", "fonts-croscore"} << "\"Cousine\" ";
        // fontconfig's own choice for a stand-in that is missing.
        QTest::newRow("fonts-croscore") << QStringList{"fonts-croscore"} << "\"Cousine\" ";
        QTest::newRow("fonts-freefont-ttf") << QStringList{"fonts-freefont-ttf"} << "\"FreeMono\" ";
        QTest::newRow("fonts-noto-mono") << QStringList{"fonts-noto-mono"} << "\"Noto Sans Mono\" ";
        QTest::newRow("all of them") << QStringList{"fonts-liberation", "fonts-liberation2",
            "fonts-dejavu-core", "fonts-noto-mono", "fonts-freefont-ttf", "fonts-croscore"}
                                     << "\"Liberation Mono\" ";
    }

    void theRuleHoldsInEachDesktopFontSet()
    {
        QFETCH(QStringList, packages);
        QFETCH(QString, face);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QString failure;
        const QString configuration
            = writeFontConfiguration(QDir(folder.path()), packages, &failure);
        QVERIFY2(!configuration.isEmpty(), qPrintable(failure));

        // The user's own faces and settings stay out: fontconfig's rules look for them in the
        // home folder.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), configuration);
        environment.insert(QStringLiteral("HOME"), folder.path());
        environment.insert(
            QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
        environment.insert(
            QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
        environment.insert(
            QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
        QProcess run;
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(), testsOfTheFacesGiven());
        QVERIFY(run.waitForFinished(300000));
        const QString output = QString::fromUtf8(run.readAll());
        // What failed in the run, with where.
        QString failures;
        for (const QString& line : output.split(u'\n')) {
            if (line.startsWith(QLatin1String("FAIL!")) || line.contains(QLatin1String("Loc: [")))
                failures += line + u'\n';
        }
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
            qPrintable(failures.isEmpty() ? output : failures));
        QVERIFY2(output.contains(QRegularExpression(
                     QStringLiteral("Totals: \\d+ passed, 0 failed, 0 skipped"))),
            qPrintable(output));
        const QRegularExpressionMatch shown
            = QRegularExpression(QStringLiteral("the boxes show (.*)")).match(output);
        QVERIFY2(shown.hasMatch(), qPrintable(output));
        qInfo("%s", qPrintable(shown.captured(1)));
        QVERIFY2(shown.captured(1).startsWith(face), qPrintable(shown.captured(1)));
    }
};

QTEST_MAIN(TestBoxFont)
#include "tst_boxfont.moc"
