// Pixel-level tests of text output, fills, blits, scrolling, pixels and
// shapes on indexed surfaces.
#include <climits>

#include "fixture.h"

namespace platformtest {
namespace {

// Draws into small 8-bit memory bitmaps and checks which palette slots end up in them, mostly as
// indexes rather than colours. A typical test makes a MemDC filled with SENTINEL, draws, and reads
// back through at, count or area; a pixel that still holds SENTINEL was left alone. The Headless
// base starts the layer before a test and shuts it down after, so no handle may be carried from
// one test to the next. Pens and brushes must be deselected before they are deleted, since
// DeleteObject refuses an object that is still selected.
constexpr int NAVY = 4;      // default palette entry 4, static slot 4
constexpr int YELLOW = 251;  // default palette entry 15, static slot 246 + 5
// Default palette entry 19, in static slot 246 + 9 by the same rule that puts entry 15 in 251.
constexpr int WHITE = 255;
constexpr int SENTINEL = 100;  // a slot no test draws with

class Drawing : public Headless {};

TEST_F(Drawing, OpaqueTextFillsOnlyItsCells) {
  MemDC m(40, 20, SENTINEL);
  SetBkColor(m.dc, PALETTEINDEX(4));
  SetTextColor(m.dc, PALETTEINDEX(15));
  DrawText(m.dc, "AB", 2, RECT{4, 2, 36, 18}, DT_SINGLELINE | DT_NOPREFIX);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      // Two 8 x 16 cells from (4, 2) cover x 4 to 19 and y 2 to 17. The rectangle runs on to x =
      // 36, but the opaque background must stop with the text.
      bool cell = x >= 4 && x < 20 && y >= 2 && y < 18;
      int v = m.at(x, y);
      if (cell)
        EXPECT_TRUE(v == NAVY || v == YELLOW) << x << "," << y;
      else
        EXPECT_EQ(v, SENTINEL) << x << "," << y;
    }
  EXPECT_GT(m.count(YELLOW, 4, 2, 12, 18), 10);   // 'A' has ink
  EXPECT_GT(m.count(YELLOW, 12, 2, 20, 18), 10);  // 'B' too
}

TEST_F(Drawing, TextIsClippedToItsRectangle) {
  MemDC m(40, 20, SENTINEL);
  DrawText(m.dc, "ABCD", 4, RECT{0, 0, 12, 10}, DT_SINGLELINE | DT_NOPREFIX);
  // The unclipped text would be 32 x 16, so x = 12 cuts the second cell in half and y = 10 cuts
  // the glyphs. The three counts split the surface without overlap: nothing is drawn right of or
  // below the rectangle, and no pixel inside it is missed.
  EXPECT_EQ(m.count(SENTINEL, 12, 0, 40, 20), 28 * 20);
  EXPECT_EQ(m.count(SENTINEL, 0, 10, 12, 20), 12 * 10);
  EXPECT_EQ(m.count(SENTINEL, 0, 0, 12, 10), 0);
}

TEST_F(Drawing, NoPrefixDrawsTheAmpersand) {
  MemDC a(16, 16), b(16, 16), c(16, 16);
  DrawText(a.dc, "&A", 2, RECT{0, 0, 16, 16}, DT_SINGLELINE | DT_NOPREFIX);
  TextOut(b.dc, 0, 0, "&A", 2);
  DrawText(c.dc, "&A", 2, RECT{0, 0, 16, 16}, DT_SINGLELINE);  // prefix: an underlined A in the first cell
  EXPECT_EQ(a.area(0, 0, 16, 16), b.area(0, 0, 16, 16));
  EXPECT_NE(a.area(0, 0, 8, 16), c.area(0, 0, 8, 16));
}

TEST_F(Drawing, ByteZeroIsAnEmptyCellAndTheRunGoesOn) {
  MemDC m(24, 16, SENTINEL), ref(24, 16, SENTINEL);
  SetBkColor(m.dc, PALETTEINDEX(4));
  SetBkColor(ref.dc, PALETTEINDEX(4));
  // The length is passed as 3 because a terminated string would end after the A. The reference
  // surface draws A and B apart, leaving out the cell from x = 8 to 15, which must hold background
  // and no ink.
  TextOut(m.dc, 0, 0, "A\0B", 3);
  TextOut(ref.dc, 0, 0, "A", 1);
  TextOut(ref.dc, 16, 0, "B", 1);
  EXPECT_EQ(m.count(NAVY, 8, 0, 16, 16), 8 * 16);
  EXPECT_EQ(m.area(0, 0, 8, 16), ref.area(0, 0, 8, 16));
  EXPECT_EQ(m.area(16, 0, 24, 16), ref.area(16, 0, 24, 16));
}

TEST_F(Drawing, TransparentTextLeavesTheBackground) {
  MemDC m(8, 16, SENTINEL);
  SetBkMode(m.dc, TRANSPARENT);
  SetTextColor(m.dc, PALETTEINDEX(15));
  TextOut(m.dc, 0, 0, "A", 1);
  EXPECT_EQ(m.count(SENTINEL, 0, 0, 8, 16) + m.count(YELLOW, 0, 0, 8, 16), 8 * 16);
  // More than half of the cell's 128 pixels must survive, so a filled background can't pass as
  // ink.
  EXPECT_GT(m.count(SENTINEL, 0, 0, 8, 16), 64);
}

TEST_F(Drawing, OpaqueRectangleOptionFillsTheRectangle) {
  MemDC m(40, 20, SENTINEL);
  SetBkColor(m.dc, PALETTEINDEX(4));
  RECT r{0, 0, 40, 20};
  // The text starts at (100, 100), off the surface, so the 40 x 20 = 800 background pixels can
  // only come from ETO_OPAQUE.
  ExtTextOut(m.dc, 100, 100, ETO_OPAQUE | ETO_CLIPPED, &r, "x", 1);
  EXPECT_EQ(m.count(NAVY, 0, 0, 40, 20), 800);
}

TEST_F(Drawing, FillRectIsClipped) {
  MemDC m(10, 10, SENTINEL);
  HBRUSH b = CreateSolidBrush(PALETTEINDEX(19));
  FillRect(m.dc, RECT{-5, -5, 3, 3}, b);
  EXPECT_EQ(m.count(WHITE, 0, 0, 10, 10), 9);
  EXPECT_EQ(m.count(WHITE, 0, 0, 3, 3), 9);
  // The width of this rectangle, INT_MAX - INT_MIN, does not fit an int, so a size computed before
  // clipping would overflow.
  FillRect(m.dc, RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, b);
  EXPECT_EQ(m.count(WHITE, 0, 0, 10, 10), 100);
  DeleteObject(b);
}

// Surfaces whose pixel (x, y) holds x + 10 y.
void numbered(MemDC& m, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixel(m.dc, x, y, PALETTEINDEX(0));
  // SetBitmapBits takes rows padded to an even number of bytes: a width of 5 is stored as 6, a
  // width of 6 stays 6.
  std::vector<uint8_t> px(static_cast<size_t>((w + 1) & ~1) * h);
  // Up to a width of 10 each pixel gets its own value, so a value read later tells where it came
  // from: 23 is (3, 2). The sizes used here stay well below 256.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * ((w + 1) & ~1) + x] = static_cast<uint8_t>(x + 10 * y);
  SetBitmapBits(m.bm, static_cast<long>(px.size()), px.data());
}

TEST_F(Drawing, BitBltCopiesAndClipsBothSides) {
  MemDC src(6, 6), dst(6, 6, SENTINEL);
  numbered(src, 6, 6);
  // Source partly outside its surface: only the part inside is copied.
  BitBlt(dst.dc, 0, 0, 4, 4, src.dc, -2, -2, SRCCOPY);
  EXPECT_EQ(dst.at(0, 0), SENTINEL);
  EXPECT_EQ(dst.at(1, 1), SENTINEL);
  // With the source at (-2, -2), destination (x, y) takes source (x - 2, y - 2): (3, 3) gets (1,
  // 1), which is 11, and (3, 2) gets (1, 0), which is 1.
  EXPECT_EQ(dst.at(2, 2), 0);
  EXPECT_EQ(dst.at(3, 3), 11);
  EXPECT_EQ(dst.at(3, 2), 1);
  // Destination partly outside.
  BitBlt(dst.dc, 4, 4, 6, 6, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.at(4, 4), 0);
  EXPECT_EQ(dst.at(5, 5), 11);
  // Both rectangles lie off their surfaces and their far corners overflow an int; the copy must do
  // nothing.
  BitBlt(dst.dc, INT_MIN, INT_MAX, INT_MAX, INT_MAX, src.dc, INT_MAX, INT_MIN, SRCCOPY);
  EXPECT_EQ(dst.at(5, 5), 11);
}

TEST_F(Drawing, BitBltWithinOneSurfaceOverlaps) {
  MemDC m(6, 6);
  numbered(m, 6, 6);
  // Source and destination share pixels, so a plain top-down copy would read rows it had already
  // overwritten and smear row 0 downwards. The copy back needs the opposite order, so the two
  // together catch a fixed direction.
  BitBlt(m.dc, 1, 1, 5, 5, m.dc, 0, 0, SRCCOPY);  // down and right by one
  for (int y = 1; y < 6; ++y)
    for (int x = 1; x < 6; ++x) EXPECT_EQ(m.at(x, y), (x - 1) + 10 * (y - 1));
  BitBlt(m.dc, 0, 0, 5, 5, m.dc, 1, 1, SRCCOPY);  // and back
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(m.at(x, y), x + 10 * y);
}

TEST_F(Drawing, RasterOperationsWorkOnIndexes) {
  struct Case { DWORD rop; int src, dst, want; };
  // Operations act on the bits of the index, not on a colour: 0x35 | 0xC3 is 0xF7, 0x35 & 0xC3 is
  // 0x01, 0x35 ^ 0xC3 is 0xF6. DSTINVERT, BLACKNESS and WHITENESS give results that do not depend
  // on the source.
  const Case cases[] = {
      {SRCCOPY, 0x35, 0xC3, 0x35},   {SRCPAINT, 0x35, 0xC3, 0xF7}, {SRCAND, 0x35, 0xC3, 0x01},
      {SRCINVERT, 0x35, 0xC3, 0xF6}, {NOTSRCCOPY, 0x35, 0xC3, 0xCA}, {DSTINVERT, 0x35, 0xC3, 0x3C},
      {BLACKNESS, 0x35, 0xC3, 0},    {WHITENESS, 0x35, 0xC3, 255},
  };
  for (const Case& c : cases) {
    MemDC s(2, 2, c.src), d(2, 2, c.dst);
    BitBlt(d.dc, 0, 0, 2, 2, s.dc, 0, 0, c.rop);
    EXPECT_EQ(d.at(1, 1), c.want) << "rop " << c.rop;
  }
}

TEST_F(Drawing, XorTwiceRestores) {
  MemDC img(4, 4), scr(8, 8, 0x5A);
  numbered(img, 4, 4);
  auto before = scr.area(0, 0, 8, 8);
  BitBlt(scr.dc, 2, 2, 4, 4, img.dc, 0, 0, SRCINVERT);
  // Image pixel (0, 0) is 0 and changes nothing under XOR, but (1, 0) is 1 and turns 0x5A into
  // 0x5B. The second blit cancels this, as (d ^ s) ^ s is d.
  EXPECT_NE(scr.area(0, 0, 8, 8), before);
  BitBlt(scr.dc, 2, 2, 4, 4, img.dc, 0, 0, SRCINVERT);
  EXPECT_EQ(scr.area(0, 0, 8, 8), before);
}

TEST_F(Drawing, ScrollMovesOnlyInsideTheClip) {
  MemDC m(8, 6);
  numbered(m, 8, 6);
  RECT area{0, 1, 8, 5};
  RECT update;
  ScrollDC(m.dc, 0, -2, &area, &area, &update);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(m.at(x, 0), x);           // above the area
    EXPECT_EQ(m.at(x, 1), x + 30);      // rows 3 and 4 moved up by two
    EXPECT_EQ(m.at(x, 2), x + 40);
    EXPECT_EQ(m.at(x, 3), x + 30);      // uncovered rows keep their pixels
    EXPECT_EQ(m.at(x, 4), x + 40);
    EXPECT_EQ(m.at(x, 5), x + 50);      // below the area
  }
  // The update rectangle is the uncovered strip, with an exclusive bottom: 5 - 2 = 3 up to 5.
  EXPECT_EQ(update.top, 3);
  EXPECT_EQ(update.bottom, 5);
  RECT huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  ScrollDC(m.dc, INT_MAX, INT_MIN, &huge, &huge, nullptr);
  ScrollDC(m.dc, 0, 1, nullptr, nullptr, nullptr);  // the whole surface down
  // Row 1 held 30 here after the first scroll. It becomes 0 only if the huge scroll left (0, 0)
  // alone and the last one, with null rectangles, moved the whole surface.
  EXPECT_EQ(m.at(0, 1), 0);
}

