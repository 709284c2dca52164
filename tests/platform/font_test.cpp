// The bitmap font set and the font mapper.
#include <cstring>

#include "fixture.h"

namespace platformtest {
namespace {

// Creates fonts through CreateFont and checks what the mapper really delivers, in metrics, face
// names and drawn ink. metricsof reads a font through a throwaway context, delivered reduces that
// to a height, and the startup search and step build on delivered to replay how a caller hunts for
// sizes. The Scalable tests further down do the same for outline faces, which depend on the
// machine and are skipped when absent. A font must be out of every context before it is deleted,
// so the helpers and tests select another one first.
class Fonts : public Headless {};

TEXTMETRIC metricsof(HFONT f) {
  MemDC m(1, 1);
  HFONT old = SelectObject(m.dc, f);
  TEXTMETRIC tm;
  GetTextMetrics(m.dc, tm);
  // The caller usually deletes the font next, which is refused while a context still holds it.
  SelectObject(m.dc, old);
  return tm;
}

int delivered(int height, const char* face = "", int weight = FW_NORMAL) {
  HFONT f = CreateFont(height, 0, 0, 0, weight, 0, 0, 0, OEM_CHARSET, 0, 0, DRAFT_QUALITY, FIXED_PITCH, face);
  int h = metricsof(f).tmHeight;
  DeleteObject(f);
  return h;
}

TEST_F(Fonts, TheHeightsTheSetDelivers) {
  std::vector<int> h(fontheights().begin(), fontheights().end());
  EXPECT_EQ(h, (std::vector<int>{12, 14, 16, 18, 20, 22, 24, 28, 32, 36, 40, 44, 48, 56, 64}));
}

TEST_F(Fonts, TheMapperDeliversTheLargestHeightNotAboveTheRequest) {
  struct Case { int want, got; };
  // A request of 0 gives the default 16. Requests below the smallest size still get 12, others
  // round down (47 gives 44), and anything above the set gets 64. The sign makes no difference for
  // these fonts: -20 gives 20.
  const Case cases[] = {{0, 16}, {1, 12}, {11, 12}, {12, 12}, {13, 12}, {15, 14}, {16, 16}, {17, 16},
                        {-20, 20}, {33, 32}, {47, 44}, {100, 64}, {-100000, 64}, {100000, 64}};
  for (const Case& c : cases) EXPECT_EQ(delivered(c.want), c.got) << c.want;
}

TEST_F(Fonts, StartupSearchFindsTheSystemFontHeight) {
  // Trials of H * k / 4 for k = 12 down to 1: the first delivered height not
  // above H is the screen font's.
  int H = metricsof(GetStockFont(SYSTEM_FIXED_FONT)).tmHeight;
  EXPECT_EQ(H, 16);
  int chosen = 0, previous = -1;
  for (int k = 12; k >= 1; --k) {
    int d = delivered(H * k / 4);
    // A size already tried was above H, so a repeat needs no second look. With H = 16 the requests
    // are 48, 44, 40 and so on down to 20, and k = 4 asks for 16, the first that is not above H.
    if (d == previous) continue;
    previous = d;
    if (d <= H) {
      chosen = d;
      break;
    }
  }
  EXPECT_EQ(chosen, 16);
}

// The "Smaller Font" and "Larger Font" steps: lower or raise the request by
// one until the delivered height changes.
int step(int from, int dir) {
  int req = from;
  // Sixteen tries are enough because the widest gap between neighbouring sizes is 8, from 48 to 56
  // and from 56 to 64.
  for (int n = 0; n < 16; ++n) {
    req += dir;
    // Zero asks for the default height and a negative request loses its sign, so neither is a
    // smaller size. Stepping down from 12 ends here and returns 12.
    if (req <= 0) return from;
    int d = delivered(req);
    if (dir < 0 ? d < from : d > from) return d;
  }
  return from;
}

TEST_F(Fonts, FontCommandsStepThroughRealSizes) {
  std::vector<int> down, up;
  for (int h = 16; down.size() < 5; ) {
    int n = step(h, -1);
    down.push_back(n);
    // A step that returns its own start marks the end of the set. It is pushed before the break,
    // which is why 12 stands twice in the expected list, and 64 twice in the one for the way up.
    // The size limits only stop a loop that never settles.
    if (n == h) break;
    h = n;
  }
  EXPECT_EQ(down, (std::vector<int>{14, 12, 12}));
  for (int h = 16; up.size() < 20;) {
    int n = step(h, +1);
    up.push_back(n);
    if (n == h) break;
    h = n;
  }
  EXPECT_EQ(up, (std::vector<int>{18, 20, 22, 24, 28, 32, 36, 40, 44, 48, 56, 64, 64}));
}

TEST_F(Fonts, GraphicsFontsHaveTheirStatedCells) {
  HFONT f8 = CreateFont(16, 8, 0, 0, 400, 0, 0, 0, OEM_CHARSET, 0, 0, 1, 1, FACE_8X8);
  HFONT f14 = CreateFont(14, 8, 0, 0, 400, 0, 0, 0, OEM_CHARSET, 0, 0, 1, 1, FACE_8X14);
  TEXTMETRIC a = metricsof(f8), b = metricsof(f14);
  EXPECT_EQ(a.tmAveCharWidth, 8);
  EXPECT_EQ(a.tmHeight, 16);
  EXPECT_EQ(b.tmAveCharWidth, 8);
  EXPECT_EQ(b.tmHeight, 14);
  // 80 x 25 and 80 x 30 cells of these fonts make the fixed graphics sizes.
  EXPECT_EQ(80 * a.tmAveCharWidth, 640);
  EXPECT_EQ(25 * a.tmHeight, 400);
  EXPECT_EQ(30 * a.tmHeight, 480);
  EXPECT_EQ(25 * b.tmHeight, 350);
  MemDC m(1, 1);
  SelectObject(m.dc, f8);
  char face[128];
  EXPECT_EQ(GetTextFace(m.dc, sizeof face, face), 6);
  EXPECT_STREQ(face, "wkv8x8");
  // A buffer of 4 holds three characters and the terminator; the returned length leaves out the
  // terminator.
  EXPECT_EQ(GetTextFace(m.dc, 4, face), 3);
  EXPECT_STREQ(face, "wkv");
  SelectObject(m.dc, GetStockFont(SYSTEM_FONT));
  GetTextFace(m.dc, sizeof face, face);
  EXPECT_STREQ(face, FACE_SYSTEM);
  DeleteObject(f8);
  DeleteObject(f14);
}

TEST_F(Fonts, MetricsOfTheSystemFixedFont) {
  TEXTMETRIC tm = metricsof(GetStockFont(SYSTEM_FIXED_FONT));
  EXPECT_EQ(tm.tmHeight, 16);
  // Ascent and descent add up to the height, 12 + 4 = 16.
  EXPECT_EQ(tm.tmAscent, 12);
  EXPECT_EQ(tm.tmDescent, 4);
  EXPECT_EQ(tm.tmInternalLeading, 0);
  EXPECT_EQ(tm.tmExternalLeading, 0);
  EXPECT_EQ(tm.tmAveCharWidth, 8);
  EXPECT_EQ(tm.tmMaxCharWidth, 8);
  EXPECT_EQ(tm.tmWeight, 400);
  EXPECT_EQ(tm.tmFirstChar, 0);
  EXPECT_EQ(tm.tmLastChar, 255);
  EXPECT_EQ(tm.tmBreakChar, 32);
  EXPECT_EQ(tm.tmCharSet, OEM_CHARSET);
  EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);  // clear: fixed pitch
  EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_MODERN);
  EXPECT_EQ(tm.tmDigitizedAspectX, 96);
  EXPECT_EQ(tm.tmDigitizedAspectY, 96);
}

