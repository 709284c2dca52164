// The screen writers: one character, a string, the new line with the scroll,
// repainting from the buffers, clearing, and the caret.
//
// Every character goes to one of three surfaces (backflag): 0 the window
// with the buffers recording it, 1 the off-screen bitmap copied to the
// window, 2 the window alone. Buffer cells are written only inside rows
// 1-25 and columns 1-80, whatever the cursor and the scroll area say.
#include <algorithm>
#include <cstring>

#include "console/internal.h"
#include "shell/shell.h"

using namespace consolelocal;

namespace {

// The cursor lies below the scroll area, so the next character first needs
// a new line. In pixel modes an area lower than one line never counts.
bool belowarea() {
    if (pixelmode()) return console.charysize <= console.imaxrow && console.currentrow + console.charysize > console.imaxrow;
    return console.currentrow > console.imaxrow;
}

// One line of text in the cell rectangle, clipped to it, every byte drawn
// as its glyph (no prefix characters): the single-line, left-aligned text
// call, made without the copy a prefix scan needs.
void drawtext(plat::HDC dc, int x, int y, int w, const char* s, int len) {
    plat::RECT r{x, y, x + w, y + console.charysize};
    plat::ExtTextOut(dc, x, y, plat::ETO_CLIPPED, &r, s, len);
}

void selectscreenfont(plat::HDC dc) {
    if (plat::HFONT f = screenfont()) plat::SelectObject(dc, f);
}

void fillrect(plat::HDC dc, const plat::RECT& r, uint32_t colour) {
    plat::HBRUSH b = plat::CreateSolidBrush(colour);
    plat::FillRect(dc, r, b);
    plat::DeleteObject(b);
}

// Stores a run of bytes at the cursor row from column col, in the current
// colours, skipping what lies outside the buffers.
void storecells(int row, int col, const char* s, int32_t len) {
    if (row < 1 || row > screenrows) return;
    int first = std::max(col, 1);
    int64_t last = std::min<int64_t>(int64_t(col) + len - 1, screencols);
    if (first > last) return;
    std::memcpy(&console.backdisplay[row][first], s + (first - col), size_t(last - first + 1));
    uint16_t pair = colourpair();
    for (int c = first; c <= last; ++c) console.backcolor[row][c] = pair;
}

// The window rectangle of the scroll area.
plat::RECT arearect() {
    if (pixelmode()) return {console.imincol, console.iminrow, console.imaxcol, console.imaxrow};
    return {cellx(console.imincol), celly(console.iminrow), cellx(console.imaxcol + 1), celly(console.imaxrow + 1)};
}

// Moves the buffer contents of the scroll area up one row and blanks its
// last row.
void scrollbuffers() {
    int c0 = std::max<int>(console.imincol, 1), c1 = std::min<int>(console.imaxcol, screencols);
    int r0 = std::max<int>(console.iminrow, 1), r1 = std::min<int>(console.imaxrow, screenrows);
    if (c0 > c1) return;
    size_t n = size_t(c1 - c0 + 1);
    for (int r = r0 + 1; r <= r1; ++r) {
        std::memmove(&console.backdisplay[r - 1][c0], &console.backdisplay[r][c0], n);
        std::memmove(&console.backcolor[r - 1][c0], &console.backcolor[r][c0], n * sizeof(uint16_t));
    }
    if (console.imaxrow >= 1 && console.imaxrow <= screenrows) {
        std::memset(&console.backdisplay[console.imaxrow][c0], ' ', n);
        uint16_t pair = colourpair();
        for (int c = c0; c <= c1; ++c) console.backcolor[console.imaxrow][c] = pair;
    }
}

void scroll(int bottom) {
    core.messagecheckcount = 100;
    plat::RECT area = arearect();
    plat::ScrollDC(graphics.DChwnd, 0, -console.charysize, &area, &area);
    bool pixel = pixelmode();
    if (graphics.backflag == 1) {
        plat::RECT rest{area.left, area.top, graphics.imybitx, graphics.imybity};
        plat::ScrollDC(graphics.bitmaphandle, 0, -console.charysize, &rest, &rest);
        console.currentrow = int16_t(pixel ? bottom - console.charysize : bottom);
        fillrect(graphics.bitmaphandle, {0, graphics.imybity - console.charysize, graphics.imybitx, graphics.imybity}, console.backrgb);
        int top = area.bottom - 2 * console.charysize;
        plat::BitBlt(graphics.DChwnd, 0, top, 80 * console.charxsize, 2 * console.charysize, graphics.bitmaphandle, 0, top, plat::SRCCOPY);
        return;
    }
    console.currentcol = console.imincol;
    if (pixel) {
        // Only the window holds pixel-mode text: blank the line the move
        // uncovered in the background colour.
        console.currentrow = int16_t(console.imaxrow - console.charysize);
        fillrect(graphics.DChwnd, {area.left, area.bottom - console.charysize, area.right, area.bottom}, console.backrgb);
        return;
    }
    console.currentrow = console.imaxrow;
    scrollbuffers();
    redraw(console.currentrow, console.currentrow, graphics.DChwnd, console.imincol, console.imaxcol);
}

// Draws one printable character at the cursor and advances, wrapping at the
// right edge of the scroll area without scrolling.
void drawchar(uint8_t c) {
    bool pixel = pixelmode();
    char ch = char(c);
    int advance = pixel ? measuretext(&ch, 1) : 1;
    int width = pixel ? advance : console.charxsize;
    int x = cursorx(), y = cursory();
    if (graphics.backflag == 1) {
        drawtext(graphics.bitmaphandle, x, y, width, &ch, 1);
        plat::BitBlt(graphics.DChwnd, x, y, width, console.charysize, graphics.bitmaphandle, x, y, plat::SRCCOPY);
    } else if (graphics.backflag == 2) {
        drawtext(graphics.DChwnd, x, y, width, &ch, 1);
    } else {
        selectscreenfont(graphics.DChwnd);
        plat::SetBkColor(graphics.DChwnd, console.backrgb);
        plat::SetTextColor(graphics.DChwnd, console.forergb);
        drawtext(graphics.DChwnd, x, y, width, &ch, 1);
        if (!pixel) storecells(console.currentrow, console.currentcol, &ch, 1);
    }
    console.currentcol = int16_t(console.currentcol + advance);
    console.pendingscroll = 0;
    if (console.currentcol > console.imaxcol) {
        if (pixel) {
            console.currentcol = 0;
            console.currentrow = int16_t(console.currentrow + console.charysize);
        } else {
            console.currentcol = 1;
            console.currentrow = int16_t(console.currentrow + 1);
        }
        console.pendingscroll = 2;
    }
}

// Character 12 in cell modes: the scroll area becomes spaces in the current
// colours and the cursor goes to its top-left corner.
void cleararea() {
    int c0 = std::max<int>(console.imincol, 1), c1 = std::min<int>(console.imaxcol, screencols);
    int r0 = std::max<int>(console.iminrow, 1), r1 = std::min<int>(console.imaxrow, screenrows);
    uint16_t pair = colourpair();
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            console.backdisplay[r][c] = ' ';
            console.backcolor[r][c] = pair;
        }
    redraw(console.iminrow, console.imaxrow, graphics.DChwnd, console.imincol, console.imaxcol);
    console.currentcol = console.imincol;
    console.currentrow = console.iminrow;
}

}  // namespace

