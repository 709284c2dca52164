// SCREEN, POSITION and SYSTEM: the screen modes, the off-screen bitmap and
// the window geometry.
#include <algorithm>

#include "console/console.h"
#include "core/core.h"
#include "graphics/common.h"
#include "shell/shell.h"

using namespace plat;

namespace {


// Default CIRCLE aspect for modes 2 and 8, and for mode 1000 on a display exactly 200 pixels high;
// aspect9 does the same for mode 9 and a height of 350.
constexpr float aspect8 = 0.41667f;
constexpr float aspect9 = 0.72917f;

// Selects the window's palette (or the default one) into the bitmap
// context and realises it.
void bitmappalette() {
    SelectPalette(graphics.bitmaphandle, graphics.myhpalette ? graphics.myhpalette : GetStockPalette(DEFAULT_PALETTE), false);
    RealizePalette(graphics.bitmaphandle);
}

// The new bitmap of imybitx x imybity could not be made: the run cannot go on.
[[noreturn]] void nobitmap() {
    bberror(errtablealloc);
    cleanup();
    endprocess(errtablealloc);
}

}  // namespace

// With backflag 1 the position comes from the bitmap context, otherwise from the window, because
// no bitmap context exists then. moveboth keeps the two positions equal.
plat::POINT steppoint() { return GetCurrentPosition(graphics.backflag == 1 ? graphics.bitmaphandle : graphics.DChwnd); }

void moveboth(int x, int y) {
    MoveToEx(graphics.DChwnd, x, y);
    if (graphics.backflag == 1) MoveToEx(graphics.bitmaphandle, x, y);
}

// Takes the size of the client area and adds the borders, caption and any menu bar, since
// SetWindowPos expects outer sizes. With a frame 4 pixels wide, a w of 640 gives an outer width of
// 648.
void sizewindow(int x, int y, int w, int h, unsigned flags) {
    int outerw = w + 2 * GetSystemMetrics(SM_CXFRAME);
    int outerh = h + GetSystemMetrics(SM_CYCAPTION) + (GetMenu(graphics.savehWnd) ? GetSystemMetrics(SM_CYMENU) : 0) +
                 2 * GetSystemMetrics(SM_CYFRAME);
    SetWindowPos(graphics.savehWnd, nullptr, x, y, outerw, outerh, flags);
}

// The context goes first because GDI does not delete a bitmap that is still selected into one.
// Clearing both handles makes a repeated call do nothing.
void deletebitmap() {
    if (graphics.bitmaphandle) DeleteDC(graphics.bitmaphandle);
    if (graphics.hBitmap) DeleteObject(graphics.hBitmap);
    graphics.bitmaphandle = nullptr;
    graphics.hBitmap = nullptr;
}

