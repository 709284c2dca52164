// The bitmap font set, the font mapper and text output.
//
// The set is built once from the embedded glyph tables: every source size
// at normal and bold weight, plus the larger sizes doubled, so that the
// font commands step through a wide range of real cell heights.
#include <algorithm>
#include <cstring>

#include "fontdata.h"
#include "internal.h"
#include "scalable.h"

namespace plat {

namespace {

// The three vectors run in parallel: one index gives the same cell height in normal, bold and
// heights, so an entry must be added to all of them together. fontset() leaves at least one entry,
// which is what makes index 0 a valid fallback for pickheight().
struct FontSet {
  std::vector<RealFont> normal;  // ascending height
  std::vector<RealFont> bold;    // same heights
  std::vector<int> heights;
};

// Font metrics only: the glyphs wait for the first text drawn.
RealFont describe(const fontdata::SourceFont& f, int scale) {
  // rows stays empty here, which is how glyphs() knows it still has to expand the bitmap. The font
  // keeps a pointer to f, so f must outlive it; the callers pass elements of the embedded table.
  RealFont r;
  r.width = f.width * scale;
  r.height = f.height * scale;
  r.ascent = f.ascent * scale;
  r.source = &f;
  r.scale = scale;
  return r;
}

const FontSet& fontset() {
  // Built on the first call and constant afterwards. mapfont() and systemfont() hand out
  // references into these vectors, and fonts keep them as pointers, so the vectors must not grow
  // or be reordered later.
  static const FontSet set = [] {
    FontSet s;
    struct Pair { const fontdata::SourceFont* n = nullptr; const fontdata::SourceFont* b = nullptr; };
    std::vector<std::pair<int, Pair>> bysize;
    for (int i = 0; i < fontdata::sourcefontcount; ++i) {
      const fontdata::SourceFont& f = fontdata::sourcefonts[i];
      // Sources are paired by height alone. If two share both height and weight, the later one in
      // the table replaces the earlier.
      auto it = std::find_if(bysize.begin(), bysize.end(), [&](auto& p) { return p.first == f.height; });
      if (it == bysize.end()) {
        bysize.push_back({f.height, {}});
        // push_back may reallocate and invalidate the iterator, so it is taken again before use.
        it = bysize.end() - 1;
      }
      (f.name[0] == 'b' ? it->second.b : it->second.n) = &f;
    }
    std::sort(bysize.begin(), bysize.end(), [](auto& a, auto& b) { return a.first < b.first; });
    struct Entry { int height; const fontdata::SourceFont* n; const fontdata::SourceFont* b; int scale; };
    std::vector<Entry> entries;
    for (auto& [h, p] : bysize) {
      // A height that has only a bold source is dropped, while one with only a normal source uses
      // it for both weights.
      if (!p.n) continue;
      entries.push_back({h, p.n, p.b ? p.b : p.n, 1});
    }
    // Doubled sizes above the largest source size.
    int largest = entries.empty() ? 0 : entries.back().height;
    // Collected apart because inserting into entries while looping over it would invalidate the
    // loop. With sources 8, 14 and 16 high, 8 doubles to 16 and is left out as not above the
    // largest, while 14 and 16 give 28 and 32. The width limit of 32 matches the 32-bit glyph row.
    // Appending the doubles at the end keeps the heights ascending.
    std::vector<Entry> doubled;
    for (const Entry& e : entries)
      if (e.height * 2 > largest && e.height * 2 <= 64 && e.n->width * 2 <= 32) doubled.push_back({e.height * 2, e.n, e.b, 2});
    entries.insert(entries.end(), doubled.begin(), doubled.end());
    for (const Entry& e : entries) {
      s.normal.push_back(describe(*e.n, e.scale));
      s.normal.back().weight = FW_NORMAL;
      s.bold.push_back(describe(*e.b, e.scale));
      // A normal source filling the bold slot reports its real weight, so GetTextMetrics does not
      // claim bold.
      s.bold.back().weight = e.b == e.n ? FW_NORMAL : FW_BOLD;
      s.heights.push_back(e.height);
    }
    if (s.normal.empty()) {
      // No font data: a blank 8 x 16 font keeps every metric sensible.
      RealFont r;
      r.width = 8;
      r.height = 16;
      r.ascent = 12;
      s.normal.push_back(r);
      s.bold.push_back(r);
      s.heights.push_back(16);
    }
    return s;
  }();
  return set;
}

constexpr int DEFAULTHEIGHT = 16;

// Returns the index of the tallest font no higher than want; since heights ascend, the last match
// is the tallest. With 8, 14 and 16, a want of 15 gives 14. A want below the smallest height gives
// index 0.
size_t pickheight(int want) {
  const FontSet& s = fontset();
  size_t best = 0;
  bool found = false;
  for (size_t i = 0; i < s.heights.size(); ++i)
    if (s.heights[i] <= want) {
      best = i;
      found = true;
    }
  return found ? best : 0;
}

}  // namespace

// Expands the font on first use and returns the cached rows afterwards. The result holds 256 cells
// of height rows each, so character c starts at c * height, and bit 31 of a row is the leftmost
// pixel.
const uint32_t* RealFont::glyphs() const {
  if (!rows.empty()) return rows.data();
  rows.assign(static_cast<size_t>(256) * height, 0);
  if (!source) return rows.data();
  const fontdata::SourceFont& f = *source;
  for (int c = 1; c < 256; ++c) {  // byte 0 shows as an empty cell, as on the PC screen
    for (int y = 0; y < f.height; ++y) {
      // Source rows are 16 bits wide with the leftmost pixel in bit 15.
      uint16_t src = f.rows[static_cast<size_t>(c) * f.height + y];
      uint32_t out = 0;
      for (int x = 0; x < f.width; ++x)
        if (src & (0x8000u >> x))
          for (int k = 0; k < scale; ++k) out |= 0x80000000u >> (x * scale + k);
      // Each source row is repeated scale times, as each pixel was above. At scale 2, source pixel
      // x = 3, y = 5 becomes columns 6 and 7 in rows 10 and 11.
      for (int k = 0; k < scale; ++k) rows[static_cast<size_t>(c) * height + y * scale + k] = out;
    }
  }
  return rows.data();
}

std::span<const int> fontheights() { return fontset().heights; }

const RealFont& mapfont(const LOGFONT& lf) {
  const FontSet& s = fontset();
  // The sign of lfHeight makes no difference here: -16 and 16 ask for the same cell height, and 0
  // takes the default.
  int want = lf.lfHeight == 0 ? DEFAULTHEIGHT : (lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight);
  size_t i = pickheight(want);
  return lf.lfWeight >= 600 ? s.bold[i] : s.normal[i];
}

const RealFont& systemfont() { return fontset().normal[pickheight(DEFAULTHEIGHT)]; }

HFONT CreateFontIndirect(const LOGFONT& lf) {
  Font* f = newobject<Font>();
  f->lf = lf;
  // The caller's array may be full with no terminator, and the name is read as a C string just
  // below.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  // Set even if a scalable face is opened later, so fontof() has a bitmap font to return.
  f->real = &mapfont(lf);
  std::string face = f->lf.lfFaceName;
  // These four names stay with the bitmap set and are kept as the name GetTextFace reports,
  // whatever size was mapped.
  if (face == FACE_8X8 || face == FACE_8X14 || face == FACE_SYSTEM || face == FACE_OEM) {
    f->face = face;
    return f;
  }
  f->face = FACE_OEM;
  // Any other face name, and a request without one outside the OEM
  // character set, goes to the scalable fonts; the bitmap set stays the
  // fallback when no scalable face can be had.
  if (!face.empty() || lf.lfCharSet != OEM_CHARSET) {
    f->scalable = scalable::open(f->lf);
    if (f->scalable) f->face = scalable::facename(*f->scalable);
  }
  return f;
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                 BYTE strikeout, BYTE charset, BYTE outprecision, BYTE clipprecision, BYTE quality,
                 BYTE pitchandfamily, const char* face) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strikeout;
  lf.lfCharSet = charset;
  lf.lfOutPrecision = outprecision;
  lf.lfClipPrecision = clipprecision;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitchandfamily;
  // strncpy adds no terminator when it cuts a long name; CreateFontIndirect zeroes the last byte
  // before reading it.
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(lf);
}

