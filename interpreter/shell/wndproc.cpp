// The main window's procedure: keys into the keyboard ring, the mouse,
// button and menu input as keystrokes, painting, focus and caret, palette
// messages, the system menu's commands and the close command; and ON PAINT.
#include <cstring>
#include <iterator>

#include "console/console.h"
#include "core/core.h"
#include "graphics/graphics.h"
#include "shell/shell.h"

using namespace plat;

// ---- the keyboard ring ---------------------------------------------------------------

static void kbstore(uint8_t b) {
    // Stores without looking for room, so a caller must have had kbroom agree for each byte it
    // puts in. The count and the write position move together, and the position goes from
    // kbbufsize - 1 back to 0.
    shell.kbbuf[shell.kbinpos] = b;
    ++shell.kbcount;
    shell.kbinpos = int16_t(shell.kbinpos >= kbbufsize - 1 ? 0 : shell.kbinpos + 1);
}

bool kbputchar(uint8_t c) {
    if (!kbroom(1)) return false;
    kbstore(c);
    return true;
}

// An extended key takes two ring bytes, a zero and then its code. Room for both is asked for
// before either is stored, so a nearly full ring never keeps the zero without its code.
bool kbputextended(uint8_t code) {
    if (!kbroom(2)) return false;
    kbstore(0);
    kbstore(code);
    return true;
}

// Gives 0 for a key without an extended code, which WM_KEYDOWN takes as the sign to use default
// processing. Ctrl is tested before shift and wins when both are held.
int extendedkeycode(int vk, bool ctrl, bool shift) {
    if (vk >= VK_F1 && vk <= VK_F10) {
        // For F3, n is 2: the code is 61 alone, 86 with shift and 96 with ctrl.
        int n = vk - VK_F1;
        return ctrl ? 94 + n : shift ? 84 + n : 59 + n;
    }
    switch (vk) {
    case VK_HOME: return ctrl ? 119 : 71;
    case VK_UP: return 72;
    case VK_PRIOR: return ctrl ? 132 : 73;
    case VK_LEFT: return ctrl ? 115 : 75;
    case VK_RIGHT: return ctrl ? 116 : 77;
    case VK_END: return ctrl ? 117 : 79;
    case VK_DOWN: return 80;
    case VK_NEXT: return ctrl ? 118 : 81;
    case VK_INSERT: return 82;
    case VK_DELETE: return 83;
    default: return 0;
    }
}

// Ids from 1000 up stand for an extended code plus 1000: 1059 sends 59, the code of F1. The marker
// in lParam tells WM_KEYDOWN that wParam is already a code and not a virtual key. Smaller ids go
// out as characters, of which WM_CHAR keeps the low byte.
void injectkeystroke(unsigned id) {
    if (id >= 1000)
        SendMessage(graphics.savehWnd, WM_KEYDOWN, id - 1000, injectmarker);
    else
        SendMessage(graphics.savehWnd, WM_CHAR, id, 0);
}

// ---- focus and caret --------------------------------------------------------------------

static void placecaret() {
    // Below mode 1000 the position is counted in cells, with leftcol and toprow at pixel 0: column
    // 5 with leftcol 1 and 8-pixel cells gives x = 32. From 1000 on the position is used as pixels
    // unchanged.
    if (graphics.screenmode < 1000)
        SetCaretPos((console.currentcol - console.leftcol) * console.charxsize, (console.currentrow - console.toprow) * console.charysize);
    else
        SetCaretPos(console.currentcol, console.currentrow);
}

void dosetfocus(HWND hWnd) {
    shell.focus = 1;
    // iwantcaretyesno is the wish for a caret and icaretonoff tells whether one exists. The wish
    // outlives a loss of focus, so the caret that dokillfocus destroyed can be made again here.
    if (console.iwantcaretyesno > 0) {
        CreateCaret(hWnd, true, console.charxsize, console.charysize);
        placecaret();
        ShowCaret(hWnd);
        console.icaretonoff = 1;
    }
}

void dokillfocus(HWND hWnd) {
    shell.focus = 0;
    if (console.icaretonoff > 0) {
        console.icaretonoff = 0;
        if (graphics.screenmode == 0) HideCaret(hWnd);
        DestroyCaret();
    }
}

// ---- painting ----------------------------------------------------------------------------

