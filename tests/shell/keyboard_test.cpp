// The keyboard ring, the extended-key table and key injection, driven
// through the window procedure.
#include <gtest/gtest.h>

#include "shell/shell.h"

using namespace plat;

namespace {

// Sends character, key-down and system-key messages to the window procedure, then reads the ring's
// bytes, count and write position straight from the shared shell state. The fixture empties that
// state before each test, because it is global and would otherwise carry over. The last test needs
// no ring: it compares extendedkeycode with a table of expected codes.
struct KeyboardTest : ::testing::Test {
    void SetUp() override {
        shell.kbinpos = shell.kboutpos = shell.kbcount = 0;
        // 0xEE is a byte no test here sends, so a slot still holding it was never written.
        for (auto& b : shell.kbbuf) b = 0xEE;
    }
    static void chr(int c) { ::WNDPROC(graphics.savehWnd, WM_CHAR, WPARAM(c), 0); }
    static void injected(int code) { ::WNDPROC(graphics.savehWnd, WM_KEYDOWN, WPARAM(code), injectmarker); }
};

TEST_F(KeyboardTest, CharactersStopAtNineteenBytes) {
    for (int i = 0; i < 25; ++i) chr('a' + i);
    EXPECT_EQ(shell.kbcount, 19);
    EXPECT_EQ(shell.kbinpos, 19);
    for (int i = 0; i < 19; ++i) EXPECT_EQ(shell.kbbuf[i], 'a' + i) << i;
    EXPECT_EQ(shell.kbbuf[19], 0xEE);
}

// An extended key is stored whole or not at all: with 18 held, one more byte would fit under the
// limit of 19, yet neither the 0 nor the code goes in.
TEST_F(KeyboardTest, ExtendedKeysNeedRoomForTwoBytes) {
    for (int i = 0; i < 17; ++i) chr('x');
    injected(59);  // 17 held: fits
    EXPECT_EQ(shell.kbcount, 19);
    EXPECT_EQ(shell.kbbuf[17], 0);
    EXPECT_EQ(shell.kbbuf[18], 59);

    // Empties the ring again for the second case within the same test.
    SetUp();
    for (int i = 0; i < 18; ++i) chr('x');
    injected(72);  // 18 held: dropped
    EXPECT_EQ(shell.kbcount, 18);
    chr('y');      // a character still fits
    EXPECT_EQ(shell.kbcount, 19);
    EXPECT_EQ(shell.kbbuf[18], 'y');
}

TEST_F(KeyboardTest, WritePositionWrapsAfterNineteen) {
    // An empty ring positioned at index 18: the pair fills the last two slots, 18 and 19, and the
    // write position wraps to 0 for 'q'.
    shell.kbinpos = 18;
    shell.kboutpos = 18;
    injected(83);
    EXPECT_EQ(shell.kbbuf[18], 0);
    EXPECT_EQ(shell.kbbuf[19], 83);
    EXPECT_EQ(shell.kbinpos, 0);
    chr('q');
    EXPECT_EQ(shell.kbbuf[0], 'q');
    EXPECT_EQ(shell.kbinpos, 1);
    EXPECT_EQ(shell.kbcount, 3);
}

TEST_F(KeyboardTest, SystemF10StoresSixtyEightAndOtherSystemKeysAreIgnored) {
    ::WNDPROC(graphics.savehWnd, WM_SYSKEYDOWN, VK_F10, 0);
    EXPECT_EQ(shell.kbcount, 2);
    EXPECT_EQ(shell.kbbuf[0], 0);
    EXPECT_EQ(shell.kbbuf[1], 68);
    ::WNDPROC(graphics.savehWnd, WM_SYSKEYDOWN, 'X', KF_ALTDOWN);
    EXPECT_EQ(shell.kbcount, 2);
}

TEST_F(KeyboardTest, KeysWithoutExtendedCodeStoreNothing) {
    ::WNDPROC(graphics.savehWnd, WM_KEYDOWN, VK_RETURN, 0);
    ::WNDPROC(graphics.savehWnd, WM_KEYDOWN, VK_F11, 0);
    EXPECT_EQ(shell.kbcount, 0);
}

struct KeyCase {
    int vk;
    // Expected codes; 0 means the key has no extended code.
    int plain, ctrl, shift;
};

TEST(ExtendedKeyTable, PlainCtrlAndShift) {
    const KeyCase cases[] = {
        {VK_F1, 59, 94, 84},    {VK_F1 + 4, 63, 98, 88},     {VK_F10, 68, 103, 93}, {VK_HOME, 71, 119, 71},
        {VK_UP, 72, 72, 72},    {VK_PRIOR, 73, 132, 73}, {VK_LEFT, 75, 115, 75}, {VK_RIGHT, 77, 116, 77},
        {VK_END, 79, 117, 79},  {VK_DOWN, 80, 80, 80},   {VK_NEXT, 81, 118, 81}, {VK_INSERT, 82, 82, 82},
        {VK_DELETE, 83, 83, 83}, {VK_F11, 0, 0, 0},      {'A', 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extendedkeycode(c.vk, false, false), c.plain) << c.vk;
        EXPECT_EQ(extendedkeycode(c.vk, true, false), c.ctrl) << c.vk;
        EXPECT_EQ(extendedkeycode(c.vk, false, true), c.shift) << c.vk;
        EXPECT_EQ(extendedkeycode(c.vk, true, true), c.ctrl) << c.vk;  // Ctrl wins
    }
}

}  // namespace