namespace {
DeviceContext* dcof(HDC h) { return checked(h, Kind::dc); }
const RealFont& fontof(DeviceContext* dc) {
  Font* f = dc ? dc->st.font : nullptr;
  return f && f->real ? *f->real : systemfont();
}
// Null when no font is selected, which callers take as no italic, underline or strikeout.
const LOGFONT* styleof(DeviceContext* dc) {
  Font* f = dc ? dc->st.font : nullptr;
  return f ? &f->lf : nullptr;
}
// A non-null result sends the caller down the scalable path; null means the bitmap font from
// fontof() is used.
scalable::Face* scalableof(DeviceContext* dc) {
  Font* f = dc ? dc->st.font : nullptr;
  return f ? f->scalable.get() : nullptr;
}
}  // namespace

bool GetTextMetrics(HDC h, TEXTMETRIC& tm) {
  DeviceContext* dc = dcof(h);
  if (!dc) return false;
  if (scalable::Face* sf = scalableof(dc)) {
    tm = scalable::metrics(*sf);
    return true;
  }
  const RealFont& f = fontof(dc);
  const LOGFONT* lf = styleof(dc);
  tm = TEXTMETRIC{};
  tm.tmHeight = f.height;
  tm.tmAscent = f.ascent;
  tm.tmDescent = f.height - f.ascent;
  tm.tmInternalLeading = 0;
  tm.tmExternalLeading = 0;
  tm.tmAveCharWidth = f.width;
  tm.tmMaxCharWidth = f.width;
  tm.tmWeight = f.weight;
  // The bitmap fonts have no styled glyphs. These flags come from the request because
  // drawtextrun() produces the styles while drawing.
  tm.tmItalic = lf && lf->lfItalic ? 1 : 0;
  tm.tmUnderlined = lf && lf->lfUnderline ? 1 : 0;
  tm.tmStruckOut = lf && lf->lfStrikeOut ? 1 : 0;
  tm.tmFirstChar = 0;
  tm.tmLastChar = 255;
  tm.tmDefaultChar = 0;
  tm.tmBreakChar = 32;
  tm.tmPitchAndFamily = FF_MODERN;  // fixed pitch: TMPF_FIXED_PITCH clear
  tm.tmCharSet = OEM_CHARSET;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  return true;
}

