// The font table: graphics fonts of the fixed modes, CREATEFONT, SELECTFONT
// and FONT(n).
#include <gtest/gtest.h>

#include "console/console.h"
#include "graphics/graphics.h"
#include "shot.h"
#include "values/values.h"

#include <filesystem>

#include "listing/kvasm.h"

namespace {

// FONT(1) to FONT(20) into integer variables 1 to 20.
std::string fontvalues() {
    std::string s;
    for (int i = 1; i <= 20; ++i)
        s += "    LET fn FONT (int " + std::to_string(i) + "), ivar " + std::to_string(i) + "\n";
    // The END is part of the text, so this piece must come last in a program.
    return s + "    END\n";
}

std::string screen(int mode) { return "    SCREEN int " + std::to_string(mode) + ", int 1, int 32001, int 32001\n"; }

TEST(Font, GraphicsFontsOfTheFixedModes) {
    // Mode 2 on the large display doubles its rows: the font reports 8 while a character cell
    // takes 16 device rows. In the other rows of the table both heights agree.
    struct {
        int mode;
        const char* display;
        int height, ascentmin, charysize;
    } cases[] = {{12, "1024x768", 16, 8, 16}, {9, "1024x768", 14, 7, 14}, {2, "1024x768", 8, 4, 16}, {8, "640x350", 16, 8, 16}};
    for (const auto& c : cases) {
        Shot s = runshot(screen(c.mode) + fontvalues(), c.display);
        ASSERT_EQ(s.result.exitcode, 0);
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(values.runtimeintvars[1], c.height);  // halved with doubled rows
        EXPECT_GE(values.runtimeintvars[2], c.ascentmin);
        EXPECT_EQ(values.runtimeintvars[6], 8);
        EXPECT_EQ(values.runtimeintvars[7], 8);
        EXPECT_EQ(values.runtimeintvars[8], 400);
        EXPECT_EQ(values.runtimeintvars[13], 255);
        EXPECT_EQ(values.runtimeintvars[17], 255);  // OEM character set, unsigned
        // The program assigns variables 1 to 20, so the one after them must still be 0.
        EXPECT_EQ(values.runtimeintvars[21], 0);
        EXPECT_EQ(console.charysize, c.charysize);
        EXPECT_EQ(console.charxsize, 8);
    }
}

TEST(Font, CreateAndSelectAScalableFont) {
    // Creates a font of height 30 and weight 700 in slot 10 and selects it before printing, so
    // FONT(n) below describes this font and not the screen's own.
    Shot s = runshot(screen(1000) + R"(
    POSITION int 0, int 0, int 400, int 200, int 32001
    CREATEFONT int 10, int 30, int 0, int 0, int 0, int 700, int 1, int 0, int 0, int 0, int 0, int 0, int 0, int 0, lit "DejaVu Sans"
    SELECTFONT int 10
    COLOR int 14
    PRINT lit "Wide"
)" + fontvalues());
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[1], 30);
    // FONT(2) and FONT(3) divide the height between them, so their sum must be the 30 asked for.
    EXPECT_EQ(values.runtimeintvars[2] + values.runtimeintvars[3], 30);
    EXPECT_GT(values.runtimeintvars[4], 0);
    // The face found may be heavier than requested, so 700 is a lower limit.
    EXPECT_GE(values.runtimeintvars[8], 700);
    EXPECT_EQ(values.runtimeintvars[9], 1);
    EXPECT_EQ(values.runtimeintvars[17], 0);
    EXPECT_EQ(console.charysize, 30);
    EXPECT_EQ(graphics.fontindex, 10);
    // The text is drawn in the scalable font: taller than the 16-pixel screen font.
    auto b = s.box(0xFFFF00);
    EXPECT_GE(b[3] - b[1], 18);
}

