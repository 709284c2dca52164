// Buttons: the table of 20 slots, the statements that create, remove, check
// and uncheck buttons, the button controls in the window and their
// re-creation after a change of the screen font.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "console/console.h"
#include "core/core.h"
#include "expr/expr.h"
#include "graphics/graphics.h"
#include "shell/shell.h"
#include "values/values.h"

using namespace plat;

constexpr int errnobuttonslot = 1022;
constexpr int maxlabel = int(sizeof(buttonlayout{}.name)) - 1;  // 39

static int16_t readintarg(int op) {
    evaluate(op);
    return getintresult();
}

// Pixels per unit of a button's position and size: character cells in text
// mode, pixels (with the y scale of the mode) in the graphics modes.
static int unitx() { return graphics.screenmode == 0 ? console.charxsize : 1; }
static int unity() { return graphics.screenmode == 0 ? console.charysize : 1 << std::clamp<int>(graphics.ymult, 0, 15); }

void rtcbutton(int op) {
    int slot = -1;
    for (int i = 0; i < maxbuttons; ++i)
        if (shell.mybuttons[i].buttontype == 0) {
            slot = i;
            break;
        }
    // The arguments are read whether or not there is room, so that the run
    // goes on after the statement when the error is trapped.
    static char label[stringbufsize];
    int32_t len = 0;
    evaluate(op);
    getstringresult(label, &len);
    int16_t a[10];
    for (int16_t& v : a) v = readintarg(op);
    if (slot < 0) {
        displayrterror(errnobuttonslot);
        return;
    }
    buttonlayout& b = shell.mybuttons[slot];
    len = std::clamp<int32_t>(len, 0, maxlabel);
    std::memcpy(b.name, label, size_t(len));
    b.name[len] = 0;
    b.kbchar = a[0];
    b.buttontype = uint16_t(a[2]);
    // Positions count from the visible window's first cell; in the graphics
    // modes below 1000 the first cell is 1 and x, y are pixels from 0.
    int shift = graphics.screenmode != 0 && graphics.screenmode < 1000 ? 1 : 0;
    b.leftx = uint16_t(a[4] - console.leftcol + shift);
    b.topy = uint16_t(a[5] - console.toprow + shift);
    b.sizex = uint16_t(a[6]);
    b.sizey = uint16_t(a[7]);
    b.forecolor = a[8];
    b.backcolor = a[9];
    if (b.forecolor == b.backcolor) {
        // The current text colours, swapped.
        b.backcolor = int16_t(console.forergb & 0xFFFF);
        b.forecolor = int16_t(console.backrgb & 0xFFFF);
    }
    wrtcbutton(slot);
    ++shell.buttoncount;
}

// Creates the control of a slot. pad: pad a check button's label to its
// width (not again when the controls are re-made after a font change).
static void destroycontrol(buttonlayout& b);

static void makecontrol(int slot, bool pad) {
    buttonlayout& b = shell.mybuttons[slot];
    b.buttonstatus = 0;
    // A control made again while the pump of an earlier re-creation ran (a
    // second font change) replaces the one it finds.
    destroycontrol(b);
    b.ownerdrawflag = 0;
    // A hot area is only its rectangle; a button of type 0 would sit in a
    // free slot, where nothing could ever find it again, so it gets no
    // control either.
    if (b.buttontype == 3 || b.buttontype == 0) return;
    if (b.buttontype == 2 && pad) {
        size_t n = strnlen(b.name, sizeof b.name);
        size_t want = std::min<size_t>(b.sizex, maxlabel);
        while (n < want) b.name[n++] = ' ';
        b.name[n] = 0;
    }
    char shown[sizeof b.name];
    std::memcpy(shown, b.name, sizeof shown);
    shown[maxlabel] = 0;
    if (console.charysize < shell.systemysize)
        for (char& c : shown)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');

    int ux = unitx(), uy = unity();
    DWORD style;
    int extra = 0;
    if (graphics.screenmode == 0 && (b.buttontype == 2 || (shell.systemysize - 3 > console.charysize && b.sizey == 1))) {
        b.ownerdrawflag = 1;
        style = BS_OWNERDRAW;
    } else {
        style = b.buttontype == 1 ? BS_PUSHBUTTON : BS_RADIOBUTTON;
        if (b.buttontype == 1 && shell.systemysize - 2 > console.charysize) extra = 1;
    }
    if (graphics.savehWnd)
        b.hwndbutton = CreateWindow("BUTTON", shown, WS_CHILD | WS_VISIBLE | style, b.leftx * ux, b.topy * uy,
                                    b.sizex * ux, b.sizey * uy + extra, graphics.savehWnd, uint16_t(b.kbchar));
    scriptcontrolmade(uint16_t(b.kbchar));
    if (graphics.myhpalette) SelectPalette(graphics.DChwnd, graphics.myhpalette, false);
    b.buttonbrush = CreateSolidBrush(getrealrgb(b.backcolor));
    // Let the new control paint itself at once.
    for (int i = 0; i < 5; ++i) {
        core.messagecheckcount = 100;
        if (messagecheck()) {
            cleanup();
            endprocess(0);
        }
    }
}

