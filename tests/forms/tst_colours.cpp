// Every text of every window reads on what is behind it under the light scheme, a dark one and two
// high-contrast ones. Each window is grabbed as it is drawn, and once more for each of its texts
// with that text's ink made transparent: the pixels that differ are the text's, and the strongest
// of them must stand out from the pixel behind it by at least 4.5:1. The gauge draws its own fixed
// colours; its text is measured against the most common colour of each of its two parts.

#include "MainWindowFixture.h"
#include "RealProgram.h"
#include "TextContrast.h"

#include "components/UrlLabel.h"
#include "widgets/Colours.h"
#include "widgets/Gauge.h"
#include "widgets/SpinEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPalette>
#include <QRegion>
#include <QStyle>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// The schemes, as a desktop hands them to Qt. The colours of each role, active and disabled.
struct Role {
    QPalette::ColorRole role;
    QRgb active;
    QRgb disabled;
};

QPalette schemePalette(std::initializer_list<Role> roles)
{
    QPalette palette = QApplication::style()->standardPalette();
    for (const Role& role : roles) {
        palette.setColor(QPalette::Active, role.role, QColor(role.active));
        palette.setColor(QPalette::Inactive, role.role, QColor(role.active));
        palette.setColor(QPalette::Disabled, role.role, QColor(role.disabled));
    }
    return palette;
}

// What Qt 6.4's GTK platform theme (qt6-gtk-platformtheme) gives a program under GNOME's dark
// style: QApplication::palette() printed under QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark.
QPalette darkScheme()
{
    return schemePalette({
        {QPalette::Window, 0x323232, 0x323232},
        {QPalette::WindowText, 0xf0f0f0, 0x828282},
        {QPalette::Base, 0x242424, 0x323232},
        {QPalette::AlternateBase, 0x2b2b2b, 0x2b2b2b},
        {QPalette::Text, 0xf0f0f0, 0x828282},
        {QPalette::Button, 0x323232, 0x323232},
        {QPalette::ButtonText, 0xf0f0f0, 0x828282},
        {QPalette::BrightText, 0x4b4b4b, 0x4b4b4b},
        {QPalette::Light, 0x4b4b4b, 0x4b4b4b},
        {QPalette::Midlight, 0x2a2a2a, 0x2a2a2a},
        {QPalette::Mid, 0x262626, 0x262626},
        {QPalette::Dark, 0x212121, 0xbebebe},
        {QPalette::Shadow, 0x191919, 0x252525},
        {QPalette::Highlight, 0x308cc6, 0x919191},
        {QPalette::HighlightedText, 0xf0f0f0, 0xf0f0f0},
        {QPalette::Link, 0x308cc6, 0x308cc6},
        {QPalette::PlaceholderText, 0xf0f0f0, 0xf0f0f0},
    });
}

// A high-contrast scheme of one ground and one ink, as the desktops' high-contrast settings make
// them: white on black, or black on white, with a yellow or a blue for links and the selection.
QPalette highContrastScheme(QRgb ground, QRgb ink, QRgb accent)
{
    return schemePalette({
        {QPalette::Window, ground, ground},
        {QPalette::WindowText, ink, ink},
        {QPalette::Base, ground, ground},
        {QPalette::AlternateBase, ground, ground},
        {QPalette::Text, ink, ink},
        {QPalette::Button, ground, ground},
        {QPalette::ButtonText, ink, ink},
        {QPalette::BrightText, ink, ink},
        {QPalette::Light, ink, ink},
        {QPalette::Midlight, ground, ground},
        {QPalette::Mid, ink, ink},
        {QPalette::Dark, ink, ink},
        {QPalette::Shadow, ink, ink},
        {QPalette::Highlight, accent, accent},
        {QPalette::HighlightedText, ground, ground},
        {QPalette::Link, accent, accent},
        {QPalette::PlaceholderText, ink, ink},
    });
}

enum class Scheme { Light, Dark, HighContrastBlack, HighContrastWhite };

QPalette paletteOf(Scheme scheme)
{
    switch (scheme) {
    case Scheme::Light:
        // Qt's own, as Fusion draws it (the style is pinned in tst_colours.cmake).
        return QApplication::style()->standardPalette();
    case Scheme::Dark:
        return darkScheme();
    case Scheme::HighContrastBlack:
        return highContrastScheme(0x000000, 0xffffff, 0xffff00);
    case Scheme::HighContrastWhite:
        return highContrastScheme(0xffffff, 0x000000, 0x0000c0);
    }
    Q_UNREACHABLE();
}

// What a window shows while it is measured.
enum class Sight {
    Typing, // the main window, a few letters typed right
    WrongKey, // the main window, its typing box red
    Finished, // the main window after the last line, its typing box disabled
    Settings,
    Results,
    About,
    AboutLinkUnderPointer, // the web link turned blue
};

QString textOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    if (const auto* bar = qobject_cast<const QMenuBar*>(widget))
        return bar->actions().isEmpty() ? QString() : bar->actions().first()->text();
    return QString();
}

QImage grabbed(QWidget* window)
{
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A rectangle of a window in the pixels of its grab.
QRect inGrab(const QRect& rect, qreal ratio)
{
    return QRect(
        (QPointF(rect.topLeft()) * ratio).toPoint(), (QSizeF(rect.size()) * ratio).toSize());
}

// Where a widget draws itself in its window's grab: its rectangle without its children's.
QRegion ownArea(const QWidget* widget, const QWidget* window, qreal ratio)
{
    QRegion area(inGrab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()), ratio));
    for (const QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible())
            area -= inGrab(QRect(child->mapTo(window, QPoint(0, 0)), child->size()), ratio);
    }
    return area;
}

