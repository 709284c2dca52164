// Drawing objects, device contexts, the palette display and the pixel
// operations. Every operation clips to its target surface before it writes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "internal.h"
#include "raster.h"

namespace plat {

// Draws with 8-bit slot numbers rather than colours. A call turns its handles into live objects,
// finds the surface behind the context with target, turns colours into slots of the system palette
// with resolve, and writes those bytes inside the surface. The slots live in display, and
// display.version ties the parts together: changing a slot raises it, which makes cached nearest
// colours and background palette maps stale. Realising a palette hands it free slots, and
// UpdateColors can afterwards translate a window's pixels from the old slot colours to the new
// ones.
std::unordered_set<const Object*> liveobjects;
Display display;
namespace {
// Runs displayinit during static initialisation. Its instance must come after display in this
// file, because globals of one source file are built in the order of their definitions.
struct DisplayInit {
  DisplayInit() { displayinit(); }
};
}  // namespace

// The address leaves liveobjects before the memory goes, so a stale handle is no longer found
// there. The selected count is not looked at here: callers that must respect it test it first.
// Null does nothing.
void freeobject(Object* o) {
  if (!o) return;
  liveobjects.erase(o);
  delete o;
}

// ---- surfaces and rectangles ---------------------------------------------------------
void Surface::resize(int nw, int nh, uint8_t fill) {
  // Negative sizes count as 0, so the size arithmetic below cannot turn them into huge unsigned
  // values.
  nw = std::max(nw, 0);
  nh = std::max(nh, 0);
  if (nw == w && nh == h) return;
  // When blank reports that it dealt with the new size, no buffer is built and no pixels are
  // copied.
  if (blank(nw, nh, fill)) return;
  settle();
  // Rows are packed with no gap, so a new width moves the start of each row and the overlap has to
  // be copied row by row. Going from 4 x 4 to 6 x 3 copies 4 bytes in each of 3 rows, and the last
  // 2 columns keep the fill value. w and h change after the copy, which still reads by the old
  // size.
  std::vector<uint8_t> n(static_cast<size_t>(nw) * nh, fill);
  int cw = std::min(w, nw), ch = std::min(h, nh);
  if (cw > 0)
    for (int y = 0; y < ch; ++y) std::memcpy(n.data() + static_cast<size_t>(y) * nw, row(y), cw);
  px.swap(n);
  w = nw;
  h = nh;
}

// Right and bottom are exclusive. Rectangles that do not meet give the all-zero rectangle, not an
// inverted one: columns 0-10 and 20-30 would otherwise give left 20 and right 10, and callers use
// the differences as lengths.
RECT intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (rectempty(r)) r = RECT{};
  return r;
}

