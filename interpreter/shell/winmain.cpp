// Start-up, the main window's size rule, the system menu's font items and
// their commands, and the release of everything at the end of a run.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "core/core.h"
#include "files/files.h"
#include "graphics/graphics.h"
#include "load/load.h"
#include "shell/shell.h"

using namespace plat;

static const char szClassName[] = "...Kestrivane...";


// The screen font at a given cell height: fixed pitch, OEM character set,
// the width left to the font mapper.
static HFONT makescreenfont(int height) {
    return CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, OEM_CHARSET, 0, 0, DRAFT_QUALITY, FIXED_PITCH, "");
}

// The height (and average width) a font actually delivers, measured on the
// window's device context without disturbing its selection.
static int deliveredheight(HFONT f, int* width = nullptr) {
    HFONT old = SelectObject(graphics.DChwnd, f);
    TEXTMETRIC tm;
    GetTextMetrics(graphics.DChwnd, tm);
    if (old) SelectObject(graphics.DChwnd, old);
    if (width) *width = tm.tmAveCharWidth;
    return tm.tmHeight;
}

// Replaces the current screen font by one of the requested height, selects
// it and returns the height it delivers.
static int replacescreenfont(int height) {
    HFONT f = makescreenfont(height);
    if (!f) return console.charysize;
    HFONT old = graphics.basicfonta[graphics.fontindex];
    SelectObject(graphics.DChwnd, f);
    if (old) DeleteObject(old);
    graphics.basicfonta[graphics.fontindex] = f;
    TEXTMETRIC tm;
    GetTextMetrics(graphics.DChwnd, tm);
    return tm.tmHeight;
}

// Takes the cell size from the font selected into the window's context.
static void takecellsize() {
    TEXTMETRIC tm;
    if (GetTextMetrics(graphics.DChwnd, tm)) {
        console.charysize = int16_t(tm.tmHeight);
        console.charxsize = int16_t(tm.tmAveCharWidth);
    }
}

void SetWindowSize(HWND hWnd) {
    graphics.imybitx = int16_t((console.rightcol - console.leftcol + 1) * console.charxsize);
    graphics.imybity = int16_t((console.bottomrow - console.toprow + 1) * console.charysize);
    int w = graphics.imybitx + 2 * GetSystemMetrics(SM_CXFRAME);
    int h = graphics.imybity + GetSystemMetrics(SM_CYCAPTION) + (shell.mymainmenu ? GetSystemMetrics(SM_CYMENU) : 0) +
            2 * GetSystemMetrics(SM_CYFRAME);
    SetWindowPos(hWnd, nullptr, 0, 0, w, h, SWP_NOZORDER);
}

void setspecialsystemmenu(HWND hWnd) {
    shell.mysystemmenu = GetSystemMenu(hWnd, false);
    AppendMenu(shell.mysystemmenu, MF_SEPARATOR, 0u, nullptr);
    AppendMenu(shell.mysystemmenu, MF_STRING, idsmallerfont, "Smaller Font");
    AppendMenu(shell.mysystemmenu, MF_STRING, idlargerfont, "Larger Font");
    AppendMenu(shell.mysystemmenu, MF_STRING, idmakefontdefault, "Make Current Font Default");
}

void clearspecialsystemmenu(HWND hWnd) {
    GetSystemMenu(hWnd, true);
    shell.mysystemmenu = nullptr;
}

// The text area the image asks for, kept inside the 80 x 25 screen: every
// valid area stays as it is; a malformed one is cut to the screen (and to
// at least one cell) instead of giving a window of no or negative size.
static void boundtextarea() {
    console.leftcol = std::clamp<int16_t>(console.leftcol, 1, 80);
    console.rightcol = std::clamp<int16_t>(console.rightcol, console.leftcol, 80);
    console.toprow = std::clamp<int16_t>(console.toprow, 1, 25);
    console.bottomrow = std::clamp<int16_t>(console.bottomrow, console.toprow, 25);
}