// The contrast of the text's strongest pixel with what the same pixel shows without the text;
// 0 when no pixel differs.
double inkContrast(const QImage& withText, const QImage& withoutText, const QRegion& area)
{
    double strongest = 0;
    for (const QRect& rect : area) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QRgb ink = withText.pixel(x, y);
                const QRgb ground = withoutText.pixel(x, y);
                if (ink != ground)
                    strongest = std::max(strongest, contrastRatio(QColor(ink), QColor(ground)));
            }
        }
    }
    return strongest;
}

} // namespace

class TestColours : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> m_fixture;
    QPalette m_original;

    void typeInto(const QString& letters)
    {
        for (const QChar c : letters) {
            const Qt::Key key = c == u' ' ? Qt::Key_Space : Qt::Key(c.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Click, MainWnd->Text, key, QString(c), Qt::NoModifier);
        }
    }

    // Brings the forms to `sight` and returns the window that shows it.
    QWidget* show(Sight sight)
    {
        switch (sight) {
        case Sight::Typing:
            typeInto(kOneWordLine.left(10));
            break;
        case Sight::WrongKey:
            typeInto(QStringLiteral("Abx"));
            break;
        case Sight::Finished:
        case Sight::Results:
            Settings->TextLines->setValue(1);
            typeInto(kOneWordLine);
            if (sight == Sight::Results) {
                Results->show();
                return Results;
            }
            break;
        case Sight::Settings:
            Settings->show();
            return Settings;
        case Sight::About:
        case Sight::AboutLinkUnderPointer:
            About->show();
            if (sight == Sight::AboutLinkUnderPointer) {
                const QPointF at(1, 1);
                QEnterEvent entering(at, at, About->url->mapToGlobal(at));
                QApplication::sendEvent(About->url, &entering);
            }
            return About;
        }
        // The gauge at one half, so that its text stands on both its bar and its ground.
        MainWnd->Correctness->setProgress(50);
        return MainWnd;
    }

private Q_SLOTS:
    void initTestCase() { m_original = QApplication::palette(); }

    void cleanup()
    {
        m_fixture.reset();
        QApplication::setPalette(m_original);
    }

    void everyTextReads_data()
    {
        QTest::addColumn<Scheme>("scheme");
        QTest::addColumn<Sight>("sight");
        const std::pair<const char*, Scheme> schemes[] = {
            {"light", Scheme::Light},
            {"dark", Scheme::Dark},
            {"high contrast black", Scheme::HighContrastBlack},
            {"high contrast white", Scheme::HighContrastWhite},
        };
        const std::pair<const char*, Sight> sights[] = {
            {"main window", Sight::Typing},
            {"main window, wrong key", Sight::WrongKey},
            {"main window, finished", Sight::Finished},
            {"settings", Sight::Settings},
            {"results", Sight::Results},
            {"about", Sight::About},
            {"about, pointer on the link", Sight::AboutLinkUnderPointer},
        };
        for (const auto& [schemeName, scheme] : schemes) {
            for (const auto& [sightName, sight] : sights)
                QTest::addRow("%s, %s", sightName, schemeName) << scheme << sight;
        }
    }

    void everyTextReads()
    {
        QFETCH(Scheme, scheme);
        QFETCH(Sight, sight);
        // The desktop's scheme is in place before the program makes its forms, as at a start.
        QApplication::setPalette(paletteOf(scheme));
        m_fixture = std::make_unique<MainWindowFixture>();
        QVERIFY(m_fixture->startWithWordList(
            kOneWordList.toStdString(), MainWindowFixture::Wait::Exposed));
        QWidget* window = show(sight);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        const QImage shown = grabbed(window);
        const qreal ratio = window->devicePixelRatioF();
        int texts = 0;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            // The program's name in light grey under the boxes is a watermark, a logotype that
            // nobody has to read; its colour is the form's own.
            if (!widget->isVisible() || widget->window() != window || textOf(widget).isEmpty()
                || widget->objectName() == u"vetrink")
                continue;
            const QPalette before = widget->palette();
            QPalette invisible = before;
            for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                invisible.setColor(role, Qt::transparent);
            widget->setPalette(invisible);
            const QImage withoutText = grabbed(window);
            widget->setPalette(before);

            const QString name = widget->objectName().isEmpty()
                ? QString::fromLatin1(widget->metaObject()->className())
                : widget->objectName();
            const double contrast = inkContrast(shown, withoutText, ownArea(widget, window, ratio));
            QVERIFY2(contrast >= kLeastTextContrast,
                qPrintable(QStringLiteral("%1 (\"%2\"): contrast %3:1")
                               .arg(name, textOf(widget))
                               .arg(contrast, 0, 'f', 2)));
            ++texts;
        }
        // Every window has texts to measure; none measured would be a fault of the test.
        QVERIFY(texts >= 3);

        if (window == MainWnd) {
            const TGauge* gauge = MainWnd->Correctness;
            const QRect inner(gauge->mapTo(window, QPoint(1, 1)), gauge->size() - QSize(2, 2));
            const int bar = inner.width() * gauge->progress() / TGauge::MaxValue;
            const QRect barPart = inGrab(inner.adjusted(0, 0, bar - inner.width(), 0), ratio);
            const QRect groundPart = inGrab(inner.adjusted(bar, 0, 0, 0), ratio);
            QVERIFY(strongestContrast(shown, barPart) >= kLeastTextContrast);
            QVERIFY(strongestContrast(shown, groundPart) >= kLeastTextContrast);
        }
    }
};

QTEST_MAIN(TestColours)
#include "tst_colours.moc"
