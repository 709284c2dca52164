// SCREEN, POSITION and SYSTEM: the screen modes, the off-screen bitmap and
// the window geometry.
#include <algorithm>

#include "console/console.h"
#include "core/core.h"
#include "graphics/common.h"
#include "shell/shell.h"

using namespace plat;

namespace {


constexpr float aspect8 = 0.41667f;
constexpr float aspect9 = 0.72917f;

// Selects the window's palette (or the default one) into the bitmap
// context and realises it.
void bitmappalette() {
    SelectPalette(bitmaphandle, myhpalette ? myhpalette : GetStockPalette(DEFAULT_PALETTE), false);
    RealizePalette(bitmaphandle);
}

// The new bitmap of imybitx x imybity could not be made: the run cannot go on.
[[noreturn]] void nobitmap() {
    bberror(236);
    cleanup();
    endprocess(236);
}

}  // namespace

plat::POINT steppoint() { return GetCurrentPosition(backflag == 1 ? bitmaphandle : DChwnd); }

void moveboth(int x, int y) {
    MoveToEx(DChwnd, x, y);
    if (backflag == 1) MoveToEx(bitmaphandle, x, y);
}

void sizewindow(int x, int y, int w, int h, unsigned flags) {
    int outerw = w + 2 * GetSystemMetrics(SM_CXFRAME);
    int outerh = h + GetSystemMetrics(SM_CYCAPTION) + (GetMenu(savehWnd) ? GetSystemMetrics(SM_CYMENU) : 0) +
                 2 * GetSystemMetrics(SM_CYFRAME);
    SetWindowPos(savehWnd, nullptr, x, y, outerw, outerh, flags);
}

void deletebitmap() {
    if (bitmaphandle) DeleteDC(bitmaphandle);
    if (hBitmap) DeleteObject(hBitmap);
    bitmaphandle = nullptr;
    hBitmap = nullptr;
}

void rtscreen(int op) {
    int mode = intarg(op);
    int ptype = intarg(op);
    intarg(op);
    intarg(op);
    if (ptype == 32001) ptype = 0;
    if (mode != 0 && mode != 2 && mode != 8 && mode != 9 && mode != 12 && mode != 1000) {
        displayrterror(1023);
        return;
    }
    const int displayheight = GetSystemMetrics(SM_CYSCREEN);
    if (mode == 1000) {
        if (displayheight == 200) {
            faspect = aspect8;
            fakemode = 8;
        } else if (displayheight == 350) {
            faspect = aspect9;
            fakemode = 9;
        } else {
            faspect = 1.0f;
            fakemode = 12;
        }
    } else if (mode == 2 || mode == 8) {
        faspect = aspect8;
    } else if (mode == 9) {
        faspect = aspect9;
    } else if (mode == 12) {
        faspect = 1.0f;
    }
    const int previous = screenmode;
    if (backflag == 1) deletebitmap();
    fontindex = 0;

    if (mode == 0) {
        if (focus) dosetfocus(savehWnd);
        if (previous != 0) {
            droppalette();
            palettetype = int16_t(ptype);
            if (palettetype) setpalettemode0(0, fakemode);
            SelectObject(DChwnd, GetStockPen(BLACK_PEN));
            // The brush is deselected too, so that it can be deleted.
            SelectObject(DChwnd, GetStockBrush(WHITE_BRUSH));
            if (mypen) DeleteObject(mypen);
            if (mybrush) DeleteObject(mybrush);
            mypen = nullptr;
            mybrush = nullptr;
            setspecialsystemmenu(savehWnd);
        }
        imybitx = 640;
        imybity = 200;
        sizewindow(0, 0, imybitx, imybity, SWP_NOZORDER);
        console.imincol = 1;
        console.imaxcol = 80;
        console.iminrow = 1;
        console.imaxrow = 25;
        console.leftcol = 1;
        console.rightcol = 80;
        console.toprow = 1;
        console.bottomrow = 25;
        screenmode = 0;
        backflag = 0;
        ymult = 0;  // the doubled rows of modes 2 and 8 end with them
        return;
    }

    console.iwantcaretyesno = 0;
    HideCaret(savehWnd);
    clearspecialsystemmenu(savehWnd);
    ymult = 0;
    if (mode != 1000) {
        makegraphicsfont(mode == 9 ? 14 : 16);
        if ((mode == 2 || mode == 8) && displayheight > 350) ymult = 1;
        imybity = int16_t(console.charysize * (mode == 12 ? 30 : 25));
        imybitx = int16_t(console.charxsize * 80);
    }
    if (backflag == 0) backflag = 1;
    droppalette();
    palettetype = int16_t(ptype);
    if (palettetype) setpalettemode0(mode, fakemode);
    if (backflag == 1) {
        bitmaphandle = CreateCompatibleDC(DChwnd);
        hBitmap = CreateCompatibleBitmap(DChwnd, imybitx, imybity);
        if (!bitmaphandle || !hBitmap) nobitmap();
        SelectObject(bitmaphandle, hBitmap);
        bitmappalette();
    }
    screenmode = int16_t(mode);
    console.backrgb = setrgbcolor(0);
    console.forergb = setrgbcolor(7);
    if (backflag == 1) {
        SetBkColor(bitmaphandle, console.backrgb);
        SetTextColor(bitmaphandle, console.forergb);
        SetMapMode(bitmaphandle, GetMapMode(DChwnd));
        if (basicfonta[fontindex]) SelectObject(bitmaphandle, basicfonta[fontindex]);
    }
    cls();
    sizewindow(0, 0, imybitx, imybity, SWP_NOZORDER);
    switch (mode) {
        case 2:
        case 8:
            topcolorf = 15;
            topcolorb = 15;
            break;
        case 9:
            topcolorf = 15;
            topcolorb = 63;
            break;
        case 12:
            topcolorf = 255;
            topcolorb = 33554431;
            break;
        default: {
            int bits = std::clamp(GetDeviceCaps(DChwnd, COLORRES), 4, 30);
            topcolorb = int32_t((1u << bits) - 1);
            topcolorf = std::max({GetDeviceCaps(DChwnd, SIZEPALETTE), GetDeviceCaps(DChwnd, BITSPIXEL), 15});
        }
    }
    if (mode != 1000) {
        console.currentcol = console.currentrow = 1;
        console.imincol = console.iminrow = 1;
        console.imaxcol = int16_t(console.charxsize > 0 ? (imybitx + 1) / console.charxsize : 80);
        console.imaxrow = int16_t(console.charysize > 0 ? (imybity + 1) / console.charysize : 25);
        console.leftcol = 1;
        console.rightcol = console.imaxcol;
        console.toprow = 1;
        console.bottomrow = console.imaxrow;
    } else {
        console.currentcol = console.currentrow = 0;
        console.imincol = console.iminrow = 0;
        console.imaxcol = console.rightcol = imybitx;
        console.imaxrow = console.bottomrow = imybity;
        console.leftcol = console.toprow = 0;
    }
    HPEN oldpen = mypen;
    HBRUSH oldbrush = mybrush;
    mypen = CreatePen(PS_SOLID, 1, console.forergb);
    mybrush = CreateSolidBrush(console.forergb);
    SelectObject(DChwnd, mypen);
    SelectObject(DChwnd, mybrush);
    if (backflag == 1) {
        SelectObject(bitmaphandle, mypen);
        SelectObject(bitmaphandle, mybrush);
    }
    if (oldpen) DeleteObject(oldpen);
    if (oldbrush) DeleteObject(oldbrush);
    SetBkColor(DChwnd, console.backrgb);
    SetTextColor(DChwnd, console.forergb);
}

