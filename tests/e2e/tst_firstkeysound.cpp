// The first key of a fresh program is a wrong one, pressed and released back to back, while the
// program's sound device takes 100 ms to open: the error sound reaches the device all the same,
// run after run. The device is the tests' file device of tests/data/alsa/asound.conf writing into
// a FIFO that this test reads: the device's open waits for the FIFO's reader, and the test opens
// it only 100 ms after it has seen the program's sound thread begin that open.

#include "MissingTools.h"
#include "RealProgram.h"
#include "XvfbServer.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr auto kOpenTakes = std::chrono::milliseconds(100);

// The samples of the error sound: its "data" chunk, 3724 bytes from offset 44.
QByteArray errorSoundSamples()
{
    return readFile(QStringLiteral(VETRINK_SOURCE_DIR "/resources/sound/error.wav")).mid(44, 3724);
}

// Whether a thread of process `pid` named "vetrink-sound" sleeps in an open (/proc/PID/task/TID/
// syscall names the system call a thread sleeps in).
bool soundThreadIsOpening(qint64 pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (!dir)
        return false;
    bool opening = false;
    while (const dirent* task = ::readdir(dir)) {
        const std::string path = tasks + '/' + task->d_name;
        std::string name;
        std::getline(std::ifstream(path + "/comm"), name);
        long call = -1;
        if (name == "vetrink-sound" && (std::ifstream(path + "/syscall") >> call)
            && call == SYS_openat)
            opening = true;
    }
    ::closedir(dir);
    return opening;
}

// The FIFO that the program's sound device writes into, and the thread that reads it: it waits
// for the program's sound thread to begin opening the device, lets it wait kOpenTakes more and
// then opens the FIFO's reading end, which ends the open, and keeps everything written.
class SlowDevice {
public:
    explicit SlowDevice(const QString& path)
        : m_path(path.toStdString())
    {
        m_made = ::mkfifo(m_path.c_str(), 0600) == 0;
    }
    ~SlowDevice()
    {
        m_finish = true;
        if (m_reader.joinable())
            m_reader.join();
    }
    SlowDevice(const SlowDevice&) = delete;
    SlowDevice& operator=(const SlowDevice&) = delete;

    bool made() const { return m_made; }
    QString deviceName() const
    {
        return QStringLiteral("vetrink_file:FILE=") + QString::fromStdString(m_path);
    }

    void serve(qint64 pid)
    {
        m_reader = std::thread([this, pid] {
            while (!m_finish && !soundThreadIsOpening(pid))
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (m_finish)
                return;
            m_openSeen = true;
            std::this_thread::sleep_for(kOpenTakes);
            const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
            if (fd < 0)
                return;
            char buffer[4096];
            while (!m_finish) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    const std::lock_guard lock(m_mutex);
                    m_bytes.append(buffer, n);
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            ::close(fd);
        });
    }

    // Whether the program's sound thread was seen waiting in the open.
    bool openSeen() const { return m_openSeen; }
    QByteArray bytes() const
    {
        const std::lock_guard lock(m_mutex);
        return m_bytes;
    }

private:
    std::string m_path;
    bool m_made = false;
    std::thread m_reader;
    std::atomic<bool> m_finish{false};
    std::atomic<bool> m_openSeen{false};
    mutable std::mutex m_mutex;
    QByteArray m_bytes;
};

} // namespace

class TestFirstKeySound : public QObject {
    Q_OBJECT

private:
    XvfbServer m_x;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), qPrintable(m_x.errorString())); }

    void firstWrongKeySoundsOnASlowDevice_data()
    {
        QTest::addColumn<int>("run");
        for (int run = 1; run <= 5; ++run)
            QTest::addRow("run %d", run) << run;
    }

    void firstWrongKeySoundsOnASlowDevice()
    {
        ProgramFolder dir;
        QVERIFY(dir.isValid());
        QVERIFY(dir.prepare(kOneWordList, "[Settings]\r\nLines=10\r\nCase=1\r\n"));
        SlowDevice device(dir.filePath(QStringLiteral("device.raw")));
        QVERIFY(device.made());
        QProcessEnvironment env = m_x.environment();
        env.insert(QStringLiteral("ALSA_CONFIG_PATH"),
            QStringLiteral(VETRINK_TEST_DATA_DIR "/alsa/asound.conf"));
        env.insert(QStringLiteral("VETRINK_ALSA_DEVICE"), device.deviceName());
        RealProgram vetrink;
        QVERIFY(vetrink.startIn(dir.path(), dir.program(), env));
        device.serve(vetrink.processId());

        const QString main = m_x.windowByTitle(QStringLiteral("Vetrink"));
        QVERIFY(!main.isEmpty());
        m_x.focus(main);
        // "x" is wrong at the start of "Abcdefg ...": pressed and released with no pause between.
        m_x.keys({QStringLiteral("x")}, 0);

        const QByteArray samples = errorSoundSamples();
        QCOMPARE(samples.size(), 3724);
        QTRY_VERIFY_WITH_TIMEOUT(device.bytes().size() >= samples.size(), 5000);
        QVERIFY(device.openSeen());
        QCOMPARE(device.bytes(), samples);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (!toolsInstalled({"Xvfb", "xdotool"}, "the program cannot be run"))
        return kSkippedTest;
    TestFirstKeySound test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_firstkeysound.moc"