TEST_F(Drawing, PixelsOutsideTheSurfaceAreRefused) {
  MemDC m(4, 4, SENTINEL);
  EXPECT_EQ(SetPixel(m.dc, 4, 0, 0), CLR_INVALID);
  EXPECT_EQ(SetPixel(m.dc, -1, 0, 0), CLR_INVALID);
  EXPECT_EQ(GetPixel(m.dc, 0, INT_MAX), CLR_INVALID);
  EXPECT_EQ(GetPixelIndex(m.dc, INT_MIN, 0), -1);
  EXPECT_EQ(SetPixel(m.dc, 3, 3, RGB(255, 255, 255)), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(m.dc, 3, 3), RGB(255, 255, 255));
  // One accepted SetPixel leaves 16 - 1 = 15. On a surface 4 wide, an unchecked (4, 0) would land
  // on (0, 1) and show up in this count.
  EXPECT_EQ(m.count(SENTINEL, 0, 0, 4, 4), 15);
}

TEST_F(Drawing, LinesStopBeforeTheirEnd) {
  MemDC m(16, 4, SENTINEL);
  MoveToEx(m.dc, 0, 0);
  LineTo(m.dc, 10, 0);
  // Pixels 0 to 9 are drawn in the default black pen, index 0. The end point stays free but
  // becomes the current position, so a following LineTo starts there.
  EXPECT_EQ(m.count(0, 0, 0, 16, 1), 10);
  EXPECT_EQ(m.at(10, 0), SENTINEL);
  EXPECT_EQ(GetCurrentPosition(m.dc).x, 10);
}

