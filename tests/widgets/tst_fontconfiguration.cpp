// The font configuration read ahead on a thread of its own, as the program does while it connects
// to its display, is the one Qt's fonts come from: once wait() has returned, the configuration file
// may be gone and the fonts, and what the file says of them, are all there.

#include "widgets/Fonts.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> configurationFolder;
TFontConfigurationReader* reader = nullptr;

QString configurationFile()
{
    return configurationFolder->filePath(QStringLiteral("fonts.conf"));
}

} // namespace

class TestFontConfiguration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fontsComeFromTheConfigurationReadAhead()
    {
        reader->wait();
        QVERIFY(QFile::remove(configurationFile()));
        const QStringList families = QFontDatabase::families();
        QVERIFY(families.contains(QStringLiteral("Liberation Sans")));
        QCOMPARE(QFontInfo(windowsFont("MS Sans Serif", 11)).family(),
            QStringLiteral("Liberation Sans"));
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Vetrink Test Face"))).family(),
            QStringLiteral("DejaVu Sans Mono"));
    }
};

int main(int argc, char** argv)
{
    // The system's configuration, through a file of the test's own that can be taken away, with
    // one name of its own that only this file gives a face.
    configurationFolder = std::make_unique<QTemporaryDir>();
    QFile configuration(configurationFile());
    if (!configuration.open(QIODevice::WriteOnly)
        || configuration.write("<?xml version=\"1.0\"?>\n<fontconfig>\n"
                               "  <alias binding=\"same\"><family>Vetrink Test Face</family>\n"
                               "    <prefer><family>DejaVu Sans Mono</family></prefer></alias>\n"
                               "  <include>/etc/fonts/fonts.conf</include>\n</fontconfig>\n")
            < 0)
        return 1;
    configuration.close();
    ::setenv("FONTCONFIG_FILE", configurationFile().toLocal8Bit().constData(), 1);

    TFontConfigurationReader fonts;
    reader = &fonts;
    QApplication application(argc, argv);
    TestFontConfiguration test;
    const int status = QTest::qExec(&test, argc, argv);
    reader = nullptr;
    return status;
}

#include "tst_fontconfiguration.moc"
