// SCREEN, POSITION and SYSTEM: the mode table, the surface states and the
// window geometry on several display sizes.
#include <gtest/gtest.h>

#include "console/console.h"
#include "graphics/graphics.h"
#include "shell/shell.h"
#include "shot.h"
#include "values/values.h"

namespace {

std::string screen(int mode, const std::string& palette = "int 1") {
    return "    SCREEN int " + std::to_string(mode) + ", " + palette + ", int 32001, int 32001\n";
}

// SYSTEM(1) to SYSTEM(12) into integer variables 1 to 12.
const char* systemvalues = R"(
    LET fn SYSTEM (int 1), ivar 1
    LET fn SYSTEM (int 2), ivar 2
    LET fn SYSTEM (int 3), ivar 3
    LET fn SYSTEM (int 4), ivar 4
    LET fn SYSTEM (int 5), lvar 5
    LET fn SYSTEM (int 6), lvar 6
    LET fn SYSTEM (int 7), ivar 7
    LET fn SYSTEM (int 8), ivar 8
    LET fn SYSTEM (int 9), ivar 9
    LET fn SYSTEM (int 10), ivar 10
    LET fn SYSTEM (int 11), ivar 11
    LET fn SYSTEM (int 12), ivar 12
    LET fn SYSTEM (int 13), ivar 13
    END
)";

// One row of the mode table: the mode and display size, then the expected SYSTEM values, the state
// in graphics and the size of the picture. The shot size is in device pixels, whereas sys2 and
// sys4 count logical rows.
struct ModeCase {
    int mode;
    const char* display;
    int sys1, sys2, sys3, sys4;
    int32_t topf, topb;
    int ymult, shotw, shoth;
    float aspect;
};

// Where ymult is 1, two device rows make one logical row: mode 2 on 1024x768 has a picture 400
// high but reports 200, and 768 display rows become 384. On a 350-row display ymult is 0 and the
// same mode reports 400. The aspect follows the nominal area: 4 * 200 / (3 * 640) is about
// 0.41667, also on the 350-row display.
TEST(Screen, ModeTableAndSystemValues) {
    const ModeCase cases[] = {
        {2, "1024x768", 640, 200, 1024, 384, 15, 15, 1, 640, 400, 0.41667f},
        {2, "640x350", 640, 400, 640, 350, 15, 15, 0, 640, 400, 0.41667f},
        {8, "640x480", 640, 200, 640, 240, 15, 15, 1, 640, 400, 0.41667f},
        {9, "1024x768", 640, 350, 1024, 768, 15, 63, 0, 640, 350, 0.72917f},
        {12, "800x600", 640, 480, 800, 600, 255, 33554431, 0, 640, 480, 1.0f},
    };
    for (const auto& c : cases) {
        Shot s = runshot(screen(c.mode) + systemvalues, c.display);
        ASSERT_EQ(s.result.exitcode, 0);
        // The trace names the mode and display in the failure messages of the checks that follow
        // in this pass.
        SCOPED_TRACE(std::to_string(c.mode) + " on " + c.display);
        EXPECT_EQ(values.runtimeintvars[1], c.sys1);
        EXPECT_EQ(values.runtimeintvars[2], c.sys2);
        EXPECT_EQ(values.runtimeintvars[3], c.sys3);
        EXPECT_EQ(values.runtimeintvars[4], c.sys4);
        // These two values go into long variables because mode 12 yields 33554431, far beyond a
        // 16-bit integer.
        EXPECT_EQ(values.runtimelongvars[5], c.topf);
        EXPECT_EQ(values.runtimelongvars[6], c.topb);
        EXPECT_EQ(values.runtimeintvars[7], c.mode);
        EXPECT_EQ(values.runtimeintvars[10], c.shotw);  // the client size of the last size message
        EXPECT_EQ(values.runtimeintvars[11], c.shoth);
        EXPECT_EQ(values.runtimeintvars[12], 1);  // the window has the focus
        EXPECT_EQ(values.runtimeintvars[13], 0);
        EXPECT_EQ(graphics.ymult, c.ymult);
        // The comparison is exact, so the stored aspect must be the same five-digit constant; a
        // freshly computed 200 * 4 / 1920 would differ.
        EXPECT_EQ(graphics.faspect, c.aspect);
        EXPECT_EQ(s.w, c.shotw);
        EXPECT_EQ(s.h, c.shoth);
        // The window moved to the top left: the client area starts inside the frame.
        EXPECT_EQ(values.runtimeintvars[8], 0);
        EXPECT_EQ(values.runtimeintvars[9], plat::GetSystemMetrics(plat::SM_CYCAPTION) - plat::GetSystemMetrics(plat::SM_CYMENU));
    }
}

