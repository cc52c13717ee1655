#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// The test sound device of tests/data/alsa/asound.conf (the test's ALSA_CONFIG_PATH): every
// sample played lands raw in a file of its own.
class AlsaFileDevice {
public:
    explicit AlsaFileDevice(const std::string& name)
        : path(testing::TempDir() + "vetrink-" + name + "-" + std::to_string(::getpid()) + ".raw")
    {
        std::remove(path.c_str());
    }
    ~AlsaFileDevice() { std::remove(path.c_str()); }

    std::string deviceName() const { return "vetrink_file:FILE=" + path; }

    long size() const
    {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
    }

    // Waits (a few seconds at most) until `condition` holds; the tests' only waiting.
    static bool waitFor(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    const std::string path;
};