namespace consolelocal {

void caretmove() { plat::SetCaretPos(cursorx(), cursory()); }
void carethide() { plat::HideCaret(graphics.savehWnd); }
void caretshow() { plat::ShowCaret(graphics.savehWnd); }

void screennewline(int bottom) {
    console.currentcol = console.imincol;
    bool pixel = pixelmode();
    console.currentrow = int16_t(console.currentrow + (pixel ? console.charysize : 1));
    if (pixel ? console.currentrow + console.charysize > console.imaxrow : console.currentrow > console.imaxrow) scroll(bottom);
    if (caretpresent()) caretmove();
}

}  // namespace consolelocal

int cursorx() { return pixelmode() ? console.currentcol : cellx(console.currentcol); }
int cursory() { return pixelmode() ? console.currentrow : celly(console.currentrow); }

int32_t measuretext(const char* s, int32_t len) {
    if (len <= 0) return 0;
    return plat::GetTextExtent(graphics.DChwnd, s, len).cx;
}

void cprint2(uint8_t c) {
    if (console.pendingscroll == 2 && (c == 13 || c == 10)) {
        // The wrap has already started the new line.
        console.pendingscroll = 0;
        return;
    }
    bool pixel = pixelmode();
    bool caret = caretpresent();
    if (graphics.screenmode == 0 && caret) carethide();
    if (belowarea()) {
        console.pendingscroll = 0;
        screennewline(console.imaxrow);
    }
    switch (c) {
    case 7: messagebeep(); break;
    case 11:
        console.currentcol = console.imincol;
        console.currentrow = console.iminrow;
        break;
    case 12:
        if (pixel) drawchar(c);
        else cleararea();
        break;
    case 29:
        if (!pixel && console.currentcol > console.imincol) --console.currentcol;
        break;
    case 30:
        if (!pixel && console.currentrow > console.iminrow) --console.currentrow;
        break;
    case 31:
        if (!pixel && console.currentrow < console.imaxrow) ++console.currentrow;
        break;
    case 13:
    case 10: docrlf(console.imaxrow); break;
    case 28: drawchar(' '); break;
    default: drawchar(c); break;
    }
    if (caret) {
        caretmove();
        if (graphics.screenmode == 0) caretshow();
    }
}