TEST_F(Drawing, RectangleHasPenEdgesAndBrushInside) {
  MemDC m(12, 12, SENTINEL);
  HPEN pen = CreatePen(PS_SOLID, 1, PALETTEINDEX(15));
  HBRUSH br = CreateSolidBrush(PALETTEINDEX(4));
  SelectObject(m.dc, pen);
  SelectObject(m.dc, br);
  Rectangle(m.dc, 0, 0, 10, 10);
  EXPECT_EQ(m.at(0, 0), YELLOW);
  EXPECT_EQ(m.at(9, 9), YELLOW);
  EXPECT_EQ(m.at(5, 5), NAVY);
  EXPECT_EQ(m.at(10, 10), SENTINEL);
  // Right and bottom are exclusive, so the outline runs from 0 to 9 and has 4 * 10 - 4 = 36
  // pixels.
  EXPECT_EQ(m.count(YELLOW, 0, 0, 12, 12), 36);
  SelectObject(m.dc, GetStockPen(BLACK_PEN));
  SelectObject(m.dc, GetStockBrush(WHITE_BRUSH));
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(br));
}

TEST_F(Drawing, FloodFillStopsAtTheBorderColour) {
  MemDC m(12, 12, 0);
  HPEN pen = CreatePen(PS_SOLID, 1, PALETTEINDEX(15));
  SelectObject(m.dc, pen);
  // The null brush leaves the inside at index 0, so the flood fill has an untouched area to spread
  // through.
  SelectObject(m.dc, GetStockBrush(NULL_BRUSH));
  Rectangle(m.dc, 2, 2, 8, 8);
  HBRUSH br = CreateSolidBrush(PALETTEINDEX(4));
  SelectObject(m.dc, br);
  EXPECT_TRUE(FloodFill(m.dc, 4, 4, PALETTEINDEX(15)));
  // The outline covers 2 to 7, which encloses 4 x 4 = 16 pixels; a leak through it would also
  // colour (1, 1).
  EXPECT_EQ(m.count(NAVY, 0, 0, 12, 12), 16);
  EXPECT_EQ(m.at(1, 1), 0);
  SelectObject(m.dc, GetStockPen(BLACK_PEN));
  SelectObject(m.dc, GetStockBrush(WHITE_BRUSH));
  DeleteObject(pen);
  DeleteObject(br);
}

