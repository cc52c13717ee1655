#pragma once

// The Windows virtual-key codes of the seven editing keys, which never count as errors: the
// typing exercise tells them apart by these codes, and the key mapping (system/KeyCodes) gives
// them to the Qt keys they stand for.

#include <cstdint>

namespace VirtualKey {
inline constexpr std::uint16_t Back = 0x08;
inline constexpr std::uint16_t Return = 0x0D;
inline constexpr std::uint16_t Left = 0x25;
inline constexpr std::uint16_t Up = 0x26;
inline constexpr std::uint16_t Right = 0x27;
inline constexpr std::uint16_t Down = 0x28;
inline constexpr std::uint16_t Delete = 0x2E;
} // namespace VirtualKey
