/*
 * Checks the gauge widget from two sides: what it tells assistive technology and what it paints.
 * Setup installs an update handler that appends value changes to one shared list, which a test
 * must clear before counting its own. The accessibility tests query the gauge's interface and
 * compare it with the progress held. The drawing tests grab the widget into an image, split its
 * inside at the column where the bar should end, and compare the colours on either side.
 */
#include "widgets/Gauge.h"

#include "widgets/Accessibility.h"

#include "AccessibilityOn.h"

#include <QAccessible>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QTest>

namespace {

const QColor kNavy(0, 0, 128);
// The channel-wise inverse of navy, 255-0, 255-0, 255-128 = 127, so it is the ink expected where
// text lies over a navy bar.
const QColor kLightYellow(255, 255, 127);

// The colours found in one column range of the inner area, with how often each occurs.
QMap<QRgb, int> coloursIn(const QImage& image, int fromX, int toX)
{
    // The top and bottom rows are skipped as frame, and `toX` is exclusive, so equal bounds give
    // an empty map. The mask drops alpha, so keys compare with plain 0xRRGGBB values.
    QMap<QRgb, int> colours;
    for (int y = 1; y < image.height() - 1; ++y) {
        for (int x = fromX; x < toX; ++x)
            ++colours[image.pixel(x, y) & 0xFFFFFF];
    }
    return colours;
}

// The values of the value changes told to screen readers, in order.
QList<int>& toldValues()
{
    static QList<int> values;
    return values;
}

void recordValueChange(QAccessibleEvent* event)
{
    // The type check makes the downcast valid: Qt reports value changes with
    // QAccessibleValueChangeEvent.
    if (event->type() == QAccessible::ValueChanged)
        toldValues().append(static_cast<QAccessibleValueChangeEvent*>(event)->value().toInt());
}

} // namespace

// Draws the gauge and looks at its pixels: the frame, the two parts and the text over them.
class TestGauge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this first, and each `_data` slot before the test of the same name, which then
    // runs once per row.
    void initTestCase();
    void readsAsAProgressBar_data();
    void readsAsAProgressBar();
    void tellsOfEachChangeOnce_data();
    void tellsOfEachChangeOnce();
    void keepsItsOwnInterface();
    void holdsItsRange_data();
    void holdsItsRange();
    void drawsBarAndInvertedText_data();
    void drawsBarAndInvertedText();
    void otherColoursInvertTheText();
};

void TestGauge::initTestCase()
{
    QAccessible::installUpdateHandler(recordValueChange);
    // A failure here makes QtTest skip the tests, which would otherwise wait for events that
    // inactive accessibility need not produce.
    QVERIFY(QAccessible::isActive());
}

void TestGauge::readsAsAProgressBar_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << 0 << "0%";
    QTest::newRow("37") << 37 << 37 << "37%";
    QTest::newRow("100") << 100 << 100 << "100%";
    QTest::newRow("above 100") << 250 << 100 << "100%";
    QTest::newRow("below 0") << -1 << 0 << "0%";
}

// A screen reader reads what the gauge draws: the value, and the text over the bar.
void TestGauge::readsAsAProgressBar()
{
    QFETCH(int, value);
    QFETCH(int, current);
    QFETCH(QString, text);
    TGauge gauge;
    gauge.setAccessibleName(QStringLiteral("Presnosť"));
    gauge.setProgress(value);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&gauge);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::ProgressBar);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Presnosť"));
    QCOMPARE(accessible->text(QAccessible::Value), text);
    QCOMPARE(gauge.percentText(), text);
    QVERIFY(!accessible->state().focusable);
    QAccessibleValueInterface* values = accessible->valueInterface();
    QVERIFY(values);
    QCOMPARE(values->currentValue().toInt(), current);
    QCOMPARE(values->minimumValue().toInt(), 0);
    QCOMPARE(values->maximumValue().toInt(), 100);
    // It only displays: a screen reader cannot move it.
    values->setCurrentValue(5);
    // No row expects 5, so a gauge that obeyed the call would fail in every row.
    QCOMPARE(gauge.progress(), current);
}

void TestGauge::tellsOfEachChangeOnce_data()
{
    QTest::addColumn<QList<int>>("set");
    QTest::addColumn<QList<int>>("told");
    QTest::newRow("each change") << QList<int>{98, 97, 100} << QList<int>{98, 97, 100};
    QTest::newRow("the same again") << QList<int>{50, 50, 50} << QList<int>{50};
    // 120 is held at 100 and told; 100 changes nothing; -4 is held at 0 and told; the two zeros
    // change nothing. Two tellings remain of five calls.
    QTest::newRow("held at the limits") << QList<int>{120, 100, -4, 0, 0} << QList<int>{100, 0};
}

void TestGauge::tellsOfEachChangeOnce()
{
    QFETCH(QList<int>, set);
    QFETCH(QList<int>, told);
    TGauge gauge;
    // Starts from 1, which no row sets, so each row's first value is a real change. The list is
    // cleared afterwards to leave this change out.
    gauge.setProgress(1);
    toldValues().clear();
    for (const int value : set)
        gauge.setProgress(value);
    QCOMPARE(toldValues(), told);
}

// A screen reader holds on to the interface it was given: renewing keeps ours, and only an
// interface Qt made before ours is replaced.
void TestGauge::keepsItsOwnInterface()
{
    TGauge gauge;
    QAccessibleInterface* first = QAccessible::queryAccessibleInterface(&gauge);
    const QAccessible::Id id = QAccessible::uniqueId(first);
    renewAccessibleInterface(&gauge);
    QCOMPARE(QAccessible::queryAccessibleInterface(&gauge), first);
    // The id must still lead to the same object, since a screen reader may hold the id instead of
    // the pointer.
    QCOMPARE(QAccessible::accessibleInterface(id), first);
}