void printstring(int32_t len, const char* s) {
    if (len < 0) len = 0;
    if (console.cprinterflag) {
        printerbytes(s, len);
        return;
    }
    bool pixel = pixelmode();
    int32_t width = pixel ? measuretext(s, len) : len;
    if (belowarea()) {
        console.pendingscroll = 0;
        screennewline(console.imaxrow);
    }
    bool caret = caretpresent();
    if (graphics.screenmode == 0 && caret) {
        carethide();
        console.icaretonoff = 0;
    }
    bool control = false;
    for (int32_t k = 0; k < len; ++k)
        if (uint8_t(s[k]) < 32) {
            control = true;
            break;
        }
    if (control || int64_t(console.currentcol) + width > console.rightcol) {
        for (int32_t k = 0; k < len; ++k) cprint2(uint8_t(s[k]));
    } else if (len > 0) {
        int x = cursorx(), y = cursory();
        int w = pixelmode() ? width : pixelclamp(int64_t(len) * console.charxsize);
        if (graphics.backflag == 1) {
            selectscreenfont(graphics.bitmaphandle);
            drawtext(graphics.bitmaphandle, x, y, w, s, len);
            plat::BitBlt(graphics.DChwnd, x, y, w, console.charysize, graphics.bitmaphandle, x, y, plat::SRCCOPY);
        } else {
            plat::SetBkColor(graphics.DChwnd, console.backrgb);
            plat::SetTextColor(graphics.DChwnd, console.forergb);
            selectscreenfont(graphics.DChwnd);
            drawtext(graphics.DChwnd, x, y, w, s, len);
            if (graphics.backflag == 0 && !pixel) storecells(console.currentrow, console.currentcol, s, len);
        }
        console.currentcol = int16_t(console.currentcol + width);
        // Printed characters end any pending wrap, as they do one by one.
        console.pendingscroll = 0;
    }
    if (caret) {
        caretmove();
        if (graphics.screenmode == 0) {
            caretshow();
            console.icaretonoff = 1;
        }
    }
}