// In text mode SYSTEM(1) and SYSTEM(2) report columns and rows, while SYSTEM(10) and SYSTEM(11)
// still report pixels.
TEST(Screen, TextModeValuesAndSizing) {
    Shot s = runshot(screen(0) + systemvalues);
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[1], 80);
    EXPECT_EQ(values.runtimeintvars[2], 25);
    EXPECT_EQ(values.runtimeintvars[7], 0);
    EXPECT_EQ(values.runtimeintvars[10], 640);  // SCREEN 0 sizes the client area to 640 x 200
    EXPECT_EQ(values.runtimeintvars[11], 200);
    EXPECT_EQ(s.w, 640);
    EXPECT_EQ(s.h, 200);
}

// Mode 1000 has no fixed size, so the display height decides which classic mode it imitates: 200
// rows give 8, 350 give 9 and 600 give 12.
TEST(Screen, FreeModeTakesAspectAndFakeModeFromTheDisplay) {
    struct {
        const char* display;
        int fake;
        float aspect;
    } cases[] = {{"640x200", 8, 0.41667f}, {"640x350", 9, 0.72917f}, {"800x600", 12, 1.0f}};
    for (const auto& c : cases) {
        // Going through mode 12 first gives a known 640 by 480 area, which the checks below expect
        // mode 1000 to keep.
        Shot s = runshot(screen(12) + screen(1000) + systemvalues, c.display);
        ASSERT_EQ(s.result.exitcode, 0);
        EXPECT_EQ(graphics.fakemode, c.fake) << c.display;
        EXPECT_EQ(graphics.faspect, c.aspect) << c.display;
        // The area of the previous mode stays until POSITION.
        EXPECT_EQ(values.runtimeintvars[1], 640) << c.display;
        EXPECT_EQ(values.runtimeintvars[2], 480) << c.display;
        // Unlike the area, the colour limits are replaced at once: mode 12 would report 255 and
        // 33554431.
        EXPECT_EQ(values.runtimelongvars[5], 256) << c.display;
        EXPECT_EQ(values.runtimelongvars[6], 262143) << c.display;
        EXPECT_EQ(console.currentcol, 0);
    }
}

// TRAPLEVEL lets the program continue after the error, so it can report that mode 12 is still
// active. The second run has no trap and ends with the error as its exit code.
TEST(Screen, UnknownModeRaises1023AndChangesNothing) {
    Shot s = runshot("    TRAPLEVEL int 5\n" + screen(12) + screen(5) + "    LET fn SYSTEM (int 7), ivar 1\n    END\n");
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(values.runtimedvars[0], 1023);
    EXPECT_EQ(values.runtimeintvars[1], 12);
    Shot t = runshot(screen(3));
    EXPECT_EQ(t.result.exitcode, 1023);
}

// The window shrinks from 480 rows back to 200, and the console limits return to 80 columns by 25
// rows.
TEST(Screen, BackToTextModeDropsTheBitmapAndPalette) {
    Shot s = runshot(screen(12) + screen(0) + systemvalues);
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[7], 0);
    EXPECT_EQ(values.runtimeintvars[10], 640);
    EXPECT_EQ(values.runtimeintvars[11], 200);
    EXPECT_EQ(console.rightcol, 80);
    EXPECT_EQ(console.bottomrow, 25);
}