// No drawing call writes outside its surface, whatever the coordinates;
// the sanitizer build checks the memory side of this.
TEST_F(Drawing, ExtremeCoordinatesAreHarmless) {
  MemDC m(16, 16, SENTINEL);
  // Values at, just inside, just outside and far beyond the edges. Taken in pairs and swapped,
  // they also give empty and inverted rectangles and sizes that overflow.
  const int v[] = {INT_MIN, -100000, -1, 0, 7, 15, 16, 100000, INT_MAX};
  // Wider than the surface, so a line that runs outside can still reach pixels inside.
  HPEN wide = CreatePen(PS_SOLID, 64, PALETTEINDEX(1));
  for (int pass = 0; pass < 2; ++pass)
  for (int a : v)
    for (int b : v) {
      SelectObject(m.dc, pass ? wide : GetStockPen(BLACK_PEN));
      MoveToEx(m.dc, a, b);
      LineTo(m.dc, b, a);
      Rectangle(m.dc, a, b, b, a);
      Ellipse(m.dc, a, a, b, b);
      RoundRect(m.dc, a, b, b, a, a, b);
      Arc(m.dc, a, a, b, b, a, b, b, a);
      SetPixel(m.dc, a, b, 0);
      TextOut(m.dc, a, b, "Hello", 5);
      DrawText(m.dc, "Hi", 2, RECT{a, b, b, a}, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      PatBlt(m.dc, a, b, b, a, PATCOPY);
      FloodFill(m.dc, a, b, 0);
      RECT r{a, b, b, a};
      // One RECT serves as area, clip and update result, so the call's output lands in its own
      // input.
      ScrollDC(m.dc, a, b, &r, &r, &r);
      BitBlt(m.dc, a, b, a, b, m.dc, b, a, SRCINVERT);
    }
  SelectObject(m.dc, GetStockPen(BLACK_PEN));
  DeleteObject(wide);
  SUCCEED();
}

TEST_F(Drawing, BitmapBitsRoundTripWithEvenRows) {
  HBITMAP bm = CreateBitmap(3, 2);
  BITMAP info;
  ASSERT_TRUE(GetObject(bm, info));
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmHeight, 2);
  EXPECT_EQ(info.bmWidthBytes, 4);
  EXPECT_EQ(info.bmPlanes, 1);
  EXPECT_EQ(info.bmBitsPixel, 8);
  const uint8_t in[8] = {1, 2, 3, 0, 4, 5, 6, 0};
  EXPECT_EQ(SetBitmapBits(bm, 8, in), 8);
  uint8_t out[8] = {};
  // The requested 100 bytes exceed both the bitmap and this buffer; the copy must stop at the
  // bitmap's 2 rows of 4 bytes.
  EXPECT_EQ(GetBitmapBits(bm, 100, out), 8);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), std::vector<uint8_t>(in, in + 8));
  DeleteObject(bm);
  EXPECT_EQ(CreateBitmap(MAXBITMAPSIDE + 1, 1), nullptr);
  // A zero side is raised to 1, while a side above MAXBITMAPSIDE gives null.
  HBITMAP one = CreateBitmap(0, 5);
  ASSERT_TRUE(GetObject(one, info));
  EXPECT_EQ(info.bmWidth, 1);
  DeleteObject(one);
}

