#pragma once

#include "core/LineGenerator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A RandomSource that hands out a fixed series of numbers (round and round) and writes down each
// seed and each range asked for, so a test knows exactly which words a line is made of.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<std::uint32_t> script)
        : m_script(std::move(script))
    { }

    std::vector<std::uint32_t> seeds;
    std::vector<std::uint32_t> highests;

    void seed(std::uint32_t value) override
    {
        seeds.push_back(value);
        m_next = 0;
    }
    std::uint32_t draw(std::uint32_t highest) override
    {
        highests.push_back(highest);
        if (m_script.empty())
            return 0;
        const std::uint32_t value = m_script[m_next];
        m_next = (m_next + 1) % m_script.size();
        return value;
    }

private:
    std::vector<std::uint32_t> m_script;
    std::size_t m_next = 0;
};