void wrtcbutton(int slot) {
    if (slot < 0 || slot >= maxbuttons) return;
    makecontrol(slot, true);
}

// The first slot in use with that code, or -1.
static int findbutton(int16_t code) {
    for (int i = 0; i < maxbuttons; ++i)
        if (shell.mybuttons[i].buttontype != 0 && shell.mybuttons[i].kbchar == code) return i;
    return -1;
}

void rtbutton(int op) {
    int16_t code = readintarg(op);
    int slot = findbutton(code);
    if (slot >= 0) buttonstuff(slot, op);
}

static void destroycontrol(buttonlayout& b) {
    if (b.buttonbrush) DeleteObject(b.buttonbrush);
    if (b.hwndbutton) DestroyWindow(b.hwndbutton);
    b.buttonbrush = nullptr;
    b.hwndbutton = nullptr;
}

void buttonstuff(int slot, int action) {
    if (slot < 0 || slot >= maxbuttons) return;
    buttonlayout& b = shell.mybuttons[slot];
    switch (action) {
    case opremovebutton:
        if (b.buttontype != 3) destroycontrol(b);
        b.buttontype = 0;
        b.buttonbrush = nullptr;
        break;
    case opcheckbutton:
    case opuncheckbutton: {
        if (b.buttontype != 2) break;
        bool check = action == opcheckbutton;
        b.buttonstatus = check ? 1 : 0;
        if (b.hwndbutton) SendMessage(b.hwndbutton, BM_SETCHECK, check ? 1 : 0, 0);
        if (b.ownerdrawflag == 1) radiostuff(slot, check ? 4 : 'o');
        break;
    }
    default:
        break;
    }
}

void radiostuff(int slot, int c) {
    if (slot < 0 || slot >= maxbuttons) return;
    buttonlayout& b = shell.mybuttons[slot];
    if (!b.hwndbutton || !IsWindow(b.hwndbutton)) return;
    HDC dc = GetDC(b.hwndbutton);
    if (!dc) return;
    if (graphics.basicfonta[0]) SelectObject(dc, graphics.basicfonta[0]);
    SetTextColor(dc, getrealrgb(b.forecolor));
    SetBkColor(dc, getrealrgb(b.backcolor));
    SetBkMode(dc, OPAQUE);
    char ch = char(c);
    DrawText(dc, &ch, 1, RECT{0, 0, console.charxsize, console.charysize}, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    ReleaseDC(b.hwndbutton, dc);
}

void buttonoff() {
    if (shell.buttoncount == 0) return;
    for (buttonlayout& b : shell.mybuttons)
        if (b.buttontype == 1 || b.buttontype == 2) destroycontrol(b);
}

void buttonsize() {
    if (shell.buttoncount == 0) return;
    for (int slot = 0; slot < maxbuttons; ++slot) {
        buttonlayout& b = shell.mybuttons[slot];
        if (b.buttontype != 1 && b.buttontype != 2) continue;
        uint16_t status = b.buttonstatus;
        makecontrol(slot, false);
        // The check state survives; a platform-drawn check button is told
        // again, an interpreter-drawn one paints its mark from the table.
        b.buttonstatus = status;
        if (status && b.buttontype == 2 && b.hwndbutton) SendMessage(b.hwndbutton, BM_SETCHECK, 1, 0);
    }
}

// The text-mode buttons as they show on the character screen: a check
// button as its mark, a space and its label, a push button as its label
// centred in its width. Used for the character dump of the screen.
void buttonsintoscreen(uint8_t screen[26][81]) {
    if (graphics.screenmode != 0 || shell.buttoncount == 0) return;
    for (const buttonlayout& b : shell.mybuttons) {
        if (b.buttontype != 1 && b.buttontype != 2) continue;
        if (!b.hwndbutton) continue;
        int row = b.topy + console.toprow, col0 = b.leftx + console.leftcol;
        if (row < 1 || row > screenrows) continue;
        char text[sizeof b.name + 2];
        int n = 0;
        size_t namelen = strnlen(b.name, sizeof b.name);
        int width = b.sizex;
        int start = 0;
        if (b.buttontype == 2) {
            text[n++] = char(b.buttonstatus ? 4 : 'o');
            text[n++] = ' ';
        } else {
            start = std::max(0, (width - int(namelen)) / 2);
        }
        std::memcpy(text + n, b.name, namelen);
        n += int(namelen);
        for (int i = 0; i < n && start + i < width; ++i) {
            int col = col0 + start + i;
            if (col >= 1 && col <= screencols) screen[row][col] = uint8_t(text[i]);
        }
    }
}
