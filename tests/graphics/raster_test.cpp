// Pixel tables of the line, rectangle, ellipse, arc and flood-fill rules.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "src/raster.h"

namespace {

using plat::raster::arc;
using plat::raster::ellipserows;
using plat::raster::ellipseshape;
using plat::raster::floodfill;
using plat::raster::line;
using plat::raster::rectangle;

using Pixels = std::set<std::pair<int, int>>;

// A zeroed surface with one byte per pixel, stored row by row. at() does no range check, so the
// raster functions must have clipped their coordinates before a callback writes through it.
struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_, 0) {}
    uint8_t& at(int x, int y) { return px[size_t(y) * w + x]; }
    // Collecting the pixels as an ordered set lets tests compare shapes whatever the drawing order
    // was.
    Pixels set(uint8_t v = 1) {
        Pixels p;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (px[size_t(y) * w + x] == v) p.insert({x, y});
        return p;
    }
};

// The set swallows repeats, so these tests compare which pixels a line covers and not how often it
// visits them.
Pixels lineof(long x0, long y0, long x1, long y1, int w = 32, int h = 32) {
    Pixels p;
    line(x0, y0, x1, y1, w, h, [&](int x, int y) { p.insert({x, y}); });
    return p;
}

struct LineCase {
    long x0, y0, x1, y1;
    Pixels expected;
};

