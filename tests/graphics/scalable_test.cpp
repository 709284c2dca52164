// Scalable fonts: matching, the mapper's height and width rules, metrics,
// and monochrome drawing with underline and rotation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "src/scalable.h"

namespace {

using namespace plat;

// The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so a long face
// name still ends in a null.
LOGFONT request(int height, const char* face, int width = 0, int weight = 400) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfWeight = weight;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// target() hands out a pointer into px, so the Surface must outlive the drawing that uses it.
struct Surface {
    int w, h;
    std::vector<uint8_t> px;
    Surface(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_, 0) {}
    scalable::Target target() { return {px.data(), w, h}; }
    RECT all() const { return RECT{0, 0, w, h}; }
    uint8_t at(int x, int y) const { return px[size_t(y) * w + x]; }
};

// A height of 20 fixes ascent plus descent at 20. A height of -20 fixes the cell without its
// internal leading at 20, so the resulting cell is taller. The tests that name this face need it
// installed, as the check of the face name shows.
TEST(Scalable, PositiveHeightIsTheCellNegativeTheCharacter) {
    auto cell = scalable::open(request(20, "DejaVu Sans"));
    ASSERT_TRUE(cell);
    EXPECT_EQ(scalable::facename(*cell), "DejaVu Sans");
    const TEXTMETRIC& a = scalable::metrics(*cell);
    EXPECT_EQ(a.tmHeight, 20);
    EXPECT_EQ(a.tmAscent + a.tmDescent, 20);
    EXPECT_GT(a.tmInternalLeading, 0);
    auto character = scalable::open(request(-20, "DejaVu Sans"));
    ASSERT_TRUE(character);
    const TEXTMETRIC& b = scalable::metrics(*character);
    EXPECT_EQ(b.tmHeight - b.tmInternalLeading, 20);
    EXPECT_GT(b.tmHeight, 20);
}

// The substitute must still obey the requested height: a missing face changes the design of the
// letters, not the cell size.
TEST(Scalable, MissingFaceGivesTheNearestInstalledOne) {
    auto f = scalable::open(request(16, "No Such Face At All"));
    ASSERT_TRUE(f);
    EXPECT_FALSE(scalable::facename(*f).empty());
    EXPECT_EQ(scalable::metrics(*f).tmHeight, 16);
}

// The TMPF_FIXED_PITCH bit works against its name: it is set for variable pitch and clear for
// fixed pitch.
TEST(Scalable, WidthWeightAndStyleFields) {
    auto f = scalable::open(request(24, "DejaVu Sans", 20, 700));
    ASSERT_TRUE(f);
    const TEXTMETRIC& tm = scalable::metrics(*f);
    EXPECT_EQ(tm.tmAveCharWidth, 20);
    // The mapper may choose a heavier face than requested, so the weight is a lower bound, while
    // the average width has to match exactly.
    EXPECT_GE(tm.tmWeight, 700);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);  // variable pitch
    LOGFONT lf = request(16, "DejaVu Sans Mono");
    lf.lfItalic = 1;
    lf.lfUnderline = 1;
    lf.lfStrikeOut = 1;
    lf.lfCharSet = OEM_CHARSET;
    auto m = scalable::open(lf);
    ASSERT_TRUE(m);
    const TEXTMETRIC& mt = scalable::metrics(*m);
    EXPECT_EQ(mt.tmItalic, 1);
    EXPECT_EQ(mt.tmUnderlined, 1);
    EXPECT_EQ(mt.tmStruckOut, 1);
    EXPECT_EQ(mt.tmCharSet, OEM_CHARSET);
    EXPECT_FALSE(mt.tmPitchAndFamily & TMPF_FIXED_PITCH);  // fixed pitch
    // In a fixed-pitch font the narrowest and widest letters advance equally.
    EXPECT_EQ(scalable::extent(*m, "iiii", 4).cx, scalable::extent(*m, "WWWW", 4).cx);
}

