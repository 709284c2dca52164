// The console through the interpreter's entry: event scripts typing into
// INKEY$ and INPUT, the screen dump, and the colours of a repainted screen
// in the screenshot.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "graphics/shot.h"
#include "listing/kvasm.h"
#include "program.h"

namespace {

struct scripted {
    RunResult result;
    std::string screen;  // the --dump-screen text
    Shot shot;
};

int counter = 0;

scripted runscript(const std::string& listing, const std::string& events) {
    scripted s;
    wkvimage::Image image;
    std::string err;
    if (!wkvasm::assembleimage(listing, image, err)) {
        ADD_FAILURE() << err;
        return s;
    }
    std::string base = scratchdir() + "/binary" + std::to_string(++counter);
    writetext(base + ".events", events);
    s.result = runimageargs(image, {"--events", base + ".events", "--dump-screen", base + ".screen", "--screenshot",
                                    base + ".png"});
    s.screen = readtext(base + ".screen");
    readpng(base + ".png", s.shot);
    return s;
}

// The first rows of a screen dump.
std::string rows(const std::string& screen, int n) {
    std::string out;
    size_t at = 0;
    for (int k = 0; k < n && at < screen.size(); ++k) {
        size_t end = screen.find('\n', at);
        out += screen.substr(at, end - at + 1);
        at = end + 1;
    }
    return out;
}

// The RGB of an entry of the default 20-colour palette.
uint32_t defaultrgb(int index) {
    plat::PALETTEENTRY e;
    plat::GetPaletteEntries(plat::GetStockPalette(plat::DEFAULT_PALETTE), plat::UINT(index), 1, &e);
    return uint32_t(e.peRed) << 16 | e.peGreen << 8 | e.peBlue;
}

const char* inkeyloop =
    "    FOR int 1, int 5, int 1, ivar 0, done\n"
    "loop:\n"
    "    LET fn INKEY$, svar 0\n"
    "    IF { = float t0 svar 0, lit \"\" } ftemp 0, got\n"
    "    GOTO loop\n"
    "got:\n"
    "    PRINTSEMI fn LEN (svar 0)\n"
    "    PRINT fn ASC (fn RIGHT$ (svar 0, int 1))\n"
    "    NEXT\n"
    "done:\n"
    "    END\n";

TEST(Binary, InkeyDeliversCharactersAndExtendedKeys) {
    scripted s = runscript(inkeyloop, "key F1\nkey Ctrl+Left\ntext a\nkey Shift+F1\nkey Enter\n");
    EXPECT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(rows(s.screen, 5), " 2  59\n 2  115\n 1  97\n 2  84\n 1  13\n");
}

TEST(Binary, InputWithTheLineEditor) {
    const char* listing =
        "    PRINTSEMI lit \"Name? \"\n"
        "    INPUT svar 0\n"
        "    PRINTSEMI lit \"[\"\n"
        "    PRINTSEMI svar 0\n"
        "    PRINT lit \"]\"\n"
        "    INPUTSEMI fvar 0\n"
        "    INPUT ivar 0\n"
        "    PRINTSEMI fvar 0\n"
        "    PRINT ivar 0\n";
    scripted s = runscript(listing,
                           "text abc\nkey Left\nkey Left\ntext x\nkey End\nkey Right\nkey Right\ntext \"q\"\nkey Enter\n"
                           "wait\ntext 2.5,-7\nkey Enter\n");
    EXPECT_EQ(s.result.exitcode, 0);
    // The echo shows what was typed; the stored text has no quotation marks.
    EXPECT_EQ(rows(s.screen, 4), "Name? axc \"q\"\n[axc q]\n2.5,-7\n 2.5 -7\n");
}

TEST(Binary, RepaintKeepsTheColoursTextWasWrittenIn) {
    const char* listing =
        "    COLOR int 14, int 1\n"
        "    PRINTSEMI lit \"YY\"\n"
        "    COLOR int 7, int 0\n"
        "    PRINT lit \"WW\"\n"
        "    INPUT svar 0\n";
    scripted s = runscript(listing, "wait\nexpose\nstatements 1\n");
    EXPECT_EQ(s.result.exitcode, 0);
    ASSERT_GT(s.shot.w, 0);
    int cx = s.shot.w / 80, cy = s.shot.h / 25;
    uint32_t yellow = defaultrgb(15), blue = defaultrgb(4), grey = defaultrgb(7), black = defaultrgb(0);
    int cell = cx * cy;
    // Cells 1 and 2: yellow glyphs on dark blue; cells 3 and 4: light grey on black.
    EXPECT_GT(s.shot.count(yellow, 0, 0, 2 * cx, cy), 0);
    EXPECT_GT(s.shot.count(blue, 0, 0, 2 * cx, cy), 0);
    EXPECT_EQ(s.shot.count(yellow, 0, 0, 2 * cx, cy) + s.shot.count(blue, 0, 0, 2 * cx, cy), 2 * cell);
    EXPECT_EQ(s.shot.count(grey, 2 * cx, 0, 4 * cx, cy) + s.shot.count(black, 2 * cx, 0, 4 * cx, cy), 2 * cell);
    EXPECT_GT(s.shot.count(grey, 2 * cx, 0, 4 * cx, cy), 0);
    EXPECT_EQ(s.shot.count(black, 4 * cx, 0, 80 * cx, cy), 76 * cell);
}

TEST(Binary, ScrollingMovesThePixelsWithTheBuffers) {
    // Forty numbered lines scroll the screen by sixteen: the window shows
    // what the buffers hold, row for row.
    const char* listing =
        "    COLOR int 14, int 1\n"
        "    FOR int 1, int 40, int 1, ivar 0, done\n"
        "    PRINT ivar 0\n"
        "    COLOR int 7, int 0\n"
        "    NEXT\n"
        "done:\n"
        "    INPUT svar 0\n";
    scripted s = runscript(listing, "wait\n");
    EXPECT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(rows(s.screen, 2), " 17\n 18\n");
    ASSERT_GT(s.shot.w, 0);
    int cx = s.shot.w / 80, cy = s.shot.h / 25;
    // Line 1 (in yellow on blue) has scrolled away; every row left is grey
    // on black, the empty last row included.
    EXPECT_EQ(s.shot.count(defaultrgb(4), 0, 0, s.shot.w, s.shot.h), 0);
    EXPECT_GT(s.shot.count(defaultrgb(7), 0, 0, 4 * cx, cy), 0);
    EXPECT_EQ(s.shot.count(defaultrgb(0), 0, 24 * cy, s.shot.w, 25 * cy), 80 * cx * cy);
}

}  // namespace