void TestGauge::holdsItsRange_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("held");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("50") << 50 << 50;
    QTest::newRow("100") << 100 << 100;
    QTest::newRow("below 0") << -5 << 0;
    QTest::newRow("lowest int") << std::numeric_limits<int>::min() << 0;
    QTest::newRow("above 100") << 150 << 100;
}

void TestGauge::holdsItsRange()
{
    QFETCH(int, value);
    QFETCH(int, held);
    TGauge gauge;
    // 37 is no row's expected value, so a second call that was ignored would show.
    gauge.setProgress(37);
    gauge.setProgress(value);
    QCOMPARE(gauge.progress(), held);
}

void TestGauge::drawsBarAndInvertedText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("barWidth"); // of the 175 inner pixels
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << 0 << "0%";
    // The width is rounded down: 175 * 50 / 100 = 87.5 gives 87, and 1% gives 1.75, so 1.
    QTest::newRow("50") << 50 << 87 << "50%";
    QTest::newRow("100") << 100 << 175 << "100%";
    QTest::newRow("-5 shows as 0") << -5 << 0 << "0%";
    QTest::newRow("1") << 1 << 1 << "1%";
}

void TestGauge::drawsBarAndInvertedText()
{
    QFETCH(int, value);
    QFETCH(int, barWidth);
    QFETCH(QString, text);

    TGauge gauge;
    // 175 inner columns plus a one-pixel frame on each side; the frame is then columns 0 and 176,
    // rows 0 and 16.
    gauge.resize(177, 17);
    gauge.setForeColor(kNavy);
    gauge.setBackColor(Qt::white);
    // Without antialiasing every pixel is exactly one of the four colours.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    gauge.setFont(font);
    gauge.setProgress(value);
    const QImage image = gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(177, 17));

    for (int x = 0; x < image.width(); ++x) {
        QCOMPARE(QColor(image.pixel(x, 0)), QColor(Qt::black));
        QCOMPARE(QColor(image.pixel(x, 16)), QColor(Qt::black));
    }
    for (int y = 0; y < image.height(); ++y) {
        QCOMPARE(QColor(image.pixel(0, y)), QColor(Qt::black));
        QCOMPARE(QColor(image.pixel(176, y)), QColor(Qt::black));
    }

    // First column after the bar. At 50% it is 88: the bar covers 1 to 87, the ground 88 to 175.
    // At 0% the bar's map is empty, at 100% the ground's.
    const int split = 1 + barWidth;
    const QMap<QRgb, int> bar = coloursIn(image, 1, split);
    const QMap<QRgb, int> ground = coloursIn(image, split, 176);
    for (auto it = bar.begin(); it != bar.end(); ++it)
        QVERIFY2(
            it.key() == (kNavy.rgb() & 0xFFFFFF) || it.key() == (kLightYellow.rgb() & 0xFFFFFF),
            qPrintable(QColor(it.key()).name()));
    for (auto it = ground.begin(); it != ground.end(); ++it)
        QVERIFY2(it.key() == 0xFFFFFF || it.key() == 0x000000, qPrintable(QColor(it.key()).name()));

    // The text is there, in the ink of the part it stands on, and centred.
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    const int textLeft = 1 + (175 - textWidth) / 2;
    const int inkOnBar = bar.value(kLightYellow.rgb() & 0xFFFFFF);
    const int inkOnGround = ground.value(0x000000);
    QVERIFY(inkOnBar + inkOnGround > 20);
    // Ink is expected on the bar only if it reaches more than two pixels into the text; the margin
    // allows for blank space at the glyphs' edges. The next check mirrors this for the ground.
    QCOMPARE(inkOnBar > 0, split > textLeft + 2);
    QCOMPARE(inkOnGround > 0, split < textLeft + textWidth - 2);
    int minX = image.width();
    int maxX = -1;
    for (int y = 1; y < 16; ++y) {
        for (int x = 1; x < 176; ++x) {
            const QRgb c = image.pixel(x, y) & 0xFFFFFF;
            if (c == 0x000000 || c == (kLightYellow.rgb() & 0xFFFFFF)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
        }
    }
    // Column 88 is the middle of 1 to 175. This relies on the earlier check that ink exists: with
    // none, the starting values 177 and -1 would also average to 88.
    QVERIFY(std::abs((minX + maxX) / 2 - 88) <= 3);
}

void TestGauge::otherColoursInvertTheText()
{
    TGauge gauge;
    gauge.resize(100, 30);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    font.setStyleStrategy(QFont::NoAntialias);
    gauge.setFont(font);
    gauge.setForeColor(Qt::red);
    gauge.setBackColor(Qt::blue);
    gauge.setProgress(50);
    const QImage image = gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The inside is 98 columns wide, so 50% fills 49, columns 1 to 49, and the centred text
    // straddles the split.
    const QMap<QRgb, int> bar = coloursIn(image, 1, 50);
    const QMap<QRgb, int> ground = coloursIn(image, 50, 99);
    // QMap returns its keys in ascending order, so the lists must be sorted by number, not by bar
    // and ink. Exact equality also rules out any blended colour.
    QCOMPARE(bar.keys(), (QList<QRgb>{0x00FFFF, 0xFF0000})); // cyan on red
    QCOMPARE(ground.keys(), (QList<QRgb>{0x0000FF, 0xFFFF00})); // yellow on blue
}

int main(int argc, char** argv)
{
    return AccessibilityOn::exec<TestGauge>(argc, argv);
}
#include "tst_gauge.moc"
