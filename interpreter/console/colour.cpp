// Colour numbers of the PC colour adapters (0 black ... 15 bright white)
// mapped to colour references, palette entries and explicit RGB values, and
// the COLOR statement.
#include "console/internal.h"
#include "core/core.h"
#include "values/values.h"

using namespace consolelocal;

namespace {

// Colour numbers 0-15 as indexes into the default 20-colour palette.
constexpr uint8_t defaultindex[16] = {0, 4, 2, 6, 1, 5, 3, 7, 12, 16, 14, 18, 13, 17, 15, 19};

// Red, green, blue of colours 0-15.
constexpr uint8_t standardrgb[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xC0}, {0x00, 0xC0, 0x00}, {0x00, 0xC0, 0xC0},
    {0xC0, 0x00, 0x00}, {0xC0, 0x00, 0xC0}, {0xC0, 0xC0, 0x00}, {0xC0, 0xC0, 0xC0},
    {0x60, 0x60, 0x60}, {0x00, 0x00, 0xFF}, {0x00, 0xFF, 0x00}, {0x00, 0xFF, 0xFF},
    {0xFF, 0x00, 0x00}, {0xFF, 0x00, 0xFF}, {0xFF, 0xFF, 0x00}, {0xFF, 0xFF, 0xFF}};

// The 64-colour base colours of mode 9.
constexpr uint8_t egabase[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x80}, {0x00, 0x80, 0x00}, {0x00, 0x80, 0x80},
    {0x80, 0x00, 0x00}, {0x80, 0x00, 0x80}, {0x80, 0x80, 0x00}, {0x80, 0x80, 0x80},
    {0x60, 0x60, 0x60}, {0x00, 0x00, 0xC0}, {0x00, 0xC0, 0x00}, {0x00, 0xC0, 0xC0},
    {0xC0, 0x00, 0x00}, {0xC0, 0x00, 0xC0}, {0xC0, 0xC0, 0x00}, {0xC0, 0xC0, 0xC0}};

constexpr uint32_t entry(uint32_t r, uint32_t g, uint32_t b, uint32_t flags) {
    return r | g << 8 | b << 16 | flags << 24;
}

// A new solid brush in the foreground colour replaces mybrush; the caller
// selects it and then deletes the old one, which nothing holds any more.
plat::HBRUSH newbrush() {
    plat::HBRUSH old = graphics.mybrush;
    graphics.mybrush = plat::CreateSolidBrush(console.forergb);
    return old;
}

void dropbrush(plat::HBRUSH old) {
    if (old) plat::DeleteObject(old);
}

// Makes the brush of the new foreground colour and selects it and the text
// colour into the window's context and, while drawing goes to the
// background bitmap too, into the bitmap's; the background colour goes to
// the bitmap and to the window as the two flags say.
void selectcolours(bool bitmapback, bool windowback) {
    plat::HBRUSH old = newbrush();
    if (graphics.backflag == 1) {
        if (bitmapback) plat::SetBkColor(graphics.bitmaphandle, console.backrgb);
        plat::SetTextColor(graphics.bitmaphandle, console.forergb);
        plat::SelectObject(graphics.bitmaphandle, graphics.mybrush);
    }
    if (windowback) plat::SetBkColor(graphics.DChwnd, console.backrgb);
    plat::SetTextColor(graphics.DChwnd, console.forergb);
    plat::SelectObject(graphics.DChwnd, graphics.mybrush);
    dropbrush(old);
}

void rebuildpen() {
    if (!graphics.mypen) return;
    plat::HPEN black = plat::GetStockPen(plat::BLACK_PEN);
    plat::SelectObject(graphics.DChwnd, black);
    if (graphics.backflag == 1) plat::SelectObject(graphics.bitmaphandle, black);
    plat::DeleteObject(graphics.mypen);
    graphics.mypen = plat::CreatePen(plat::PS_SOLID, 1, console.forergb);
    plat::SelectObject(graphics.DChwnd, graphics.mypen);
    if (graphics.backflag == 1) plat::SelectObject(graphics.bitmaphandle, graphics.mypen);
}

}  // namespace

