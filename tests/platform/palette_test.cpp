// Colour resolution, logical palettes and palette animation.
#include "fixture.h"

namespace platformtest {
namespace {

// Checks how a colour reference becomes a slot of the 256-entry display palette, and what a pixel
// shows once palettes change. The animation tests select a logical palette into a window's
// context, realise it so that its entries get slots, and draw with PALETTEINDEX. They then compare
// the stored index (GetPixelIndex) with the colour seen (GetPixel, clientpixels). Slots belong to
// the display and are shared between contexts, so a test that realises its own palette selects the
// stock one back before deleting it.
class Palettes : public Headless {};

// Red rises and green falls by 16 per entry while blue stays 0x40, so expected colours can be
// worked out: entry 3 is (48, 207, 0x40), entry 15 is (240, 15, 0x40).
std::vector<PALETTEENTRY> sixteen(BYTE flags) {
  std::vector<PALETTEENTRY> e(16);
  for (int i = 0; i < 16; ++i) e[i] = PALETTEENTRY{static_cast<BYTE>(i * 16), static_cast<BYTE>(255 - i * 16), 0x40, flags};
  return e;
}

TEST_F(Palettes, DisplayCapabilities) {
  EXPECT_EQ(GetDeviceCaps(nullptr, BITSPIXEL), 8);
  EXPECT_EQ(GetDeviceCaps(nullptr, SIZEPALETTE), 256);
  EXPECT_EQ(GetDeviceCaps(nullptr, COLORRES), 18);
  EXPECT_EQ(GetDeviceCaps(nullptr, NUMRESERVED), 20);
  EXPECT_TRUE(GetDeviceCaps(nullptr, RASTERCAPS) & RC_PALETTE);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  Settings s = settings();
  s.screenwidth = 640;
  s.screenheight = 350;
  // New settings apply at once: the system metric and the device capability both follow the
  // configured height.
  configure(s);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 350);
  EXPECT_EQ(GetDeviceCaps(nullptr, VERTRES), 350);
}

TEST_F(Palettes, DefaultPaletteIndexesGoToTheStaticSlots) {
  MemDC m(1, 1);
  // The 20 default entries are split over the two ends of the display palette: 9 stays in slot 9,
  // 10 goes to 246 and 19 to 255.
  for (int n = 0; n < 20; ++n) EXPECT_EQ(ResolveColour(m.dc, PALETTEINDEX(n)), n < 10 ? n : 236 + n) << n;
  EXPECT_EQ(ResolveColour(m.dc, PALETTEINDEX(20)), 0);  // beyond the palette: entry 0
  PALETTEENTRY e[20];
  ASSERT_EQ(GetPaletteEntries(GetStockPalette(DEFAULT_PALETTE), 0, 20, e), 20u);
  EXPECT_EQ(e[7].peRed, 0xC0);   // light grey
  EXPECT_EQ(e[12].peRed, 0x80);  // dark grey
  EXPECT_EQ(e[19].peBlue, 0xFF); // white
}

TEST_F(Palettes, ExplicitColoursGoToTheNearestEntry) {
  MemDC m(1, 1);
  EXPECT_EQ(ResolveColour(m.dc, RGB(0xC0, 0xC0, 0xC0)), 7);
  EXPECT_EQ(ResolveColour(m.dc, RGB(250, 250, 250)), 255);
  EXPECT_EQ(ResolveColour(m.dc, RGB(0, 0, 0)), 0);
  // The bitmap stores a palette index, not the RGB value, so the colour read back is that of the
  // matched slot.
  SetPixel(m.dc, 0, 0, RGB(0, 0, 0xC0));
  EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(0, 0, 0xCC));  // the nearest colour of the display
  EXPECT_EQ(ResolveColour(m.dc, 0x04000000u | RGB(0xFF, 0, 0)), ResolveColour(m.dc, RGB(0xFF, 0, 0)));
}

TEST_F(Palettes, RealisedReservedEntriesTakeFreeSlotsAndAnimate) {
  HWND w = makewindow(16, 16);
  HDC dc = GetDC(w);
  auto entries = sixteen(PC_RESERVED);
  HPALETTE pal = CreatePalette(entries);
  SelectPalette(dc, pal, false);
  EXPECT_GT(RealizePalette(dc), 0u);
  EXPECT_EQ(RealizePalette(dc), 0u);  // already realised
  int slot = ResolveColour(dc, PALETTEINDEX(1));
  // Slots 10 to 245 lie between the static colours. A reserved entry needs a slot there to itself,
  // because animating it rewrites the slot.
  EXPECT_GE(slot, 10);
  EXPECT_LT(slot, 246);
  EXPECT_NE(slot, ResolveColour(dc, PALETTEINDEX(2)));
  SetPixel(dc, 3, 3, PALETTEINDEX(1));
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(16, 239, 0x40));
  PALETTEENTRY now{0x12, 0x34, 0x56, PC_RESERVED};
  EXPECT_TRUE(AnimatePalette(pal, 1, 1, &now));
  EXPECT_EQ(GetPixelIndex(dc, 3, 3), slot);  // the pixel keeps its index...
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0x12, 0x34, 0x56));  // ...and shows the new colour
  // clientpixels is row by row with red in the high byte, the reverse of RGB(), hence 0x123456 at
  // row 3, column 3 of a 16-pixel width.
  EXPECT_EQ(clientpixels(w)[3 * 16 + 3], 0x123456u);
  EXPECT_TRUE(AnimatePalette(pal, 200, 1, &now));  // outside the palette: ignored
  // A memory context with the same palette draws with the same slots.
  MemDC m(2, 2);
  SelectPalette(m.dc, pal, false);
  RealizePalette(m.dc);
  EXPECT_EQ(ResolveColour(m.dc, PALETTEINDEX(1)), slot);
  SelectPalette(m.dc, GetStockPalette(DEFAULT_PALETTE), false);
  // This searches the logical palette and returns a logical index. Finding 1 shows that the
  // animation also changed the palette's own entry.
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(0x12, 0x34, 0x56)), 1u);
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(240, 15, 0x40)), 15u);
  SelectPalette(dc, GetStockPalette(DEFAULT_PALETTE), false);
  RealizePalette(dc);
  EXPECT_TRUE(UnrealizeObject(pal));
  EXPECT_TRUE(DeleteObject(pal));
  EXPECT_EQ(GetNearestPaletteIndex(pal, 0), CLR_INVALID);
}

