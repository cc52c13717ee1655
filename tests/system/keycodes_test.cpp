/*
 * Checks virtualKeyFromQtKey, which turns a Qt key into a Windows virtual-key code, from two
 * sides. Three sets of rows feed one parameterised test and pin exact codes for chosen keys. A
 * sweep over two ranges of key values then checks only that no other key lands on an editing code.
 */
#include "system/KeyCodes.h"

#include <Qt>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace {

struct KeyRow {
    int qtKey;
    std::uint16_t expected;
};

class KeyCodeTable : public testing::TestWithParam<KeyRow> { };

TEST_P(KeyCodeTable, MapsToTheWindowsCode)
{
    EXPECT_EQ(virtualKeyFromQtKey(GetParam().qtKey), GetParam().expected);
}

// Several Qt keys may share one code: Key_Tab and Key_Backtab both give 9, Key_Return and
// Key_Enter both give 13.
INSTANTIATE_TEST_SUITE_P(NamedKeys, KeyCodeTable,
    testing::Values(KeyRow{Qt::Key_Backspace, 8}, KeyRow{Qt::Key_Tab, 9},
        KeyRow{Qt::Key_Backtab, 9}, KeyRow{Qt::Key_Return, 13}, KeyRow{Qt::Key_Enter, 13},
        KeyRow{Qt::Key_Shift, 16}, KeyRow{Qt::Key_Control, 17}, KeyRow{Qt::Key_Alt, 18},
        KeyRow{Qt::Key_Escape, 27}, KeyRow{Qt::Key_Space, 32}, KeyRow{Qt::Key_PageUp, 33},
        KeyRow{Qt::Key_PageDown, 34}, KeyRow{Qt::Key_End, 35}, KeyRow{Qt::Key_Home, 36},
        KeyRow{Qt::Key_Left, 37}, KeyRow{Qt::Key_Up, 38}, KeyRow{Qt::Key_Right, 39},
        KeyRow{Qt::Key_Down, 40}, KeyRow{Qt::Key_Insert, 45}, KeyRow{Qt::Key_Delete, 46}));

INSTANTIATE_TEST_SUITE_P(Ranges, KeyCodeTable,
    testing::Values(KeyRow{Qt::Key_0, 48}, KeyRow{Qt::Key_5, 53}, KeyRow{Qt::Key_9, 57},
        KeyRow{Qt::Key_A, 65}, KeyRow{Qt::Key_M, 77}, KeyRow{Qt::Key_Z, 90},
        KeyRow{Qt::Key_F1, 112}, KeyRow{Qt::Key_F2, 113}, KeyRow{Qt::Key_F3, 114},
        KeyRow{Qt::Key_F4, 115}, KeyRow{Qt::Key_F24, 135}));

// Key_Exclam must give '1' (49); its own character value, 33, is the code expected of Key_PageUp.
INSTANTIATE_TEST_SUITE_P(Characters, KeyCodeTable,
    testing::Values(KeyRow{0xC1 /* Á */, kCharacterKeyCode},
        KeyRow{0x13D /* Ľ */, kCharacterKeyCode}, KeyRow{0x160 /* Š */, kCharacterKeyCode},
        KeyRow{Qt::Key_Dead_Acute, kCharacterKeyCode},
        KeyRow{Qt::Key_Dead_Caron, kCharacterKeyCode}, KeyRow{Qt::Key_Comma, 0xBC},
        KeyRow{Qt::Key_Exclam, '1'}, KeyRow{Qt::Key_unknown, kUnknownKeyCode},
        KeyRow{Qt::Key_VolumeUp, kUnknownKeyCode}));

// Only the seven editing keys of the exercise may come out as editing codes; a wrong mapping of
// any other key would make it take strokes away instead of counting as an error.
TEST(KeyCodes, OnlyTheEditingKeysGiveEditingCodes)
{
    // Seven codes stand against eight Qt keys below, because Return and Enter share 13.
    const std::set<std::uint16_t> editingCodes{8, 13, 37, 38, 39, 40, 46};
    const std::set<int> editingKeys{Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Left,
        Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Delete};
    const auto check = [&](int qtKey) {
        if (editingKeys.count(qtKey) == 0) {
            EXPECT_EQ(editingCodes.count(virtualKeyFromQtKey(qtKey)), 0u) << std::hex << qtKey;
        }
    };
    // Character values passed through unchanged would fail here: '%' is 37, the Left code, and '.'
    // is 46, the Delete code.
    for (int key = 0; key < 0x3000; ++key)
        check(key);
    // The special keys, the dead keys among them.
    for (int key = Qt::Key_Escape; key <= 0x0100ffff; ++key)
        check(key);
}

} // namespace