int GetTextFace(HDC h, int size, char* out) {
  DeviceContext* dc = dcof(h);
  if (!dc || !out || size <= 0) return 0;
  std::string face = dc->st.font ? dc->st.font->face : std::string(FACE_SYSTEM);
  // One byte is reserved for the terminator, which the returned count leaves out. A size of 5
  // yields at most 4 characters.
  int n = std::min<int>(static_cast<int>(face.size()), size - 1);
  std::memcpy(out, face.data(), n);
  out[n] = 0;
  return n;
}

SIZE GetTextExtent(HDC h, const char* text, int len) {
  DeviceContext* dc = dcof(h);
  if (!dc) return SIZE{};
  // Null text or a negative length measures as empty; on the bitmap path that is zero width with
  // the full font height.
  if (!text || len < 0) len = 0;
  if (scalable::Face* sf = scalableof(dc)) return scalable::extent(*sf, text, len);
  const RealFont& f = fontof(dc);
  return SIZE{static_cast<int>(std::min<long>(static_cast<long>(len) * f.width, 1L << 30)), f.height};
}

// Draws one line of fixed-width cells with x, y at the top left of the first. A negative bg leaves
// the background untouched. The characters from underlinefrom up to but not including underlineto
// are underlined in addition to any underline in style.
void drawtextrun(Surface& s, const RECT& clipin, int x, int y, const RealFont& f, const LOGFONT* style, const char* text,
                 int len, uint8_t fg, int bg, int underlinefrom, int underlineto) {
  RECT clip = intersect(clipin, surfacerect(s));
  if (rectempty(clip) || !text || len <= 0) return;
  const bool italic = style && style->lfItalic;
  const bool underline = style && style->lfUnderline;
  const bool strike = style && style->lfStrikeOut;
  // The underline sits just below the ascent, held inside the cell. With ascent 12 and height 16
  // it is row 13, and the strike line is row 8.
  const int uline = std::min(f.ascent + 1, f.height - 1);
  const int sline = f.ascent - f.ascent / 3;
  // Only the characters that can reach the clip rectangle are drawn.
  long first = 0, last = len;
  if (f.width > 0) {
    long slack = italic ? f.height / 4 + 1 : 0;
    // The division truncates toward zero, so a spare cell is allowed on each side and the exact
    // clipping is left to the pixel tests below. With x = 0, width 8 and a clip from 100 to 120,
    // first is 11 and last is 16.
    first = std::max(0L, (static_cast<long>(clip.left) - x - slack) / f.width - 1);
    last = std::min<long>(len, (static_cast<long>(clip.right) - x + slack) / f.width + 1);
  }
  int y0 = std::max(clip.top, y), y1 = std::min<long>(clip.bottom, static_cast<long>(y) + f.height);
  for (long i = first; i < last; ++i) {
    long cx = x + i * f.width;
    // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
    const uint32_t* g = f.glyph(static_cast<uint8_t>(text[i]));
    bool ul = underline || (i >= underlinefrom && i < underlineto);
    for (int yy = y0; yy < y1; ++yy) {
      int gy = yy - y;
      uint32_t bits = g[gy];
      // Sets the top f.width bits, so the line spans the whole cell and joins up with its
      // neighbours.
      if ((ul && gy == uline) || (strike && gy == sline)) bits = ~0u << (32 - f.width);
      // Italic is a slant of one pixel for every four rows from the ascent line. With ascent 12
      // the top row moves right by 3 and row 12 not at all.
      long shift = italic ? (f.ascent - gy) / 4 : 0;
      uint8_t* row = s.row(yy);
      if (bg >= 0 && shift == 0 && cx >= clip.left && cx + f.width <= clip.right) {
        // The common case: a whole opaque cell, one store per pixel.
        uint8_t* p = row + cx;
        for (int bx = 0; bx < f.width; ++bx) p[bx] = (bits << bx) & 0x80000000u ? fg : static_cast<uint8_t>(bg);
        continue;
      }
      // Reached by rows that are slanted or cut by the clip. The background fills the upright
      // cell, and must go down before the foreground pixels.
      if (bg >= 0) {
        long a = std::max<long>(cx, clip.left), e = std::min<long>(cx + f.width, clip.right);
        for (long px = a; px < e; ++px) row[px] = static_cast<uint8_t>(bg);
      }
      for (int bx = 0; bx < f.width; ++bx) {
        if (!(bits & (0x80000000u >> bx))) continue;
        long px = cx + bx + shift;
        if (px >= clip.left && px < clip.right) row[px] = fg;
      }
    }
  }
}