TEST_F(Drawing, SaveAndRestoreBringBackTheState) {
  MemDC m(4, 4);
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  int level = SaveDC(m.dc);
  EXPECT_EQ(level, 1);
  SetTextColor(m.dc, RGB(1, 2, 3));
  SetBkColor(m.dc, RGB(4, 5, 6));
  SelectObject(m.dc, pen);
  MoveToEx(m.dc, 3, 3);
  // -1 goes back to the latest save. That empties the stack, so the second RestoreDC fails, and it
  // deselects the pen, so the pen can be deleted.
  EXPECT_TRUE(RestoreDC(m.dc, -1));
  EXPECT_EQ(GetTextColor(m.dc), 0u);
  EXPECT_EQ(GetBkColor(m.dc), RGB(255, 255, 255));
  EXPECT_EQ(GetCurrentPosition(m.dc).x, 0);
  EXPECT_EQ(GetCurrentPen(m.dc), GetStockPen(BLACK_PEN));
  EXPECT_FALSE(RestoreDC(m.dc, -1));
  EXPECT_TRUE(DeleteObject(pen));
}

TEST_F(Drawing, SelectedObjectsAreNotDeleted) {
  MemDC m(4, 4);
  HBRUSH b = CreateSolidBrush(0);
  SelectObject(m.dc, b);
  EXPECT_FALSE(DeleteObject(b));
  SelectObject(m.dc, GetStockBrush(WHITE_BRUSH));
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_FALSE(DeleteObject(b));  // a stale handle is refused
  EXPECT_EQ(SelectObject(m.dc, b), nullptr);
}

}  // namespace
}  // namespace platformtest