// An empty rectangle is ignored, wherever it lies. Taking it into the minimum and maximum would
// stretch the result to its position, for instance to the origin for RECT{}.
RECT unite(const RECT& a, const RECT& b) {
  if (rectempty(a)) return b;
  if (rectempty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

void fillsurface(Surface& s, const RECT& r, uint8_t index) {
  RECT c = intersect(r, surfacerect(s));
  // The width goes to memset as an unsigned size, so it must not be negative. intersect sees to
  // that: a rectangle beside the surface becomes all zeros and the loop does not run.
  for (int y = c.top; y < c.bottom; ++y) std::memset(s.row(y) + c.left, index, c.right - c.left);
}

// ---- the system palette -----------------------------------------------------------------
namespace {

// The 20 static colours in the order of the default palette: slots 0-9 hold
// its first ten, slots 246-255 its last ten.
constexpr PALETTEENTRY defaultcolours[20] = {
    {0x00, 0x00, 0x00, 0}, {0x80, 0x00, 0x00, 0}, {0x00, 0x80, 0x00, 0}, {0x80, 0x80, 0x00, 0},
    {0x00, 0x00, 0x80, 0}, {0x80, 0x00, 0x80, 0}, {0x00, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0},
    {0xC0, 0xDC, 0xC0, 0}, {0xA6, 0xCA, 0xF0, 0}, {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0},
    {0x80, 0x80, 0x80, 0}, {0xFF, 0x00, 0x00, 0}, {0x00, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0x00, 0},
    {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0}, {0x00, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0},
};

// Entry 9 stays in slot 9, entry 10 goes to slot 246 and entry 19 to slot 255.
int defaultslot(int i) { return i < 10 ? i : STATICHIGH + (i - 10); }

// Built by the first call of stockpalette and set back to null by resetstock.
Palette* stock_palette = nullptr;

// A small cache of explicit colours resolved to slots, valid for one
// version of the system palette.
struct NearestCache {
  // Red in the low byte, then green and blue, with bit 24 set for searches that skip reserved
  // slots. The flag belongs to the key because the same colour can have a different answer with
  // and without those slots.
  uint32_t key[64];
  uint8_t slot[64];
  // The value of display.version when the entry was stored. An entry counts only while the two are
  // equal, so raising the version drops the whole cache without touching it.
  uint64_t version[64];
} nearestcache{};

}  // namespace

// Writing the colour a slot already has returns early and keeps the version, so cached lookups
// stay valid. A real change must update sys, rgb and version together. The flags of the slot are
// left alone.
void setslot(int slot, const PALETTEENTRY& e) {
  PALETTEENTRY& s = display.sys[slot];
  if (s.peRed == e.peRed && s.peGreen == e.peGreen && s.peBlue == e.peBlue) return;
  s.peRed = e.peRed;
  s.peGreen = e.peGreen;
  s.peBlue = e.peBlue;
  // Packed with red on top, the reverse of the byte order in COLORREF: red 0x12, green 0x34, blue
  // 0x56 gives 0x123456.
  display.rgb[slot] = (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
  ++display.version;
  state.drawn = true;
}

// Puts the display back to its starting colours. Slots are written straight into sys here, not
// through setslot, so rgb has to be filled in a separate pass at the end.
void displayinit() {
  display = Display{};
  for (int i = 0; i < 20; ++i) {
    display.sys[defaultslot(i)] = defaultcolours[i];
  }
  // The free slots start with a colour cube and a grey ramp, so that
  // explicit colours look right before any palette is realised.
  int slot = STATICLOW;
  static constexpr BYTE levels[6] = {0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF};
  // The cube takes 6 x 6 x 6 = 216 slots, 10 to 225, with blue changing fastest.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) display.sys[slot++] = PALETTEENTRY{levels[r], levels[g], levels[b], 0};
  // The 20 slots that the cube leaves free, 226 to 245, get greys in steps of 12: the first is 11,
  // the last 11 + 19 * 12 = 239.
  for (int i = 0; slot < STATICHIGH; ++i, ++slot) {
    BYTE v = static_cast<BYTE>(0x0B + i * 0xF0 / 20);
    display.sys[slot] = PALETTEENTRY{v, v, v, 0};
  }
  for (int i = 0; i < 256; ++i) {
    const PALETTEENTRY& e = display.sys[i];
    display.rgb[i] = (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
  }
  // With previous equal to sys, UpdateColors finds no changed slot until a palette has been
  // realised.
  display.previous = display.sys;
  // Display{} has also put the version counter back, so entries stored under an earlier count
  // could match again. The cache has to be cleared with it.
  nearestcache = NearestCache{};
}

// Finds the slot with the smallest squared RGB distance. skipreserved leaves out the animatable
// slots, whose colour may change at the next AnimatePalette and would take the pixel with it.
// Static slots are not marked reserved, so a candidate always remains.
int nearestslot(BYTE r, BYTE g, BYTE b, bool skipreserved) {
  uint32_t key = r | (g << 8) | (uint32_t(b) << 16) | (skipreserved ? 0x1000000u : 0u);
  // Picks one of 64 cache places; colours that share a place replace one another. Pure red with
  // skipreserved gives 255 * 7 + 1 = 1786, and 1786 & 63 = 58.
  unsigned h = (r * 7 + g * 3 + b * 5 + (skipreserved ? 1 : 0)) & 63;
  if (nearestcache.version[h] == display.version && nearestcache.key[h] == key) return nearestcache.slot[h];
  int best = 0;
  long bestd = -1;
  // The static colours are tried first, so that an exact static colour wins
  // over the same colour in a free slot.
  static const std::array<uint8_t, 256> order = [] {
    std::array<uint8_t, 256> o{};
    int n = 0;
    for (int i = 0; i < STATICLOW; ++i) o[n++] = static_cast<uint8_t>(i);
    for (int i = STATICHIGH; i < 256; ++i) o[n++] = static_cast<uint8_t>(i);
    for (int i = STATICLOW; i < STATICHIGH; ++i) o[n++] = static_cast<uint8_t>(i);
    return o;
  }();
  for (int i : order) {
    if (skipreserved && display.reserved[i]) continue;
    const PALETTEENTRY& e = display.sys[i];
    long dr = long(e.peRed) - r, dg = long(e.peGreen) - g, db = long(e.peBlue) - b;
    long d = dr * dr + dg * dg + db * db;
    // A strict comparison keeps the earlier slot on a tie, which is what gives the order of the
    // search its meaning. The -1 in bestd means that no slot has been looked at yet.
    if (bestd < 0 || d < bestd) {
      bestd = d;
      best = i;
      if (d == 0) break;
    }
  }
  nearestcache.key[h] = key;
  nearestcache.slot[h] = static_cast<uint8_t>(best);
  nearestcache.version[h] = display.version;
  return best;
}

// The map is filled by position, not by a colour search, so entry 10 leads to slot 246 whatever
// the free slots hold. palettemap returns it as it is because of the stock flag.
Palette* stockpalette() {
  if (!stock_palette) {
    stock_palette = newobject<Palette>();
    stock_palette->stock = true;
    stock_palette->entries.assign(defaultcolours, defaultcolours + 20);
    stock_palette->map.resize(20);
    for (int i = 0; i < 20; ++i) stock_palette->map[i] = static_cast<uint8_t>(defaultslot(i));
  }
  return stock_palette;
}

// The map of a palette that is not the current foreground palette: every
// entry goes to the nearest slot (as a background palette does).
const std::vector<uint8_t>& palettemap(Palette* p) {
  if (p->stock) return p->map;
  // Both conditions are needed: a palette that lost the foreground to another keeps its own flag,
  // and only display.foreground tells that it was replaced. The real owner keeps the slots it was
  // given in realizeforeground even when the version moves on, as it does during animation.
  if (p->foreground && display.foreground == p) return p->map;
  // A background map is rebuilt lazily, once the system palette has changed or the number of
  // entries differs from the map. The returned reference is to the palette's own vector, so a
  // later rebuild changes what it shows.
  if (p->mapversion != display.version || p->map.size() != p->entries.size()) {
    p->map.resize(p->entries.size());
    for (size_t i = 0; i < p->entries.size(); ++i) {
      const PALETTEENTRY& e = p->entries[i];
      // An explicit entry holds a slot number in its red field, not a colour, and is passed
      // through without a search. Reserved slots are skipped for the others, since they belong to
      // the foreground palette's animation.
      p->map[i] = (e.peFlags & PC_EXPLICIT) ? e.peRed : static_cast<uint8_t>(nearestslot(e.peRed, e.peGreen, e.peBlue, true));
    }
    p->mapversion = display.version;
  }
  return p->map;
}

// Turns a COLORREF into a slot, for the palette selected in dc or the stock palette when there is
// none. The top byte chooses the way: 1 is an entry number, 2 asks for the nearest entry of the
// palette, and other values are matched directly against the system slots.
uint8_t resolve(const DeviceContext* dc, COLORREF c) {
  Palette* pal = dc && dc->st.palette ? dc->st.palette : stockpalette();
  BYTE kind = static_cast<BYTE>(c >> 24);
  if (kind == 0x01) {
    // The entry number is in the low 16 bits, and one past the end falls back to entry 0. With the
    // stock palette, 0x0100000A is entry 10 and gives slot 246.
    unsigned n = c & 0xFFFF;
    const std::vector<uint8_t>& m = palettemap(pal);
    if (n >= m.size()) n = 0;
    return m.empty() ? 0 : m[n];
  }
  if (kind == 0x02) {
    // Two steps: the closest entry in the palette, then the slot that entry maps to. The bounds
    // test also catches the CLR_INVALID that GetNearestPaletteIndex returns for a bad palette, and
    // turns it into slot 0.
    UINT n = GetNearestPaletteIndex(pal, c & 0xFFFFFF);
    const std::vector<uint8_t>& m = palettemap(pal);
    return n < m.size() ? m[n] : 0;
  }
  return static_cast<uint8_t>(nearestslot(GetRValue(c), GetGValue(c), GetBValue(c), true));
}

// ---- stock objects ------------------------------------------------------------------------
namespace {
// The stock constant is the index into these two arrays. An element stays null until its object is
// first asked for.
Pen* stockpens[4];
Brush* stockbrushes[8];
Font* stockfont_ = nullptr;
Bitmap* stockbitmap_ = nullptr;  // the 1 x 1 bitmap of a new memory context

// One font object stands for every stock font number, so GetStockFont gives the same handle for
// each of them.
Font* stockfont() {
  if (!stockfont_) {
    stockfont_ = newobject<Font>();
    stockfont_->stock = true;
    stockfont_->real = &systemfont();
    stockfont_->face = FACE_SYSTEM;
    stockfont_->lf.lfHeight = stockfont_->real->height;
    stockfont_->lf.lfWeight = FW_NORMAL;
    stockfont_->lf.lfCharSet = OEM_CHARSET;
    stockfont_->lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    std::strncpy(stockfont_->lf.lfFaceName, FACE_SYSTEM, LF_FACESIZE - 1);
  }
  return stockfont_;
}
}  // namespace

HPEN GetStockPen(int which) {
  // The range test protects the array index below. p is a reference to the array element, so the
  // pen made on the first call is kept for later ones.
  if (which < BLACK_PEN || which > NULL_PEN) return nullptr;
  Pen*& p = stockpens[which];
  if (!p) {
    p = newobject<Pen>();
    p->stock = true;
    p->colour = which == WHITE_PEN ? RGB(255, 255, 255) : 0;
    p->style = which == NULL_PEN ? PS_NULL : PS_SOLID;
  }
  return p;
}

HBRUSH GetStockBrush(int which) {
  if (which < BLACK_BRUSH || which > NULL_BRUSH) return nullptr;
  Brush*& b = stockbrushes[which];
  if (!b) {
    b = newobject<Brush>();
    b->stock = true;
    b->colour = which == WHITE_BRUSH ? RGB(255, 255, 255) : which == GRAY_BRUSH ? RGB(128, 128, 128) : 0;
    // A null brush is marked by this flag, not by its colour, which is 0 like that of the black
    // brush. Code that fills must test the flag before it uses the colour.
    b->null = which == NULL_BRUSH;
  }
  return b;
}

HFONT GetStockFont(int which) {
  if (which < SYSTEM_FONT || which > ANSI_FIXED_FONT) return nullptr;
  return stockfont();
}

HPALETTE GetStockPalette(int which) { return which == DEFAULT_PALETTE ? stockpalette() : nullptr; }

// Forgets the stock objects after shutdown() has freed every object.
void resetstock() {
  // The objects are gone by now and the pointers would lead to freed memory. Set to null, they
  // make the next request build a new object.
  for (Pen*& p : stockpens) p = nullptr;
  for (Brush*& b : stockbrushes) b = nullptr;
  stockfont_ = nullptr;
  stockbitmap_ = nullptr;
  stock_palette = nullptr;
}

// Styles other than PS_NULL draw as solid lines. Width 0 or less becomes 1, and the upper bound of
// 64 limits the square that Stroke::plot paints for one dot.
HPEN CreatePen(int style, int width, COLORREF colour) {
  Pen* p = newobject<Pen>();
  p->style = style == PS_NULL ? PS_NULL : PS_SOLID;
  p->width = std::clamp(width, 1, 64);
  p->colour = colour;
  return p;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  Brush* b = newobject<Brush>();
  b->colour = colour;
  return b;
}

// ---- bitmaps ---------------------------------------------------------------------------------
namespace {
// Rows in the bit transfers are padded to an even number of bytes: width 5 takes 6, width 6 stays
// 6. The surface itself has no such padding.
int widthbytes(int w) { return (w + 1) & ~1; }
}  // namespace

HBITMAP CreateBitmap(int w, int h) {
  // The sides are tested first, then the product is taken as long, so the area test works on a
  // bounded value. If either side is zero or negative the bitmap becomes 1 x 1, so 0 x 50 does not
  // give 1 x 50.
  if (w > MAXBITMAPSIDE || h > MAXBITMAPSIDE) return nullptr;
  if (w <= 0 || h <= 0) w = h = 1;
  if (static_cast<long>(w) * h > MAXBITMAPPIXELS) return nullptr;
  Bitmap* b = newobject<Bitmap>();
  b->surf.resize(w, h, 0);
  return b;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int w, int h) {
  (void)dc;
  // Surfaces have one format, a byte per pixel, so there is nothing to take over from the context.
  return CreateBitmap(w, h);
}

bool GetObject(HBITMAP bm, BITMAP& out) {
  Bitmap* b = checked(bm, Kind::bitmap);
  if (!b) return false;
  out = BITMAP{};
  out.bmWidth = b->surf.w;
  out.bmHeight = b->surf.h;
  out.bmWidthBytes = widthbytes(b->surf.w);
  return true;
}

// Copies out at most count bytes and returns how many were written. A count beyond the bitmap is
// cut to its padded size, and a bad handle, null buffer or count of 0 or less gives 0.
long GetBitmapBits(HBITMAP bm, long count, void* bits) {
  Bitmap* b = checked(bm, Kind::bitmap);
  if (!b || !bits || count <= 0) return 0;
  const int wb = widthbytes(b->surf.w);
  long total = static_cast<long>(wb) * b->surf.h;
  count = std::min(count, total);
  auto* out = static_cast<uint8_t*>(bits);
  for (long i = 0; i < count; ++i) {
    // Splits the byte position into row and column of the padded layout. For width 5, wb is 6:
    // byte 7 is row 1, column 1, while byte 11 is row 1, column 5, which is padding and reads as
    // 0.
    long y = i / wb, x = i % wb;
    out[i] = x < b->surf.w ? b->surf.row(static_cast<int>(y))[x] : 0;
  }
  return count;
}

long SetBitmapBits(HBITMAP bm, long count, const void* bits) {
  Bitmap* b = checked(bm, Kind::bitmap);
  if (!b || !bits || count <= 0) return 0;
  const int wb = widthbytes(b->surf.w);
  long total = static_cast<long>(wb) * b->surf.h;
  count = std::min(count, total);
  const auto* in = static_cast<const uint8_t*>(bits);
  for (long i = 0; i < count; ++i) {
    long y = i / wb, x = i % wb;
    // Padding bytes in the input are counted but dropped. A short count leaves the remaining
    // pixels as they were.
    if (x < b->surf.w) b->surf.row(static_cast<int>(y))[x] = in[i];
  }
  state.drawn = true;
  return count;
}

// ---- palettes -------------------------------------------------------------------------------------
HPALETTE CreatePalette(std::span<const PALETTEENTRY> entries) {
  // A palette has 1 to 256 entries, and its map stays empty until palettemap or a realisation
  // sizes it.
  if (entries.empty() || entries.size() > 256) return nullptr;
  Palette* p = newobject<Palette>();
  p->entries.assign(entries.begin(), entries.end());
  return p;
}

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out) {
  Palette* p = checked(pal, Kind::palette);
  // start must lie inside the palette before the subtraction below, which is unsigned and would
  // wrap otherwise.
  if (!p || !out || start >= p->entries.size()) return 0;
  UINT n = std::min<UINT>(count, static_cast<UINT>(p->entries.size()) - start);
  std::copy_n(p->entries.begin() + start, n, out);
  return n;
}

// Changes the entries but no slot and no pixel. The cleared mapversion keeps realizeforeground
// from returning early when this palette already has the foreground.
UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* in) {
  Palette* p = checked(pal, Kind::palette);
  if (!p || p->stock || !in || start >= p->entries.size()) return 0;
  UINT n = std::min<UINT>(count, static_cast<UINT>(p->entries.size()) - start);
  std::copy_n(in, n, p->entries.begin() + start);
  p->mapversion = 0;  // takes effect at the next realisation
  return n;
}

// Changes the colour of PC_RESERVED entries; others are skipped but still use up their element of
// in. Flags are kept. If the palette has the foreground, the slot changes too, so pixels already
// drawn with it take the new colour without being rewritten.
bool AnimatePalette(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* in) {
  Palette* p = checked(pal, Kind::palette);
  if (!p || p->stock || !in) return false;
  bool owner = display.foreground == p && p->foreground;
  for (UINT k = 0; k < count; ++k) {
    UINT i = start + k;
    if (i >= p->entries.size()) break;
    PALETTEENTRY& e = p->entries[i];
    if (!(e.peFlags & PC_RESERVED)) continue;
    e.peRed = in[k].peRed;
    e.peGreen = in[k].peGreen;
    e.peBlue = in[k].peBlue;
    // An entry that found no free slot was mapped to a nearby one that other entries may use. The
    // test of reserved keeps the animation from recolouring such a slot.
    if (owner && i < p->map.size() && display.reserved[p->map[i]]) setslot(p->map[i], e);
  }
  return true;
}

// Searches the entries of the palette, not the system slots, and returns an entry number. The
// first entry wins a tie.
UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF colour) {
  Palette* p = checked(pal, Kind::palette);
  if (!p) return CLR_INVALID;
  UINT best = 0;
  long bestd = -1;
  for (size_t i = 0; i < p->entries.size(); ++i) {
    const PALETTEENTRY& e = p->entries[i];
    long dr = long(e.peRed) - GetRValue(colour), dg = long(e.peGreen) - GetGValue(colour),
         db = long(e.peBlue) - GetBValue(colour);
    long d = dr * dr + dg * dg + db * db;
    if (bestd < 0 || d < bestd) {
      bestd = d;
      best = static_cast<UINT>(i);
    }
  }
  return best;
}

bool UnrealizeObject(HPALETTE pal) {
  Palette* p = checked(pal, Kind::palette);
  if (!p) return false;
  if (!p->stock) {
    p->foreground = false;
    p->mapversion = 0;
    // Giving up the foreground frees the reserved slots for colour matching, so the version must
    // rise for earlier lookups to be repeated. The colours stay in their slots until something
    // else is realised.
    if (display.foreground == p) {
      display.foreground = nullptr;
      display.reserved.fill(0);
      ++display.version;
    }
  }
  return true;
}

namespace {

// Foreground realisation: the palette takes the free slots in entry order.
// Animatable and no-collapse entries get slots of their own; other entries
// share an existing slot of exactly their colour when there is one.
UINT realizeforeground(Palette* p) {
  // The palette still has its slots and its entries were not replaced since, so nothing is to be
  // done. Returning 0 also keeps RealizePalette from sending another WM_PALETTECHANGED.
  if (display.foreground == p && p->foreground && p->map.size() == p->entries.size() && p->mapversion != 0) return 0;
  // The old colours must be kept before the first setslot, because UpdateColors compares them with
  // the new ones.
  display.previous = display.sys;
  display.reserved.fill(0);
  display.foreground = p;
  p->foreground = true;
  p->map.assign(p->entries.size(), 0);
  // The first free slot not yet handed out in this run. Slots from here up still show colours of
  // an earlier palette.
  int next = STATICLOW;
  UINT changed = 0;
  // Hands out the next free slot and sets its colour, or the nearest existing slot once they are
  // used up. changed counts only slots whose colour really became different.
  auto claim = [&](const PALETTEENTRY& e) -> int {
    if (next >= STATICHIGH) return nearestslot(e.peRed, e.peGreen, e.peBlue, true);
    int s = next++;
    const PALETTEENTRY& old = display.sys[s];
    if (old.peRed != e.peRed || old.peGreen != e.peGreen || old.peBlue != e.peBlue) ++changed;
    setslot(s, e);
    return s;
  };
  for (size_t i = 0; i < p->entries.size(); ++i) {
    const PALETTEENTRY& e = p->entries[i];
    int slot;
    if (e.peFlags & PC_EXPLICIT) {
      // An explicit entry names its slot directly, so it claims none and sets no colour.
      slot = e.peRed;
    } else if (e.peFlags & (PC_RESERVED | PC_NOCOLLAPSE)) {
      slot = claim(e);
      if ((e.peFlags & PC_RESERVED) && slot >= STATICLOW && slot < STATICHIGH && slot == next - 1) display.reserved[slot] = 1;
    } else {
      slot = -1;
      for (int s = 0; s < 256 && slot < 0; ++s) {
        // A slot can be shared if it is static, or if this run already claimed it and it is not
        // animatable. Later free slots may match by chance but can still be overwritten by a
        // claim. Take plain entries FF0000, 123456, 123456: the first shares static slot 249, the
        // second claims slot 10, and the third finds slot 10 again.
        bool usable = s < STATICLOW || s >= STATICHIGH || (s < next && !display.reserved[s]);
        const PALETTEENTRY& x = display.sys[s];
        if (usable && x.peRed == e.peRed && x.peGreen == e.peGreen && x.peBlue == e.peBlue) slot = s;
      }
      if (slot < 0) slot = claim(e);
    }
    p->map[i] = static_cast<uint8_t>(slot);
  }
  // The set of animatable slots changed too: colours resolved before must
  // be looked up again.
  ++display.version;
  // Taken after the last rise of the version. A value other than 0 marks the map as complete for
  // the early return at the top.
  p->mapversion = display.version;
  return changed;
}

}  // namespace

UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* out) {
  (void)dc;
  if (!out || start >= 256) return 0;
  UINT n = std::min<UINT>(count, 256 - start);
  std::copy_n(display.sys.begin() + start, n, out);
  return n;
}