int WINMAIN(const char* cmdline, int nCmdShow) {
    // The platform has no usage count to remember: each run is its own
    // process with its own window class (see README). Every subsystem's
    // state is a fresh process's (the entry resets it before a later run).
    pumpwake();
    std::snprintf(shell.estring, sizeof shell.estring, "%s", cmdline);
    readrt(shell.estring, 0);
    boundtextarea();

    shell.bitready = 0;
    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    wc.lpfnWndProc = ::WNDPROC;
    wc.hbrBackground = GetStockBrush(WHITE_BRUSH);
    wc.lpszClassName = szClassName;
    RegisterClass(wc);  // a second registration in the same process fails harmlessly

    char title[31];
    std::memcpy(title, console.windowname, 30);
    title[30] = 0;
    int w = (console.rightcol - console.leftcol + 1) * 8 + 12;
    int h = (console.bottomrow - console.toprow + 1) * 18 + 42;
    HWND hWnd = CreateWindow(szClassName, title, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX,
                             CW_USEDEFAULT, 0, w, h);
    if (!hWnd) return 0;
    graphics.savehWnd = hWnd;
    ShowWindow(hWnd, nCmdShow);
    UpdateWindow(hWnd);

    graphics.DChwnd = GetDC(hWnd);
    SelectObject(graphics.DChwnd, GetStockFont(SYSTEM_FIXED_FONT));
    TEXTMETRIC tm;
    GetTextMetrics(graphics.DChwnd, tm);
    shell.systemysize = int16_t(tm.tmHeight);
    shell.systemxsize = int16_t(tm.tmAveCharWidth);

    // The cell height: the stored default of the image, or the largest
    // height near the system font's that the font mapper delivers.
    int chosen;
    if (console.charxsize == 0 && console.charysize == 0) {
        int H = shell.systemysize;
        console.charysize = shell.systemysize;
        console.charxsize = shell.systemxsize;
        chosen = 0;
        int previous = -1;
        for (int k = 12; k >= 1; --k) {
            HFONT trial = makescreenfont(H * k / 4);
            int got = trial ? deliveredheight(trial) : -1;
            if (trial) DeleteObject(trial);
            if (got == previous) continue;
            previous = got;
            if (got >= 0 && got <= H) {
                chosen = got;
                break;
            }
        }
    } else {
        chosen = console.charysize;
    }
    graphics.basicfonta[graphics.fontindex] = makescreenfont(chosen);
    SelectObject(graphics.DChwnd, graphics.basicfonta[graphics.fontindex]);
    takecellsize();

    SetWindowSize(graphics.savehWnd);
    setspecialsystemmenu(graphics.savehWnd);

    graphics.backflag = 0;
    bitcls(graphics.DChwnd);
    redraw(console.toprow, console.bottomrow, graphics.DChwnd, console.leftcol, console.rightcol);
    console.currentrow = console.currentcol = 1;

    CreateCaret(graphics.savehWnd, true, console.charxsize, console.charysize);
    SetCaretPos(0, 0);
    ShowCaret(graphics.savehWnd);
    console.icaretonoff = 1;
    console.iwantcaretyesno = 1;

    shell.bitready = 1;
    // The first pump call looks at the queue and starts the event script.
    core.pumpnext = 0;
    execute(0);
    cleanup();

    // Close the window; the window procedure posts the quit message when it
    // is destroyed. If the pump took the quit message already, the window
    // is gone and there is nothing to wait for.
    if (shell.quittaken) return 0;
    DestroyWindow(graphics.savehWnd);
    MSG m;
    while (GetMessage(m)) {
        TranslateMessage(m);
        DispatchMessage(m);
    }
    return int(m.wParam);
}

