// Mapping a Qt key to the Windows virtual-key code by which the typing exercise counts keys.

#pragma once

#include <cstdint>

// The Windows virtual-key code of a Qt key (Qt::Key), as the typing exercise expects it: the
// editing keys and the common keys keep their Windows codes; a key without one gets a code that
// is no editing key.

// Characters outside ASCII (Slovak and other accented letters) come as this code, which Windows
// uses for characters that no key of its own stands for (VK_PACKET).
inline constexpr std::uint16_t kCharacterKeyCode = 0xE7;
// Keys with no Windows counterpart at all.
inline constexpr std::uint16_t kUnknownKeyCode = 0;

std::uint16_t virtualKeyFromQtKey(int qtKey);
