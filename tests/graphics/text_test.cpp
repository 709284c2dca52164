// The console in the graphics modes: COLOR with the palette, text in cells
// and pixels, drawn into the bitmap and the window alike.
#include <gtest/gtest.h>

#include "console/console.h"
#include "graphics/graphics.h"
#include "shot.h"
#include "values/values.h"

namespace {

TEST(GraphicsText, ModeNineBackgroundIsPaletteEntryZero) {
    Shot s = runshot(R"(
    SCREEN int 9, int 1, int 32001, int 32001
    LINE 0, int 0, int 0, 0, int 10, int 10, int 14, 2, int 32001
    COLOR int 15, int 1
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(s.at(100, 100), 0x000080u);  // every background pixel, at once
    EXPECT_EQ(s.at(5, 5), 0xFFFF00u);      // entry 14 is colour 62: 0xC0 + 0x3F, 0xC0 + 0x3F, 0
}

TEST(GraphicsText, ColourErrorsByMode) {
    Shot nine = runshot("    SCREEN int 9, int 1, int 32001, int 32001\n    COLOR int 16\n    END\n");
    EXPECT_EQ(nine.result.exitcode, 1029);
    Shot two = runshot("    SCREEN int 2, int 1, int 32001, int 32001\n    COLOR int 1\n    END\n");
    EXPECT_EQ(two.result.exitcode, 265);
}

TEST(GraphicsText, CellsOfTheGraphicsFont) {
    Shot s = runshot(R"(
    SCREEN int 12, int 1, int 32001, int 32001
    COLOR int 14
    LOCATE int 2, int 3, int 32001
    PRINTSEMI lit "\xDB"
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    // The full block of row 2, column 3: x 16-23, y 16-31 in 8 x 16 cells.
    EXPECT_EQ(s.box(0xFFFF00), (std::array<int, 4>{16, 16, 23, 31}));
    EXPECT_EQ(s.count(0xFFFF00, 0, 0, 640, 480), 8 * 16);
}

TEST(GraphicsText, PixelModeTextAtThePixelCursor) {
    Shot s = runshot(R"(
    SCREEN int 1000, int 1, int 32001, int 32001
    POSITION int 0, int 0, int 200, int 100, int 32001
    COLOR int 14
    PRINTSEMI lit "\xDB\xDB"
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(s.box(0xFFFF00)[0], 0);
    EXPECT_EQ(s.box(0xFFFF00)[1], 0);
    EXPECT_EQ(s.count(0xFFFF00, 0, 0, 200, 100), 2 * console.charxsize * console.charysize);
}

}  // namespace

namespace {

std::string eventsfile(const std::string& name, const std::string& text) {
    std::string path = scratchdir() + "/" + name;
    std::vector<uint8_t> bytes(text.begin(), text.end());
    wkvimage::writefile(path, bytes);
    return path;
}

TEST(Repaint, TheWindowIsRepaintedFromTheBitmap) {
    std::string events = eventsfile("expose.txt", "expose\nwait\n");
    Shot s = runshot(R"(
    SCREEN int 12, int 1, int 32001, int 32001
    LINE 0, int 0, int 0, 0, int 10, int 10, int 14, 2, int 32001
    INPUT svar 0
    END
)",
                     "1024x768", {"--events", events});
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(s.at(5, 5), 0xFFFF00u);
    EXPECT_EQ(s.at(100, 100), 0x000000u);  // not the class background of an erase
}

TEST(Repaint, OnPaintRunsTheProgramsHandler) {
    std::string events = eventsfile("paint.txt", "expose\nwait\n");
    Shot s = runshot(R"(
    ONPAINT painter
    SCREEN int 12, int 1, int 32001, int 32001
    INPUT svar 0
    END
painter:
    LINE 0, int 0, int 0, 0, int 10, int 10, int 12, 2, int 32001
    RETURN
)",
                     "1024x768", {"--events", events});
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(s.at(5, 5), 0xFF0000u);
}

}  // namespace

namespace {

TEST(GraphicsText, PrintingPastTheLastRowScrollsTheBitmap) {
    Shot s = runshot(R"(
    SCREEN int 12, int 1, int 32001, int 32001
    FOR int 1, int 31, int 1, ivar 0, done
    COLOR { AND int t0 ivar 0, int 7 | + int t1 itemp 0, int 8 } itemp 1
    PRINT lit "\xDB"
    NEXT
done:
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    // 31 lines and their new lines on 30 rows: lines 3 to 31 remain.
    EXPECT_EQ(s.at(3, 3), 0x00FFFFu);     // line 3, colour 11
    EXPECT_EQ(s.at(3, 20), 0xFF0000u);    // line 4, colour 12
    EXPECT_EQ(s.at(3, 460), 0xFFFFFFu);   // line 31, colour 15, on row 29
    EXPECT_EQ(s.at(3, 470), 0x000000u);   // row 30 is empty
}

}  // namespace