// ---- deleting objects ---------------------------------------------------------------------------------
namespace {
// Deleting a stock object succeeds and does nothing. An object still selected in a context is
// refused, since the context holds a plain pointer to it.
template <class T>
bool deleteobject(T* h, Kind k) {
  T* o = checked(h, k);
  if (!o) return false;
  if (o->stock) return true;
  if (o->selected > 0) return false;
  freeobject(o);
  return true;
}
}  // namespace

bool DeleteObject(HPEN h) { return deleteobject(h, Kind::pen); }
bool DeleteObject(HBRUSH h) { return deleteobject(h, Kind::brush); }
bool DeleteObject(HFONT h) { return deleteobject(h, Kind::font); }
bool DeleteObject(HBITMAP h) { return deleteobject(h, Kind::bitmap); }
bool DeleteObject(HPALETTE h) {
  Palette* p = checked(h, Kind::palette);
  // The same conditions under which deleteobject will free the palette. The foreground must be
  // given up first, or display.foreground would point to freed memory; a refused deletion leaves
  // the display as it is.
  if (p && !p->stock && p->selected == 0 && display.foreground == p) {
    display.foreground = nullptr;
    display.reserved.fill(0);
    ++display.version;
  }
  return deleteobject(h, Kind::palette);
}

// ---- device contexts ---------------------------------------------------------------------------------------
namespace {

// Keeps the selected count equal to the number of contexts holding the object, which is what
// deleteobject relies on. State pointers should therefore change through here, not by plain
// assignment. The old object's count is lowered only if that object is still alive.
template <class T>
void swapselected(T*& slot, T* now) {
  if (slot == now) return;
  if (slot && liveobjects.count(slot)) --slot->selected;
  slot = now;
  if (now) ++now->selected;
}

// The bitmap is shared by the memory contexts that have no other. Its stock flag exempts it from
// the rule of one context at a time.
Bitmap* stockbitmap() {
  if (!stockbitmap_) {
    stockbitmap_ = CreateBitmap(1, 1);
    stockbitmap_->stock = true;
  }
  return stockbitmap_;
}

DeviceContext* dcof(HDC h) { return checked(h, Kind::dc); }

// Selects a live object of kind k into its slot of a live context and gives
// back the object it replaces; null, and nothing changed, when either handle
// is not alive or the object may not go into this context.
template <class T, class Allowed>
T* selectinto(HDC h, T* o, Kind k, T* DCState::*slot, Allowed allowed) {
  DeviceContext* dc = dcof(h);
  T* object = checked(o, k);
  // The tests come before the swap, so a refusal leaves the selection and its counts untouched.
  if (!dc || !object || !allowed(*dc, *object)) return nullptr;
  T* old = dc->st.*slot;
  swapselected(dc->st.*slot, object);
  return old;
}
// Replaces one setting of a live context and gives back the one it had;
// fail, and nothing changed, for a dead context or a value not allowed.
template <class T>
T setstate(HDC h, T DCState::*field, std::type_identity_t<T> value, std::type_identity_t<T> fail, bool allowed = true) {
  // type_identity_t keeps value and fail out of template deduction: the field alone decides T, and
  // both arguments convert to it.
  DeviceContext* dc = dcof(h);
  if (!dc || !allowed) return fail;
  return std::exchange(dc->st.*field, value);
}

template <class T>
T* selectinto(HDC h, T* o, Kind k, T* DCState::*slot) {
  return selectinto(h, o, k, slot, [](const DeviceContext&, const T&) { return true; });
}

}  // namespace