void docrlf(int bottom) {
    // The printer's line end never depends on the screen's wrap state.
    if (console.cprinterflag) {
        printernewline();
        return;
    }
    if (console.pendingscroll == 2) {
        console.pendingscroll = 0;
        return;
    }
    screennewline(bottom);
}

void redraw(int top, int bottom, plat::HDC dc, int left, int right) {
    int r0 = std::max(top, 1), r1 = std::min(bottom, screenrows);
    int c0 = std::max(left, 1), c1 = std::min(right, screencols);
    if (r0 > r1 || c0 > c1) return;
    selectscreenfont(dc);
    for (int r = r0; r <= r1; ++r) {
        const uint8_t* chars = console.backdisplay[r];
        const uint16_t* colours = console.backcolor[r];
        int y = celly(r);
        int start = c0;
        auto flush = [&](int end) {  // draws columns start..end - 1
            if (end > start)
                drawtext(dc, cellx(start), y, (end - start) * console.charxsize,
                         reinterpret_cast<const char*>(chars + start), end - start);
        };
        for (int c = c0; c <= c1; ++c) {
            bool newcolour = c == c0 || colours[c] != colours[c - 1];
            if (c > c0 && (newcolour || chars[c - 1] == 0)) {
                flush(c);
                start = c;
            }
            if (newcolour) {
                plat::SetBkColor(dc, plat::PALETTEINDEX(colours[c] >> 8));
                plat::SetTextColor(dc, plat::PALETTEINDEX(colours[c] & 0xFF));
            }
        }
        flush(c1 + 1);
    }
}

void bitcls(plat::HDC dc) {
    if (graphics.backflag == 1) {
        fillrect(dc, {0, 0, graphics.imybitx, graphics.imybity}, setrgbcolor(0));
        return;
    }
    uint16_t pair = colourpair();
    for (int r = 1; r <= screenrows; ++r) {
        std::memset(&console.backdisplay[r][1], ' ', screencols);
        for (int c = 1; c <= screencols; ++c) console.backcolor[r][c] = pair;
    }
}

void cls() {
    bool caret = caretpresent();
    if (graphics.screenmode == 0 && caret) carethide();
    if (shell.buttoncount != 0)
        for (int slot = 0; slot < maxbuttons; ++slot)
            if (shell.mybuttons[slot].buttontype != 0) buttonstuff(slot, 12);
    bitcls(graphics.bitmaphandle);
    if (graphics.backflag == 1) plat::BitBlt(graphics.DChwnd, 0, 0, graphics.imybitx, graphics.imybity, graphics.bitmaphandle, 0, 0, plat::SRCCOPY);
    else if (graphics.backflag == 2) fillrect(graphics.DChwnd, {0, 0, graphics.imybitx, graphics.imybity}, setrgbcolor(0));
    else redraw(console.toprow, console.bottomrow, graphics.DChwnd, console.leftcol, console.rightcol);
    if (pixelmode()) console.currentcol = console.currentrow = 0;
    else console.currentcol = console.currentrow = 1;
    if (caret) {
        caretmove();
        if (graphics.screenmode == 0) caretshow();
    }
}

void locate() {
    bool caret = caretpresent();
    if (graphics.screenmode == 0 && caret) carethide();
    caretmove();
    if (graphics.screenmode == 0 && caret) caretshow();
}

void setcursor(int f) {
    if (f == 0) {
        if (caretpresent()) {
            console.iwantcaretyesno = 0;
            carethide();
            plat::DestroyCaret();
        }
        return;
    }
    // Switching on needs the focus: a caret exists only in the focused
    // window. focus also covers a window that regained the focus while the
    // caret was switched off.
    if ((caretpresent() || shell.focus == 1) && graphics.screenmode == 0) {
        plat::CreateCaret(graphics.savehWnd, true, console.charxsize, console.charysize);
        caretmove();
        caretshow();
        console.iwantcaretyesno = 1;
        console.icaretonoff = 1;
    }
}