// Arguments are read and the mode is checked before any state changes, so a refused mode leaves
// the screen as it was. Text mode then returns early. The graphics modes go on to settle font,
// size, palette, bitmap and colours in that order, because the bitmap needs the final size and the
// drawing tools need the final colours.
void rtscreen(int op) {
    int mode = intarg(op);
    int ptype = intarg(op);
    // The last two arguments have no effect here but must still be read, so that the run continues
    // after the statement.
    intarg(op);
    intarg(op);
    if (ptype == 32001) ptype = 0;
    if (mode != 0 && mode != 2 && mode != 8 && mode != 9 && mode != 12 && mode != 1000) {
        displayrterror(errscreenmode);
        return;
    }
    const int displayheight = GetSystemMetrics(SM_CYSCREEN);
    // Only an exact height of 200 or 350 selects mode 8 or 9 rules; a display 1080 high gets
    // aspect 1.0 and mode 12 rules.
    if (mode == 1000) {
        if (displayheight == 200) {
            graphics.faspect = aspect8;
            graphics.fakemode = 8;
        } else if (displayheight == 350) {
            graphics.faspect = aspect9;
            graphics.fakemode = 9;
        } else {
            graphics.faspect = 1.0f;
            graphics.fakemode = 12;
        }
    } else if (mode == 2 || mode == 8) {
        graphics.faspect = aspect8;
    } else if (mode == 9) {
        graphics.faspect = aspect9;
    } else if (mode == 12) {
        graphics.faspect = 1.0f;
    }
    const int previous = graphics.screenmode;
    // This must happen while backflag still describes the old mode; a graphics mode creates its
    // own bitmap further down.
    if (graphics.backflag == 1) deletebitmap();
    graphics.fontindex = 0;

    if (mode == 0) {
        if (shell.focus) dosetfocus(graphics.savehWnd);
        if (previous != 0) {
            droppalette();
            graphics.palettetype = int16_t(ptype);
            if (graphics.palettetype) setpalettemode0(0, graphics.fakemode);
            // Stock objects take the place of the pen and brush in the window context, because a
            // selected GDI object must not be deleted.
            SelectObject(graphics.DChwnd, GetStockPen(BLACK_PEN));
            // The brush is deselected too, so that it can be deleted.
            SelectObject(graphics.DChwnd, GetStockBrush(WHITE_BRUSH));
            if (graphics.mypen) DeleteObject(graphics.mypen);
            if (graphics.mybrush) DeleteObject(graphics.mybrush);
            graphics.mypen = nullptr;
            graphics.mybrush = nullptr;
            setspecialsystemmenu(graphics.savehWnd);
        }
        graphics.imybitx = 640;
        graphics.imybity = 200;
        sizewindow(0, 0, graphics.imybitx, graphics.imybity, SWP_NOZORDER);
        console.imincol = 1;
        console.imaxcol = 80;
        console.iminrow = 1;
        console.imaxrow = 25;
        console.leftcol = 1;
        console.rightcol = 80;
        console.toprow = 1;
        console.bottomrow = 25;
        graphics.screenmode = 0;
        graphics.backflag = 0;
        graphics.ymult = 0;  // the doubled rows of modes 2 and 8 end with them
        return;
    }

    console.iwantcaretyesno = 0;
    HideCaret(graphics.savehWnd);
    clearspecialsystemmenu(graphics.savehWnd);
    graphics.ymult = 0;
    // Mode 1000 skips this block and keeps the current drawing area, so after SCREEN 0 it starts
    // at 640 x 200.
    if (mode != 1000) {
        makegraphicsfont(mode == 9 ? 14 : 16);
        if ((mode == 2 || mode == 8) && displayheight > 350) graphics.ymult = 1;
        // With cells of 8 x 16, mode 12 gives 640 x 480 and the other cell modes 640 x 400. In
        // mode 2 with ymult 1, those 400 rows are 200 program rows.
        graphics.imybity = int16_t(console.charysize * (mode == 12 ? 30 : 25));
        graphics.imybitx = int16_t(console.charxsize * 80);
    }
    // A value of 2 is left alone, so a window repainted by its handler gets no bitmap.
    if (graphics.backflag == 0) graphics.backflag = 1;
    droppalette();
    graphics.palettetype = int16_t(ptype);
    if (graphics.palettetype) setpalettemode0(mode, graphics.fakemode);
    if (graphics.backflag == 1) {
        graphics.bitmaphandle = CreateCompatibleDC(graphics.DChwnd);
        // The bitmap is made from the window's context: a new memory context holds a monochrome
        // bitmap, and one compatible with it would be monochrome too.
        graphics.hBitmap = CreateCompatibleBitmap(graphics.DChwnd, graphics.imybitx, graphics.imybity);
        if (!graphics.bitmaphandle || !graphics.hBitmap) nobitmap();
        SelectObject(graphics.bitmaphandle, graphics.hBitmap);
        bitmappalette();
    }
    graphics.screenmode = int16_t(mode);
    console.backrgb = setrgbcolor(0);
    console.forergb = setrgbcolor(7);
    if (graphics.backflag == 1) {
        // A new memory context starts with default attributes, so colours, mapping mode and font
        // are set to match before cls draws.
        SetBkColor(graphics.bitmaphandle, console.backrgb);
        SetTextColor(graphics.bitmaphandle, console.forergb);
        SetMapMode(graphics.bitmaphandle, GetMapMode(graphics.DChwnd));
        if (graphics.basicfonta[graphics.fontindex]) SelectObject(graphics.bitmaphandle, graphics.basicfonta[graphics.fontindex]);
    }
    cls();
    sizewindow(0, 0, graphics.imybitx, graphics.imybity, SWP_NOZORDER);
    switch (mode) {
        case 2:
        case 8:
            graphics.topcolorf = 15;
            graphics.topcolorb = 15;
            break;
        case 9:
            graphics.topcolorf = 15;
            graphics.topcolorb = 63;
            break;
        case 12:
            graphics.topcolorf = 255;
            graphics.topcolorb = 33554431;
            break;
        // Only mode 1000 arrives here, because other modes were refused or handled above.
        default: {
            // The upper limit of 30 keeps the shifted value within int32_t. A result of 24 bits
            // gives a topcolorb of 16777215.
            int bits = std::clamp(GetDeviceCaps(graphics.DChwnd, COLORRES), 4, 30);
            graphics.topcolorb = int32_t((1u << bits) - 1);
            graphics.topcolorf = std::max({GetDeviceCaps(graphics.DChwnd, SIZEPALETTE), GetDeviceCaps(graphics.DChwnd, BITSPIXEL), 15});
        }
    }
    if (mode != 1000) {
        console.currentcol = console.currentrow = 1;
        console.imincol = console.iminrow = 1;
        // An area 640 wide with cells of 8 gives 641 / 8 = 80 columns. The test avoids dividing by
        // a zero cell size.
        console.imaxcol = int16_t(console.charxsize > 0 ? (graphics.imybitx + 1) / console.charxsize : 80);
        console.imaxrow = int16_t(console.charysize > 0 ? (graphics.imybity + 1) / console.charysize : 25);
        console.leftcol = 1;
        console.rightcol = console.imaxcol;
        console.toprow = 1;
        console.bottomrow = console.imaxrow;
    } else {
        // In mode 1000 the cursor and its limits are counted in pixels from 0, not in cells from
        // 1.
        console.currentcol = console.currentrow = 0;
        console.imincol = console.iminrow = 0;
        console.imaxcol = console.rightcol = graphics.imybitx;
        console.imaxrow = console.bottomrow = graphics.imybity;
        console.leftcol = console.toprow = 0;
    }
    // The old tools are remembered and deleted only after the new ones have replaced them in the
    // window context.
    HPEN oldpen = graphics.mypen;
    HBRUSH oldbrush = graphics.mybrush;
    graphics.mypen = CreatePen(PS_SOLID, 1, console.forergb);
    graphics.mybrush = CreateSolidBrush(console.forergb);
    SelectObject(graphics.DChwnd, graphics.mypen);
    SelectObject(graphics.DChwnd, graphics.mybrush);
    if (graphics.backflag == 1) {
        SelectObject(graphics.bitmaphandle, graphics.mypen);
        SelectObject(graphics.bitmaphandle, graphics.mybrush);
    }
    if (oldpen) DeleteObject(oldpen);
    if (oldbrush) DeleteObject(oldbrush);
    SetBkColor(graphics.DChwnd, console.backrgb);
    SetTextColor(graphics.DChwnd, console.forergb);
}

