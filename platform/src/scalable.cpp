// Scalable fonts through fontconfig (matching) and FreeType (metrics and
// monochrome glyphs), both loaded when the first scalable face is asked for.
#include "scalable.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "dynamic.h"

namespace plat::scalable {

namespace {

// The list is expanded twice, once for the function pointers and once for the entries given to
// openlibrary, so the two cannot drift apart. A newly used FreeType call has to be added here.
#define WKV_FREETYPE_FUNCTIONS(X) \
  X(FT_Done_Face) X(FT_Get_Char_Index) X(FT_Get_Sfnt_Table) \
  X(FT_GlyphSlot_Embolden) X(FT_GlyphSlot_Oblique) X(FT_Init_FreeType) \
  X(FT_Load_Glyph) X(FT_New_Face) X(FT_Render_Glyph) \
  X(FT_Select_Charmap) X(FT_Set_Char_Size) X(FT_Set_Transform)
#define WKV_FONTCONFIG_FUNCTIONS(X) \
  X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFontMatch) \
  X(FcInit) X(FcPatternAddBool) X(FcPatternAddInteger) \
  X(FcPatternAddString) X(FcPatternCreate) X(FcPatternDestroy) \
  X(FcPatternGetInteger) X(FcPatternGetString) X(FcWeightFromOpenType)
WKV_FREETYPE_FUNCTIONS(WKV_FUNCTION_POINTER)
WKV_FONTCONFIG_FUNCTIONS(WKV_FUNCTION_POINTER)

bool loadlibraries() {
  // A function-local static is initialised once, so a failed load is remembered and not tried
  // again. The && keeps fontconfig from being opened when FreeType did not load.
  static const bool loaded =
      openlibrary("libfreetype.so.6", {WKV_FREETYPE_FUNCTIONS(WKV_FUNCTION_ENTRY)}) &&
      openlibrary("libfontconfig.so.1", {WKV_FONTCONFIG_FUNCTIONS(WKV_FUNCTION_ENTRY)});
  return loaded;
}

// Code page 437: the symbols of the control bytes, then the upper half.
constexpr uint16_t cp437low[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
// Indexed by the byte minus 128: byte 0x9B is entry 27, 0x00A2, the cent sign.
constexpr uint16_t cp437high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
// The Windows ANSI code page where it differs from Latin-1.
constexpr uint16_t cp1252mid[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// One FreeType instance serves every face. Its initialiser calls through a loaded pointer, so
// loadlibraries must have succeeded first, as open makes sure. A failed start leaves null for
// good.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// A rendered image placed relative to the pen: left counts pixels rightwards to the first column,
// top counts upwards from the baseline to the first row, and pitch is the bytes per row. A glyph
// that failed to render also has loaded set, with w and h 0, and so draws nothing.
struct Glyph {
    bool loaded = false;
    int left = 0, top = 0, w = 0, h = 0, pitch = 0;
    std::vector<uint8_t> bits;  // 1 bit per pixel, most significant first
};

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
long roundpx(double v) { return std::lround(v); }

}  // namespace

// Owns ft and releases it in the destructor, so a Face must be shared through its pointer and not
// copied. The metrics are fixed once open returns; afterwards only the glyph images are filled in,
// on demand.
struct Face {
    FT_Face ft = nullptr;
    std::string family;
    TEXTMETRIC tm{};
    LOGFONT lf{};
    bool oem = false, symbol = false;
    bool embolden = false, slant = false;
    // The two scales differ only when lfWidth asks for a width of its own.
    double scalex = 1, scaley = 1;  // pixels per font unit
    double angle = 0;               // radians, counter-clockwise
    int underpos = 0, underthick = 1, strikepos = 0;
    std::array<int, 256> advance{};  // unrotated advance in 1/64 pixel
    std::array<Glyph, 256> glyphs;   // rendered with the rotation
    // Overwritten by each large glyph, so a reference to it is good only until the next call of
    // glyph.
    Glyph scratch;                   // glyphs of very large fonts, not kept

    ~Face() {
        if (ft) FT_Done_Face(ft);
    }
    // Turns a text byte into the code looked up in the face's selected charmap. The symbol case
    // comes first and depends on open having selected the symbol charmap: byte 0x41 becomes
    // 0xF041.
    FT_ULong code(uint8_t c) const {
        if (symbol) return 0xF000u | c;  // symbol fonts map their characters there
        // Byte 0x01 gives 0x263A, 0x7F gives 0x2302 and 0x80 gives 0x00C7; the printable ASCII
        // bytes between stand for themselves.
        if (oem) return c < 32 ? cp437low[c] : c == 0x7F ? 0x2302 : c >= 128 ? cp437high[c - 128] : c;
        // Byte 0x80 gives 0x20AC. Positions without a character of their own, such as 0x81, map to
        // themselves.
        if (c >= 0x80 && c < 0xA0) return cp1252mid[c - 0x80];
        return c;
    }
    // Loads the glyph with the current transform and the synthesis asked for.
    bool load(uint8_t c) {
        // A character the face lacks yields index 0, the face's missing-glyph shape, so it still
        // loads and has an advance.
        FT_UInt index = FT_Get_Char_Index(ft, code(c));
        // Embedded bitmaps are refused because the rotation, emboldening and slanting work on
        // outlines only. The mono target selects hinting suited to rendering without grey levels.
        if (FT_Load_Glyph(ft, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0) return false;
        if (ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (embolden) FT_GlyphSlot_Embolden(ft->glyph);
            if (slant) FT_GlyphSlot_Oblique(ft->glyph);
        }
        return true;
    }
    // Returns the image of one byte, rendering it on first use. The choice between cache and
    // scratch reads tm, so open has to fill the metrics before this is called; open itself uses
    // load directly.
    const Glyph& glyph(uint8_t c) {
        // Glyphs of cells up to 256 pixels are kept; larger ones are
        // rendered for each use, so a huge font cannot fill the memory.
        const bool keep = tm.tmHeight <= 256 && tm.tmMaxCharWidth <= 256;
        Glyph& g = keep ? glyphs[c] : scratch;
        if (keep && g.loaded) return g;
        // Clears what an earlier large glyph left in scratch. loaded is set before rendering, so a
        // cached glyph that fails is kept as empty and not tried again at each draw.
        g = Glyph{};
        g.loaded = true;
        if (!load(c) || FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_MONO) != 0) return g;
        const FT_Bitmap& b = ft->glyph->bitmap;
        g.left = ft->glyph->bitmap_left;
        g.top = ft->glyph->bitmap_top;
        g.w = int(b.width);
        g.h = int(b.rows);
        // FreeType gives a negative pitch when rows run bottom to top. The copy is always stored
        // top row first with a positive pitch, so draw needs one case only.
        g.pitch = std::abs(b.pitch);
        g.bits.resize(size_t(g.pitch) * g.h);
        for (int r = 0; r < g.h; ++r) {
            // For a negative pitch the rows are read in reverse: with three rows, row 0 comes from
            // offset 2 * pitch and row 2 from offset 0.
            const uint8_t* src = b.pitch >= 0 ? b.buffer + size_t(r) * b.pitch : b.buffer + size_t(g.h - 1 - r) * g.pitch;
            std::memcpy(g.bits.data() + size_t(r) * g.pitch, src, size_t(g.pitch));
        }
        return g;
    }
};

namespace {

// A weight of zero or less means no preference and becomes regular. The rest is clamped to the
// OpenType range and converted, since fontconfig counts on another scale: 700 becomes
// FC_WEIGHT_BOLD, which is 200.
int fcweight(int weight) {
    if (weight <= 0) return FC_WEIGHT_REGULAR;
    return FcWeightFromOpenType(std::clamp(weight, 1, 1000));
}

// fontconfig's nearest installed face for the request.
bool match(const LOGFONT& lf, std::string& file, int& index, std::string& family, int& weight, int& slant,
           int& spacing) {
    // fontconfig is initialised at the first request only, and the result holds for all later
    // ones.
    static bool ready = FcInit();
    if (!ready) return false;
    FcPattern* p = FcPatternCreate();
    // One byte longer than the name field, so the copy ends in a zero even when the name fills all
    // LF_FACESIZE bytes.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    if (face[0]) {
        FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
    } else {
        // Without a name the request is reduced to a generic family. The low two bits hold the
        // pitch and the high four the family; fixed pitch is tested first, so it gives monospace
        // even together with FF_ROMAN.
        const int fam = lf.lfPitchAndFamily & 0xF0;
        const char* generic = (lf.lfPitchAndFamily & 3) == FIXED_PITCH || fam == FF_MODERN ? "monospace"
                              : fam == FF_ROMAN                                           ? "serif"
                                                                                          : "sans-serif";
        FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
    }
    FcPatternAddInteger(p, FC_WEIGHT, fcweight(lf.lfWeight));
    FcPatternAddInteger(p, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    // FcFontMatch expects a pattern that has been through both substitutions, the configuration's
    // rules first and then the defaults for whatever is still unset.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    FcPattern* m = FcFontMatch(nullptr, p, &result);
    FcPatternDestroy(p);
    if (!m) return false;
    // Both pointers will refer to memory inside m, so the strings are copied to the caller's
    // before m is destroyed.
    FcChar8* path = nullptr;
    FcChar8* fam = nullptr;
    // The file is the one property that cannot be done without. The others fall back to the first
    // face in the file, an empty family name, regular weight, roman and proportional.
    bool ok = FcPatternGetString(m, FC_FILE, 0, &path) == FcResultMatch;
    if (ok) {
        file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(m, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        family = FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch ? reinterpret_cast<const char*>(fam) : "";
        if (FcPatternGetInteger(m, FC_WEIGHT, 0, &weight) != FcResultMatch) weight = FC_WEIGHT_REGULAR;
        if (FcPatternGetInteger(m, FC_SLANT, 0, &slant) != FcResultMatch) slant = FC_SLANT_ROMAN;
        if (FcPatternGetInteger(m, FC_SPACING, 0, &spacing) != FcResultMatch) spacing = FC_PROPORTIONAL;
    }
    FcPatternDestroy(m);
    return ok;
}

}  // namespace

// Matches the request, opens the file, works out the scales in pixels per font unit, then measures
// all 256 advances and derives the metrics. The order matters: the size must be set before
// advances are loaded, and the rotation only after them. Any early return releases the FT_Face
// through the destructor of f.
std::shared_ptr<Face> open(const LOGFONT& lf) {
    if (!loadlibraries()) return nullptr;
    FT_Library lib = library();
    if (!lib) return nullptr;
    std::string file, family;
    int index = 0, weight = 0, slant = 0, spacing = 0;
    if (!match(lf, file, index, family, weight, slant, spacing)) return nullptr;
    auto f = std::make_shared<Face>();
    // On failure the pointer is set to null so that the destructor does not release a face that
    // was never opened.
    if (FT_New_Face(lib, file.c_str(), index, &f->ft) != 0) {
        f->ft = nullptr;
        return nullptr;
    }
    FT_Face ft = f->ft;
    // units_per_EM is a divisor below, and the sizes computed here are meaningful only for
    // outlines.
    if (!FT_IS_SCALABLE(ft) || ft->units_per_EM == 0) return nullptr;
    f->lf = lf;
    // Cut so that the name with its terminating zero fits a field of LF_FACESIZE bytes.
    f->family = family.substr(0, LF_FACESIZE - 1);
    f->oem = lf.lfCharSet == OEM_CHARSET;
    // Stays false when the face has no symbol charmap; code then reads the bytes as the Windows
    // ANSI code page.
    f->symbol = lf.lfCharSet == SYMBOL_CHARSET && FT_Select_Charmap(ft, FT_ENCODING_MS_SYMBOL) == 0;
    const int requested = lf.lfWeight <= 0 ? FW_NORMAL : std::min(lf.lfWeight, 1000);
    // The two weights are on different scales, the request on the Windows one and the match on
    // fontconfig's. Asking for 700 and getting a regular face emboldens; getting a bold one does
    // not.
    f->embolden = requested >= 600 && weight < FC_WEIGHT_DEMIBOLD;
    // An oblique match counts as slanted already, so only a roman one is sheared.
    f->slant = lf.lfItalic && slant == FC_SLANT_ROMAN;

    // The cell is the Windows ascent and descent of the OS/2 table when the
    // face has one, else FreeType's ascender and descender.
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
    // FreeType's descender is negative below the baseline; the sign is turned so that asc + desc
    // is the cell height.
    double asc = ft->ascender, desc = -ft->descender;
    // Version 0xFFFF marks an OS/2 table that is not there. A table with both values zero is
    // passed over too, as it would give an empty cell.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        asc = os2->usWinAscent;
        desc = os2->usWinDescent;
    }
    if (asc + desc <= 0) asc = ft->units_per_EM, desc = 0;
    const double em = ft->units_per_EM;
    const int height = lf.lfHeight == 0 ? 16 : std::min(std::abs(lf.lfHeight), 2000);
    // Negative heights are the em size itself; others are cell heights and are converted. With em
    // 2048, ascent 1854 and descent 434, a height of 16 gives 16 * 2048 / 2288 = 14.32 pixels,
    // while -16 gives 16.
    double emsize = lf.lfHeight < 0 ? height : height * em / (asc + desc);
    emsize = std::max(emsize, 1.0);
    f->scaley = emsize / em;
    f->scalex = f->scaley;
    // The average width in font units comes from the OS/2 table, else from the advance of 'x',
    // else from half the em. It stays above zero because lfWidth is divided by it.
    double avg = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : 0;
    if (avg == 0) {
        FT_UInt xi = FT_Get_Char_Index(ft, 'x');
        // FT_LOAD_NO_SCALE returns the advance in font units, and it works here although no size
        // has been set yet.
        if (FT_Load_Glyph(ft, xi, FT_LOAD_NO_SCALE) == 0) avg = ft->glyph->advance.x;
    }
    if (avg <= 0) avg = em / 2;
    // With an average of 1024 units, a width of 10 gives 10 / 1024 pixels per unit, so an em of
    // 2048 units becomes 20 pixels wide whatever the height.
    if (lf.lfWidth != 0) f->scalex = std::min(std::abs(lf.lfWidth), 2000) / avg;
    double emwidth = std::max(f->scalex * em, 1.0);
    // Sizes are in 1/64 point, and at 72 dpi a point is one pixel.
    FT_Set_Char_Size(ft, FT_F26Dot6(emwidth * 64), FT_F26Dot6(emsize * 64), 72, 72);

    // Unrotated advances first, then the rotation for the glyph images.
    for (int c = 0; c < 256; ++c) f->advance[c] = f->load(uint8_t(c)) ? int(ft->glyph->advance.x) : 0;
    // Tenths of a degree to radians: 900 gives a quarter turn. A full turn of 3600 leaves 0, which
    // keeps the faster unrotated drawing.
    f->angle = (lf.lfEscapement % 3600) * 3.14159265358979323846 / 1800.0;
    if (f->angle != 0) {
        FT_Matrix m;
        // The matrix is in 16.16 fixed point, where 65536 is 1. It stays set on the face and
        // applies to each later load, advances included, which is why those were measured before.
        m.xx = FT_Fixed(std::cos(f->angle) * 65536);
        m.xy = FT_Fixed(-std::sin(f->angle) * 65536);
        m.yx = FT_Fixed(std::sin(f->angle) * 65536);
        m.yy = m.xx;
        FT_Set_Transform(ft, &m, nullptr);
    }

    TEXTMETRIC& tm = f->tm;
    tm.tmAscent = int(roundpx(asc * f->scaley));
    tm.tmDescent = int(roundpx(desc * f->scaley));
    // For a requested cell height the descent takes what the ascent leaves, so rounding cannot
    // change the total. With height 15 and equal halves of 7.5, rounding both would give 16; this
    // gives 8 + 7.
    if (lf.lfHeight > 0) tm.tmDescent = height - tm.tmAscent;
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - int(roundpx(emsize)));
    if (hhea) {
        // The line gap less whatever the cell already has beyond the hhea height. A gap of 200
        // units with a cell of 2400 and an hhea height of 2300 leaves 100. Without the table the
        // leading stays 0.
        double gap = hhea->Line_Gap - ((asc + desc) - (hhea->Ascender - hhea->Descender));
        tm.tmExternalLeading = std::max(0, int(roundpx(gap * f->scaley)));
    }
    tm.tmAveCharWidth = std::max(1, int(roundpx(avg * f->scalex)));
    tm.tmMaxCharWidth = std::max(tm.tmAveCharWidth, int(roundpx(ft->max_advance_width * f->scalex)));
    // Emboldening widens the strokes, so one pixel is added for it. glyph and draw use this width
    // as a bound on glyph size.
    if (f->embolden) tm.tmMaxCharWidth += 1;
    tm.tmWeight = f->embolden ? requested : os2 ? std::clamp<int>(os2->usWeightClass, 1, 1000) : FW_NORMAL;
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    tm.tmFirstChar = 30;
    tm.tmLastChar = 255;
    tm.tmDefaultChar = 31;
    tm.tmBreakChar = 32;
    BYTE family4 = lf.lfPitchAndFamily & 0xF0;
    // A family named in the request is reported back as given; otherwise it is modern for fixed
    // pitch and swiss for the rest.
    if (family4 == 0) family4 = spacing == FC_MONO ? FF_MODERN : FT_IS_FIXED_WIDTH(ft) ? FF_MODERN : FF_SWISS;
    const bool fixed = spacing == FC_MONO || FT_IS_FIXED_WIDTH(ft);
    // Bits: variable pitch (1), vector (2), outline font (4).
    tm.tmPitchAndFamily = BYTE(family4 | (fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE);
    tm.tmCharSet = lf.lfCharSet;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;

    // Underline and strikeout below and above the baseline, in pixels.
    f->underthick = std::max(1, int(roundpx(std::abs(ft->underline_thickness) * f->scaley)));
    // FreeType measures upwards from the baseline, so the sign is turned to get a distance
    // downwards.
    f->underpos = std::max(1, int(roundpx(-ft->underline_position * f->scaley)));
    // An underline below the cell is moved up to end at its lower edge: with descent 3, thickness
    // 1 and position 4 it moves to 2.
    if (f->underpos >= tm.tmDescent) f->underpos = std::max(0, tm.tmDescent - f->underthick);
    double strike = os2 && os2->yStrikeoutPosition > 0 ? os2->yStrikeoutPosition : asc * 0.3;
    f->strikepos = std::max(1, int(roundpx(strike * f->scaley)));
    return f;
}

const std::string& facename(const Face& f) { return f.family; }
const TEXTMETRIC& metrics(const Face& f) { return f.tm; }

// Adds in 1/64 pixel and rounds once at the end, so fractions do not build up: three advances of
// 480 make 1440, or 22.5 pixels, returned as 23. The cast to uint8_t keeps bytes above 127 from
// becoming negative indices.
SIZE extent(Face& f, const char* text, int len) {
    long sum = 0;
    for (int i = 0; i < len; ++i) sum += f.advance[uint8_t(text[i])];
    return SIZE{int((sum + 32) >> 6), f.tm.tmHeight};
}

namespace {

// Rotates (u, v), text-space offsets from the reference point with v
// downwards, into device offsets.
struct Rotation {
    double c = 1, s = 0;
    // The signs suit a y axis that points down. At a quarter turn c is 0 and s is 1, so (10, 0)
    // becomes (0, -10): the text runs upwards.
    void apply(double u, double v, double& x, double& y) const {
        x = u * c + v * s;
        y = -u * s + v * c;
    }
};

}  // namespace

void draw(Face& f, Target t, const RECT& clip, int x, int y, const char* text, int len, uint8_t fg, int bg) {
    // The clip is cut to the surface once. The glyph loop relies on this, as it writes pixels
    // without going through put.
    RECT c{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, t.w), std::min(clip.bottom, t.h)};
    if (c.left >= c.right || c.top >= c.bottom || len <= 0) return;
    auto put = [&](long px, long py, uint8_t v) {
        if (px >= c.left && px < c.right && py >= c.top && py < c.bottom) t.px[size_t(py) * t.w + size_t(px)] = v;
    };
    Rotation rot{std::cos(f.angle), std::sin(f.angle)};
    const SIZE box = extent(f, text, len);
    const bool rotated = f.angle != 0;
    // The text box in text space: (0, 0) to (box.cx, tmHeight). Its pixels
    // are found by mapping device pixels of its bounding box back.
    auto boxpixels = [&](double u0, double v0, double u1, double v1, uint8_t v) {
        if (!rotated) {
            for (long py = std::max<long>(y + long(v0), c.top); py < std::min<long>(y + long(v1), c.bottom); ++py)
                for (long px = std::max<long>(x + long(u0), c.left); px < std::min<long>(x + long(u1), c.right); ++px)
                    put(px, py, v);
            return;
        }
        double xs[4], ys[4];
        rot.apply(u0, v0, xs[0], ys[0]);
        rot.apply(u1, v0, xs[1], ys[1]);
        rot.apply(u0, v1, xs[2], ys[2]);
        rot.apply(u1, v1, xs[3], ys[3]);
        long minx = std::max<long>(c.left, long(std::floor(x + *std::min_element(xs, xs + 4))));
        long maxx = std::min<long>(c.right, long(std::ceil(x + *std::max_element(xs, xs + 4))));
        long miny = std::max<long>(c.top, long(std::floor(y + *std::min_element(ys, ys + 4))));
        long maxy = std::min<long>(c.bottom, long(std::ceil(y + *std::max_element(ys, ys + 4))));
        for (long py = miny; py < maxy; ++py)
            for (long px = minx; px < maxx; ++px) {
                // Each pixel is tested at its centre, turned back by the inverse rotation. Going
                // from device to text leaves no holes, which turning text pixels forward could do.
                double dx = px + 0.5 - x, dy = py + 0.5 - y;
                double u = dx * rot.c - dy * rot.s, w = dx * rot.s + dy * rot.c;
                if (u >= u0 && u < u1 && w >= v0 && w < v1) put(px, py, v);
            }
    };
    // The background has to come first, as it would cover the glyphs. A negative bg leaves the
    // surface as it was.
    if (bg >= 0) boxpixels(0, 0, box.cx, f.tm.tmHeight, uint8_t(bg));
    // Glyphs on the baseline, the pen moving along the rotated baseline.
    long pen = 0;  // 1/64 pixel along the baseline
    // A glyph lies within reach of its pen point: glyphs whose reach misses
    // the clip rectangle are neither rendered nor walked.
    const long reach = long(f.tm.tmHeight) + f.tm.tmMaxCharWidth + 2;
    for (int i = 0; i < len; ++i) {
        const uint8_t ch = uint8_t(text[i]);
        double ox, oy;
        // The baseline lies tmAscent below the cell's top. Each position is computed from the
        // whole pen distance, so rounding one glyph does not shift those after it.
        rot.apply(pen / 64.0, f.tm.tmAscent, ox, oy);
        const long px0 = long(std::lround(x + ox)), py0 = long(std::lround(y + oy));
        // Advanced before the reach test, so skipped glyphs still move the ones that follow and
        // count in the width of the lines.
        pen += f.advance[ch];
        if (px0 + reach < c.left || px0 - reach >= c.right || py0 + reach < c.top || py0 - reach >= c.bottom) continue;
        const Glyph& g = f.glyph(ch);
        const long gx = px0 + g.left, gy = py0 - g.top;
        // The clip is expressed in the glyph's own rows and columns: with gx at -3 and the clip
        // starting at 0, columns begin at 3. These bounds keep out[k] inside the surface.
        const long r0 = std::max(0L, c.top - gy), r1 = std::min<long>(g.h, c.bottom - gy);
        const long k0 = std::max(0L, c.left - gx), k1 = std::min<long>(g.w, c.right - gx);
        for (long r = r0; r < r1; ++r) {
            const uint8_t* row = g.bits.data() + size_t(r) * g.pitch;
            // The bit test below reads the most significant bit first: column 10 is byte 1, mask
            // 0x20.
            uint8_t* out = t.px + size_t(gy + r) * t.w + gx;
            for (long k = k0; k < k1; ++k)
                if (row[k >> 3] & (0x80 >> (k & 7))) out[k] = fg;
        }
    }
    // The full run, including glyphs outside the clip, so a partial redraw gives the same lines as
    // a complete one.
    const double width = pen / 64.0;
    if (f.tm.tmUnderlined)
        boxpixels(0, f.tm.tmAscent + f.underpos, width, f.tm.tmAscent + f.underpos + f.underthick, fg);
    if (f.tm.tmStruckOut)
        boxpixels(0, f.tm.tmAscent - f.strikepos, width, f.tm.tmAscent - f.strikepos + f.underthick, fg);
}

}  // namespace plat::scalable
