// The console writers on the graphics surfaces: text into the off-screen
// bitmap with its scroll, the pixel mode's cursor, COLOR's errors in the
// graphics modes, and the caret that LOCATE switches.
#include <gtest/gtest.h>

#include "graphics/graphics.h"
#include "graphics/shot.h"
#include "program.h"

namespace {

std::string screen(int mode) { return "    SCREEN int " + std::to_string(mode) + ", int 1, int 32001, int 32001\n"; }

// Pixels in a band of rows that differ from the background colour.
int inked(const Shot& s, int y0, int y1) {
    uint32_t background = s.at(s.w - 1, 0);
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < s.w; ++x) n += s.at(x, y) != background;
    return n;
}

TEST(Surface, TextScrollsInTheBitmapOfACellMode) {
    std::string listing = screen(12) +
                          "    FOR int 1, int 40, int 1, ivar 0, done\n"
                          "    PRINT ivar 0\n"
                          "    NEXT\n"
                          "done:\n"
                          "    LET fn CSRLIN, ivar 1\n"
                          "    END\n";
    Shot s = runshot(listing);
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(console.imaxrow, 30);
    EXPECT_EQ(values.runtimeintvars[1], 30);
    ASSERT_EQ(s.h, 480);
    int cy = console.charysize;
    EXPECT_GT(inked(s, 0, cy), 0);            // line 11 at the top
    EXPECT_GT(inked(s, 28 * cy, 29 * cy), 0);  // line 40
    EXPECT_EQ(inked(s, 29 * cy, 30 * cy), 0);  // the new empty line
}

TEST(Surface, PixelModeCountsPixels) {
    std::string listing = screen(1000) +
                          "    PRINTSEMI lit \"abc\"\n"
                          "    LET fn POS (int 0), ivar 1\n"
                          "    LET fn CSRLIN, ivar 2\n"
                          "    PRINT lit \"x\"\n"
                          "    LET fn POS (int 0), ivar 3\n"
                          "    LET fn CSRLIN, ivar 4\n"
                          "    PRINTSEMI fn TAB (int 17)\n"
                          "    LET fn POS (int 0), ivar 5\n"
                          "    END\n";
    Shot s = runshot(listing);
    ASSERT_EQ(s.result.exitcode, 0);
    // The screen font has a fixed pitch.
    int w = 3 * console.charxsize;
    ASSERT_GT(w, 0);
    EXPECT_EQ(values.runtimeintvars[1], w);
    EXPECT_EQ(values.runtimeintvars[2], 0);
    EXPECT_EQ(values.runtimeintvars[3], 0);
    EXPECT_EQ(values.runtimeintvars[4], console.charysize);
    // TAB counts pixels: 16 spaces from x 0 (POS + 1 = 1).
    EXPECT_EQ(values.runtimeintvars[5], 16 * console.charxsize);
    EXPECT_GT(inked(s, 0, console.charysize), 0);
}

TEST(Surface, ColourErrorsOfTheGraphicsModes) {
    struct Case {
        int mode;
        const char* color;
        int error;
    } cases[] = {{2, "int 1", 265}, {9, "int 16", 1029}, {9, "int 15, int 1", 0}, {12, "int 256", 1029},
                 {12, "int 255, int 3", 0}, {8, "int 16", 1029}, {1000, "int 200, int 3", 0}};
    for (const Case& c : cases) {
        Shot s = runshot(screen(c.mode) + "    COLOR " + c.color + "\n    END\n");
        EXPECT_EQ(s.result.exitcode, c.error) << c.mode << " " << c.color;
    }
}

TEST(Surface, ColourErrorIsTrappable) {
    // Trapped, 1029 lands in single variable 0 and the statement stops
    // without changing the colours.
    std::string listing = "    TRAPLEVEL int 5\n" + screen(9) +
                          "    COLOR int 15\n"
                          "    COLOR int 99\n"
                          "    END\n";
    Shot s = runshot(listing);
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(values.runtimedvars[0], 1029.0f);
    EXPECT_EQ(console.forergb, plat::PALETTEINDEX(15));
}

// The caret as the key wait finds it.
struct caretseen {
    bool exists, visible;
    int x, y;
};
std::vector<caretseen> seen;

void recordcaret() {
    plat::CaretInfo c = plat::GetCaretInfo();
    seen.push_back({c.owner != nullptr, c.visible, c.x, c.y});
    // One Enter per wait, so that every INPUT looks again.
    if (seen.size() > 3) {
        core.done = 1;
        return;
    }
    shell.kbbuf[shell.kbinpos] = 13;
    shell.kbinpos = int16_t((shell.kbinpos + 1) % kbbufsize);
    ++shell.kbcount;
}