// Goes through swapselected so that the stock objects are counted like others. Only a memory
// context gets a bitmap, because a window's context draws on the client surface of its window.
void initdcstate(DeviceContext* dc) {
  DCState& s = dc->st;
  swapselected(s.pen, static_cast<Pen*>(GetStockPen(BLACK_PEN)));
  swapselected(s.brush, static_cast<Brush*>(GetStockBrush(WHITE_BRUSH)));
  swapselected(s.font, stockfont());
  swapselected(s.palette, stockpalette());
  if (dc->memory) swapselected(s.bitmap, stockbitmap());
}

// Lowers the counts of the selected objects so that they can be deleted afterwards. It has to run
// before the context itself is freed. The saved states hold no counts and are simply dropped.
void releasedcstate(DeviceContext* dc) {
  DCState& s = dc->st;
  swapselected(s.pen, static_cast<Pen*>(nullptr));
  swapselected(s.brush, static_cast<Brush*>(nullptr));
  swapselected(s.font, static_cast<Font*>(nullptr));
  swapselected(s.palette, static_cast<Palette*>(nullptr));
  swapselected(s.bitmap, static_cast<Bitmap*>(nullptr));
  dc->saved.clear();
}

// The client surface for a window's context, otherwise the selected bitmap if it is still alive.
// Null means that there is nothing to draw on, and drawing calls take it as failure.
Surface* target(DeviceContext* dc) {
  if (!dc) return nullptr;
  if (dc->window) return &dc->window->client;
  if (dc->st.bitmap && liveobjects.count(dc->st.bitmap)) return &dc->st.bitmap->surf;
  return nullptr;
}

// Drawing into a memory bitmap does not set the flag, since it changes nothing in a window until
// it is copied there.
void markdrawn(DeviceContext* dc) {
  if (dc && dc->window) state.drawn = true;
}

HDC CreateCompatibleDC(HDC) {
  DeviceContext* dc = newobject<DeviceContext>();
  dc->memory = true;
  initdcstate(dc);
  return dc;
}

bool DeleteDC(HDC h) {
  DeviceContext* dc = dcof(h);
  if (!dc || dc->window) return false;  // a window's own context goes with its window
  releasedcstate(dc);
  freeobject(dc);
  return true;
}