void Paint(HWND hWnd) {
    HPALETTE pal = graphics.myhpalette ? graphics.myhpalette : GetStockPalette(DEFAULT_PALETTE);
    // The window class has CS_OWNDC, so BeginPaint below hands out this same device context and
    // the palette realized here holds for the painting.
    SelectPalette(graphics.DChwnd, pal, false);
    RealizePalette(graphics.DChwnd);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hWnd, ps);
    // Before start-up is complete and after cleanup nothing is drawn, but BeginPaint and EndPaint
    // still run: they validate the window, and without them WM_PAINT would keep coming.
    if (shell.bitready == 1) {
        if (graphics.backflag == 1) {
            SelectPalette(graphics.bitmaphandle, pal, false);
            RealizePalette(graphics.bitmaphandle);
            BitBlt(dc, 0, 0, graphics.imybitx, graphics.imybity, graphics.bitmaphandle, 0, 0, SRCCOPY);
        } else if (graphics.backflag == 0) {
            // The caret is drawn by inverting pixels, so it must be off the screen while the text
            // under it is redrawn, or traces of it could remain.
            bool caret = console.icaretonoff && graphics.screenmode == 0;
            if (caret) HideCaret(hWnd);
            ShowCursor(false);
            redraw(console.toprow, console.bottomrow, dc, console.leftcol, console.rightcol);
            ShowCursor(true);
            if (caret) {
                SetCaretPos((console.currentcol - console.leftcol) * console.charxsize, (console.currentrow - console.toprow) * console.charysize);
                ShowCaret(hWnd);
            }
        } else if (graphics.backflag == 2) {
            // With ON PAINT in force the procedure draws nothing itself; it raises the flag and
            // wakes the pump. Further paint messages while the flag is up add nothing.
            if (shell.paintflag == 0) {
                shell.paintflag = 1;
                pumpwake();
            }
        }
    }
    EndPaint(hWnd, ps);
}

// ---- buttons -----------------------------------------------------------------------------