void rtposition(int op) {
    int x = intarg(op);
    int y = intarg(op);
    int w = intarg(op);
    int h = intarg(op);
    int f = intarg(op);
    if (screenmode < 1000) {
        displayrterror(1028);
        return;
    }
    unsigned flags = 0;
    if (x == 32001 || y == 32001) flags |= SWP_NOMOVE;
    const bool sized = w != 32001 && h != 32001;
    if (!sized) flags |= SWP_NOSIZE;
    flags |= SWP_NOZORDER;
    if (f != 32001) flags = unsigned(uint16_t(f));
    const int oldw = imybitx, oldh = imybity;
    // An area of more than four times the display's is refused as one too
    // large for the off-screen bitmap: the bitmap, the window's own surface
    // and a PAINT over them then stay within a few tens of megabytes.
    if (sized && std::max<int64_t>(int16_t(w), 1) * std::max<int64_t>(int16_t(h), 1) >
                     4 * int64_t(GetSystemMetrics(SM_CXSCREEN)) * GetSystemMetrics(SM_CYSCREEN))
        nobitmap();
    if (sized) {
        imybitx = int16_t(w);
        imybity = int16_t(h);
    }
    console.imaxrow = imybity;
    console.imaxcol = imybitx;
    // The new bitmap is made before the window changes, so that an area too
    // large for it ends the run before the window is resized for nothing.
    HDC temp = nullptr;
    HBITMAP fresh = nullptr;
    if (backflag == 1) {
        temp = CreateCompatibleDC(DChwnd);
        fresh = CreateCompatibleBitmap(DChwnd, imybitx, imybity);
        if (!temp || !fresh) {
            if (temp) DeleteDC(temp);
            nobitmap();
        }
    }
    sizewindow(x, y, imybitx, imybity, flags);
    if (backflag == 1) {
        SelectObject(temp, fresh);
        bitcls(temp);
        BitBlt(temp, 0, 0, oldw, oldh, bitmaphandle, 0, 0, SRCCOPY);
        DeleteDC(temp);
        HBITMAP old = SelectObject(bitmaphandle, fresh);
        if (old) DeleteObject(old);
        hBitmap = fresh;
        BitBlt(DChwnd, 0, 0, imybitx, imybity, bitmaphandle, 0, 0, SRCCOPY);
    }
}

double rtfsystem(int token) {
    int n = toint16(readnumber());
    const bool text = screenmode == 0;
    switch (n) {
        case 1: return text ? console.rightcol : imybitx;
        case 2: return text ? console.bottomrow : imybity >> ymult;
        case 3: return GetSystemMetrics(SM_CXSCREEN);
        case 4: return GetSystemMetrics(SM_CYSCREEN) >> ymult;
        case 5: return topcolorf;
        case 6: return topcolorb;
        case 7: return screenmode;
        case 8: return windowleft - GetSystemMetrics(SM_CXFRAME);
        case 9: return windowtop - GetSystemMetrics(SM_CYMENU) - GetSystemMetrics(SM_CYFRAME);
        case 10: return totalxbits;
        case 11: return totalybits;
        case 12: return focus ? 1 : 0;
        default: return 0;
    }
}