// Returns the level that RestoreDC takes, counted from 1; 0 means failure, also when 64 states are
// already saved. The copy does not raise the selected counts, so an object held only by a saved
// state can still be deleted.
int SaveDC(HDC h) {
  DeviceContext* dc = dcof(h);
  if (!dc || dc->saved.size() >= 64) return 0;
  dc->saved.push_back(dc->st);
  return static_cast<int>(dc->saved.size());
}

bool RestoreDC(HDC h, int level) {
  DeviceContext* dc = dcof(h);
  if (!dc) return false;
  int n = static_cast<int>(dc->saved.size());
  // A positive level is absolute, a negative one counts back from the latest. With 3 saved states,
  // level 2 gives index 1 and level -1 gives index 2, while level 0 gives index 3 and is refused.
  int idx = level > 0 ? level - 1 : n + level;
  if (idx < 0 || idx >= n) return false;
  // The state is copied out first because the resize destroys it, together with those saved after
  // it.
  DCState s = dc->saved[idx];
  dc->saved.resize(idx);
  // Objects deleted since the save are replaced by the stock ones.
  auto alive = [](const Object* o) { return o && liveobjects.count(o); };
  // Objects are put back one by one through swapselected so that their counts stay right.
  // Assigning the whole state would leave the counts of the outgoing objects too high.
  swapselected(dc->st.pen, alive(s.pen) ? s.pen : static_cast<Pen*>(GetStockPen(BLACK_PEN)));
  swapselected(dc->st.brush, alive(s.brush) ? s.brush : static_cast<Brush*>(GetStockBrush(WHITE_BRUSH)));
  swapselected(dc->st.font, alive(s.font) ? s.font : stockfont());
  swapselected(dc->st.palette, alive(s.palette) ? s.palette : stockpalette());
  // A bitmap may have been selected into another context since the save. It cannot be in two, so
  // the stock bitmap takes its place here.
  if (dc->memory) swapselected(dc->st.bitmap, alive(s.bitmap) && (s.bitmap == dc->st.bitmap || s.bitmap->selected == 0) ? s.bitmap : stockbitmap());
  dc->st.palbackground = s.palbackground;
  dc->st.bk = s.bk;
  dc->st.text = s.text;
  dc->st.bkmode = s.bkmode;
  dc->st.rop2 = s.rop2;
  dc->st.mapmode = s.mapmode;
  dc->st.pos = s.pos;
  return true;
}

HPEN SelectObject(HDC h, HPEN o) { return selectinto(h, o, Kind::pen, &DCState::pen); }

HBRUSH SelectObject(HDC h, HBRUSH o) { return selectinto(h, o, Kind::brush, &DCState::brush); }

HFONT SelectObject(HDC h, HFONT o) { return selectinto(h, o, Kind::font, &DCState::font); }

HBITMAP SelectObject(HDC h, HBITMAP o) {
  // Memory contexts only, and one context at a time.
  return selectinto(h, o, Kind::bitmap, &DCState::bitmap, [](const DeviceContext& dc, const Bitmap& b) {
    // The bitmap already selected here is accepted too, so selecting it again succeeds, and the
    // stock bitmap may be in many contexts at once.
    return dc.memory && (&b == dc.st.bitmap || b.selected <= 0 || b.stock);
  });
}

// Changes the selection only; the slots stay as they are until RealizePalette, which reads the
// background flag stored here.
HPALETTE SelectPalette(HDC h, HPALETTE o, bool background) {
  DeviceContext* dc = dcof(h);
  Palette* p = checked(o, Kind::palette);
  if (!dc || !p) return nullptr;
  Palette* old = dc->st.palette;
  swapselected(dc->st.palette, p);
  dc->st.palbackground = background;
  return old;
}

UINT RealizePalette(HDC h) {
  DeviceContext* dc = dcof(h);
  if (!dc) return 0;
  Palette* p = dc->st.palette;
  if (!p || p->stock) return 0;
  // A background palette claims no slots. Its map is brought up to date against the present ones,
  // and 0 is returned as no slot changed.
  if (dc->st.palbackground) {
    palettemap(p);
    return 0;
  }
  UINT changed = realizeforeground(p);
  // Sent after the realisation is complete, so that a handler sees the new slots, and only if a
  // colour changed.
  if (changed && state.main && IsWindow(state.main)) SendMessage(state.main, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(state.main), 0);
  return changed;
}

// Rewrites the window's pixels so that they look as close as possible to what they showed before
// the last realisation. A table of 256 slots is worked out first, which makes the work per pixel a
// single lookup.
bool UpdateColors(HDC h) {
  DeviceContext* dc = dcof(h);
  if (!dc || !dc->window) return false;
  std::array<uint8_t, 256> lut;
  bool any = false;
  for (int i = 0; i < 256; ++i) {
    const PALETTEENTRY& o = display.previous[i];
    const PALETTEENTRY& n = display.sys[i];
    if (o.peRed == n.peRed && o.peGreen == n.peGreen && o.peBlue == n.peBlue) {
      lut[i] = static_cast<uint8_t>(i);
    } else {
      // The old colour of the slot is searched among the present ones. Reserved slots may be
      // chosen here, as the last argument is false.
      lut[i] = static_cast<uint8_t>(nearestslot(o.peRed, o.peGreen, o.peBlue, false));
      any = true;
    }
  }
  if (any) {
    Surface& s = dc->window->client;
    uint8_t* px = s.data();
    for (size_t i = 0; i < s.size(); ++i) px[i] = lut[px[i]];
    markdrawn(dc);
  }
  // Marks the change as dealt with. Another call would otherwise translate pixels that already use
  // the new slots.
  display.previous = display.sys;
  return true;
}

HPEN GetCurrentPen(HDC h) { DeviceContext* dc = dcof(h); return dc ? dc->st.pen : nullptr; }
HBRUSH GetCurrentBrush(HDC h) { DeviceContext* dc = dcof(h); return dc ? dc->st.brush : nullptr; }
HFONT GetCurrentFont(HDC h) { DeviceContext* dc = dcof(h); return dc ? dc->st.font : nullptr; }
HBITMAP GetCurrentBitmap(HDC h) { DeviceContext* dc = dcof(h); return dc ? dc->st.bitmap : nullptr; }
HPALETTE GetCurrentPalette(HDC h) { DeviceContext* dc = dcof(h); return dc ? dc->st.palette : nullptr; }

COLORREF SetBkColor(HDC h, COLORREF c) { return setstate(h, &DCState::bk, c, CLR_INVALID); }
COLORREF GetBkColor(HDC h) { DeviceContext* dc = dcof(h); return dc ? dc->st.bk : CLR_INVALID; }
COLORREF SetTextColor(HDC h, COLORREF c) { return setstate(h, &DCState::text, c, CLR_INVALID); }
COLORREF GetTextColor(HDC h) { DeviceContext* dc = dcof(h); return dc ? dc->st.text : CLR_INVALID; }
int SetBkMode(HDC h, int mode) { return setstate(h, &DCState::bkmode, mode, 0, mode == OPAQUE || mode == TRANSPARENT); }
int GetBkMode(HDC h) { DeviceContext* dc = dcof(h); return dc ? dc->st.bkmode : 0; }
int SetROP2(HDC h, int rop) { return setstate(h, &DCState::rop2, rop, 0, rop >= R2_BLACK && rop <= R2_WHITE); }
int GetROP2(HDC h) { DeviceContext* dc = dcof(h); return dc ? dc->st.rop2 : 0; }
// MM_TEXT is the one mode accepted: the drawing code takes coordinates as pixels and does no
// mapping.
int SetMapMode(HDC h, int mode) { return setstate(h, &DCState::mapmode, mode, 0, mode == MM_TEXT); }
int GetMapMode(HDC h) { DeviceContext* dc = dcof(h); return dc ? dc->st.mapmode : 0; }

bool MoveToEx(HDC h, int x, int y, POINT* old) {
  DeviceContext* dc = dcof(h);
  if (!dc) return false;
  if (old) *old = dc->st.pos;
  dc->st.pos = POINT{x, y};
  return true;
}

