// The line editor in the graphics modes: after every key sequence the text
// on the screen must be exactly the text that was stored, drawn where PRINT
// would draw it, with nothing left over from erased or replaced characters.
#include <gtest/gtest.h>

#include "graphics/graphics.h"
#include "graphics/shot.h"
#include "program.h"

using namespace contest;

namespace {

struct Edit {
    std::vector<int> keys;  // Enter is added
    std::string stored;
};

// Key sequences that make the editor redraw: overwriting, moving left and
// right, deleting under and before the insertion point, shrinking the line
// from the end and from the middle.
const Edit edits[] = {
    {{'a', 'b', 'c', left, left, 'x'}, "axc"},
    {{'a', 'b', 'c', left, del}, "ab"},
    {{'a', 'b', 'c', left, bs}, "ac"},
    {{'a', 'b', right, 'c'}, "ab c"},
    {{'a', 'b', 'c', left, left, left, right, 'X'}, "aXc"},
    {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', bs, bs, bs, bs, bs}, "abc"},
    {{'a', 'b', 'c', 'd', 'e', 'f', left, left, left, left, del, del, del}, "abf"},
    {{'W', 'W', 'W', 'W', left, left, left, left, bs, del, del, 'i', 'i'}, "ii"},
    {{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', left, left, left, left, left, left, bs, bs, bs, bs, bs,
      'H', 'i'},
     "Hiorld"},
    {{'m', 'm', 'm', 'm', 'm', 'm', left, left, left, del, del, del, 'i'}, "mmmi"},
};

// In the pixel modes the line is redrawn from the stored text, so
// quotation marks typed into a string never show there (the cell modes echo
// every key as it comes).
const Edit pixeledits[] = {
    {{'s', 'a', 'y', ' ', '"', 'h', 'i', '"'}, "say hi"},
    {{'a', 'b', '"', left, '"', 'c'}, "ac"},
};

// The screen's set-up: the mode, then the place where the prompt starts.
struct Mode {
    int mode;
    std::string setup;
};

const Mode modes[] = {
    {12, "    SCREEN int 12, int 1, int 32001, int 32001\n"
         "    LOCATE int 4, int 6, int 1\n"},
    {1000, "    SCREEN int 1000, int 1, int 32001, int 32001\n"
           "    POSITION int 0, int 0, int 400, int 120, int 32001\n"
           "    LOCATE int 30, int 37, int 1\n"},
    // A proportional font: the padding spaces are narrower than the
    // characters they cover.
    {1000, "    SCREEN int 1000, int 1, int 32001, int 32001\n"
           "    POSITION int 0, int 0, int 400, int 120, int 32001\n"
           "    CREATEFONT int 10, int 20, int 0, int 0, int 0, int 400, int 0, int 0, int 0, int 0, int 0, int 0, "
           "int 0, int 0, lit \"DejaVu Sans\"\n"
           "    SELECTFONT int 10\n"
           "    LOCATE int 30, int 37, int 1\n"},
};

// The off-screen bitmap as the program leaves it: read by the key wait of
// a last INPUT, while the bitmap still exists.
std::vector<int> bitmapseen;

void feedthenread() {
    if (!pendingkeys().empty()) {
        feedkeys();
        return;
    }
    bitmapseen.clear();
    for (int y = 0; y < graphics.imybity; ++y)
        for (int x = 0; x < graphics.imybitx; ++x) bitmapseen.push_back(plat::GetPixelIndex(graphics.bitmaphandle, x, y));
    core.done = 1;
}

struct Seen {
    Shot window;
    std::vector<int> bitmap;
    int length = -1;  // of the stored text
    int textend = -1;  // PRINT's cursor column after the text
};

Seen runwith(const std::string& listing, const std::vector<int>& keys) {
    pendingkeys().assign(keys.begin(), keys.end());
    keyfeedhook = feedthenread;
    bitmapseen.clear();
    Seen s;
    s.window = runshot(listing + "    INPUT svar 1\n    END\n");
    keyfeedhook = nullptr;
    s.bitmap = bitmapseen;
    s.length = values.runtimeintvars[1];
    s.textend = values.runtimeintvars[2];
    return s;
}

Seen edited(const Mode& m, const Edit& e) {
    std::vector<int> keys = e.keys;
    keys.push_back(enter);
    return runwith(m.setup +
                       "    PRINTSEMI lit \"> \"\n"
                       "    INPUT svar 0\n"
                       "    LET fn LEN (svar 0), ivar 1\n"
                       "    PRINTSEMI lit \"> \"\n"
                       "    PRINT svar 0\n",
                   keys);
}

// The same screen with the final text written by PRINT.
Seen printed(const Mode& m, const std::string& text) {
    std::string line = "    PRINTSEMI lit \"> \"\n    PRINT lit \"" + text + "\"\n";
    return runwith(m.setup + "    PRINTSEMI lit \"> \"\n    PRINTSEMI lit \"" + text +
                       "\"\n    LET fn POS (int 0), ivar 2\n    PRINT lit \"\"\n" + line,
                   {});
}

// The first pixel where two screenshots differ, as text for the failure.
std::string firstdifference(const Shot& a, const Shot& b) {
    if (a.w != b.w || a.h != b.h) return "sizes differ";
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
            if (a.at(x, y) != b.at(x, y)) return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return "";
}

// Pixels in columns [skipx0, skipx1) of rows [skipy0, skipy1) are passed over.
std::string firstdifference(const std::vector<int>& a, const std::vector<int>& b, int skipx0 = 0, int skipx1 = 0,
                            int skipy0 = 0, int skipy1 = 0) {
    if (a.size() != b.size()) return "sizes differ";
    for (size_t i = 0; i < a.size(); ++i) {
        int x = int(i % size_t(graphics.imybitx)), y = int(i / size_t(graphics.imybitx));
        if (x >= skipx0 && x < skipx1 && y >= skipy0 && y < skipy1) continue;
        if (a[i] != b[i]) return "pixel " + std::to_string(i % size_t(graphics.imybitx)) + "," + std::to_string(i / size_t(graphics.imybitx));
    }
    return "";
}

// Both the bitmap and the window must match. In a proportional font a glyph
// may reach past its advance (the f): every run is clipped to its own width,
// so whether that overhang shows after the last character depends on how
// wide the last run over it was (PRINT's ends with the text, the editor's
// padding goes on). There the few pixels just after the text are passed over
// and only the bitmap is compared.
TEST(Editor, PixelsShowExactlyTheStoredText) {
    for (const Mode& m : modes) {
        bool fixedpitch = &m != &modes[2];
        std::vector<Edit> all(std::begin(edits), std::end(edits));
        if (m.mode >= 1000) all.insert(all.end(), std::begin(pixeledits), std::end(pixeledits));
        for (const Edit& e : all) {
            SCOPED_TRACE("mode " + std::to_string(m.mode) + (fixedpitch ? "" : " proportional") + ", stored " +
                         e.stored);
            Seen got = edited(m, e);
            ASSERT_EQ(got.window.result.exitcode, 0);
            EXPECT_EQ(graphics.screenmode, m.mode);
            EXPECT_EQ(got.length, int(e.stored.size()));
            Seen want = printed(m, e.stored);
            ASSERT_EQ(want.window.result.exitcode, 0);
            ASSERT_EQ(got.bitmap.size(), size_t(graphics.imybitx) * size_t(graphics.imybity));
            int overhang = fixedpitch ? 0 : 3, y0 = 30;  // the edited line of mode 1000
            EXPECT_EQ(firstdifference(got.bitmap, want.bitmap, want.textend, want.textend + overhang, y0,
                                      y0 + console.charysize),
                      "");
            ASSERT_GT(got.window.w, 0);
            if (fixedpitch) {
                EXPECT_EQ(firstdifference(got.window, want.window), "");
            }
        }
    }
}

// The comparison above is only as strong as the text leaves a mark: the
// edited line holds ink where the text stands and none to its right.
TEST(Editor, ErasedCharactersLeaveNoInk) {
    const Edit& e = edits[5];  // eight typed, five taken back
    for (const Mode& m : {modes[0], modes[1]}) {  // the fixed-pitch screen font
        SCOPED_TRACE("mode " + std::to_string(m.mode));
        Shot got = edited(m, e).window;
        ASSERT_EQ(got.result.exitcode, 0);
        ASSERT_GT(got.w, 0);
        int cw = console.charxsize, ch = console.charysize;
        int x0 = m.mode == 12 ? 5 * cw : 37, y0 = m.mode == 12 ? 3 * ch : 30;
        uint32_t background = got.at(got.w - 1, got.h - 1);
        int textx = x0 + 2 * cw;  // after the prompt
        EXPECT_LT(got.count(background, textx, y0, textx + 3 * cw, y0 + ch), 3 * cw * ch);
        EXPECT_EQ(got.count(background, textx + 3 * cw, y0, textx + 9 * cw, y0 + ch), 6 * cw * ch);
    }
}

}  // namespace