TEST_F(Fonts, StyleFlagsAreReportedAndDrawn) {
  HFONT plain = CreateFont(16, 0, 0, 0, 400, 0, 0, 0, 255, 0, 0, 0, 0, "");
  HFONT styled = CreateFont(16, 0, 0, 0, 700, 1, 1, 1, 255, 0, 0, 0, 0, "");
  TEXTMETRIC tm = metricsof(styled);
  EXPECT_EQ(tm.tmWeight, 700);
  EXPECT_EQ(tm.tmItalic, 1);
  EXPECT_EQ(tm.tmUnderlined, 1);
  EXPECT_EQ(tm.tmStruckOut, 1);
  MemDC a(8, 16), b(8, 16);
  SelectObject(a.dc, plain);
  SelectObject(b.dc, styled);
  for (HDC dc : {a.dc, b.dc}) {
    // Entry 19 is index 255 and the background stays at 0, so counting 255 counts ink alone.
    SetTextColor(dc, PALETTEINDEX(19));
    SetBkMode(dc, TRANSPARENT);
  }
  TextOut(a.dc, 0, 0, "l", 1);
  TextOut(b.dc, 0, 0, "l", 1);
  // Bold, underline and strike-out all add ink to a letter as thin as l, within the same 8 x 16
  // cell.
  EXPECT_GT(b.count(255, 0, 0, 8, 16), a.count(255, 0, 0, 8, 16));
  SelectObject(a.dc, GetStockFont(SYSTEM_FONT));
  SelectObject(b.dc, GetStockFont(SYSTEM_FONT));
  DeleteObject(plain);
  DeleteObject(styled);
}