// When the line passes midway between two pixels, the one nearer the start wins. From (0, 0) to
// (4, 2), column 1 has y = 0.5 and stays in row 0; in reverse, column 3 has y = 1.5 and stays in
// row 2. A line of length zero draws nothing.
TEST(Raster, LinePixelsExcludeTheEndPoint) {
    const LineCase cases[] = {
        {0, 0, 10, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}},
        {3, 5, 3, 1, {{3, 5}, {3, 4}, {3, 3}, {3, 2}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {4, 2, 0, 0, {{4, 2}, {3, 2}, {2, 1}, {1, 1}}},  // the reverse differs by one pixel
        {0, 0, 1, 5, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}}},
        {5, 5, 5, 5, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(lineof(c.x0, c.y0, c.x1, c.y1), c.expected) << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1;
}

// The first line crosses the surface and keeps its 16 visible columns. The other two pass entirely
// to the left and to the right of it.
TEST(Raster, LinesFarOutsideAreClippedAndShort) {
    Pixels row = lineof(-1000000, 5, 1000000, 5, 16, 8);
    EXPECT_EQ(row.size(), 16u);
    EXPECT_TRUE(row.count({0, 5}) && row.count({15, 5}));
    EXPECT_TRUE(lineof(-50, -50, -10, 100, 16, 8).empty());
    EXPECT_TRUE(lineof(100, 0, 200, 8, 16, 8).empty());
}

// The first callback receives pen pixels, the second interior spans from a up to but not including
// e. Marking them 1 and 2 shows which part covered a pixel.
TEST(Raster, RectangleOutlineAndInteriorExcludeRightAndBottom) {
    Canvas c(12, 12);
    rectangle(0, 0, 10, 10, c.w, c.h, true, true, [&](int x, int y) { c.at(x, y) = 1; },
              [&](int y, int a, int e) { for (int x = a; x < e; ++x) c.at(x, y) = 2; });
    EXPECT_EQ(c.at(0, 0), 1);
    EXPECT_EQ(c.at(9, 0), 1);
    EXPECT_EQ(c.at(9, 9), 1);
    EXPECT_EQ(c.at(0, 9), 1);
    EXPECT_EQ(c.at(5, 5), 2);
    EXPECT_EQ(c.at(1, 1), 2);
    EXPECT_EQ(c.at(8, 8), 2);
    EXPECT_EQ(c.at(10, 5), 0);
    EXPECT_EQ(c.at(5, 10), 0);
    EXPECT_EQ(c.set(1).size() + c.set(2).size(), 100u);
    // The border of a 10 by 10 square has 4 * 10 - 4 = 36 pixels, which leaves 64 for the
    // interior.
    EXPECT_EQ(c.set(1).size(), 36u);
}

// The corners come in as bottom right, then top left. Without a pen the fill also stops one pixel
// earlier on the right and bottom: 2 to 8 is 7 columns, where the outlined form would reach 9.
TEST(Raster, RectangleCornersInAnyOrderAndWithoutPen) {
    Canvas c(12, 12);
    rectangle(10, 10, 2, 2, c.w, c.h, false, true, [&](int, int) { FAIL(); },
              [&](int y, int a, int e) { for (int x = a; x < e; ++x) c.at(x, y) = 2; });
    Pixels fill = c.set(2);
    EXPECT_EQ(fill.size(), 49u);  // [2, 9) x [2, 9)
    EXPECT_TRUE(fill.count({2, 2}) && fill.count({8, 8}) && !fill.count({9, 9}));
}

// The first callback of ellipserows gets the outline as half-open spans, which are expanded into
// pixels here. The spans for the second callback are discarded.
Pixels outline(long l, long t, long r, long b, int w = 40, int h = 40) {
    Pixels p;
    ellipserows(ellipseshape(l, t, r, b), w, h, [&](int y, int a, int e) { for (int x = a; x < e; ++x) p.insert({x, y}); },
                [](int, int, int) {});
    return p;
}

TEST(Raster, EllipseFillsItsBoxSymmetrically) {
    Pixels p = outline(0, 0, 10, 10);
    int minx = 99, maxx = -1, miny = 99, maxy = -1;
    for (auto [x, y] : p) {
        minx = std::min(minx, x);
        maxx = std::max(maxx, x);
        miny = std::min(miny, y);
        maxy = std::max(maxy, y);
        // The mirror of x in a box 10 wide is 9 - x. The box is square, so swapping x and y must
        // also give an outline pixel.
        EXPECT_TRUE(p.count({9 - x, y}) && p.count({x, 9 - y}) && p.count({y, x})) << x << "," << y;
    }
    EXPECT_EQ(minx, 0);
    EXPECT_EQ(maxx, 9);  // the right and bottom edges of the box are excluded
    EXPECT_EQ(miny, 0);
    EXPECT_EQ(maxy, 9);
    EXPECT_TRUE(p.count({0, 4}) && p.count({0, 5}) && !p.count({0, 0}));
}

// The fill takes 5 as its border and 7 as its new value. A gap in the outline would let it reach
// the corner (0, 0) or the point above the ellipse at (20, 3).
TEST(Raster, EllipseOutlineIsClosed) {
    // A flood fill from the centre stays inside the outline.
    Canvas c(40, 40);
    for (auto [x, y] : outline(4, 6, 36, 20)) c.at(x, y) = 5;
    ASSERT_TRUE(floodfill(c.px.data(), c.w, c.h, 20, 13, 5, 7));
    EXPECT_EQ(c.at(0, 0), 0);
    EXPECT_EQ(c.at(20, 3), 0);
    EXPECT_EQ(c.at(20, 13), 7);
}

// The last two points give directions from the centre (10, 10) and need not lie on the curve. They
// point right and up, and since y grows downwards the counterclockwise arc between them is the
// upper right quarter. Swapping them must give the remainder, so the two together equal the full
// outline.
TEST(Raster, ArcRunsCounterClockwiseFromStartToEnd) {
    Pixels quarter;
    arc(0, 0, 20, 20, 30, 10, 10, -10, 40, 40, [&](int x, int y) { quarter.insert({x, y}); });
    ASSERT_FALSE(quarter.empty());
    for (auto [x, y] : quarter) EXPECT_TRUE(x >= 10 && y < 10) << x << "," << y;
    Pixels rest;
    arc(0, 0, 20, 20, 10, -10, 30, 10, 40, 40, [&](int x, int y) { rest.insert({x, y}); });
    Pixels whole = outline(0, 0, 20, 20);
    for (auto p : quarter) rest.insert(p);
    EXPECT_EQ(rest, whole);
}

// Both points lie straight to the right of the centre, at different distances. Equal directions
// must mean a full turn, not an empty arc.
TEST(Raster, ArcWithRaysInOneDirectionIsTheWholeEllipse) {
    Pixels p;
    arc(0, 0, 20, 20, 22, 10, 21, 10, 40, 40, [&](int x, int y) { p.insert({x, y}); });
    EXPECT_EQ(p, outline(0, 0, 20, 20));
}

// The circle is centred on (0, 0) with a radius of 32000, so its curve is far from the 64 by 64
// surface and no pixel may be reported.
TEST(Raster, HugeEllipseTouchesOnlyTheSurface) {
    long n = 0;
    arc(-32000, -32000, 32000, 32000, 1, 0, 1, 0, 64, 64, [&](int x, int y) {
        EXPECT_TRUE(x >= 0 && x < 64 && y >= 0 && y < 64);
        ++n;
    });
    EXPECT_EQ(n, 0);  // the surface lies inside the circle, far from its curve
}

// The pixels above the diagonal number 4 + 3 + 2 + 1 = 10. A fill that also moved diagonally would
// slip between two border pixels and reach (4, 4).
TEST(Raster, FloodFillStopsAtTheBorderAndIsFourConnected) {
    Canvas c(5, 5);
    for (int i = 0; i < 5; ++i) c.at(i, 4 - i) = 9;  // a diagonal border
    ASSERT_TRUE(floodfill(c.px.data(), c.w, c.h, 0, 0, 9, 3));
    EXPECT_EQ(c.set(3).size(), 10u);
    EXPECT_EQ(c.at(4, 4), 0);
    // A start point that cannot be filled is reported as false.
    EXPECT_FALSE(floodfill(c.px.data(), c.w, c.h, 2, 2, 9, 3));   // on the border
    EXPECT_FALSE(floodfill(c.px.data(), c.w, c.h, -1, 2, 9, 3));  // outside
}

// Only the border value 9 stops the fill, so the dots of value 1 are overwritten too. With 307200
// pixels to cover, a fill that recursed once per pixel could run out of stack.
TEST(Raster, FloodFillOfAWholeLargeSurface) {
    Canvas c(640, 480);
    for (int x = 0; x < 640; x += 2) c.at(x, 100) = 1;  // a dotted line is no border
    ASSERT_TRUE(floodfill(c.px.data(), c.w, c.h, 320, 240, 9, 4));
    EXPECT_EQ(c.set(4).size(), 640u * 480u);
}

}  // namespace