TEST(Font, SlotRulesAndErrors) {
    // Slots 1 to 10 can be filled. Selecting an empty one gives 1031, a number outside the range
    // 1030. Slot 0 can be selected but not created. CREATEFONT outside mode 1000 gives 1028, where
    // SELECTFONT is ignored even with slot 99.
    struct {
        std::string program;
        int error;
    } cases[] = {
        {screen(1000) + "    SELECTFONT int 3\n", 1031},
        {screen(1000) + "    SELECTFONT int 11\n", 1030},
        {screen(1000) + "    SELECTFONT int -1\n", 1030},
        {screen(1000) + "    CREATEFONT int 11, int 20, int 0, int 0, int 0, int 400, int 0, int 0, int 0, int 0, int 0, int 0, int 0, int 0, lit \"Sans\"\n", 1030},
        {screen(1000) + "    CREATEFONT int 0, int 20, int 0, int 0, int 0, int 400, int 0, int 0, int 0, int 0, int 0, int 0, int 0, int 0, lit \"Sans\"\n", 1030},
        {screen(1000) + "    CREATEFONT int -3, int 20, int 0, int 0, int 0, int 400, int 0, int 0, int 0, int 0, int 0, int 0, int 0, int 0, lit \"Sans\"\n", 1030},
        {screen(12) + "    CREATEFONT int 1, int 20, int 0, int 0, int 0, int 400, int 0, int 0, int 0, int 0, int 0, int 0, int 0, int 0, lit \"Sans\"\n", 1028},
        {screen(9) + "    SELECTFONT int 3\n    SELECTFONT int 99\n", 0},  // does nothing outside mode 1000
        {screen(1000) + "    CREATEFONT int 10, int 20, int 0, int 0, int 0, int 400, int 0, int 0, int 0, int 0, int 0, int 0, int 0, int 0, lit \"Sans\"\n    SELECTFONT int 10\n    SELECTFONT int 0\n", 0},
    };
    for (const auto& c : cases) {
        Shot s = runshot(c.program + "    END\n");
        // The programs set no trap, so an error ends them and its number is the exit code; 0 means
        // they reached END.
        EXPECT_EQ(s.result.exitcode, c.error) << c.program;
    }
}

TEST(Font, ReplacingTheSelectedFontKeepsDrawing) {
    // Slot 2 is replaced twice while its first font, of height 20, is in use. That font has to
    // stay usable until SELECTFONT is called again, which then picks up the last one created, of
    // height 50.
    Shot s = runshot(screen(1000) + R"(
    CREATEFONT int 2, int 20, int 0, int 0, int 0, int 400, int 0, int 0, int 0, int 0, int 0, int 0, int 0, int 0, lit "DejaVu Serif"
    SELECTFONT int 2
    CREATEFONT int 2, int 40, int 0, int 0, int 0, int 400, int 0, int 0, int 0, int 0, int 0, int 0, int 0, int 0, lit "DejaVu Serif"
    CREATEFONT int 2, int 50, int 0, int 0, int 0, int 400, int 0, int 0, int 0, int 0, int 0, int 0, int 0, int 0, lit "DejaVu Serif"
    LET fn FONT (int 1), ivar 1
    SELECTFONT int 2
    LET fn FONT (int 1), ivar 2
    PRINT lit "x"
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[1], 20);  // CREATEFONT does not select
    EXPECT_EQ(values.runtimeintvars[2], 50);
}

}  // namespace

namespace {

TEST(Font, FontNameOfTheSelectedFont) {
    wkvimage::Image image;
    std::string err;
    // The image is assembled here instead of through runshot because the run needs the --printer
    // argument. PRINTERON sends the PRINT output to that file, where the font names can be read as
    // text.
    ASSERT_TRUE(wkvasm::assembleimage(screen(12) + R"(
    PRINTERON
    PRINT fn FONTNAME$ (int 0)
    SCREEN int 1000, int 1, int 32001, int 32001
    CREATEFONT int 4, int 20, int 0, int 0, int 0, int 400, int 0, int 0, int 0, int 0, int 0, int 0, int 0, int 0, lit "DejaVu Sans Mono"
    CREATEFONT int 5, int 20, int 0, int 0, int 0, int 400, int 0, int 0, int 0, int 0, int 0, int 0, int 0, int 0, lit "No Such Face"
    SELECTFONT int 4
    PRINT fn FONTNAME$ (int 0)
    LET fn TEXTWIDTH (lit "iiii"), ivar 1
    LET fn TEXTWIDTH (lit "WWWW"), ivar 2
    LET fn FONT (int 6), ivar 3
    SELECTFONT int 5
    PRINT fn FONTNAME$ (int 0)
    END
)", image, err)) << err;
    std::string printer = scratchdir() + "/fontnames.txt";
    // Removes the output of an earlier run, so that the file read below can come only from this
    // one.
    std::filesystem::remove(printer);
    RunResult r = runimageargs(image, {"--printer", printer});
    ASSERT_EQ(r.exitcode, 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(wkvimage::readfile(printer, bytes));
    std::string text(bytes.begin(), bytes.end());
    // The first line has 6 characters and the second 16, each followed by two for the line end: 8
    // + 18 = 26.
    EXPECT_EQ(text.substr(0, 26), "wkv8x8\r\nDejaVu Sans Mono\r\n");
    // An empty third name would still add its line end and give 28, so anything above that is part
    // of a name.
    EXPECT_GT(text.size(), 28u);  // the nearest installed face has a name too
    // The text width in the selected font: a fixed-pitch face here.
    EXPECT_EQ(values.runtimeintvars[1], values.runtimeintvars[2]);
    // FONT(6) is the width of one character in the selected font, so four characters take four
    // times as much.
    EXPECT_EQ(values.runtimeintvars[1], 4 * values.runtimeintvars[3]);
    EXPECT_GT(values.runtimeintvars[3], 8);
}

}  // namespace