TEST_F(Fonts, TextExtentIsCellsWide) {
  MemDC m(1, 1);
  SIZE s = GetTextExtent(m.dc, "Hello", 5);
  EXPECT_EQ(s.cx, 40);
  EXPECT_EQ(s.cy, 16);
  // A negative length measures as no text instead of being used as a count.
  EXPECT_EQ(GetTextExtent(m.dc, "x", -3).cx, 0);
}

TEST_F(Fonts, EveryPrintableCodeHasAGlyph) {
  MemDC m(8, 16);
  SetTextColor(m.dc, PALETTEINDEX(19));
  SetBkMode(m.dc, TRANSPARENT);
  for (int c = 1; c < 255; ++c) {
    // The space has no ink. Code 0, an empty cell, and code 255 are left out by the loop's bounds.
    if (c == 32) continue;
    HBRUSH black = GetStockBrush(BLACK_BRUSH);
    // Transparent text does not clear its cell, so without this fill the ink of the previous code
    // would hide a missing glyph.
    FillRect(m.dc, RECT{0, 0, 8, 16}, black);
    char ch = static_cast<char>(c);
    TextOut(m.dc, 0, 0, &ch, 1);
    EXPECT_GT(m.count(255, 0, 0, 8, 16), 0) << c;
  }
}

}  // namespace
}  // namespace platformtest