TEST_F(Palettes, EntriesWithoutTheReservedFlagDoNotAnimate) {
  HWND w = makewindow(4, 4);
  HDC dc = GetDC(w);
  auto entries = sixteen(0);
  HPALETTE pal = CreatePalette(entries);
  SelectPalette(dc, pal, false);
  RealizePalette(dc);
  SetPixel(dc, 0, 0, PALETTEINDEX(3));
  PALETTEENTRY now{1, 2, 3, 0};
  AnimatePalette(pal, 3, 1, &now);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(48, 207, 0x40));
  SelectPalette(dc, GetStockPalette(DEFAULT_PALETTE), false);
  DeleteObject(pal);
}

TEST_F(Palettes, EntryZeroAnimatesTheBackground) {
  // A background drawn in entry 0 changes colour when entry 0 is animated.
  HWND w = makewindow(8, 8);
  HDC dc = GetDC(w);
  HPALETTE pal = CreatePalette(sixteen(PC_RESERVED));
  SelectPalette(dc, pal, false);
  RealizePalette(dc);
  // The brush names a palette entry instead of a fixed colour, so the fill stores entry 0's slot
  // and later follows its animation without repainting.
  HBRUSH b = CreateSolidBrush(PALETTEINDEX(0));
  FillRect(dc, RECT{0, 0, 8, 8}, b);
  PALETTEENTRY blue{0, 0, 0xC0, PC_RESERVED};
  AnimatePalette(pal, 0, 1, &blue);
  for (uint32_t c : clientpixels(w)) EXPECT_EQ(c, 0x0000C0u);
  SelectPalette(dc, GetStockPalette(DEFAULT_PALETTE), false);
  DeleteObject(b);
  DeleteObject(pal);
}

TEST_F(Palettes, UpdateColorsKeepsThePictureAfterARealisation) {
  HWND w = makewindow(4, 4);
  HDC dc = GetDC(w);
  HPALETTE a = CreatePalette(sixteen(PC_RESERVED));
  SelectPalette(dc, a, false);
  RealizePalette(dc);
  SetPixel(dc, 1, 1, PALETTEINDEX(5));
  // Index 5 is pixel (1, 1) of the 4-pixel-wide window: 1 * 4 + 1.
  uint32_t before = clientpixels(w)[5];
  std::vector<PALETTEENTRY> other(16, PALETTEENTRY{0xFF, 0, 0xFF, PC_RESERVED});
  HPALETTE b = CreatePalette(other);
  SelectPalette(dc, b, false);
  EXPECT_GT(RealizePalette(dc), 0u);
  EXPECT_NE(clientpixels(w)[5], before);  // a palette display shows the new slot colour
  UpdateColors(dc);
  uint32_t after = clientpixels(w)[5];
  auto dist = [](uint32_t x, uint32_t y) {
    int dr = int(x >> 16) - int(y >> 16), dg = int((x >> 8) & 255) - int((y >> 8) & 255), db = int(x & 255) - int(y & 255);
    return dr * dr + dg * dg + db * db;
  };
  // UpdateColors can pick only from the colours now in the display palette, so the match is
  // approximate: about 40 per channel is allowed.
  EXPECT_LT(dist(after, before), 40 * 40 * 3);
  SelectPalette(dc, GetStockPalette(DEFAULT_PALETTE), false);
  DeleteObject(a);
  DeleteObject(b);
}

TEST_F(Palettes, SystemPaletteHasTheStaticColoursAtBothEnds) {
  PALETTEENTRY e[256];
  ASSERT_EQ(GetSystemPaletteEntries(nullptr, 0, 256, e), 256u);
  EXPECT_EQ(e[0].peRed + e[0].peGreen + e[0].peBlue, 0);
  EXPECT_EQ(e[255].peRed & e[255].peGreen & e[255].peBlue, 0xFF);
  // Default entry 13 sits in slot 236 + 13 = 249.
  EXPECT_EQ(e[249].peRed, 0xFF);  // default entry 13: red
  EXPECT_EQ(e[249].peGreen, 0);
}

}  // namespace
}  // namespace platformtest

namespace platformtest {
namespace {

TEST_F(Palettes, ExplicitColoursAvoidAnimatableSlots) {
  HWND w = makewindow(4, 4);
  HDC dc = GetDC(w);
  int before = ResolveColour(dc, RGB(0x12, 0x34, 0x56));
  PALETTEENTRY e{0x12, 0x34, 0x56, PC_RESERVED};
  HPALETTE pal = CreatePalette(std::span<const PALETTEENTRY>(&e, 1));
  SelectPalette(dc, pal, false);
  RealizePalette(dc);
  int reserved = ResolveColour(dc, PALETTEINDEX(0));
  // The reserved slot matches this colour exactly and is still passed over.
  EXPECT_NE(ResolveColour(dc, RGB(0x12, 0x34, 0x56)), reserved);  // it would change colour when animated
  EXPECT_NE(before, -1);
  SelectPalette(dc, GetStockPalette(DEFAULT_PALETTE), false);
  DeleteObject(pal);
}

}  // namespace
}  // namespace platformtest
