// The button table, the button statements and the mouse functions, run
// in-process (no window: the table alone).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/console.h"
#include "graphics/graphics.h"
#include "listing/kvasm.h"
#include "shell/shell.h"
#include "support/run.h"
#include "values/values.h"

namespace {

// A run as in a fresh process: the table starts with every slot free.
RunResult runlisting(const std::string& listing) {
    for (buttonlayout& b : shell.mybuttons) b = buttonlayout{};
    wkvimage::Image im;
    std::string err;
    // EXPECT, because gtest's ASSERT macros need a function returning void. After a failed
    // assembly the run still takes place, with the error text in the report.
    EXPECT_TRUE(wkvasm::assembleimage(listing, im, err)) << err;
    return runimage(im);
}

// Writes one BUTTON statement. Columns and rows count from 1. The label is not escaped, so it must
// not contain a quote. The default colours are equal, which selects the swapped text colours
// instead of colour 0.
std::string button(int code, int type, int x, int y, int w, int h, const char* label = "B", int fg = 0, int bg = 0) {
    return "    BUTTON lit \"" + std::string(label) + "\", int " + std::to_string(code) + ", int 0, int " +
           std::to_string(type) + ", int 0, int " + std::to_string(x) + ", int " + std::to_string(y) + ", int " +
           std::to_string(w) + ", int " + std::to_string(h) + ", int " + std::to_string(fg) + ", int " +
           std::to_string(bg) + "\n";
}

// Codes 1 to 20 on rows 1 to 20 fill slots 0 to 19 in order, so code n sits in slot n - 1.
std::string twentybuttons() {
    std::string s;
    for (int i = 1; i <= 20; ++i) s += button(i, 1, 1, i, 5, 1);
    return s;
}

// Without a trap the error ends the run and its number becomes the exit code. The twenty earlier
// buttons stay in the table, and the refused one is not counted.
TEST(Buttons, TwentyFitAndTheTwentyFirstIsError1022) {
    RunResult r = runlisting(twentybuttons() + button(99, 1, 10, 1, 5, 1) + "    END\n");
    EXPECT_EQ(r.exitcode, 1022);
    for (int i = 0; i < maxbuttons; ++i) {
        EXPECT_EQ(shell.mybuttons[i].kbchar, i + 1);
        EXPECT_EQ(shell.mybuttons[i].buttontype, 1);
    }
    EXPECT_EQ(shell.buttoncount, 20);
}

TEST(Buttons, TrappedErrorGoesOnAndAFreedSlotIsTakenAgain) {
    RunResult r = runlisting("    TRAPLEVEL int 5\n" + twentybuttons() + button(99, 1, 10, 1, 5, 1) +
                             "    REMOVEBUTTON int 6\n" + button(77, 3, 4, 5, 6, 7) + "    END\n");
    // With the trap level set, the same error no longer ends the run; its number is left in
    // runtimedvars[0].
    EXPECT_EQ(r.exitcode, 0);
    EXPECT_EQ(values.runtimedvars[0], 1022.0f);
    // Code 6 was in slot 5. Removing it leaves the only free slot, so button 77 must land there.
    EXPECT_EQ(shell.mybuttons[5].kbchar, 77);
    EXPECT_EQ(shell.mybuttons[5].buttontype, 3);
    EXPECT_EQ(shell.mybuttons[5].leftx, 3);  // column 4 is 3 cells from the first one
    EXPECT_EQ(shell.mybuttons[5].topy, 4);
    EXPECT_EQ(shell.mybuttons[5].sizex, 6);
    EXPECT_EQ(shell.mybuttons[5].sizey, 7);
    // Twenty buttons plus number 77 make 21; the refused button 99 does not count.
    EXPECT_EQ(shell.buttoncount, 21);  // counts creations, never goes down
}

// With 3 and 3 the numbers are dropped and the current text colours are used, foreground as
// background and the reverse. With 4 and 9 the numbers are kept as given.
TEST(Buttons, EqualColourNumbersTakeTheTextColoursSwapped) {
    RunResult r = runlisting("    COLOR int 14, int 1\n" + button(1, 1, 1, 1, 5, 1, "A", 3, 3) +
                             button(2, 1, 1, 2, 5, 1, "B", 4, 9) + "    END\n");
    ASSERT_EQ(r.exitcode, 0);
    // The table keeps colours in 16 bits, so only the low half of the console's colour is
    // compared.
    EXPECT_EQ(shell.mybuttons[0].backcolor, int16_t(console.forergb & 0xFFFF));
    EXPECT_EQ(shell.mybuttons[0].forecolor, int16_t(console.backrgb & 0xFFFF));
    // COLOR set two different colours, so a button with equal ones would mean that the swap lost
    // one of them.
    EXPECT_NE(shell.mybuttons[0].forecolor, shell.mybuttons[0].backcolor);
    EXPECT_EQ(shell.mybuttons[1].forecolor, 4);
    EXPECT_EQ(shell.mybuttons[1].backcolor, 9);
}

// Both buttons have code 65. Checking, unchecking and removing each have to stop at the first
// match, slot 0, and leave slot 1 alone.
TEST(Buttons, SharedCodesActOnTheLowerSlot) {
    std::string twins = button(65, 2, 1, 1, 8, 1) + button(65, 2, 1, 2, 8, 1);
    RunResult r = runlisting(twins + "    CHECKBUTTON int 65\n    END\n");
    ASSERT_EQ(r.exitcode, 0);
    EXPECT_EQ(shell.mybuttons[0].buttonstatus, 1);
    EXPECT_EQ(shell.mybuttons[1].buttonstatus, 0);
    r = runlisting(twins + "    CHECKBUTTON int 65\n    UNCHECKBUTTON int 65\n    REMOVEBUTTON int 65\n    END\n");
    ASSERT_EQ(r.exitcode, 0);
    // Type 0 marks a free slot. The twin in slot 1 keeps type 2, so the removal took just one
    // button.
    EXPECT_EQ(shell.mybuttons[0].buttontype, 0);
    EXPECT_EQ(shell.mybuttons[0].buttonstatus, 0);
    EXPECT_EQ(shell.mybuttons[1].buttontype, 2);
}

// Only type 2 can be checked; types 1 and 3 keep status 0. No button has code 67, and neither
// checking nor removing it raises an error, as the exit code 0 shows.
TEST(Buttons, CheckingWhatIsNoCheckButtonDoesNothing) {
    RunResult r = runlisting(button(65, 1, 1, 1, 8, 1) + button(66, 3, 1, 2, 8, 1) +
                             "    CHECKBUTTON int 65\n    CHECKBUTTON int 66\n    CHECKBUTTON int 67\n"
                             "    REMOVEBUTTON int 67\n    END\n");
    ASSERT_EQ(r.exitcode, 0);
    EXPECT_EQ(shell.mybuttons[0].buttonstatus, 0);
    EXPECT_EQ(shell.mybuttons[1].buttonstatus, 0);
    EXPECT_EQ(shell.mybuttons[0].buttontype, 1);
    EXPECT_EQ(shell.mybuttons[1].buttontype, 3);
}

// The name holds at most 39 characters, whatever the button's width: 60 become 39 even though the
// first button is only 5 wide.
TEST(Buttons, LabelsAreCutAt39AndCheckLabelsPaddedToTheWidth) {
    std::string longlabel(60, 'x');
    RunResult r = runlisting(button(1, 1, 1, 1, 5, 1, longlabel.c_str()) + button(2, 2, 1, 2, 8, 1, "ab") +
                             button(3, 2, 1, 3, 500, 1, "cd") + "    END\n");
    ASSERT_EQ(r.exitcode, 0);
    EXPECT_EQ(std::string(shell.mybuttons[0].name), std::string(39, 'x'));
    // Width 8 pads "ab" with six spaces. Width 500 below is limited by the name itself: "cd" and
    // 37 spaces make 39.
    EXPECT_EQ(std::string(shell.mybuttons[1].name), "ab      ");
    EXPECT_EQ(std::string(shell.mybuttons[2].name), "cd" + std::string(37, ' '));
}

TEST(Buttons, ClsRemovesEveryButton) {
    RunResult r = runlisting(button(1, 1, 1, 1, 5, 1) + button(2, 3, 1, 2, 5, 1) + "    CLS\n    END\n");
    ASSERT_EQ(r.exitcode, 0);
    for (const buttonlayout& b : shell.mybuttons) EXPECT_EQ(b.buttontype, 0);
}

TEST(Buttons, ButtonNumbersOutsideTheTableAreIgnored) {
    // Internal callers with a slot outside the table do nothing.
    resetprocess();
    // Slots just below the table, just past its end and well beyond it. The test passes when all
    // four calls return.
    buttonstuff(-1, 12);
    buttonstuff(maxbuttons, 13);
    radiostuff(maxbuttons + 5, 4);
    wrtcbutton(-3);
    SUCCEED();
}

// ---- mouse functions --------------------------------------------------------------------

struct Mouse : ::testing::Test {
    // Console, graphics and shell are globals shared by all tests, so each test starts from a
    // reset state.
    void SetUp() override { resetprocess(); }
    // Calls the window procedure directly, without a window or a queue; the position travels
    // packed in the last argument.
    static void move(int x, int y) { WNDPROC(nullptr, plat::WM_MOUSEMOVE, 0, plat::MAKELPARAM(x, y)); }
};

// The press is recorded even before the mouse is switched on. Only the reading functions hold it
// back, so the same press shows up as 1 after rtfmouseon.
TEST_F(Mouse, BeforeMouseOnPositionsAreMinusOneAndButtonsZero) {
    move(100, 100);
    WNDPROC(nullptr, plat::WM_LBUTTONDOWN, 0, plat::MAKELPARAM(100, 100));
    EXPECT_EQ(rtfmousex(29), -1);
    EXPECT_EQ(rtfmousey(30), -1);
    EXPECT_EQ(rtfmouseb(31), 0);
    EXPECT_EQ(rtfmouseon(28), -1);
    EXPECT_EQ(shell.mousestate, 1);
    EXPECT_EQ(rtfmouseb(31), 1);
}

// Cells are 8 by 16 pixels: 7, 15 is still cell 1, 1 while 8, 16 is 2, 2, and 639, 399 gives 79 +
// 1 and 24 + 1. With the window's corner at column 11, row 6, pixel 0, 0 gives 11, 6.
TEST_F(Mouse, TextModeGivesTheCellCountedFromTheVisibleWindow) {
    rtfmouseon(28);
    struct Case {
        int x, y, left, top, col, row;
    } cases[] = {
        {0, 0, 1, 1, 1, 1}, {7, 15, 1, 1, 1, 1}, {8, 16, 1, 1, 2, 2}, {639, 399, 1, 1, 80, 25}, {0, 0, 11, 6, 11, 6},
    };
    for (const Case& c : cases) {
        console.leftcol = int16_t(c.left);
        console.toprow = int16_t(c.top);
        move(c.x, c.y);
        EXPECT_EQ(rtfmousex(29), c.col) << c.x;
        EXPECT_EQ(rtfmousey(30), c.row) << c.y;
    }
}

// With ymult set, y is halved and rounded down, 101 to 50, while x stays 33.
TEST_F(Mouse, GraphicsModesGivePixelsAndYDoubledModesHalveY) {
    rtfmouseon(28);
    graphics.screenmode = 2;
    graphics.ymult = 1;
    move(33, 101);
    EXPECT_EQ(rtfmousex(29), 33);
    EXPECT_EQ(rtfmousey(30), 50);
    EXPECT_EQ(rtfmousey(30), 50);  // reading leaves the position alone
    graphics.screenmode = 1000;
    graphics.ymult = 0;
    // A window corner of 0 instead of 1 shifts the result by one pixel: 33 gives 32 and 101 gives
    // 100.
    console.leftcol = console.toprow = 0;
    move(33, 101);
    EXPECT_EQ(rtfmousex(29), 32);
    EXPECT_EQ(rtfmousey(30), 100);
}

// Left counts 1 and right 2, so both give 3 and releasing the left one leaves 2. The position
// stays that of the presses, 16 / 8 + 1 and 32 / 16 + 1, not the 300, 300 of the release.
TEST_F(Mouse, ButtonsAddUpAndReleaseKeepsThePosition) {
    rtfmouseon(28);
    WNDPROC(nullptr, plat::WM_LBUTTONDOWN, 0, plat::MAKELPARAM(16, 32));
    WNDPROC(nullptr, plat::WM_RBUTTONDOWN, 0, plat::MAKELPARAM(16, 32));
    EXPECT_EQ(rtfmouseb(31), 3);
    WNDPROC(nullptr, plat::WM_LBUTTONUP, 0, plat::MAKELPARAM(300, 300));
    EXPECT_EQ(rtfmouseb(31), 2);
    EXPECT_EQ(rtfmousex(29), 3);
    EXPECT_EQ(rtfmousey(30), 3);
}

// A cell size of 0 gives the same result as a size of 1: 5 / 1 + 1 is 6.
TEST_F(Mouse, ZeroCellSizeDoesNotDivideByZero) {
    rtfmouseon(28);
    console.charxsize = console.charysize = 0;
    move(5, 5);
    EXPECT_EQ(rtfmousex(29), 6);
    EXPECT_EQ(rtfmousey(30), 6);
}

}  // namespace