void cleanup() {
    writedumps();
    traceclose();
    if (shell.cleanedup) return;
    shell.cleanedup = true;
    // Owner-drawn and check buttons drawn by the interpreter.
    for (auto& b : shell.mybuttons) {
        if (b.hwndbutton && (b.buttontype == 1 || b.buttontype == 2)) {
            if (b.buttonbrush) DeleteObject(b.buttonbrush);
            DestroyWindow(b.hwndbutton);
            b.buttonbrush = nullptr;
            b.hwndbutton = nullptr;
        }
    }
    // The last flushes of the files and the printer: a failure has no
    // statement left to trap it and is shown as a stopping error.
    bool written = closeallfiles();
    if (!closeprinter()) written = false;
    if (!written) reportendfailure(errwritefailed);
    // The graphics modes' pen and brush, whichever way the run ends (ON
    // PAINT having dropped the off-screen bitmap, the window already gone):
    // deselected first, since a selected object cannot be deleted.
    if (graphics.DChwnd) {
        SelectObject(graphics.DChwnd, GetStockPen(BLACK_PEN));
        SelectObject(graphics.DChwnd, GetStockBrush(WHITE_BRUSH));
    }
    if (graphics.backflag == 1) {
        if (graphics.bitmaphandle) DeleteDC(graphics.bitmaphandle);
        if (graphics.hBitmap) DeleteObject(graphics.hBitmap);
        graphics.bitmaphandle = nullptr;
        graphics.hBitmap = nullptr;
    }
    if (graphics.mypen) DeleteObject(graphics.mypen);
    if (graphics.mybrush) DeleteObject(graphics.mybrush);
    graphics.mypen = nullptr;
    graphics.mybrush = nullptr;
    // Fonts and the palette are deselected first: a selected object cannot
    // be deleted. From here on the window paints nothing of the run.
    shell.bitready = 0;
    if (graphics.DChwnd) {
        SelectObject(graphics.DChwnd, GetStockFont(SYSTEM_FIXED_FONT));
        SelectPalette(graphics.DChwnd, GetStockPalette(DEFAULT_PALETTE), true);
    }
    for (int i = 0; i <= graphics.topfont && i < int(std::size(graphics.basicfonta)); ++i) {
        if (graphics.basicfonta[i]) DeleteObject(graphics.basicfonta[i]);
        graphics.basicfonta[i] = nullptr;
    }
    if (graphics.myhpalette) {
        DeleteObject(graphics.myhpalette);
        graphics.myhpalette = nullptr;
    }
    if (graphics.DChwnd) ReleaseDC(graphics.savehWnd, graphics.DChwnd);
}


// ---- the font commands of the system menu ------------------------------------------

// Recreates the font at its final height and fits window and buttons to it.
static void fontcommandend(int requested) {
    replacescreenfont(requested);
    takecellsize();
    buttonoff();
    SetWindowSize(graphics.savehWnd);
    buttonsize();
}

void smallerfont() {
    int old = console.charysize;
    int requested = old;
    for (;;) {
        --requested;
        if (requested <= 0) {
            requested = old;
            break;
        }
        if (replacescreenfont(requested) < old) break;
    }
    fontcommandend(requested);
}

void largerfont() {
    int old = console.charysize;
    int requested = old;
    for (int step = 0;; ++step) {
        if (step == 16) {
            requested = old;
            break;
        }
        ++requested;
        if (replacescreenfont(requested) > old) break;
    }
    fontcommandend(requested);
}

// Stores the current cell size as record 0 of the program image, which the
// next start uses. Failures are ignored; a file too short to hold an image
// is left alone.
void makefontdefault() {
    FILE* f = std::fopen(shell.estring, "r+b");
    if (!f) return;
    char piece[256];
    long skipped = 0;
    while (skipped < long(imageoffset)) {
        size_t want = std::min<size_t>(sizeof piece, imageoffset - skipped);
        size_t got = std::fread(piece, 1, want, f);
        if (got == 0) break;
        skipped += long(got);
    }
    uint8_t rec[4] = {uint8_t(uint16_t(console.charxsize) / 256), uint8_t(uint16_t(console.charxsize) % 256),
                      uint8_t(uint16_t(console.charysize) / 256), uint8_t(uint16_t(console.charysize) % 256)};
    uint8_t probe[4];
    if (skipped == long(imageoffset) && std::fread(probe, 1, 4, f) == 4 && std::fseek(f, long(imageoffset), SEEK_SET) == 0)
        std::fwrite(rec, 1, 4, f);
    std::fclose(f);
}

// ---- message boxes and beeps ------------------------------------------------------------

// The shell's services in the hooks of the floors below (core/core.h).
void (*windowmessagebox)(const char* caption, const char* text) = messagebox;
void (*cleanuphook)() = cleanup;

void messagebox(const char* caption, const char* text) {
    MessageBox(graphics.savehWnd && IsWindow(graphics.savehWnd) ? graphics.savehWnd : nullptr, text, caption, MB_OK | MB_ICONSTOP);
    // The box waited for the user: an event script may go on.
    feedscript(scriptstate::blocked);
}

void messagebeep() { MessageBeep(0); }
