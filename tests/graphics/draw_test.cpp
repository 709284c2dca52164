// Drawing statements on the window, checked pixel by pixel in the
// screenshot and through POINT.
#include <gtest/gtest.h>

#include "graphics/graphics.h"
#include "shot.h"
#include "values/values.h"

namespace {

// Colours as the screenshot shows them, in RGB. In mode 12 they are the entries 14 (yellow), 12
// (red), 4 (dark red), 2 (green), 15 (white) and 11 (cyan); grey is the foreground used when a
// statement names no colour.
constexpr uint32_t black = 0x000000, yellow = 0xFFFF00, red = 0xFF0000, darkred = 0xC00000, green = 0x00C000,
                   white = 0xFFFFFF, grey = 0xC0C0C0, cyan = 0x00FFFF;

// Builds the SCREEN line that opens a program. The value 32001 stands for an operand left out,
// here and in the drawing statements below.
std::string screen(int mode, int palette = 1) {
    return "    SCREEN int " + std::to_string(mode) + ", int " + std::to_string(palette) + ", int 32001, int 32001\n";
}

TEST(Line, PaintsUpToButNotIncludingTheEndPoint) {
    // POINT with one argument gives the current position, 0 for x and 1 for y; with two it gives
    // the palette index of a pixel. The line covers x 0 to 9, yet the current point ends at (10,
    // 0).
    Shot s = runshot(screen(12) + R"(
    LINE 0, int 0, int 0, 0, int 10, int 0, int 14, 0, int 32001
    LET fn POINT (int 0), ivar 1
    LET fn POINT (int 1), ivar 2
    LET fn POINT (int 9, int 0), ivar 3
    LET fn POINT (int 10, int 0), ivar 4
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(s.count(yellow, 0, 0, 640, 480), 10);
    EXPECT_EQ(s.at(0, 0), yellow);
    EXPECT_EQ(s.at(9, 0), yellow);
    EXPECT_EQ(s.at(10, 0), black);
    EXPECT_EQ(values.runtimeintvars[1], 10);
    EXPECT_EQ(values.runtimeintvars[2], 0);
    EXPECT_EQ(values.runtimeintvars[3], 14);  // the palette index of the pixel
    EXPECT_EQ(values.runtimeintvars[4], 0);
}

TEST(Line, StepFormsAndTheOmittedFirstPoint) {
    // The statements build on each other: where one line leaves the current point, the next
    // relative one begins, so their order matters.
    Shot s = runshot(screen(12) + R"(
    PSET 0, int 20, int 20, int 32001
    LINE 0, int 32001, int 32001, 0, int 50, int 20, int 14, 0, int 32001
    LET fn POINT (int 0), ivar 1
    LINE 0, int 5, int 5, 1, int 10, int 0, int 12, 0, int 32001
    LET fn POINT (int 0), ivar 2
    LET fn POINT (int 1), ivar 3
    LINE 1, int 0, int 10, 1, int 4, int 0, int 11, 0, int 32001
    LET fn POINT (int 0), ivar 4
    LET fn POINT (int 1), ivar 5
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    // Covers x 20 to 49. The pixel set by PSET is counted too, as the line paints over it.
    EXPECT_EQ(s.count(yellow, 0, 20, 640, 21), 30);  // from the current point (20, 20)
    EXPECT_EQ(s.at(21, 20), yellow);
    EXPECT_EQ(values.runtimeintvars[1], 50);
    EXPECT_EQ(s.count(red, 0, 5, 640, 6), 10);  // (5,5)-STEP(10,0)
    EXPECT_EQ(values.runtimeintvars[2], 15);
    EXPECT_EQ(values.runtimeintvars[3], 5);
    // STEP(0,10) leads to (15,15) and STEP(4,0) to (19,15), so x 15 to 18 are painted.
    EXPECT_EQ(s.count(cyan, 0, 15, 640, 16), 4);  // STEP(0,10) from (15,5), then STEP(4,0)
    EXPECT_EQ(s.at(15, 15), cyan);
    EXPECT_EQ(values.runtimeintvars[4], 19);
    EXPECT_EQ(values.runtimeintvars[5], 15);
}

TEST(Line, BoxAndFilledBox) {
    // The operand after the colour selects the shape: 2 fills the box and 1 draws its outline.
    Shot s = runshot(screen(12) + R"(
    LINE 0, int 0, int 0, 0, int 10, int 10, int 32001, 2, int 32001
    LET fn POINT (int 0), ivar 1
    LET fn POINT (int 1), ivar 2
    LINE 0, int 100, int 100, 0, int 120, int 110, int 14, 1, int 32001
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(s.count(grey, 0, 0, 640, 480), 100);  // x 0-9, y 0-9 in the foreground colour
    EXPECT_EQ(s.box(grey), (std::array<int, 4>{0, 0, 9, 9}));
    EXPECT_EQ(values.runtimeintvars[1], 10);
    EXPECT_EQ(values.runtimeintvars[2], 10);
    // The box outlines all four sides, corners included.
    EXPECT_EQ(s.box(yellow), (std::array<int, 4>{100, 100, 120, 110}));
    // Top and bottom are 21 pixels wide with their corners; the sides add the 9 rows in between,
    // 60 pixels altogether. Unlike the filled box, the outline includes the end point.
    EXPECT_EQ(s.count(yellow, 0, 0, 640, 480), 2 * 21 + 2 * 9);
    EXPECT_EQ(s.at(110, 105), black);
}

TEST(Line, TallDisplayDoublesRowsInTwoPasses) {
    // On a 640x480 display the mode's 200 rows take 400 device rows, two for each. The screenshot
    // counts device rows, while POINT and the drawing operands count rows of the mode.
    Shot s = runshot(screen(2) + R"(
    LINE 0, int 0, int 0, 0, int 10, int 10, int 32001, 2, int 32001
    PSET 0, int 3, int 40, int 32001
    LET fn POINT (int 1), ivar 1
    LET fn SYSTEM (int 2), ivar 2
    LET fn SYSTEM (int 4), ivar 3
    END
)",
                     "640x480");
    ASSERT_EQ(s.result.exitcode, 0);
    ASSERT_EQ(s.h, 400);
    EXPECT_EQ(s.box(white), (std::array<int, 4>{0, 0, 9, 81}));  // with the PSET at device rows 80, 81
    // Ten columns times 22 device rows, which are the rows 0 to 10 of the mode, doubled.
    EXPECT_EQ(s.count(white, 0, 0, 10, 22), 220);               // rows 0 to 21
    EXPECT_EQ(s.at(3, 80), white);
    EXPECT_EQ(s.at(3, 81), white);
    EXPECT_EQ(s.at(3, 82), black);
    EXPECT_EQ(values.runtimeintvars[1], 40);
    EXPECT_EQ(values.runtimeintvars[2], 200);
    // Half of the display's 480 rows, since this value too is counted in doubled rows.
    EXPECT_EQ(values.runtimeintvars[3], 240);
}

TEST(Pset, PresetWithoutColourPaintsTheBackground) {
    // Both points lie inside the white box, so black at (1, 1) can come only from PRESET and not
    // from an unpainted screen.
    Shot s = runshot(screen(12) + R"(
    LINE 0, int 0, int 0, 0, int 4, int 4, int 15, 2, int 32001
    PRESET 0, int 1, int 1, int 32001
    PSET 0, int 2, int 2, int 12
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(s.at(0, 0), white);
    EXPECT_EQ(s.at(1, 1), black);
    EXPECT_EQ(s.at(2, 2), red);
}

TEST(Circle, AspectAndRadiiByMode) {
    // The boxes are left, top, right, bottom. An rx of 50 around 100 covers 50 to 149, so the far
    // edge is one short of centre plus radius. Aspect 2 keeps ry at 50 and halves rx to 25.
    struct Case {
        int mode;
        const char* aspect;
        std::array<int, 4> box;
    } cases[] = {
        {9, "32001", {50, 64, 149, 135}},  // rx 50, ry 36
        {9, "2", {75, 50, 124, 149}},       // rx 25, ry 50
        {12, "32001", {50, 50, 149, 149}},
    };
    for (const auto& c : cases) {
        Shot s = runshot(screen(c.mode) + "    CIRCLE 0, int 100, int 100, single 50, int 14, single 32001, single 32001, single " +
                         c.aspect + "\n    END\n");
        ASSERT_EQ(s.result.exitcode, 0);
        // Entry 14 differs between the modes: take it at the leftmost point.
        uint32_t rgb = s.at(c.box[0], 100);
        // If nothing was drawn there, the pixel is black and the box below would measure the
        // background.
        EXPECT_NE(rgb, black) << c.mode << " " << c.aspect;
        EXPECT_EQ(s.box(rgb), c.box) << c.mode << " " << c.aspect;
    }
}

TEST(Circle, TallDisplayModeTwoDoublesTheCurve) {
    // The centre row 100 is device row 200. The curve reaches from 200 - 40 = 160 down to 239, and
    // the second pass takes it to 240.
    Shot s = runshot(screen(2) + R"(
    CIRCLE 0, int 100, int 100, single 50, int 32001, single 32001, single 32001, single 32001
    END
)",
                     "640x480");
    ASSERT_EQ(s.result.exitcode, 0);
    // ry = trunc(50 x 0.41667) = 20, shifted to 40; the second pass one row lower.
    EXPECT_EQ(s.box(white), (std::array<int, 4>{50, 160, 149, 240}));
}

TEST(Circle, PieEdgesReachPastTheCurve) {
    // The negative angles ask for the pie edges: the arc runs from 1 to 2 radians and a line joins
    // each end to the centre.
    Shot s = runshot(screen(12) + R"(
    CIRCLE 0, int 100, int 100, single 50, int 14, single -1, single -2, single 32001
    LET fn POINT (int 0), ivar 1
    LET fn POINT (int 1), ivar 2
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(s.at(100, 100), yellow);  // both edges start at the centre
    // The start radial point: (100 + trunc(cos 1 x 52), 100 - trunc(sin 1 x 52)) = (128, 57).
    EXPECT_EQ(s.at(127, 58), yellow);
    // Nothing of the arc below the centre line.
    EXPECT_EQ(s.count(yellow, 0, 101, 640, 480), 0);
    // The current point stays at the centre, not at the end of an edge.
    EXPECT_EQ(values.runtimeintvars[1], 100);
    EXPECT_EQ(values.runtimeintvars[2], 100);
}

TEST(Circle, HugeRadiusIsClipped) {
    // The second circle's top lies at row 32000 - 31900 = 100, so part of it must show. For the
    // other two it matters that the run gets through such radii and ends normally.
    Shot s = runshot(screen(12) + R"(
    CIRCLE 0, int 320, int 240, single 32000, int 14, single 32001, single 32001, single 32001
    CIRCLE 0, int 320, int 32000, single 31900, int 12, single 32001, single 32001, single 32001
    CIRCLE 0, int 0, int 0, single 1e30, int 12, single 32001, single 32001, single 0.0001
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_GT(s.count(red, 0, 0, 640, 480), 100);  // the second circle's top crosses the screen
}

TEST(Paint, FillsUpToTheBorder) {
    Shot s = runshot(screen(12) + R"(
    LINE 0, int 10, int 10, 0, int 50, int 40, int 14, 1, int 32001
    PAINT 0, int 20, int 20, int 4, int 14, int 32001
    LINE 0, int 100, int 10, 0, int 140, int 40, int 32001, 1, int 32001
    PAINT 0, int 120, int 20, lit "tile", int 32001, int 32001
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    // The border at 10 and 50 by 10 and 40 encloses x 11 to 49 and y 11 to 39, which makes 39 x 29
    // pixels.
    EXPECT_EQ(s.count(darkred, 0, 0, 640, 480), 39 * 29);
    EXPECT_EQ(s.box(darkred), (std::array<int, 4>{11, 11, 49, 39}));
    // A string fill argument: the foreground colour, up to a foreground border.
    EXPECT_EQ(s.count(grey, 101, 11, 140, 40), 39 * 29);
    // A fill that leaked through a border would have reached this corner.
    EXPECT_EQ(s.at(0, 0), black);
}

TEST(Paint, WholeScreen) {
    // No pixel has the border colour 15, so the fill ends at the edges of the screen.
    Shot s = runshot(screen(12) + R"(
    PAINT 0, int 320, int 240, int 2, int 15, int 32001
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(s.count(green, 0, 0, 640, 480), 640 * 480);
}

TEST(Drawing, ModeZeroRaises1028AfterReadingItsOperands) {
    const char* statements[] = {
        "PSET 0, int 1, int 1, int 1",
        "LINE 0, int 0, int 0, 0, int 10, int 0, int 14, 0, int 32001",
        "CIRCLE 0, int 10, int 10, single 5, int 1, single 32001, single 32001, single 32001",
        "PAINT 0, int 1, int 1, int 1, int 1, int 32001",
    };
    for (const char* st : statements) {
        // There is no SCREEN statement, so the program draws in mode 0. The LET behind it is
        // reached properly only if the failing statement has consumed its operands.
        Shot s = runshot(std::string("    TRAPLEVEL int 5\n    ") + st + "\n    LET int 7, ivar 1\n    END\n");
        EXPECT_EQ(s.result.exitcode, 0) << st;
        EXPECT_EQ(values.runtimedvars[0], 1028) << st;
        EXPECT_EQ(values.runtimeintvars[1], 7) << st;  // the next statement ran
    }
}

}  // namespace