// Text is drawn in index 7 on index 3, and the surface starts at 0. A blended edge would leave a
// value outside these three.
TEST(Scalable, GlyphsAreDrawnWithoutAntiAliasing) {
    auto f = scalable::open(request(32, "DejaVu Sans"));
    ASSERT_TRUE(f);
    Surface s(100, 40);
    scalable::draw(*f, s.target(), s.all(), 2, 2, "Ag", 2, 7, 3);
    int fg = 0, bg = 0, other = 0, stray = 0;
    // The conditional selects a counter by reference and the increment applies to that counter, so
    // each pixel is counted once.
    for (uint8_t v : s.px) ++(v == 7 ? fg : v == 3 ? bg : v == 0 ? other : stray);
    EXPECT_GT(fg, 50);
    EXPECT_GT(bg, 50);
    // The background box is the text extent by the cell height.
    SIZE e = scalable::extent(*f, "Ag", 2);
    // The surface is large enough for the box, so letters and background together must cover
    // exactly the extent by 32 rows.
    EXPECT_EQ(fg + bg, e.cx * 32);
    EXPECT_EQ(stray, 0);  // only the two indexes, no shades
}

TEST(Scalable, UnderlineRunsUnderTheWholeText) {
    LOGFONT lf = request(20, "DejaVu Sans");
    lf.lfUnderline = 1;
    auto f = scalable::open(lf);
    ASSERT_TRUE(f);
    Surface s(120, 30);
    scalable::draw(*f, s.target(), s.all(), 0, 0, "a b c", 5, 1, -1);
    SIZE e = scalable::extent(*f, "a b c", 5);
    bool found = false;
    // The search begins at the first row below the baseline and ends with the cell. These letters
    // have no descenders and gaps lie between them, so an unbroken run there must be the
    // underline.
    for (int y = scalable::metrics(*f).tmAscent; y < 20 && !found; ++y) {
        int run = 0;
        for (int x = 0; x < e.cx; ++x) run += s.at(x, y) == 1;
        found = run == e.cx;
    }
    EXPECT_TRUE(found);
}

// Escapement is in tenths of a degree, so 900 turns the baseline to run straight up. The reference
// point is near the bottom of the surface to leave room for the text.
TEST(Scalable, EscapementRotatesCounterClockwise) {
    LOGFONT lf = request(16, "DejaVu Sans");
    lf.lfEscapement = 900;
    auto f = scalable::open(lf);
    ASSERT_TRUE(f);
    Surface s(60, 200);
    scalable::draw(*f, s.target(), s.all(), 10, 190, "HELLO WORLD", 11, 1, -1);
    int minx = 999, maxx = -1, miny = 999, maxy = -1;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            if (s.at(x, y)) {
                minx = std::min(minx, x);
                maxx = std::max(maxx, x);
                miny = std::min(miny, y);
                maxy = std::max(maxy, y);
            }
    ASSERT_GE(maxx, 0);
    EXPECT_LE(maxy, 190);                 // the text runs up from its reference point
    EXPECT_GE(minx, 10);                  // and its cell lies right of it
    // Text on its side is much taller than it is wide; unrotated text would fail this.
    EXPECT_GT(maxy - miny, 4 * (maxx - minx));
}

// These calls mainly have to finish without touching memory outside the 64 pixels.
TEST(Scalable, DrawingIsClippedWhateverThePosition) {
    auto f = scalable::open(request(200, "DejaVu Sans"));
    ASSERT_TRUE(f);
    Surface s(8, 8);
    // The clip rectangle is far larger than the surface, so drawing must be limited by the surface
    // as well as by the rectangle.
    scalable::draw(*f, s.target(), RECT{-50, -50, 500, 500}, -90, -150, "WWWW", 4, 1, 2);
    // Coordinates of about 16.7 million in each direction place the glyph nowhere near the
    // surface.
    scalable::draw(*f, s.target(), s.all(), 1 << 24, -(1 << 24), "W", 1, 1, 2);
    // Height, width and weight are extreme together, and -12345 is more than three full turns in
    // the negative direction. Opening such a font must still succeed.
    LOGFONT lf = request(-32000, "DejaVu Sans", -32000, 32000);
    lf.lfEscapement = -12345;
    auto huge = scalable::open(lf);
    ASSERT_TRUE(huge);
    scalable::draw(*huge, s.target(), s.all(), 4, 4, "x", 1, 1, 2);
    // A long run in a very large font touches only the glyphs near the surface.
    std::string run(2048, 'W');
    auto big = scalable::open(request(1000, "DejaVu Sans"));
    ASSERT_TRUE(big);
    scalable::draw(*big, s.target(), s.all(), -500, -300, run.data(), int(run.size()), 1, -1);
    EXPECT_GT(std::count(s.px.begin(), s.px.end(), 1), 0);
}

}  // namespace
