// The logical palette of the graphics modes and PALETTE's animation of
// pixels already drawn.
#include <gtest/gtest.h>

#include "graphics/graphics.h"
#include "shot.h"
#include "values/values.h"

namespace {

// The pixels are drawn before PALETTE runs and are not drawn again, so the new colour must reach
// them through their palette entry. POINT reports the attribute, which the change of entry does
// not touch.
TEST(Palette, ModeNineEntryChangesDrawnPixels) {
    Shot s = runshot(R"(
    SCREEN int 9, int 1, int 32001, int 32001
    PSET 0, int 10, int 10, int 1
    PSET 0, int 11, int 10, int 2
    PALETTE int 1, int 4
    LET fn POINT (int 10, int 10), ivar 1
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(s.at(10, 10), 0x800000u);  // colour 4 of the 64-colour set
    EXPECT_EQ(s.at(11, 10), 0x008000u);  // entry 2 unchanged
    EXPECT_EQ(values.runtimeintvars[1], 1);     // still attribute 1
}

// No PALETTE statement runs here, so the colours come from the entries that SCREEN 9 sets up. The
// number given to PSET is an index into them: attribute 15 shows colour 63 and attribute 9 shows
// colour 57.
TEST(Palette, ModeNineBrightEntriesComeFromTheHighColours) {
    Shot s = runshot(R"(
    SCREEN int 9, int 1, int 32001, int 32001
    PSET 0, int 0, int 0, int 7
    PSET 0, int 1, int 0, int 15
    PSET 0, int 2, int 0, int 9
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(s.at(0, 0), 0x808080u);
    EXPECT_EQ(s.at(1, 0), 0xFFFFFFu);  // 63
    EXPECT_EQ(s.at(2, 0), 0x0000FFu);  // 57: 0xC0 + 0x3F
}

// Red is in the low byte of the value, whereas the picture is compared with red in the high byte:
// 65535 is 0x00FFFF and shows as 0xFFFF00.
TEST(Palette, ModeTwelveTakesTheValueAsRgb) {
    Shot s = runshot(R"(
    SCREEN int 12, int 1, int 32001, int 32001
    LINE 0, int 0, int 0, 0, int 10, int 10, int 2, 2, int 32001
    PALETTE int 2, long 65535
    PSET 0, int 20, int 20, int 2
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(s.at(5, 5), 0xFFFF00u);  // red 255, green 255, blue 0
    // Drawn after the change, this pixel must match the box recoloured by it.
    EXPECT_EQ(s.at(20, 20), 0xFFFF00u);
}

TEST(Palette, WithoutPaletteRaises1032) {
    for (const char* arg : {"int 32001", "int 0"}) {
        Shot s = runshot(std::string("    SCREEN int 12, ") + arg + R"(, int 32001, int 32001
    LET int 1, ivar 1
    PALETTE int 2, int 3
    LET int 2, ivar 1
    END
)");
        EXPECT_EQ(s.result.exitcode, 1032) << arg;
        // The variable still holds 1, so the program stopped at PALETTE and the second LET did not
        // run.
        EXPECT_EQ(values.runtimeintvars[1], 1) << arg;
    }
}

// PALETTE raises no error in this mode, unlike mode 12 without a palette, and the pixel keeps its
// white.
TEST(Palette, ModeTwoDoesNothing) {
    Shot s = runshot(R"(
    SCREEN int 2, int 1, int 32001, int 32001
    PSET 0, int 0, int 0, int 1
    PALETTE int 15, int 4
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(s.at(0, 0), 0xFFFFFFu);
}

// With 0 as the palette argument POINT still has to return the colour number, not an RGB value.
// Column 700 lies beyond the 640 columns of the mode.
TEST(Palette, NoPaletteDrawsWithTheDefaultColours) {
    Shot s = runshot(R"(
    SCREEN int 12, int 0, int 32001, int 32001
    PSET 0, int 0, int 0, int 1
    PSET 0, int 1, int 0, int 14
    LET fn POINT (int 0, int 0), ivar 1
    LET fn POINT (int 1, int 0), ivar 2
    LET fn POINT (int 700, int 0), ivar 3
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(s.at(1, 0), 0xFFFF00u);
    EXPECT_EQ(values.runtimeintvars[1], 1);   // the colour number that drew the pixel
    EXPECT_EQ(values.runtimeintvars[2], 14);
    EXPECT_EQ(values.runtimeintvars[3], -1);  // outside the window
}

TEST(Palette, ScreenZeroWithPaletteTypeBuildsTheTextPalette) {
    Shot s = runshot(R"(
    SCREEN int 12, int 1, int 32001, int 32001
    SCREEN int 0, int 1, int 32001, int 32001
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    // The picture does not reveal the palette type, so the test reads the state that the run left
    // in the global.
    EXPECT_EQ(graphics.palettetype, 1);
}

}  // namespace