uint32_t setrgbcolor(int32_t n) {
    if (graphics.screenmode == 2) return plat::PALETTEINDEX(n > 0 ? (graphics.myhpalette ? 15 : 19) : 0);
    if (n < 0) return 0;  // black
    if (graphics.myhpalette) return plat::PALETTEINDEX(plat::WORD(n > 0xFFFF ? 0xFFFF : n));
    if (n <= 15) return plat::PALETTEINDEX(defaultindex[n]);
    return 0;
}

uint32_t getrgbcolor(int32_t n, int mode) {
    if (plat::GetDeviceCaps(graphics.DChwnd, plat::BITSPIXEL) < 5 && plat::GetDeviceCaps(graphics.DChwnd, plat::SIZEPALETTE) < 5) {
        // A 16-colour display: its own first 16 entries, in the adapter order.
        static constexpr uint8_t order[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
        plat::PALETTEENTRY sys[16] = {};
        plat::GetSystemPaletteEntries(graphics.DChwnd, 0, 16, sys);
        const plat::PALETTEENTRY& e = sys[order[n & 15]];
        return entry(e.peRed, e.peGreen, e.peBlue, 0);
    }
    if (mode == 9) {
        const uint8_t* base = egabase[n & 15];
        uint32_t step = n < 16 ? 0 : n < 32 ? 0x28 : n < 48 ? 0x10 : 0x3F;
        auto lift = [step](uint8_t v) { return v ? v + step : 0u; };
        return entry(lift(base[0]), lift(base[1]), lift(base[2]), plat::PC_RESERVED);
    }
    // Numbers outside 0-15 take the colour of their low four bits.
    const uint8_t* c = standardrgb[n & 15];
    return entry(c[0], c[1], c[2], plat::PC_RESERVED);
}

uint32_t getrealrgb(int32_t n) {
    if (n == 0) return 0;
    if (n >= 1 && n <= 14) return entry(standardrgb[n][0], standardrgb[n][1], standardrgb[n][2], 0x04);
    return entry(0xFF, 0xFF, 0xFF, 0x04);
}

void rtcolor(double value, int background, int op) {
    int32_t f = toint32(value);
    int32_t b = background;
    bool withback = op == opcolorback;
    switch (graphics.screenmode) {
    case 0: {
        if (b > 7) b -= 8 * ((b - 8) / 8 + 1);
        if (f > 31) f -= 8 * ((f - 32) / 8 + 1);
        if (f > 15) f -= 16;
        console.forergb = setrgbcolor(f);
        if (withback) console.backrgb = setrgbcolor(b);
        bool caret = caretpresent();
        if (caret) carethide();
        if (withback) plat::SetBkColor(graphics.DChwnd, console.backrgb);
        plat::SetTextColor(graphics.DChwnd, console.forergb);
        if (caret) {
            caretmove();
            caretshow();
        }
        break;
    }
    case 1000:
        console.forergb = setrgbcolor(f);
        if (withback) console.backrgb = setrgbcolor(b);
        selectcolours(true, withback);
        break;
    case 8:
    case 9:
        if (f > graphics.topcolorf) {
            displayrterror(errcolornumber);
            return;
        }
        console.forergb = setrgbcolor(f);
        if (withback && graphics.palettetype != 0 && graphics.myhpalette) {
            // The background is palette entry 0: every background pixel
            // takes the new colour at once.
            uint32_t e = getrgbcolor(b, graphics.screenmode);
            plat::PALETTEENTRY pe{uint8_t(e), uint8_t(e >> 8), uint8_t(e >> 16), uint8_t(e >> 24)};
            plat::AnimatePalette(graphics.myhpalette, 0, 1, &pe);
        }
        selectcolours(withback, withback);
        break;
    case 12:
        console.forergb = setrgbcolor(f);
        if (f > graphics.topcolorf) {
            displayrterror(errcolornumber);
            return;
        }
        selectcolours(withback, false);
        break;
    default: displayrterror(errcolormode); break;
    }
    rebuildpen();
}