// Resizes in mode 1000 only. The picture is kept by copying it into a new bitmap, which then takes
// the old one's place in the same memory context, so that context keeps its pen, brush, font and
// colours.
void rtposition(int op) {
    int x = intarg(op);
    int y = intarg(op);
    int w = intarg(op);
    int h = intarg(op);
    int f = intarg(op);
    if (graphics.screenmode < 1000) {
        displayrterror(errgraphicsmode);
        return;
    }
    unsigned flags = 0;
    if (x == 32001 || y == 32001) flags |= SWP_NOMOVE;
    // Both dimensions must be given for a resize; if either is 32001, the current size stays.
    const bool sized = w != 32001 && h != 32001;
    if (!sized) flags |= SWP_NOSIZE;
    flags |= SWP_NOZORDER;
    if (f != 32001) flags = unsigned(uint16_t(f));
    // The old size is saved before it is overwritten, because the copy below needs the extent of
    // the old picture.
    const int oldw = graphics.imybitx, oldh = graphics.imybity;
    // An area of more than four times the display's is refused as one too
    // large for the off-screen bitmap: the bitmap, the window's own surface
    // and a PAINT over them then stay within a few tens of megabytes.
    if (sized && std::max<int64_t>(int16_t(w), 1) * std::max<int64_t>(int16_t(h), 1) >
                     4 * int64_t(GetSystemMetrics(SM_CXSCREEN)) * GetSystemMetrics(SM_CYSCREEN))
        nobitmap();
    if (sized) {
        graphics.imybitx = int16_t(w);
        graphics.imybity = int16_t(h);
    }
    console.imaxrow = graphics.imybity;
    console.imaxcol = graphics.imybitx;
    // The new bitmap is made before the window changes, so that an area too
    // large for it ends the run before the window is resized for nothing.
    HDC temp = nullptr;
    HBITMAP fresh = nullptr;
    if (graphics.backflag == 1) {
        temp = CreateCompatibleDC(graphics.DChwnd);
        fresh = CreateCompatibleBitmap(graphics.DChwnd, graphics.imybitx, graphics.imybity);
        if (!temp || !fresh) {
            if (temp) DeleteDC(temp);
            nobitmap();
        }
    }
    sizewindow(x, y, graphics.imybitx, graphics.imybity, flags);
    if (graphics.backflag == 1) {
        SelectObject(temp, fresh);
        // Clearing first gives any added area a defined content. Growing from 640 x 400 to 800 x
        // 600 leaves cleared strips to the right and below; when shrinking, the copy is clipped.
        bitcls(temp);
        BitBlt(temp, 0, 0, oldw, oldh, graphics.bitmaphandle, 0, 0, SRCCOPY);
        // A bitmap can be selected into only one context at a time, so temp must release it before
        // bitmaphandle can take it.
        DeleteDC(temp);
        // SelectObject returns the bitmap it replaced, which is now free to be deleted.
        HBITMAP old = SelectObject(graphics.bitmaphandle, fresh);
        if (old) DeleteObject(old);
        graphics.hBitmap = fresh;
        BitBlt(graphics.DChwnd, 0, 0, graphics.imybitx, graphics.imybity, graphics.bitmaphandle, 0, 0, SRCCOPY);
    }
}

// Sizes come back in the units the program uses: cells in text mode, otherwise pixels with y
// values shifted right by ymult. A drawing height of 400 with ymult 1 is returned as 200.
double rtfsystem(int token) {
    int n = toint16(readnumber());
    const bool text = graphics.screenmode == 0;
    switch (n) {
        case 1: return text ? console.rightcol : graphics.imybitx;
        case 2: return text ? console.bottomrow : graphics.imybity >> graphics.ymult;
        case 3: return GetSystemMetrics(SM_CXSCREEN);
        case 4: return GetSystemMetrics(SM_CYSCREEN) >> graphics.ymult;
        case 5: return graphics.topcolorf;
        case 6: return graphics.topcolorb;
        case 7: return graphics.screenmode;
        case 8: return shell.windowleft - GetSystemMetrics(SM_CXFRAME);
        case 9: return shell.windowtop - GetSystemMetrics(SM_CYMENU) - GetSystemMetrics(SM_CYFRAME);
        case 10: return shell.totalxbits;
        case 11: return shell.totalybits;
        case 12: return shell.focus ? 1 : 0;
        // An unknown number yields 0 and raises no error.
        default: return 0;
    }
}
