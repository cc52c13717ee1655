#include "widgets/Pictures.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>

namespace {

QImage paintedAt(Picture picture, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintPicture(painter, QRectF(0, 0, size, size), picture);
    return image;
}

// How many pixels are close to `colour` and fully opaque.
int countOf(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255 && std::abs(c.red() - colour.red()) < 24
                && std::abs(c.green() - colour.green()) < 24
                && std::abs(c.blue() - colour.blue()) < 24)
                ++count;
        }
    }
    return count;
}

} // namespace

// The painted pictures: their ground, their main colours, and icons painted at the size asked.
class TestPictures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pictures_data();
    void pictures();
    void iconPaintsAtTheDeviceResolution_data();
    void iconPaintsAtTheDeviceResolution();
    void windowIconOffersTheSmallSizesOnly();
};

void TestPictures::pictures_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<QColor>("main");
    QTest::addColumn<QColor>("second");
    QTest::newRow("sheet") << Picture::Sheet << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("clock") << Picture::Clock << QColor(Qt::white) << QColor(0, 0, 128);
    QTest::newRow("gear") << Picture::Gear << QColor(128, 128, 128) << QColor(Qt::black);
    QTest::newRow("exit") << Picture::Exit << QColor(Qt::red) << QColor(Qt::white);
    QTest::newRow("info") << Picture::Info << QColor(Qt::blue) << QColor(Qt::white);
    QTest::newRow("program") << Picture::Program << QColor(Qt::blue) << QColor(Qt::yellow);
}

void TestPictures::pictures()
{
    QFETCH(Picture, picture);
    QFETCH(QColor, main);
    QFETCH(QColor, second);
    for (const int size : {16, 32, 64}) {
        const QImage image = paintedAt(picture, size);
        // The corners are ground: transparent, not a colour standing for it.
        for (const QPoint corner :
            {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
            QCOMPARE(image.pixelColor(corner).alpha(), 0);
        // Each colour keeps its share of the picture at every size.
        const int pixels = size * size;
        QVERIFY2(countOf(image, main) * 50 > pixels, qPrintable(QString::number(size)));
        // Thin outlines blend into their neighbours at 16 pixels.
        if (size >= 32)
            QVERIFY2(countOf(image, second) * 200 > pixels, qPrintable(QString::number(size)));
    }
}

void TestPictures::iconPaintsAtTheDeviceResolution_data()
{
    QTest::addColumn<Picture>("picture");
    QTest::newRow("gear") << Picture::Gear;
    QTest::newRow("program") << Picture::Program;
}

void TestPictures::iconPaintsAtTheDeviceResolution()
{
    QFETCH(Picture, picture);
    const QIcon icon = pictureIcon(picture);
    QVERIFY(!icon.isNull());
    const QPixmap twice = icon.pixmap(QSize(16, 16), 2.0);
    QCOMPARE(twice.deviceIndependentSize().toSize(), QSize(16, 16));
    QCOMPARE(twice.size(), QSize(32, 32));
    // Painted at 32 device pixels, not a 16-pixel picture scaled up.
    QImage expected = paintedAt(picture, 32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    expected.setDevicePixelRatio(2.0);
    QCOMPARE(twice.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
    QCOMPARE(icon.pixmap(QSize(48, 48)).size(), QSize(48, 48));
    QVERIFY(!icon.pixmap(QSize(16, 16), QIcon::Disabled).isNull());
}

// A window paints and sends its desktop every size its icon offers as it is made, so the windows'
// icon offers the title-bar and task-bar sizes only; asked for another, it still paints it.
void TestPictures::windowIconOffersTheSmallSizesOnly()
{
    const QIcon icon = programWindowIcon();
    QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}));
    QCOMPARE(pictureIcon(Picture::Program).availableSizes().last(), QSize(256, 256));
    const QImage expected
        = paintedAt(Picture::Program, 48).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(
        icon.pixmap(QSize(48, 48)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
        expected);
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