POINT GetCurrentPosition(HDC h) {
  DeviceContext* dc = dcof(h);
  return dc ? dc->st.pos : POINT{};
}

int GetDeviceCaps(HDC, int index) {
  switch (index) {
    case HORZRES: return settings().screenwidth;
    case VERTRES: return settings().screenheight;
    case BITSPIXEL: return 8;
    case PLANES: return 1;
    // 20 is the number of static slots, and 256 the full size of the system palette.
    case NUMCOLORS: return 20;
    case SIZEPALETTE: return 256;
    case NUMRESERVED: return 20;
    case COLORRES: return 18;
    case RASTERCAPS: return RC_PALETTE | RC_BITBLT;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
  }
}

int ResolveColour(HDC h, COLORREF c) {
  DeviceContext* dc = dcof(h);
  return dc ? resolve(dc, c) : -1;
}

// ---- pixels -----------------------------------------------------------------------------------------
COLORREF GetPixel(HDC h, int x, int y) {
  Surface* s = target(dcof(h));
  if (!s || !s->contains(x, y)) return CLR_INVALID;
  // The byte is looked up in the present system palette, so the answer can change after a
  // realisation or animation without a new drawing.
  const PALETTEENTRY& e = display.sys[s->row(y)[x]];
  return RGB(e.peRed, e.peGreen, e.peBlue);
}

int GetPixelIndex(HDC h, int x, int y) {
  Surface* s = target(dcof(h));
  // -1 marks failure because 0 is a valid slot.
  if (!s || !s->contains(x, y)) return -1;
  return s->row(y)[x];
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF c) {
  DeviceContext* dc = dcof(h);
  Surface* s = target(dc);
  if (!s || !s->contains(x, y)) return CLR_INVALID;
  uint8_t i = resolve(dc, c);
  s->row(y)[x] = i;
  markdrawn(dc);
  // Returns the colour of the chosen slot, which can differ from c when no slot matches it
  // exactly.
  const PALETTEENTRY& e = display.sys[i];
  return RGB(e.peRed, e.peGreen, e.peBlue);
}

// ---- fills, blits, scrolling ---------------------------------------------------------------------------
int FillRect(HDC h, const RECT& r, HBRUSH brush) {
  DeviceContext* dc = dcof(h);
  Brush* b = checked(brush, Kind::brush);
  Surface* s = target(dc);
  if (!s || !b) return 0;
  if (!b->null) {
    uint8_t index = resolve(dc, b->colour);
    // Pixels are written here only if deferfill does not take over the fill. A null brush skips
    // both and still counts as success.
    if (!deferfill(*s, r, index)) fillsurface(*s, r, index);
  }
  markdrawn(dc);
  return 1;
}

namespace {

// Works on the bits of slot numbers, not on colours. The default order of the static colours suits
// this: the complement of slot 0, black, is 255, white, and that of slot 7, light grey, is 248,
// dark grey. An unknown code leaves the destination as it was.
inline uint8_t rop3(DWORD rop, uint8_t src, uint8_t dst, uint8_t pat) {
  switch (rop) {
    case SRCCOPY: return src;
    case SRCPAINT: return src | dst;
    case SRCAND: return src & dst;
    case SRCINVERT: return src ^ dst;
    case SRCERASE: return src & static_cast<uint8_t>(~dst);
    case NOTSRCCOPY: return static_cast<uint8_t>(~src);
    case NOTSRCERASE: return static_cast<uint8_t>(~(src | dst));
    case DSTINVERT: return static_cast<uint8_t>(~dst);
    case PATCOPY: return pat;
    case PATINVERT: return pat ^ dst;
    case BLACKNESS: return 0;
    case WHITENESS: return 255;
    default: return dst;
  }
}

// Relies on the order of the constants: the codes that read a source lie together from SRCCOPY to
// NOTSRCERASE.
bool usessource(DWORD rop) { return rop >= SRCCOPY && rop <= NOTSRCERASE; }

}  // namespace

bool BitBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, DWORD rop) {
  DeviceContext* ddc = dcof(hdst);
  Surface* d = target(ddc);
  if (!d || rop < SRCCOPY || rop > WHITENESS) return false;
  if (!usessource(rop)) return PatBlt(hdst, x, y, w, h, rop);
  DeviceContext* sdc = dcof(hsrc);
  Surface* s = target(sdc);
  // An empty or negative size draws nothing, which is a success as long as the source exists.
  // Unlike PatBlt, a negative size is not mirrored.
  if (!s || w <= 0 || h <= 0) return s != nullptr;
  // Clip the source to its surface, then the destination to its own,
  // moving the other rectangle along.
  long lx = x, ly = y, lsx = sx, lsy = sy, lw = w, lh = h;
  // a is the start on the side being clipped, b the matching start on the other side. With a = -3,
  // b = 10 and len = 8, the first line gives b = 13, len = 5 and a = 0. len may end up negative
  // when a lies beyond the limit; that is tested after the four calls.
  auto clip = [&](long& a, long& b, long& len, long limit) {
    if (a < 0) { b -= a; len += a; a = 0; }
    if (a + len > limit) len = limit - a;
  };
  clip(lsx, lx, lw, s->w);
  clip(lsy, ly, lh, s->h);
  clip(lx, lsx, lw, d->w);
  clip(ly, lsy, lh, d->h);
  if (lw <= 0 || lh <= 0) return true;
  uint8_t pat = (ddc->st.brush && !ddc->st.brush->null) ? resolve(ddc, ddc->st.brush->colour) : 0;
  const bool same = s == d;
  if (rop == SRCCOPY) {
    // When a surface is copied onto itself downwards, the lowest row goes first, or rows still to
    // be read would be overwritten: moving rows 0-2 down by one writes row 3 from row 2 first.
    // memmove deals with overlap inside a row.
    if (same && ly > lsy) {
      for (long r = lh - 1; r >= 0; --r) std::memmove(d->row(int(ly + r)) + lx, s->row(int(lsy + r)) + lsx, lw);
    } else {
      for (long r = 0; r < lh; ++r) std::memmove(d->row(int(ly + r)) + lx, s->row(int(lsy + r)) + lsx, lw);
    }
  } else {
    static std::vector<uint8_t> line;  // reused: a blit allocates nothing once warm
    if (line.size() < static_cast<size_t>(lw)) line.resize(static_cast<size_t>(lw));
    auto one = [&](long r) {
      // The source row is set aside first because on the same surface it may overlap the
      // destination, and the loop would then read pixels it has just changed.
      std::memcpy(line.data(), s->row(int(lsy + r)) + lsx, lw);
      uint8_t* dr = d->row(int(ly + r)) + lx;
      for (long i = 0; i < lw; ++i) dr[i] = rop3(rop, line[i], dr[i], pat);
    };
    if (same && ly > lsy)
      for (long r = lh - 1; r >= 0; --r) one(r);
    else
      for (long r = 0; r < lh; ++r) one(r);
  }
  markdrawn(ddc);
  return true;
}

bool PatBlt(HDC hdst, int x, int y, int w, int h, DWORD rop) {
  DeviceContext* dc = dcof(hdst);
  Surface* d = target(dc);
  if (!d || usessource(rop) || rop < SRCCOPY || rop > WHITENESS) return false;
  long lx = x, ly = y, lw = w, lh = h;
  // A negative width or height extends to the other side of the start: x = 10 with w = -4 covers
  // columns 6 to 9.
  if (lw < 0) { lx += lw; lw = -lw; }
  if (lh < 0) { ly += lh; lh = -lh; }
  // The sums were made as long and are brought within 2^30 either way so that they fit the int
  // fields of RECT. Clipping to the surface follows, so nothing visible is lost.
  auto c32 = [](long v) { return static_cast<int>(std::clamp(v, -(1L << 30), 1L << 30)); };
  RECT c = intersect(RECT{c32(lx), c32(ly), c32(lx + lw), c32(ly + lh)}, surfacerect(*d));
  // Copying a null brush paints nothing and succeeds. The other codes go on, with 0 as the pattern
  // for a null brush.
  if (rop == PATCOPY && dc->st.brush && dc->st.brush->null) return true;
  uint8_t pat = (dc->st.brush && !dc->st.brush->null) ? resolve(dc, dc->st.brush->colour) : 0;
  for (int yy = c.top; yy < c.bottom; ++yy) {
    uint8_t* r = d->row(yy);
    for (int xx = c.left; xx < c.right; ++xx) r[xx] = rop3(rop, 0, r[xx], pat);
  }
  markdrawn(dc);
  return true;
}

