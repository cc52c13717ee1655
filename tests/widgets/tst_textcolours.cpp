// The contrast of two colours, the text colour for a fixed ground and a fixed text colour made to
// read on a ground the desktop's scheme gives.

#include "widgets/Colours.h"

#include <QTest>

class TestTextColours : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void contrast_data()
    {
        QTest::addColumn<QColor>("first");
        QTest::addColumn<QColor>("second");
        QTest::addColumn<double>("expected");
        // The figures of WCAG 2's definitions: (L1 + 0.05) / (L2 + 0.05), with the luminance of
        // red 0.2126, of navy 0.0722 x 0.2159 and of #efefef 0.8632.
        QTest::newRow("black, white") << QColor(0, 0, 0) << QColor(255, 255, 255) << 21.0;
        QTest::newRow("white, black") << QColor(255, 255, 255) << QColor(0, 0, 0) << 21.0;
        QTest::newRow("the same") << QColor(50, 50, 50) << QColor(50, 50, 50) << 1.0;
        QTest::newRow("black on red") << QColor(0, 0, 0) << QColor(255, 0, 0) << 5.252;
        QTest::newRow("navy on Fusion's window")
            << QColor(0, 0, 128) << QColor(0xef, 0xef, 0xef) << 13.92;
    }

    void contrast()
    {
        QFETCH(QColor, first);
        QFETCH(QColor, second);
        QFETCH(double, expected);
        QVERIFY2(qAbs(contrastRatio(first, second) - expected) < 0.01,
            qPrintable(QString::number(contrastRatio(first, second))));
    }

    void textOnAFixedGround_data()
    {
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<QColor>("text");
        QTest::newRow("yellow") << QColor(255, 255, 0) << QColor(0, 0, 0);
        QTest::newRow("red") << QColor(255, 0, 0) << QColor(0, 0, 0);
        QTest::newRow("white") << QColor(255, 255, 255) << QColor(0, 0, 0);
        QTest::newRow("navy") << QColor(0, 0, 128) << QColor(255, 255, 255);
        QTest::newRow("dark grey") << QColor(0x32, 0x32, 0x32) << QColor(255, 255, 255);
    }

    void textOnAFixedGround()
    {
        QFETCH(QColor, ground);
        QFETCH(QColor, text);
        QCOMPARE(textColourOn(ground), text);
    }

    void fixedTextOnTheSchemesGround_data()
    {
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<bool>("kept");
        QTest::newRow("navy on light grey")
            << QColor(0, 0, 128) << QColor(0xef, 0xef, 0xef) << true;
        QTest::newRow("blue on light grey")
            << QColor(0, 0, 255) << QColor(0xef, 0xef, 0xef) << true;
        QTest::newRow("navy on dark grey")
            << QColor(0, 0, 128) << QColor(0x32, 0x32, 0x32) << false;
        QTest::newRow("blue on dark grey")
            << QColor(0, 0, 255) << QColor(0x32, 0x32, 0x32) << false;
        QTest::newRow("navy on black") << QColor(0, 0, 128) << QColor(0, 0, 0) << false;
        QTest::newRow("yellow on white") << QColor(255, 255, 0) << QColor(255, 255, 255) << false;
        QTest::newRow("red on light grey")
            << QColor(255, 0, 0) << QColor(0xef, 0xef, 0xef) << false;
    }

    void fixedTextOnTheSchemesGround()
    {
        QFETCH(QColor, ink);
        QFETCH(QColor, ground);
        QFETCH(bool, kept);
        const QColor readable = readableOn(ink, ground);
        if (kept) {
            QCOMPARE(readable, ink);
            return;
        }
        // Changed, it reads well and keeps its hue.
        QVERIFY2(contrastRatio(readable, ground) >= kToneTextContrast, qPrintable(readable.name()));
        QCOMPARE(readable.toHsl().hslHue(), ink.toHsl().hslHue());
        // Only as far as it takes: one step of lightness less would not be enough.
        const QColor hsl = readable.toHsl();
        const int back = hsl.lightness() + (hsl.lightness() > ink.toHsl().lightness() ? -1 : 1);
        QVERIFY(contrastRatio(QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), back), ground)
            < kToneTextContrast);
    }
};

QTEST_MAIN(TestTextColours)
#include "tst_textcolours.moc"
