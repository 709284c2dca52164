// Scalable fonts for named faces: fontconfig finds the font file that best
// matches the face, weight, slant and family hints, and FreeType renders
// the 256 codes once, without smoothing (a palette display has no shades
// between the text and its background).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "internal.h"

namespace plat {

namespace {

// Code page 1252 for 0x80-0x9F; the rest of the ANSI set is Latin-1.
constexpr uint16_t cp1252high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t unicodeof(uint8_t c, bool oem) {
  if (oem) {
    if (c == 0) return 0;
    std::string u = cp437toutf8(reinterpret_cast<const char*>(&c), 1);
    const auto* p = reinterpret_cast<const unsigned char*>(u.data());
    if (p[0] < 0x80) return p[0];
    if (p[0] < 0xE0) return ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    return ((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
  }
  if (c >= 0x80 && c < 0xA0) return cp1252high[c - 0x80];
  return c < 0x20 ? 0 : c;
}

FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

bool ourface(const char* face) {
  return !*face || strcasecmp(face, FACE_SYSTEM) == 0 || strcasecmp(face, FACE_OEM) == 0 ||
         strcasecmp(face, FACE_8X8) == 0 || strcasecmp(face, FACE_8X14) == 0;
}

struct Match {
  std::string file, family;
  int index = 0;
  bool bold = false, italic = false, mono = false;
};

bool findfont(const LOGFONT& lf, Match& out) {
  static FcConfig* config = FcInitLoadConfigAndFonts();  // loaded once, kept for the run
  if (!config) return false;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(lf.lfFaceName));
  // The family bits choose the fallback when the face itself is missing.
  BYTE family = lf.lfPitchAndFamily & 0xF0;
  const char* generic = (lf.lfPitchAndFamily & 3) == FIXED_PITCH || family == FF_MODERN ? "monospace"
                        : family == FF_ROMAN                                           ? "serif"
                                                                                        : "sans-serif";
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
  FcPatternAddInteger(pat, FC_WEIGHT, lf.lfWeight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* m = FcFontMatch(config, pat, &result);
  bool ok = false;
  if (m) {
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    int index = 0, weight = 0, slant = 0, spacing = FC_PROPORTIONAL;
    FcBool scalable = FcFalse;
    if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetBool(m, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable) {
      FcPatternGetString(m, FC_FAMILY, 0, &fam);
      FcPatternGetInteger(m, FC_INDEX, 0, &index);
      FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(m, FC_SLANT, 0, &slant);
      FcPatternGetInteger(m, FC_SPACING, 0, &spacing);
      out.file = reinterpret_cast<const char*>(file);
      out.family = fam ? reinterpret_cast<const char*>(fam) : lf.lfFaceName;
      out.index = index;
      out.bold = weight >= FC_WEIGHT_DEMIBOLD;
      out.italic = slant != FC_SLANT_ROMAN;
      out.mono = spacing == FC_MONO;
      ok = true;
    }
    FcPatternDestroy(m);
  }
  FcPatternDestroy(pat);
  return ok;
}

constexpr int MAXPIXELS = 256;  // larger requests are drawn at this height

std::shared_ptr<RealFont> render(const LOGFONT& lf, const Match& match) {
  FT_Library lib = library();
  FT_Face face = nullptr;
  if (!lib || FT_New_Face(lib, match.file.c_str(), match.index, &face) != 0) return nullptr;
  auto f = std::make_shared<RealFont>();
  bool ok = false;
  do {
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) break;
    // A positive height is the cell (ascent plus descent), a negative one
    // the character height (the em), as the font mapper takes them.
    int want = lf.lfHeight == 0 ? 16 : std::min(std::abs(lf.lfHeight), MAXPIXELS);
    double cellunits = double(face->ascender) - double(face->descender);
    if (cellunits <= 0) cellunits = face->units_per_EM;
    int em = lf.lfHeight < 0 ? want : std::max(1, static_cast<int>(std::lround(want * face->units_per_EM / cellunits)));
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) break;
    const FT_Size_Metrics& sm = face->size->metrics;
    int ascent = static_cast<int>((sm.ascender + 63) >> 6);
    int descent = static_cast<int>((-sm.descender + 63) >> 6);
    f->scalable = true;
    f->ascent = ascent;
    f->height = std::max(1, ascent + descent);
    if (lf.lfHeight > 0 && f->height != want) {
      // Keep the requested cell: the rounding of ascent and descent may
      // differ by a pixel.
      f->ascent = std::max(0, ascent + (want - f->height) / 2);
      f->height = want;
    }
    f->internalleading = std::max(0, f->height - em);
    f->weight = lf.lfWeight >= 600 ? FW_BOLD : FW_NORMAL;
    f->face = match.family;
    bool oem = lf.lfCharSet == OEM_CHARSET;
    f->charset = oem ? OEM_CHARSET : ANSI_CHARSET;
    f->glyphs.resize(256);
    bool embolden = lf.lfWeight >= 600 && !match.bold;
    bool oblique = lf.lfItalic && !match.italic;
    for (int c = 0; c < 256; ++c) {
      uint32_t u = unicodeof(static_cast<uint8_t>(c), oem);
      FT_UInt gi = u ? FT_Get_Char_Index(face, u) : 0;
      RealFont::Glyph& g = f->glyphs[c];
      if (!u) {
        // No character: an empty cell as wide as a space.
        FT_UInt sp = FT_Get_Char_Index(face, ' ');
        if (sp && FT_Load_Glyph(face, sp, FT_LOAD_DEFAULT) == 0) g.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
        continue;
      }
      if (FT_Load_Glyph(face, gi, FT_LOAD_TARGET_MONO) != 0) continue;
      FT_GlyphSlot slot = face->glyph;
      if (embolden) FT_GlyphSlot_Embolden(slot);
      if (oblique) FT_GlyphSlot_Oblique(slot);
      if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) continue;
      g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
      const FT_Bitmap& bm = slot->bitmap;
      g.left = slot->bitmap_left;
      g.top = f->ascent - slot->bitmap_top;
      g.w = static_cast<int>(bm.width);
      g.h = static_cast<int>(bm.rows);
      g.offset = f->masks.size();
      f->masks.resize(f->masks.size() + static_cast<size_t>(g.w) * g.h);
      for (int y = 0; y < g.h; ++y) {
        const unsigned char* row = bm.buffer + static_cast<long>(y) * bm.pitch;
        for (int x = 0; x < g.w; ++x)
          f->masks[g.offset + static_cast<size_t>(y) * g.w + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
      }
    }
    int widest = 0;
    for (const RealFont::Glyph& g : f->glyphs) widest = std::max(widest, g.advance);
    f->maxwidth = widest;
    // The average width: from the font's own table when it has one, else
    // the width of 'x'.
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->xAvgCharWidth > 0)
      f->width = std::max(1, static_cast<int>(std::lround(double(os2->xAvgCharWidth) * em / face->units_per_EM)));
    else
      f->width = std::max(1, f->glyphs['x'].advance);
    BYTE fam = lf.lfPitchAndFamily & 0xF0;
    if (!fam) fam = match.mono ? FF_MODERN : FF_SWISS;
    // TrueType and vector bits; the pitch bit is set for variable pitch.
    f->pitchandfamily = static_cast<BYTE>(fam | 0x04 | 0x02 | (match.mono ? 0 : TMPF_FIXED_PITCH));
    ok = true;
  } while (false);
  FT_Done_Face(face);
  return ok ? f : nullptr;
}

}  // namespace

std::shared_ptr<const RealFont> mapscalable(const LOGFONT& lf) {
  if (ourface(lf.lfFaceName)) return nullptr;
  Match match;
  if (!findfont(lf, match)) return nullptr;
  // Fonts are kept while some font object uses them.
  using Key = std::tuple<std::string, int, int, int, bool, BYTE>;
  static std::map<Key, std::weak_ptr<const RealFont>> cache;
  Key key{match.file, match.index, lf.lfHeight, lf.lfWeight >= 600 ? 1 : 0, lf.lfItalic != 0, lf.lfCharSet == OEM_CHARSET};
  auto it = cache.find(key);
  if (it != cache.end())
    if (auto f = it->second.lock()) return f;
  std::shared_ptr<const RealFont> f = render(lf, match);
  if (f) {
    if (cache.size() > 64) std::erase_if(cache, [](auto& e) { return e.second.expired(); });
    cache[key] = f;
  }
  return f;
}

}  // namespace plat