bool ScrollDC(HDC h, int dx, int dy, const RECT* scroll, const RECT* clip, RECT* update) {
  DeviceContext* dc = dcof(h);
  Surface* s = target(dc);
  if (!s) return false;
  RECT all = surfacerect(*s);
  // A move by more than the surface moves nothing onto it.
  dx = std::clamp(dx, -s->w - 1, s->w + 1);
  // The bound also keeps the additions for the moved rectangle small.
  dy = std::clamp(dy, -s->h - 1, s->h + 1);
  RECT src = intersect(scroll ? *scroll : all, all);
  RECT cl = intersect(clip ? *clip : all, all);
  RECT moved{src.left + dx, src.top + dy, src.right + dx, src.bottom + dy};
  RECT dst = intersect(moved, cl);
  // deferscroll is offered only vertical moves where source and clip are the same area. If it
  // declines, the rows are moved right here.
  bool whole = src.left == cl.left && src.top == cl.top && src.right == cl.right && src.bottom == cl.bottom;
  if (!rectempty(dst) && dx == 0 && whole && deferscroll(*s, src, dy)) {
    markdrawn(dc);
  } else if (!rectempty(dst)) {
    int w = dst.right - dst.left;
    // The same rule as in BitBlt: a row must be read before the move overwrites it.
    if (dst.top > dst.top - dy) {  // moving down: copy bottom-up
      for (int y = dst.bottom - 1; y >= dst.top; --y) std::memmove(s->row(y) + dst.left, s->row(y - dy) + dst.left - dx, w);
    } else {
      for (int y = dst.top; y < dst.bottom; ++y) std::memmove(s->row(y) + dst.left, s->row(y - dy) + dst.left - dx, w);
    }
    markdrawn(dc);
  }
  if (update) {
    RECT area = intersect(scroll ? *scroll : all, cl);
    RECT u = area;
    // Works out the strip left without moved pixels. Scrolling a surface 100 rows high by dy = -10
    // puts the pixels in rows 0 to 89, so dst.bottom is 90 and the strip is rows 90 to 99. A
    // diagonal move matches none of the four cases and reports the whole area.
    if (dx == 0 && dy < 0) u.top = std::max(area.top, dst.bottom);
    else if (dx == 0 && dy > 0) u.bottom = std::min(area.bottom, dst.top);
    else if (dy == 0 && dx < 0) u.left = std::max(area.left, dst.right);
    else if (dy == 0 && dx > 0) u.right = std::min(area.right, dst.left);
    // Nothing landed inside the clip, so the whole area needs drawing. The next line comes last
    // because a move by zero uncovers nothing.
    if (rectempty(dst)) u = area;
    if (dx == 0 && dy == 0) u = RECT{};
    *update = rectempty(u) ? RECT{} : u;
  }
  return true;
}

// ---- lines and shapes ----------------------------------------------------------------------------------
namespace {

// Combines slot numbers bit by bit, as rop3 does. R2_NOT and R2_XORPEN give back the old pixel
// when applied twice. An unknown mode draws like R2_COPYPEN.
inline uint8_t rop2op(int rop, uint8_t pen, uint8_t dst) {
  switch (rop) {
    case R2_BLACK: return 0;
    case R2_NOTMERGEPEN: return static_cast<uint8_t>(~(pen | dst));
    case R2_MASKNOTPEN: return static_cast<uint8_t>(~pen & dst);
    case R2_NOTCOPYPEN: return static_cast<uint8_t>(~pen);
    case R2_MASKPENNOT: return static_cast<uint8_t>(pen & ~dst);
    case R2_NOT: return static_cast<uint8_t>(~dst);
    case R2_XORPEN: return pen ^ dst;
    case R2_NOTMASKPEN: return static_cast<uint8_t>(~(pen & dst));
    case R2_MASKPEN: return pen & dst;
    case R2_NOTXORPEN: return static_cast<uint8_t>(~(pen ^ dst));
    case R2_NOP: return dst;
    case R2_MERGENOTPEN: return static_cast<uint8_t>(~pen | dst);
    case R2_COPYPEN: return pen;
    case R2_MERGEPENNOT: return static_cast<uint8_t>(pen | ~dst);
    case R2_MERGEPEN: return pen | dst;
    case R2_WHITE: return 255;
    default: return pen;
  }
}

// A pen stroke on one context: plots square dots of the pen width.
struct Stroke {
  Surface* s = nullptr;
  uint8_t colour = 0;
  int rop = R2_COPYPEN;
  int width = 1;
  // Stays true when there is no surface, no pen or a null pen. s may be null then, so callers must
  // not plot without testing it; line does so itself.
  bool none = true;
  // Resolves the pen colour once for the whole operation, so that plotting a dot needs no colour
  // search.
  explicit Stroke(DeviceContext* dc) {
    s = target(dc);
    Pen* p = dc ? dc->st.pen : nullptr;
    if (!s || !p || p->style == PS_NULL) return;
    none = false;
    colour = resolve(dc, p->colour);
    rop = dc->st.rop2;
    width = p->width;
  }
  void plot(long x, long y) const {
    if (width <= 1) {
      if (x >= 0 && y >= 0 && x < s->w && y < s->h) {
        uint8_t& d = s->row(int(y))[x];
        d = rop2op(rop, colour, d);
      }
      return;
    }
    // The square starts half a width up and left of the point. At x = 10, width 3 covers columns 9
    // to 11 and width 4 covers 8 to 11.
    long h = width / 2;
    if (x + width < 0 || y + width < 0 || x - width >= s->w || y - width >= s->h) return;
    for (long yy = y - h; yy < y - h + width; ++yy)
      for (long xx = x - h; xx < x - h + width; ++xx)
        if (xx >= 0 && yy >= 0 && xx < s->w && yy < s->h) {
          uint8_t& d = s->row(int(yy))[xx];
          d = rop2op(rop, colour, d);
        }
  }
  // From (x0, y0) up to, not including, (x1, y1), by the line rule of
  // raster.h; wide pens widen every dot, so the walk may start a pen width
  // outside the surface.
  void line(long x0, long y0, long x1, long y1) const {
    if (none) return;
    if (width <= 1) {
      raster::line(x0, y0, x1, y1, s->w, s->h, [&](int x, int y) { plot(x, y); });
      return;
    }
    const long m = width;
    // The walk runs over an area larger by m on each side, and the callback shifts back. With
    // width 5, a dot at x = -2 still covers columns -4 to 0 and so paints column 0; a walk clipped
    // to the surface would miss it.
    raster::line(x0 + m, y0 + m, x1 + m, y1 + m, s->w + 2 * int(m), s->h + 2 * int(m),
                 [&](int x, int y) { plot(x - m, y - m); });
  }
};

// Coordinates are bounded so that the shape loops stay short whatever the
// caller passes: the bounding box is clipped to a margin around the surface.
constexpr long COORDLIMIT = 1L << 20;
long bound(long v) { return std::clamp(v, -COORDLIMIT, COORDLIMIT); }

}  // namespace

bool LineTo(HDC h, int x, int y) {
  DeviceContext* dc = dcof(h);
  if (!dc || !target(dc)) return false;
  Stroke st(dc);
  st.line(bound(dc->st.pos.x), bound(dc->st.pos.y), bound(x), bound(y));
  // The position moves to the given point, not the bounded one, and it moves with a null pen too.
  dc->st.pos = POINT{x, y};
  markdrawn(dc);
  return true;
}