// With a paint handler registered before SCREEN, no bitmap is kept behind the window. POINT must
// therefore find the line's colour in the window itself.
TEST(Screen, OnPaintKeepsTheProgramDrawnState) {
    Shot s = runshot(R"(
    ONPAINT painter
)" + screen(9) + R"(
    LINE 0, int 0, int 0, 0, int 10, int 0, int 14, 0, int 32001
    LET fn POINT (int 5, int 0), ivar 1
    END
painter:
    RETURN
)");
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[1], 14);  // drawn in the window itself
    EXPECT_EQ(graphics.backflag, 2);
    EXPECT_EQ(graphics.hBitmap, nullptr);
}

// The first POSITION sets a 300 by 200 area. The second passes 32001 for width and height, which
// keeps that size while the window moves. The third enlarges the area, and the pixel drawn before
// the move must still be there.
TEST(Position, MovesAndResizesKeepingTheBitmap) {
    Shot s = runshot(screen(1000) + R"(
    POSITION int 0, int 0, int 300, int 200, int 32001
    PSET 0, int 10, int 10, int 14
    POSITION int 40, int 30, int 32001, int 32001, int 32001
    LET fn SYSTEM (int 1), ivar 1
    LET fn SYSTEM (int 2), ivar 2
    LET fn SYSTEM (int 8), ivar 3
    POSITION int 0, int 0, int 400, int 250, int 32001
    LET fn SYSTEM (int 1), ivar 4
    LET fn SYSTEM (int 10), ivar 5
    LET fn SYSTEM (int 11), ivar 6
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[1], 300);
    EXPECT_EQ(values.runtimeintvars[2], 200);
    EXPECT_EQ(values.runtimeintvars[3], 40);  // the window moved (its left edge)
    EXPECT_EQ(values.runtimeintvars[4], 400);
    EXPECT_EQ(values.runtimeintvars[5], 400);
    EXPECT_EQ(values.runtimeintvars[6], 250);
    EXPECT_EQ(console.imaxcol, 400);
    EXPECT_EQ(console.imaxrow, 250);
    ASSERT_EQ(s.w, 400);
    EXPECT_EQ(s.at(10, 10), 0xFFFF00);  // the contents survive both resizes
    // A count of one shows that the old contents were copied unscaled and were not repeated in the
    // added area.
    EXPECT_EQ(s.count(0xFFFF00, 0, 0, 400, 250), 1);
}

// Mode 12 has a fixed size, so POSITION is refused there with an error instead of being ignored.
TEST(Position, OnlyInTheFreeMode) {
    Shot s = runshot(screen(12) + "    POSITION int 0, int 0, int 100, int 100, int 32001\n    END\n");
    EXPECT_EQ(s.result.exitcode, 1028);
}

// The area would be 1,024,000,000 pixels. The failure to provide it must end the program with a
// message, not a crash.
TEST(Position, HugeAreaEndsWithError236) {
    Shot s = runshot(screen(1000) + "    POSITION int 0, int 0, int 32000, int 32000, int 32001\n    END\n");
    EXPECT_EQ(s.result.exitcode, 236);
    // This has to stop the test if the list is empty, because back() on an empty vector is
    // undefined.
    ASSERT_FALSE(s.result.messages.empty());
    EXPECT_EQ(s.result.messages.back(), "Initialization Error: Error #236");
}

}  // namespace

namespace {

// The focus loss comes from an event script that waits for 3 statements. The six filler LETs give
// the event time to arrive between the two SYSTEM(12) calls, so the first sees the focus and the
// second its loss.
TEST(Screen, SystemTwelveFollowsTheFocus) {
    const std::string script = "statements 3\nfocus out\n";
    // The script is converted to bytes because that is the form in which it is passed to
    // writefile.
    std::vector<uint8_t> text(script.begin(), script.end());
    std::string events = scratchdir() + "/focus.txt";
    wkvimage::writefile(events, text);
    Shot s = runshot(screen(12) + R"(
    LET fn SYSTEM (int 12), ivar 1
    LET int 0, ivar 9
    LET int 0, ivar 9
    LET int 0, ivar 9
    LET int 0, ivar 9
    LET int 0, ivar 9
    LET int 0, ivar 9
    LET fn SYSTEM (int 12), ivar 2
    END
)",
                     "1024x768", {"--events", events});
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[1], 1);
    EXPECT_EQ(values.runtimeintvars[2], 0);
}

}  // namespace