bool ExtTextOut(HDC h, int x, int y, UINT options, const RECT* r, const char* text, int len) {
  DeviceContext* dc = dcof(h);
  Surface* s = target(dc);
  if (!s) return false;
  if (len < 0) len = 0;
  // The rectangle is filled before the text and even when there is none. It is independent of
  // bkmode, which only decides whether the character cells get a background.
  if ((options & ETO_OPAQUE) && r) fillsurface(*s, *r, resolve(dc, dc->st.bk));
  RECT clip = (options & ETO_CLIPPED) && r ? *r : surfacerect(*s);
  int bg = dc->st.bkmode == OPAQUE ? resolve(dc, dc->st.bk) : -1;
  if (scalable::Face* sf = scalableof(dc)) {
    if (text && len > 0)
      scalable::draw(*sf, scalable::Target{s->data(), s->w, s->h}, clip, x, y, text, len, resolve(dc, dc->st.text), bg);
  } else if (text && len > 0) {
    const RealFont& f = fontof(dc);
    // Bounded to the surface here because defertext() gets this clip too, and drawtextrun() runs
    // only when defertext() returns false.
    RECT c = intersect(clip, surfacerect(*s));
    uint8_t fg = resolve(dc, dc->st.text);
    if (!defertext(*s, c, x, y, f, styleof(dc), text, len, fg, bg))
      drawtextrun(*s, c, x, y, f, styleof(dc), text, len, fg, bg);
  }
  markdrawn(dc);
  return true;
}