bool Polyline(HDC h, const POINT* pts, int count) {
  DeviceContext* dc = dcof(h);
  if (!dc || !target(dc) || !pts || count < 2) return false;
  Stroke st(dc);
  // A segment leaves out its end point and the next one starts there, so the segments do not both
  // plot the joint. The last point stays undrawn. The current position is neither used nor
  // changed.
  for (int i = 1; i < count; ++i) st.line(bound(pts[i - 1].x), bound(pts[i - 1].y), bound(pts[i].x), bound(pts[i].y));
  markdrawn(dc);
  return true;
}

namespace {

// A closed shape given row by row: for each row of its box, the span of
// pixels inside it. Fills the interior with the brush and outlines it with
// the pen (pixels inside with a 4-neighbour outside).
template <class Span>
void drawshape(DeviceContext* dc, long l, long t, long r, long b, Span span, bool fill) {
  Surface* s = target(dc);
  if (!s) return;
  // Corners may come in either order. The right and bottom edges are exclusive, and a box without
  // area draws nothing.
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  if (r - l <= 0 || b - t <= 0) return;
  Brush* br = dc->st.brush;
  bool dofill = fill && br && !br->null;
  uint8_t fillc = dofill ? resolve(dc, br->colour) : 0;
  Stroke st(dc);
  // Rows more than one away from the surface are left out, and columns likewise below, so the
  // loops depend on the surface size and not on that of the shape.
  long y0 = std::max(t, -1L), y1 = std::min(b, static_cast<long>(s->h) + 1);
  // Asks span again for the row in question. Rows outside the box are outside the shape, which
  // makes its first and last rows part of the outline.
  auto inside = [&](long x, long y) {
    if (y < t || y >= b) return false;
    long a, e;
    span(y, a, e);
    return x >= a && x < e;
  };
  for (long y = y0; y < y1; ++y) {
    long a, e;
    span(y, a, e);
    if (e <= a) continue;
    long xa = std::max(a, -1L), xe = std::min(e, static_cast<long>(s->w) + 1);
    for (long x = xa; x < xe; ++x) {
      bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      if (edge) {
        // With a null pen, outline pixels get the brush colour, so that the filled shape keeps its
        // full size.
        if (!st.none) st.plot(x, y);
        else if (dofill && s->contains(int(x), int(y))) s->row(int(y))[x] = fillc;
      } else if (dofill && s->contains(int(x), int(y))) {
        s->row(int(y))[x] = fillc;
      }
    }
  }
  markdrawn(dc);
}

// Horizontal extent of an ellipse inscribed in [l, r) x [t, b) at row y.
void ellipsespan(double cx, double cy, double rx, double ry, long y, long& a, long& e) {
  // Measures at the middle of the pixel row. For a 4 x 4 box, row 0 gives dy = (0.5 - 2) / 2 =
  // -0.75 and half = 2 * sqrt(0.4375), about 1.32. The ends round to 1 and 3, so pixels 1 and 2
  // are inside. The caller must not pass ry = 0.
  double dy = (y + 0.5 - cy) / ry;
  double q = 1.0 - dy * dy;
  if (q < 0 || rx <= 0) {
    a = e = 0;
    return;
  }
  double half = rx * std::sqrt(q);
  a = static_cast<long>(std::lround(cx - half));
  e = static_cast<long>(std::lround(cx + half));
}

}  // namespace

bool Rectangle(HDC h, int left, int top, int right, int bottom) {
  DeviceContext* dc = dcof(h);
  Surface* s = target(dc);
  if (!dc || !s) return false;
  Stroke st(dc);
  Brush* br = dc->st.brush;
  const bool brush = br && !br->null;
  const uint8_t fillc = brush ? resolve(dc, br->colour) : 0;
  // The fill callback writes its span without clipping, so the spans must already lie within the
  // width and height passed here. Dots are clipped by plot.
  raster::rectangle(bound(left), bound(top), bound(right), bound(bottom), s->w, s->h, !st.none, brush,
                    [&](int x, int y) { st.plot(x, y); },
                    [&](int y, int a, int e) { std::memset(s->row(y) + a, fillc, size_t(e - a)); });
  markdrawn(dc);
  return true;
}

bool Ellipse(HDC h, int left, int top, int right, int bottom) {
  DeviceContext* dc = dcof(h);
  if (!dc || !target(dc)) return false;
  long l = bound(left), t = bound(top), r = bound(right), b = bound(bottom);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  // Halves are kept, so a box with an odd side stays symmetric: 0 to 5 has its centre at 2.5.
  double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l) / 2.0, ry = (b - t) / 2.0;
  drawshape(dc, l, t, r, b, [&](long y, long& a, long& e) { ellipsespan(cx, cy, rx, ry, y, a, e); }, true);
  return true;
}

bool RoundRect(HDC h, int left, int top, int right, int bottom, int ew, int eh) {
  DeviceContext* dc = dcof(h);
  if (!dc || !target(dc)) return false;
  long l = bound(left), t = bound(top), r = bound(right), b = bound(bottom);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  // ew and eh are the full width and height of the corner ellipse. Their sign is ignored, and they
  // are cut to the size of the box so that opposite corners cannot overlap.
  double rx = std::min<double>(std::fabs(double(ew)), double(r - l)) / 2.0,
         ry = std::min<double>(std::fabs(double(eh)), double(b - t)) / 2.0;
  drawshape(dc, l, t, r, b, [&](long y, long& a, long& e) {
    a = l;
    e = r;
    if (ry <= 0 || rx <= 0) return;
    double cy;
    // Rows in the top and bottom bands take the curve of an ellipse centred ry inside the edge.
    // Rows between them, and boxes without rounding, keep the full width.
    if (y < t + ry) cy = t + ry;
    else if (y >= b - ry) cy = b - ry;
    else return;
    long ca, ce;
    ellipsespan(0, cy, rx, ry, y, ca, ce);
    // The ellipse is centred on column 0, so ce is its half width in this row. With rx = ry = 2,
    // the first row has ce = 1, and the row is drawn in by 2 - 1 = 1 pixel at both ends.
    long inset = static_cast<long>(std::lround(rx)) - ce;
    a = l + std::max(inset, 0L);
    e = r - std::max(inset, 0L);
  }, true);
  return true;
}

bool Arc(HDC h, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
  DeviceContext* dc = dcof(h);
  Surface* s = target(dc);
  if (!dc || !s) return false;
  Stroke st(dc);
  // An arc is outline only, so with a null pen there is nothing to do and the surface is not
  // marked as drawn.
  if (st.none) return true;
  raster::arc(bound(left), bound(top), bound(right), bound(bottom), bound(xs), bound(ys), bound(xe), bound(ye), s->w,
              s->h, [&](int x, int y) { st.plot(x, y); });
  markdrawn(dc);
  return true;
}

bool FloodFill(HDC h, int x, int y, COLORREF border) {
  DeviceContext* dc = dcof(h);
  Surface* s = target(dc);
  if (!dc || !s || !s->contains(x, y)) return false;
  // The border is compared by slot number, so different colours that resolve to the same slot
  // count as the same border.
  const uint8_t bc = resolve(dc, border);
  // Starting on the border is a failure, while a null brush, tested next, succeeds without
  // painting.
  if (s->row(y)[x] == bc) return false;
  Brush* br = dc->st.brush;
  if (!br || br->null) return true;
  raster::floodfill(s->data(), s->w, s->h, x, y, bc, resolve(dc, br->colour));
  markdrawn(dc);
  return true;
}

namespace {
DisplayInit displayinitonce;
}  // namespace

// The origin is kept in the context itself, not in DCState, so SaveDC and RestoreDC do not affect
// it.
POINT SetBrushOrg(HDC h, int x, int y) {
  DeviceContext* dc = dcof(h);
  if (!dc) return POINT{};
  POINT old = dc->brushorg;
  dc->brushorg = POINT{x, y};
  return old;
}

// Brushes own no palette slots that would have to be given up, so the result only tells whether
// the handle is a live brush.
bool UnrealizeObject(HBRUSH h) { return checked(h, Kind::brush) != nullptr; }

}  // namespace plat
