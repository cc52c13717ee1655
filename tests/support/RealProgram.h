#pragma once

#include "FileBytes.h"
#include "SourcePlace.h"
#include "StuckProcess.h"
#include "XvfbServer.h"

#include <QPoint>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A word list of one word, so that every template line is known: the word five times.
inline const QByteArray kOneWordList = "Abcdefg\r\n";
inline const QString kOneWordLine = QStringLiteral("Abcdefg Abcdefg Abcdefg Abcdefg Abcdefg");

// A folder of its own for runs of the program just built: the program is copied in, so that it
// writes its settings file here, beside itself, and it is started here, so that it reads the word
// list here.
class ProgramFolder {
public:
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    QString program() const { return filePath(QStringLiteral("vetrink")); }

    [[nodiscard]] bool copyProgram() const
    {
        return QFile::copy(QStringLiteral(VETRINK_BIN_DIR "/vetrink"), program());
    }

    // The program, the word list `words` and the settings file `settings`.
    [[nodiscard]] bool prepare(const QByteArray& words, const QByteArray& settings) const
    {
        return copyProgram() && write(QStringLiteral("slovnik.sk"), words)
            && write(QStringLiteral("vetrink.ini"), settings);
    }

    [[nodiscard]] bool write(const QString& name, const QByteArray& bytes) const
    {
        return writeFile(filePath(name), bytes);
    }

    QByteArray read(const QString& name) const { return readFile(filePath(name)); }

private:
    QTemporaryDir m_dir;
};

// The program under test in a process of its own. It is killed when the object goes if it still
// runs, so that a failed check leaves no program behind.
class RealProgram : public QProcess {
public:
    static constexpr int kWait = 30000;

    ~RealProgram() override
    {
        if (state() != QProcess::NotRunning) {
            kill();
            waitForFinished(kWait);
        }
    }

    // Starts `program` in `folder` with no arguments; false when it does not start.
    [[nodiscard]] bool startIn(
        const QString& folder, const QString& program, const QProcessEnvironment& environment)
    {
        setProcessEnvironment(environment);
        setWorkingDirectory(folder);
        start(program, {});
        return waitForStarted(kWait);
    }
};

// The centre of the results dialog's OK, in the dialog: it lies at 80, 144 and measures 75 x 25.
inline constexpr QPoint kResultsOk(117, 156);

// "Súbor", then the last command of its menu, "Skončiť", chosen with the mouse and the keys.
inline void chooseSkoncit(
    XvfbServer& x, const QString& mainWindow, SourcePlace where = SourcePlace::current())
{
    x.click(x.windowPlace(mainWindow, where) + QPoint(20, 8), where);
    x.keys({QStringLiteral("Up"), QStringLiteral("Return")}, 100, where);
}