static void drawbutton(const DRAWITEMSTRUCT& di) {
    // The control id is matched with kbchar as an unsigned 16-bit value, so a kbchar of -1 matches
    // id 65535. Entries of type 0 are passed over.
    buttonlayout* b = nullptr;
    for (auto& s : shell.mybuttons)
        if (s.buttontype != 0 && unsigned(uint16_t(s.kbchar)) == di.CtlID) {
            b = &s;
            break;
        }
    if (!b || (b->buttontype != 1 && b->buttontype != 2)) return;
    HDC dc = di.hDC;
    // The matching RestoreDC puts the earlier brush, pen, font and colours back. It must come
    // before the two DeleteObject calls, since a selected object cannot be deleted.
    int saved = SaveDC(dc);
    HBRUSH brush;
    HPEN pen;
    if (b->buttontype == 2) {
        COLORREF back = getrealrgb(b->backcolor);
        brush = CreateSolidBrush(back);
        pen = CreatePen(PS_SOLID, 1, back);
        SetBkColor(dc, back);
        SetTextColor(dc, getrealrgb(b->forecolor));
    } else {
        COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
        brush = CreateSolidBrush(shadow);
        pen = CreatePen(PS_SOLID, 1, shadow);
        SetBkColor(dc, shadow);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    }
    SelectObject(dc, brush);
    SelectObject(dc, pen);
    if (graphics.fontindex >= 0 && graphics.fontindex < int(std::size(graphics.basicfonta)) && graphics.basicfonta[graphics.fontindex])
        SelectObject(dc, graphics.basicfonta[graphics.fontindex]);
    const RECT& r = di.rcItem;
    // A name may fill its whole array without a closing zero, so the length is bounded by the
    // array.
    size_t namelen = strnlen(b->name, sizeof b->name);
    if (b->buttontype == 2) {
        // The mark and a blank take the first two cells, and the name starts at the third: 16
        // pixels in with 8-pixel cells.
        char mark[2] = {char(b->buttonstatus == 0 ? 'o' : 4), ' '};
        RECT m{r.left, r.top, r.left + 2 * console.charxsize, r.top + console.charysize};
        DrawText(dc, mark, 2, m, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        RECT t{r.left + 2 * console.charxsize, r.top, r.right, r.bottom};
        DrawText(dc, b->name, int(namelen), t, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    } else {
        RoundRect(dc, r.left, r.top, r.right, r.bottom, 3, 3);
        DrawText(dc, b->name, int(namelen), r, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    RestoreDC(dc, saved);
    DeleteObject(brush);
    DeleteObject(pen);
}

static LRESULT buttoncolours(HDC dc, HWND control) {
    for (auto& b : shell.mybuttons) {
        if (b.buttontype != 0 && b.hwndbutton && b.hwndbutton == control) {
            SetBkColor(dc, getrealrgb(b.backcolor));
            SetTextColor(dc, getrealrgb(b.forecolor));
            // The brush belongs to the table entry and is handed out again for each message, so
            // the caller must not delete it.
            return LRESULT(b.buttonbrush);
        }
    }
    return 0;
}

// A left click inside a hot area (edges included) delivers its code. In
// the graphics modes the rectangle is in the program's pixels, the scale
// mousey is already kept in (shifted right by ymult), so neither is scaled.
static void hotareas() {
    // In text mode areas are kept in cells and scaled to pixels: leftx 10 and sizex 5 with 8-pixel
    // cells cover x from 80 to 120, both included. Where areas overlap, the first in the table
    // wins.
    unsigned fx = graphics.screenmode == 0 ? unsigned(console.charxsize) : 1u;
    unsigned fy = graphics.screenmode == 0 ? unsigned(console.charysize) : 1u;
    unsigned x = uint16_t(shell.mousex), y = uint16_t(shell.mousey);
    for (auto& b : shell.mybuttons) {
        if (b.buttontype != 3) continue;
        if (b.leftx * fx <= x && x <= (b.leftx + b.sizex) * fx && b.topy * fy <= y && y <= (b.topy + b.sizey) * fy) {
            injectkeystroke(uint16_t(b.kbchar));
            return;
        }
    }
}

static void mouseposition(LPARAM lParam) {
    shell.mousex = int16_t(GET_X_LPARAM(lParam));
    // The mask keeps the shift count within 0 to 15. With ymult 1, a click at y = 300 is kept as
    // 150.
    shell.mousey = int16_t(GET_Y_LPARAM(lParam) >> (graphics.ymult & 15));
}

// ---- palette -------------------------------------------------------------------------------

static LRESULT querynewpalette(HWND hWnd) {
    if (!graphics.myhpalette) return DefWindowProc(hWnd, WM_QUERYNEWPALETTE, 0, 0);
    HPALETTE old = SelectPalette(graphics.DChwnd, graphics.myhpalette, false);
    UINT changed = RealizePalette(graphics.DChwnd);
    // The earlier palette goes back as a background palette. The window is repainted only if
    // realizing its own palette changed entries, and that number is also the answer to the
    // message.
    if (old) SelectPalette(graphics.DChwnd, old, true);
    RealizePalette(graphics.DChwnd);
    if (changed) InvalidateRect(hWnd, nullptr, true);
    return LRESULT(changed);
}

// ---- the window procedure ---------------------------------------------------------------------

LRESULT WNDPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        // The window goes away with the run still on (a close request that
        // reached default processing): the dumps are taken while it exists.
        if (hWnd == graphics.savehWnd && shell.bitready) writedumps();
        PostQuitMessage(0);
        return 0;
    case WM_MOVE:
        shell.windowleft = int16_t(LOWORD(uintptr_t(lParam)));
        shell.windowtop = int16_t(HIWORD(uintptr_t(lParam)));
        return 0;
    case WM_SIZE:
        shell.totalxbits = LOWORD(uintptr_t(lParam));
        shell.totalybits = HIWORD(uintptr_t(lParam));
        return 0;
    case WM_SETFOCUS:
        dosetfocus(hWnd);
        return 0;
    case WM_KILLFOCUS: {
        // Focus moving to one of the window's own buttons is not treated as a loss, so the caret
        // and shell.focus stay as they are.
        HWND gaining = reinterpret_cast<HWND>(wParam);
        if (!(gaining && IsChild(hWnd, gaining))) dokillfocus(hWnd);
        return 0;
    }
    case WM_PAINT:
        Paint(hWnd);
        return 0;
    case WM_CTLCOLORBTN:
        return buttoncolours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_DRAWITEM:
        if (lParam) drawbutton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return 0;
    case WM_KEYDOWN: {
        int code;
        if (lParam == injectmarker) {
            code = int(wParam);
        } else {
            bool ctrl = GetKeyState(VK_CONTROL) & 0x8000;
            bool shift = GetKeyState(VK_SHIFT) & 0x8000;
            code = extendedkeycode(int(wParam), ctrl, shift);
            if (code == 0) return DefWindowProc(hWnd, message, wParam, lParam);
        }
        // With no room for two bytes the key goes to default processing, an injected one included.
        if (!kbroom(2)) return DefWindowProc(hWnd, message, wParam, lParam);
        kbputextended(uint8_t(code));
        return 0;
    }
    case WM_CHAR:
        kbputchar(uint8_t(wParam));
        return 0;
    case WM_SYSKEYDOWN:
        if (!kbroom(2)) return DefWindowProc(hWnd, message, wParam, lParam);
        // Windows reports F10 as a system key because it opens the menu. Returning 0 prevents
        // that, and the key is stored as 68 whatever modifiers are held.
        if (wParam == WPARAM(VK_F10)) {
            kbputextended(uint8_t(extendedkeycode(VK_F10, false, false)));
            return 0;
        }
        return DefWindowProc(hWnd, message, wParam, lParam);
    case WM_COMMAND: {
        unsigned id = unsigned(wParam & 0xFFFF);
        // A nonzero lParam is the handle of a control; menu choices come with zero and are handled
        // further down.
        if (id != 0 && lParam != 0) {
            // The click gave the control the keyboard focus; it goes back to
            // the main window even while the mouse is off, or the program
            // would get no more keys.
            if (shell.mousestate == 0) {
                if (GetFocus() != graphics.savehWnd && IsChild(graphics.savehWnd, GetFocus())) SetFocus(graphics.savehWnd);
                break;
            }
            SetFocus(graphics.savehWnd);
            injectkeystroke(id);
            return 0;
        }
        if (id != 0 && shell.mousestate != 0) {
            injectkeystroke(id);
            return 0;
        }
        break;
    }
    case WM_SYSCOMMAND:
        if (wParam == idsmallerfont) {
            smallerfont();
            return 0;
        }
        if (wParam == idlargerfont) {
            largerfont();
            return 0;
        }
        if (wParam == idmakefontdefault) {
            makefontdefault();
            return 0;
        }
        if (wParam == SC_CLOSE) {
            // Only the flag is set, and returning 0 keeps default processing from destroying the
            // window during the run. WINMAIN destroys it after cleanup.
            core.done = 1;
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        mouseposition(lParam);
        return 0;
    case WM_LBUTTONDOWN:
        mouseposition(lParam);
        // Each button has its own bit, 1 left, 2 right and 4 middle, so left and right held
        // together give 3. The position is stored first because hotareas reads it.
        shell.mousebstate |= 1;
        if (shell.buttoncount != 0) hotareas();
        return 0;
    case WM_LBUTTONUP:
        shell.mousebstate &= ~1;
        return 0;
    case WM_RBUTTONDOWN:
        mouseposition(lParam);
        shell.mousebstate |= 2;
        return 0;
    case WM_RBUTTONUP:
        mouseposition(lParam);
        shell.mousebstate &= ~2;
        return 0;
    case WM_MBUTTONDOWN:
        mouseposition(lParam);
        shell.mousebstate |= 4;
        return 0;
    case WM_MBUTTONUP:
        mouseposition(lParam);
        shell.mousebstate &= ~4;
        return 0;
    case WM_QUERYNEWPALETTE:
        if (hWnd != graphics.savehWnd) break;
        return querynewpalette(hWnd);
    case WM_PALETTECHANGED:
        // The window that caused the change gets this message too; answering its own change by
        // realizing again could go on without end.
        if (reinterpret_cast<HWND>(wParam) != hWnd && graphics.myhpalette) {
            SelectPalette(graphics.DChwnd, graphics.myhpalette, false);
            if (RealizePalette(graphics.DChwnd)) UpdateColors(graphics.DChwnd);
        }
        return 0;
    default:
        break;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}

// ---- ON PAINT -------------------------------------------------------------------------------------

void proconpaint(int op) {
    shell.paintaddress = readaddress();
    if (graphics.backflag == 1) {
        // The memory context goes before its bitmap, which cannot be deleted while selected into
        // it.
        if (graphics.bitmaphandle) DeleteDC(graphics.bitmaphandle);
        if (graphics.hBitmap) DeleteObject(graphics.hBitmap);
        graphics.bitmaphandle = nullptr;
        graphics.hBitmap = nullptr;
    }
    shell.paintflag = 0;
    // From now on Paint takes its flag branch, and cleanup, which frees the off-screen bitmap only
    // when backflag is 1, leaves the cleared handles alone.
    graphics.backflag = 2;
    pumpwake();
}