bool TextOut(HDC h, int x, int y, const char* text, int len) { return ExtTextOut(h, x, y, 0, nullptr, text, len); }

// Lays the text out as a single line and returns the line height, also for empty text. It returns
// 0 when there is no surface or no text.
int DrawText(HDC h, const char* text, int len, const RECT& r, UINT format) {
  DeviceContext* dc = dcof(h);
  Surface* s = target(dc);
  if (!s || !text) return 0;
  if (len < 0) len = static_cast<int>(std::strlen(text));
  const RealFont& f = fontof(dc);
  // The text is drawn where it lies; only prefix processing of a text with
  // an '&' needs a copy.
  std::string copy;
  const char* shown = text;
  int shownlen = len;
  // With no prefix found, the range passed to drawtextrun() is -1 to 0, which matches no character
  // index.
  int ulfrom = -1;
  if (!(format & DT_NOPREFIX) && std::memchr(text, '&', static_cast<size_t>(len))) {
    for (int i = 0; i < len; ++i) {
      // "&File" becomes "File" with index 0 underlined, and "A&&B" becomes "A&B" with no
      // underline. Only the first prefixed character is recorded, and a lone '&' at the very end
      // is kept as text.
      if (text[i] == '&' && i + 1 < len) {
        ++i;
        if (text[i] != '&' && ulfrom < 0) ulfrom = static_cast<int>(copy.size());
      }
      copy.push_back(text[i]);
    }
    shown = copy.data();
    shownlen = static_cast<int>(copy.size());
  }
  scalable::Face* sf = scalableof(dc);
  const int height = sf ? scalable::metrics(*sf).tmHeight : f.height;
  // Measured on the text after prefix removal, so dropped '&' characters do not shift centred or
  // right-aligned text.
  long width = sf ? scalable::extent(*sf, shown, shownlen).cx : static_cast<long>(shownlen) * f.width;
  long x = r.left, y = r.top;
  // A rectangle from 10 to 110 with text 40 wide starts at 40. Text wider than the rectangle
  // starts left of it and is clipped on both sides unless DT_NOCLIP is set. DT_CENTER wins if
  // DT_RIGHT is given as well.
  if (format & DT_CENTER) x = r.left + (static_cast<long>(r.right) - r.left - width) / 2;
  else if (format & DT_RIGHT) x = r.right - width;
  if (format & DT_VCENTER) y = r.top + (static_cast<long>(r.bottom) - r.top - height) / 2;
  else if (format & DT_BOTTOM) y = r.bottom - height;
  RECT clip = (format & DT_NOCLIP) ? surfacerect(*s) : r;
  int bg = dc->st.bkmode == OPAQUE ? resolve(dc, dc->st.bk) : -1;
  // Positions are worked out as long; clamping them to 2^24 either way makes the conversion to int
  // lossless.
  auto c = [](long v) { return static_cast<int>(std::clamp(v, -(1L << 24), 1L << 24)); };
  if (sf) {
    if (shownlen > 0)
      scalable::draw(*sf, scalable::Target{s->data(), s->w, s->h}, clip, c(x), c(y), shown, shownlen,
                     resolve(dc, dc->st.text), bg);
  } else {
    drawtextrun(*s, clip, c(x), c(y), f, styleof(dc), shown, shownlen, resolve(dc, dc->st.text), bg, ulfrom,
                ulfrom + 1);
  }
  markdrawn(dc);
  return height;
}

}  // namespace plat