namespace platformtest {
namespace {

// Fixture for outline faces. CreateFont gives some font even when the face is missing, so make
// asks for the name of the font it got and returns null if that differs. The caller owns the font
// that is returned.
class Scalable : public Headless {
 protected:
  // The font of the face, or a skip when the machine has no such font.
  HFONT make(int height, const char* face, int weight = FW_NORMAL, int escapement = 0, BYTE charset = ANSI_CHARSET) {
    // The escapement is passed as the orientation too, so the glyphs turn together with the line.
    HFONT f = CreateFont(height, 0, escapement, escapement, weight, 0, 0, 0, charset, 0, 0, 0, 0, face);
    MemDC m(1, 1);
    SelectObject(m.dc, f);
    char got[128];
    GetTextFace(m.dc, sizeof got, got);
    // The font has to leave the context here, before the DeleteObject below.
    SelectObject(m.dc, GetStockFont(SYSTEM_FONT));
    if (std::string(got) != face) {
      DeleteObject(f);
      return nullptr;
    }
    return f;
  }
};

TEST_F(Scalable, NamedFacesAreScaledAndVariablePitch) {
  HFONT f = make(-24, "DejaVu Sans");
  if (!f) GTEST_SKIP() << "DejaVu Sans is not installed";
  TEXTMETRIC tm = metricsof(f);
  EXPECT_GT(tm.tmHeight, 24);  // a negative height is the character height
  // The cell is the character height plus the internal leading, so what exceeds 24 must be exactly
  // the leading.
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 24);
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);  // set: variable pitch
  EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
  MemDC m(200, 40, 100);
  SelectObject(m.dc, f);
  EXPECT_LT(GetTextExtent(m.dc, "iii", 3).cx, GetTextExtent(m.dc, "WWW", 3).cx);
  SetBkColor(m.dc, PALETTEINDEX(4));
  SetTextColor(m.dc, PALETTEINDEX(15));
  SIZE s = GetTextExtent(m.dc, "Wij", 3);
  TextOut(m.dc, 0, 0, "Wij", 3);
  EXPECT_GT(m.count(251, 0, 0, s.cx, s.cy), 20);
  // Opaque text must fill the measured extent and no more: background and ink together make s.cx *
  // s.cy pixels, and the rest keep 100.
  EXPECT_EQ(m.count(4, 0, 0, 200, 40) + m.count(251, 0, 0, 200, 40), s.cx * s.cy);
  SelectObject(m.dc, GetStockFont(SYSTEM_FONT));
  DeleteObject(f);
  HFONT cell = make(30, "DejaVu Sans", FW_BOLD);
  // No skip here, as the face was already found above.
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(metricsof(cell).tmHeight, 30);  // a positive height is the cell
  EXPECT_EQ(metricsof(cell).tmWeight, FW_BOLD);
  DeleteObject(cell);
}

TEST_F(Scalable, EscapementTurnsTheText) {
  // Escapement is in tenths of a degree, so 900 is a quarter turn anticlockwise.
  HFONT f = make(16, "DejaVu Sans", FW_NORMAL, 900);
  if (!f) GTEST_SKIP() << "DejaVu Sans is not installed";
  MemDC m(60, 120, 100);
  SelectObject(m.dc, f);
  SetBkMode(m.dc, TRANSPARENT);
  SetTextColor(m.dc, PALETTEINDEX(15));
  TextOut(m.dc, 10, 110, "Hello", 5);  // upwards from (10, 110)
  // The start values lie outside the surface, so the first ink pixel replaces all four. If there
  // is no ink, maxx stays -1 and the assertion after the loop stops the test.
  int minx = 1000, maxx = -1, miny = 1000, maxy = -1;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 60; ++x)
      if (m.at(x, y) == 251) {
        minx = std::min(minx, x);
        maxx = std::max(maxx, x);
        miny = std::min(miny, y);
        maxy = std::max(maxy, y);
      }
  ASSERT_GE(maxx, 0);
  EXPECT_GT(maxy - miny, 2 * (maxx - minx));
  EXPECT_LE(maxy, 110);
  // The reference point is the cell's top left corner. After the turn the line runs up from y =
  // 110 and the cell's height extends to the right of x = 10.
  EXPECT_GE(minx, 10);
  SelectObject(m.dc, GetStockFont(SYSTEM_FONT));
  DeleteObject(f);
}

TEST_F(Scalable, OurFaceNamesStayBitmapFonts) {
  for (const char* face : {"", FACE_8X8, FACE_8X14, FACE_OEM}) {
    HFONT f = CreateFont(16, 0, 0, 0, 400, 0, 0, 0, OEM_CHARSET, 0, 0, 0, 0, face);
    TEXTMETRIC tm = metricsof(f);
    EXPECT_EQ(tm.tmAveCharWidth, 8) << face;
    // Equality with the bare family value also means that the variable pitch bit is clear.
    EXPECT_EQ(tm.tmPitchAndFamily, FF_MODERN) << face;
    DeleteObject(f);
  }
}

}  // namespace
}  // namespace platformtest