TEST(Surface, LocateSwitchesTheCaret) {
    wkvimage::Image im;
    std::string err;
    ASSERT_TRUE(wkvasm::assembleimage("    LOCATE int 5, int 7, int 0\n"
                                      "    INPUT svar 0\n"
                                      "    LOCATE int 6, int 3, int 1\n"
                                      "    INPUT svar 0\n"
                                      "    LOCATE int 32001, int 32001, int 32001\n"
                                      "    INPUT svar 0\n"
                                      "    END\n",
                                      im, err))
        << err;
    seen.clear();
    keyfeedhook = recordcaret;
    RunResult r = runimageargs(im, {});
    keyfeedhook = nullptr;
    EXPECT_EQ(r.exitcode, 0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[0].visible);
    EXPECT_TRUE(seen[1].exists);
    EXPECT_TRUE(seen[1].visible);
    EXPECT_EQ(seen[1].x, 2 * console.charxsize);
    EXPECT_EQ(seen[1].y, 5 * console.charysize);
    // Omitted arguments keep the cursor (the INPUT's new line moved it to
    // row 7) and the caret.
    EXPECT_TRUE(seen[2].visible);
    EXPECT_EQ(seen[2].x, 0);
    EXPECT_EQ(seen[2].y, 6 * console.charysize);
}

}  // namespace

namespace {

// The colour tables, looked up while a run waits for a key (the window's
// device context tells the display kind).
struct colourcase {
    int32_t n;
    int mode;
    uint32_t entry;
};
std::vector<uint32_t> looked;
const colourcase colourcases[] = {
    {0, 0, 0x01000000}, {4, 0, 0x010000C0}, {7, 12, 0x01C0C0C0}, {8, 1000, 0x01606060}, {14, 2, 0x0100FFFF},
    {7, 9, 0x01808080}, {55, 9, 0x01BFBFBF}, {63, 9, 0x01FFFFFF}, {1, 9, 0x01800000}, {17, 9, 0x01A80000},
    {33, 9, 0x01900000}, {8, 9, 0x01606060}, {24, 9, 0x01888888}, {0, 9, 0x01000000}, {48, 9, 0x01000000},
};

void lookcolours() {
    looked.clear();
    for (const colourcase& c : colourcases) looked.push_back(getrgbcolor(c.n, c.mode));
    for (int32_t n : {0, 1, 7, 9, 14, 15, -1, 16}) looked.push_back(getrealrgb(n));
    for (int32_t n : {0, 1, 7, 8, 15, -3, 16}) looked.push_back(setrgbcolor(n));
    core.done = 1;
}

TEST(Colours, Tables) {
    wkvimage::Image im;
    std::string err;
    ASSERT_TRUE(wkvasm::assembleimage("    INPUT svar 0\n    END\n", im, err)) << err;
    keyfeedhook = lookcolours;
    RunResult r = runimageargs(im, {});
    keyfeedhook = nullptr;
    EXPECT_EQ(r.exitcode, 0);
    size_t n = std::size(colourcases);
    ASSERT_EQ(looked.size(), n + 15);
    for (size_t k = 0; k < n; ++k)
        EXPECT_EQ(looked[k], colourcases[k].entry) << colourcases[k].n << " in mode " << colourcases[k].mode;
    const uint32_t real[] = {0, 0x04C00000, 0x04C0C0C0, 0x04FF0000, 0x0400FFFF, 0x04FFFFFF, 0x04FFFFFF, 0x04FFFFFF};
    for (size_t k = 0; k < 8; ++k) EXPECT_EQ(looked[n + k], real[k]) << k;
    // Text mode without a logical palette: indexes of the default palette.
    const uint32_t drawing[] = {0x01000000, 0x01000004, 0x01000007, 0x0100000C, 0x01000013, 0, 0};
    for (size_t k = 0; k < 7; ++k) EXPECT_EQ(looked[n + 8 + k], drawing[k]) << k;
}

TEST(Colours, Mode9BackgroundChangesPaletteEntryZero) {
    Shot s = runshot(screen(9) + "    COLOR int 15, int 1\n    END\n");
    ASSERT_EQ(s.result.exitcode, 0);
    ASSERT_GT(s.w, 0);
    EXPECT_EQ(s.at(s.w - 1, s.h - 1), 0x000080u);
    EXPECT_EQ(s.at(0, 0), 0x000080u);
}

}  // namespace
