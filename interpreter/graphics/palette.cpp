// The logical palette of the graphics modes and PALETTE, which animates one
// of its entries so that pixels already drawn change colour.
#include "console/console.h"
#include "core/core.h"
#include "graphics/common.h"

using namespace plat;

namespace {

// Turns colour values, with red in the lowest byte, into palette entries. setpalettemode0 stores
// its new handle without looking at an old one, so droppalette has to run before it is called
// again. In between, rtpalette changes single entries of the live palette, which relies on their
// having been created with PC_RESERVED.
PALETTEENTRY entryof(uint32_t c, BYTE flags) {
    return PALETTEENTRY{BYTE(c), BYTE(c >> 8), BYTE(c >> 16), flags};
}

}  // namespace

void setpalettemode0(int mode, int fake) {
    PALETTEENTRY entries[16];
    const bool ega = mode == 9 || (mode == 1000 && fake == 9);
    // In mode 9, or fake mode 9 under mode 1000, entries 8 to 15 take colours 56 to 63.
    for (int i = 0; i < 16; ++i) entries[i] = entryof(getrgbcolor(ega && i >= 8 ? i + 48 : i, mode), PC_RESERVED);
    graphics.myhpalette = CreatePalette(entries);
    SelectPalette(graphics.DChwnd, graphics.myhpalette, false);
    RealizePalette(graphics.DChwnd);
}

void droppalette() {
    if (graphics.myhpalette) UnrealizeObject(graphics.myhpalette);
    SelectPalette(graphics.DChwnd, GetStockPalette(DEFAULT_PALETTE), false);
    RealizePalette(graphics.DChwnd);
    if (graphics.myhpalette) DeleteObject(graphics.myhpalette);
    graphics.myhpalette = nullptr;
}

void rtpalette(int op) {
    int attribute = intarg(op);
    evaluate(op);
    double colour = readnumber();
    if (graphics.palettetype == 0) return displayrterror(errnopalette);
    const int rule = graphics.screenmode == 1000 ? graphics.fakemode : graphics.screenmode;
    PALETTEENTRY e;
    if (rule == 8 || rule == 9) {
        uint32_t c = getrgbcolor(toint32(float(colour)), graphics.screenmode);
        e = PALETTEENTRY{BYTE(c), BYTE(c >> 8), BYTE(c >> 16), BYTE(c >> 24)};
    } else if (rule == 12) {
        // Here the operand is the colour value itself, not a colour number: 255 gives pure red.
        e = entryof(uint32_t(toint32(colour)), PC_RESERVED);
    } else {
        return;
    }
    if (graphics.myhpalette) AnimatePalette(graphics.myhpalette, UINT(attribute), 1, &e);
}
