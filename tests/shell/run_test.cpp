// Whole headless runs through the real start-up: geometry, the font search
// and commands, scripted keys and mouse, focus, ON PAINT, close and quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "console/console.h"
#include "core/core.h"
#include "graphics/graphics.h"
#include "image/image.h"
#include "listing/kvasm.h"
#include "shell/shell.h"
#include "support/run.h"
#include "values/values.h"

using namespace plat;

namespace {

wkvimage::Image assemble(const std::string& listing) {
    wkvimage::Image image;
    std::string err;
    EXPECT_TRUE(wkvasm::assembleimage(listing, image, err)) << err;
    return image;
}

// Runs the listing with an event script; returns the result and the screen dump.
struct scripted {
    RunResult result;
    std::string screen;
};
scripted runscript(const std::string& listing, const std::string& events, std::vector<std::string> more = {}) {
    std::string dir = tempdir();
    std::vector<std::string> opts{"--events", writetext(dir + "/events", events), "--dump-screen", dir + "/screen"};
    opts.insert(opts.end(), more.begin(), more.end());
    scripted s;
    s.result = runimageargs(assemble(listing), opts);
    s.screen = readtext(dir + "/screen");
    return s;
}

// The cell height the font mapper delivers for a request of h: the largest
// not above it, else the smallest.
int deliverable(int h) {
    int best = 0;
    for (int x : fontheights())
        if (x <= h) best = std::max(best, x);
    return best ? best : fontheights().front();
}

const char* spin =
    "loop:\n"
    "    LET { + int t0 ivar 1, int 1 } itemp 0, ivar 1\n"
    "    GOTO loop\n";

TEST(StartUp, ClientAreaFollowsTextAreaAndCellSize) {
    std::string dir = tempdir();
    auto s = runscript(std::string("leftcol 11\nrightcol 50\ntoprow 3\nbottomrow 14\n") + spin,
                       "statements 3\nsyscommand close\n", {"--screenshot", dir + "/shot.png"});
    EXPECT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(graphics.imybitx, 40 * console.charxsize);
    EXPECT_EQ(graphics.imybity, 12 * console.charysize);
    EXPECT_EQ(console.imaxcol, 80);  // the scroll area stays the whole screen
    EXPECT_EQ(console.imaxrow, 25);
    // The PNG header holds the client area's width and height.
    std::string png = readtext(dir + "/shot.png");
    ASSERT_GT(png.size(), 24u);
    auto be32 = [&](size_t at) {
        return int(uint8_t(png[at])) << 24 | int(uint8_t(png[at + 1])) << 16 | int(uint8_t(png[at + 2])) << 8 |
               int(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 40 * console.charxsize);
    EXPECT_EQ(be32(20), 12 * console.charysize);
}

TEST(StartUp, MalformedTextAreasAreCutToTheScreen) {
    const struct {
        const char* header;
        int cols, rows;
    } cases[] = {
        {"leftcol 0\nrightcol 65535\ntoprow 65535\nbottomrow 0\n", 1, 1},
        {"leftcol 0\nrightcol 200\ntoprow 0\nbottomrow 99\n", 80, 25},
        {"leftcol 80\nrightcol 1\ntoprow 25\nbottomrow 3\n", 1, 1},
        {"leftcol 1\nrightcol 80\ntoprow 1\nbottomrow 25\n", 80, 25},
    };
    for (const auto& c : cases) {
        auto s = runscript(std::string(c.header) + spin, "statements 3\nsyscommand close\n");
        EXPECT_EQ(s.result.exitcode, 0) << c.header;
        EXPECT_EQ(graphics.imybitx, c.cols * console.charxsize) << c.header;
        EXPECT_EQ(graphics.imybity, c.rows * console.charysize) << c.header;
    }
}

TEST(StartUp, FontSearchTakesTheLargestHeightNearTheSystemFont) {
    auto s = runscript(spin, "statements 2\nsyscommand close\n");
    EXPECT_EQ(shell.systemysize, 16);
    EXPECT_EQ(console.charysize, deliverable(shell.systemysize));
}

TEST(StartUp, StoredCellSizeIsUsedDirectly) {
    auto s = runscript(std::string("charxsize 8\ncharysize 11\n") + spin, "statements 2\nsyscommand close\n");
    EXPECT_EQ(console.charysize, deliverable(11));
    EXPECT_EQ(graphics.imybity, 25 * console.charysize);
}

TEST(FontCommands, SmallerAndLargerStepThroughDeliveredHeights) {
    auto heights = fontheights();
    ASSERT_GE(heights.size(), 3u);
    auto s = runscript(spin, "statements 2\nsyscommand smaller-font\nstatements 2\nsyscommand close\n");
    int start = deliverable(16);
    int smaller = 0;
    for (int h : heights)
        if (h < start) smaller = std::max(smaller, h);
    EXPECT_EQ(console.charysize, smaller ? smaller : start);
    EXPECT_EQ(graphics.imybity, 25 * console.charysize);

    runscript(spin, "syscommand larger-font\nstatements 2\nsyscommand close\n");
    int larger = start;
    for (int h : heights)
        if (h > start && h <= start + 16) {
            larger = h;
            break;
        }
    EXPECT_EQ(console.charysize, larger);
    EXPECT_EQ(graphics.imybitx, 80 * console.charxsize);
}

TEST(FontCommands, NoSmallerOrLargerHeightKeepsTheFont) {
    int smallest = fontheights().front(), largest = fontheights().back();
    runscript(std::string("charxsize 8\ncharysize ") + std::to_string(smallest) + "\n" + spin,
              "syscommand smaller-font\nstatements 2\nsyscommand close\n");
    EXPECT_EQ(console.charysize, smallest);
    runscript(std::string("charxsize 8\ncharysize ") + std::to_string(largest) + "\n" + spin,
              "syscommand larger-font\nstatements 2\nsyscommand close\n");
    EXPECT_EQ(console.charysize, largest);  // 16 larger requests all deliver the same height
    EXPECT_EQ(graphics.imybity, 25 * largest);
}

TEST(FontCommands, ScriptReachesOnlyItemsTheSystemMenuHas) {
    // In a graphics mode the font items are not in the system menu.
    runscript("    SCREEN int 12, int 1, int 32001, int 32001\n" + std::string(spin),
              "statements 5\nsyscommand larger-font\nstatements 5\nsyscommand close\n");
    EXPECT_EQ(graphics.imybitx, 640);  // the mode's drawing area, not resized for a new font
    EXPECT_EQ(graphics.imybity, 480);
}

TEST(FontCommands, MakeCurrentFontDefaultIsUsedAtTheNextStart) {
    std::string dir = tempdir();
    std::string prog = dir + "/prog";
    writeimage(assemble(spin), prog);
    std::string ev = writetext(dir + "/ev", "syscommand larger-font\nsyscommand make-font-default\nstatements 3\nsyscommand close\n");
    RunResult r = runargs({"--headless", "--events", ev, prog});
    EXPECT_EQ(r.exitcode, 0);
    int x = console.charxsize, y = console.charysize;
    EXPECT_NE(y, deliverable(16));
    std::string bytes = readtext(prog);
    ASSERT_GT(bytes.size(), 19999u);
    EXPECT_EQ(uint8_t(bytes[19995]) * 256 + uint8_t(bytes[19996]), x);
    EXPECT_EQ(uint8_t(bytes[19997]) * 256 + uint8_t(bytes[19998]), y);

    std::string ev2 = writetext(dir + "/ev2", "statements 3\nsyscommand close\n");
    runargs({"--headless", "--events", ev2, prog});
    EXPECT_EQ(console.charysize, y);
    EXPECT_EQ(console.charxsize, x);
}

TEST(Keys, ScriptKeysReachTheRingTranslated) {
    auto s = runscript(spin,
                       "key F1\nkey Ctrl+F1\nkey Shift+F1\nkey F10\nkey Ctrl+Left\nkey Ctrl+PageUp\n"
                       "key Home\nkey a\nkey Enter\nstatements 60\nsyscommand close\n");
    const uint8_t expect[] = {0, 59, 0, 94, 0, 84, 0, 68, 0, 115, 0, 132, 0, 71, 'a', 13};
    ASSERT_EQ(shell.kbcount, int(sizeof expect));
    for (size_t i = 0; i < sizeof expect; ++i) EXPECT_EQ(shell.kbbuf[i], expect[i]) << i;
}

TEST(Keys, TypedLineReachesInput) {
    auto s = runscript("    INPUT svar 0\n    PRINT svar 0\n    END\n", "text hello wörld\nkey Enter\n");
    EXPECT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(s.screen.substr(0, s.screen.find('\n', s.screen.find('\n') + 1) + 1),
              "hello wörld\nhello wörld\n");
}

TEST(Keys, UsedUpScriptEndsAHeadlessKeyWaitAsTheCloseBox) {
    auto s = runscript("    PRINT lit \"before\"\n    INPUT svar 0\n    PRINT lit \"after\"\n    END\n", "");
    EXPECT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(s.screen.substr(0, 7), "before\n");
    EXPECT_EQ(s.screen.find("after"), std::string::npos);
}

TEST(Script, WaitHoldsEventsUntilTheProgramWaitsForAKey) {
    // Without the wait both lines would be typed into the first INPUT.
    auto s = runscript(
        "    INPUT svar 0\n    PRINT svar 0\n    INPUT svar 1\n    PRINT svar 1\n    END\n",
        "text one\nkey Enter\nwait\ntext two\nkey Enter\n");
    EXPECT_EQ(s.screen.substr(0, 16), "one\none\ntwo\ntwo\n");
}

// A "press a key" loop that polls INKEY$: PRINTs "got" and the key.
const char* inkeyloop =
    "    PRINT lit \"ready\"\n"
    "poll:\n"
    "    LET { + int t2 ivar 1, int 1 } itemp 2, ivar 1\n"
    "    LET { + float t0 fn INKEY$, lit \"\" } stemp 0, svar 0\n"
    "    IF { = float t1 svar 0, lit \"\" } itemp 1, got\n"
    "    GOTO poll\n"
    "got:\n"
    "    PRINTSEMI lit \"got \"\n"
    "    PRINT svar 0\n"
    "    END\n";

TEST(Script, PollingInkeyCountsAsWaitingForTheUser) {
    // The held key is released to a program that polls INKEY$ ...
    auto s = runscript(inkeyloop, "wait\nkey q\n");
    EXPECT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(s.screen.substr(0, 12), "ready\ngot q\n");
    // ... and with the script used up, the headless run ends as the close
    // box would end it instead of polling for ever.
    auto t = runscript(inkeyloop, "");
    EXPECT_EQ(t.result.exitcode, 0);
    EXPECT_EQ(t.screen.substr(0, 6), "ready\n");
    EXPECT_EQ(t.screen.find("got"), std::string::npos);
    // A "statements" hold still lets a polling program run its statements.
    auto u = runscript(inkeyloop, "statements 4000\nkey q\n");
    EXPECT_EQ(u.screen.substr(0, 12), "ready\ngot q\n");
    EXPECT_GT(values.runtimeintvars[1], 900);
}

TEST(Mouse, PositionAndButtonsAreRecorded) {
    auto s = runscript(spin, "move 30 41\ndown right 5 7\ndown middle 6 8\nup right 9 10\nstatements 20\nsyscommand close\n");
    EXPECT_EQ(shell.mousex, 9);
    EXPECT_EQ(shell.mousey, 10);
    EXPECT_EQ(shell.mousebstate, 4);
    runscript(spin, "click 12 13\nstatements 10\nsyscommand close\n");
    EXPECT_EQ(shell.mousex, 12);
    EXPECT_EQ(shell.mousey, 13);
    EXPECT_EQ(shell.mousebstate, 0);
}

// Runs a listing whose last statement is a stopping error (RETURN without
// GOSUB) and calls look while its message box is up, window and all.
void probe(const std::string& listing, const std::string& events, void (*look)(const char*, const char*)) {
    std::string dir = tempdir();
    std::string prog = dir + "/prog";
    writeimage(assemble(listing), prog);
    std::string ev = writetext(dir + "/ev", events);
    resetprocess();
    std::string a0 = "wkvlib12", a1 = "--headless", a2 = "--events", a4 = prog;
    char* argv[] = {a0.data(), a1.data(), a2.data(), ev.data(), a4.data(), nullptr};
    RunResult r = runcall([&] {
        messageboxhook = look;
        wkvmain(5, argv);
    });
    EXPECT_EQ(r.exitcode, 526);  // RETURN without GOSUB
}

struct focusprobe {
    static int focused, caret;
    static CaretInfo info;
    static void look(const char*, const char*) {
        focused = shell.focus;
        caret = console.icaretonoff;
        info = GetCaretInfo();
    }
};
int focusprobe::focused = -1, focusprobe::caret = -1;
CaretInfo focusprobe::info;

const char* spinthenfail =
    "    FOR int 1, int 30, int 1, ivar 3, out\n"
    "    NEXT\n"
    "out:\n"
    "    RETURN\n";

TEST(Focus, CaretFollowsTheFocus) {
    probe(spinthenfail, "focus out\n", focusprobe::look);
    EXPECT_EQ(focusprobe::focused, 0);
    EXPECT_EQ(focusprobe::caret, 0);
    EXPECT_EQ(focusprobe::info.owner, nullptr);

    probe(std::string("    LOCATE int 3, int 5, int 1\n") + spinthenfail, "focus out\nfocus in\n", focusprobe::look);
    EXPECT_EQ(focusprobe::focused, 1);
    EXPECT_EQ(focusprobe::caret, 1);
    EXPECT_TRUE(focusprobe::info.visible);
    EXPECT_TRUE(focusprobe::info.grey);
    EXPECT_EQ(focusprobe::info.width, console.charxsize);
    EXPECT_EQ(focusprobe::info.height, console.charysize);
    EXPECT_EQ(focusprobe::info.x, 4 * console.charxsize);
    EXPECT_EQ(focusprobe::info.y, 2 * console.charysize);
}

// Button, menu and hot-area input, tried while a run's window exists.
struct inputprobe {
    static std::vector<std::vector<uint8_t>> seen;
    static std::vector<uint8_t> take() {
        std::vector<uint8_t> out(shell.kbbuf, shell.kbbuf + shell.kbcount);
        shell.kbinpos = shell.kboutpos = shell.kbcount = 0;
        return out;
    }
    static void look(const char*, const char*) {
        seen.clear();
        shell.kbinpos = shell.kboutpos = shell.kbcount = 0;
        HWND control = mainwindow();  // any non-null window stands for a control
        shell.mousestate = 0;
        ::WNDPROC(graphics.savehWnd, WM_COMMAND, 1059, reinterpret_cast<LPARAM>(control));
        ::WNDPROC(graphics.savehWnd, WM_COMMAND, 65, 0);
        seen.push_back(take());  // mouse off: nothing
        shell.mousestate = 1;
        ::WNDPROC(graphics.savehWnd, WM_COMMAND, 1059, reinterpret_cast<LPARAM>(control));
        seen.push_back(take());  // a button: 0, 59
        ::WNDPROC(graphics.savehWnd, WM_COMMAND, 65, 0);
        ::WNDPROC(graphics.savehWnd, WM_COMMAND, 0, 0);
        seen.push_back(take());  // a menu item: 'A'; identifier 0 nothing
        // A hot area over columns 3-5 of row 2 (cells from the window's edge).
        shell.mybuttons[0] = buttonlayout{};
        shell.mybuttons[0].kbchar = 'h';
        shell.mybuttons[0].buttontype = 3;
        shell.mybuttons[0].leftx = 2;
        shell.mybuttons[0].topy = 1;
        shell.mybuttons[0].sizex = 3;
        shell.mybuttons[0].sizey = 1;
        shell.mybuttons[1] = shell.mybuttons[0];
        shell.mybuttons[1].kbchar = 1072;
        shell.buttoncount = 2;
        int x = 5 * console.charxsize, y = 2 * console.charysize;
        ::WNDPROC(graphics.savehWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));          // right and bottom edge
        ::WNDPROC(graphics.savehWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2 * console.charxsize, console.charysize));  // top left
        ::WNDPROC(graphics.savehWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x + 1, y));      // outside
        ::WNDPROC(graphics.savehWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y + 1));      // outside
        seen.push_back(take());
        shell.mybuttons[0].buttontype = 0;
        ::WNDPROC(graphics.savehWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        seen.push_back(take());  // the second slot reacts once the first is free
        shell.mybuttons[0] = shell.mybuttons[1] = buttonlayout{};
        shell.buttoncount = 0;
    }
};
std::vector<std::vector<uint8_t>> inputprobe::seen;

TEST(Commands, ButtonsMenusAndHotAreasBecomeKeystrokes) {
    probe(spinthenfail, "", inputprobe::look);
    using v = std::vector<uint8_t>;
    ASSERT_EQ(inputprobe::seen.size(), 5u);
    EXPECT_EQ(inputprobe::seen[0], v{});
    EXPECT_EQ(inputprobe::seen[1], (v{0, 59}));
    EXPECT_EQ(inputprobe::seen[2], v{'A'});
    EXPECT_EQ(inputprobe::seen[3], (v{'h', 'h'}));  // one slot per click, edges included
    EXPECT_EQ(inputprobe::seen[4], (v{0, 72}));  // the second slot once the first is free
}

// Repainting: the window's pixels are spoilt behind the program's back,
// then a paint message restores them from the screen buffers (text mode)
// or from the off-screen bitmap (graphics).
struct repaintprobe {
    static int before, spoilt, after;
    static void look(const char*, const char*) {
        int x = 3, y = 5;  // inside the first character cell, or on the set pixel
        before = GetPixelIndex(graphics.DChwnd, x, y);
        HBRUSH b = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(graphics.DChwnd, RECT{0, 0, 40, 40}, b);
        DeleteObject(b);
        spoilt = GetPixelIndex(graphics.DChwnd, x, y);
        InvalidateRect(graphics.savehWnd, nullptr, false);
        UpdateWindow(graphics.savehWnd);
        after = GetPixelIndex(graphics.DChwnd, x, y);
    }
};
int repaintprobe::before = -1, repaintprobe::spoilt = -1, repaintprobe::after = -1;

TEST(Paint, TextScreenIsRepaintedFromTheBuffers) {
    probe(std::string("    COLOR int 14, int 4\n    PRINT lit \"\xdb\xdb\"\n") + spinthenfail, "", repaintprobe::look);
    EXPECT_NE(repaintprobe::before, repaintprobe::spoilt);
    EXPECT_EQ(repaintprobe::after, repaintprobe::before);
}

TEST(Paint, GraphicsScreenIsRepaintedFromTheBitmap) {
    std::string pset;
    for (int y = 4; y <= 6; ++y)
        for (int x = 2; x <= 4; ++x)
            pset += "    PSET 0, int " + std::to_string(x) + ", int " + std::to_string(y) + ", int 12\n";
    probe("    SCREEN int 12, int 1, int 32001, int 32001\n" + pset + spinthenfail, "", repaintprobe::look);
    EXPECT_NE(repaintprobe::before, repaintprobe::spoilt);
    EXPECT_EQ(repaintprobe::after, repaintprobe::before);
}

// The foreground palette message realises the program's palette and has the
// window repainted when entries changed; without a palette it does nothing.
struct paletteprobe {
    static bool havepalette, invalid;
    static LRESULT changed;
    static void look(const char*, const char*) {
        havepalette = graphics.myhpalette != nullptr;
        // Another palette takes the system palette's free entries meanwhile.
        PALETTEENTRY other[236];
        for (int i = 0; i < 236; ++i) other[i] = PALETTEENTRY{BYTE(i), BYTE(255 - i), BYTE(i * 7), PC_NOCOLLAPSE};
        HPALETTE intruder = CreatePalette(other);
        HDC mem = CreateCompatibleDC(graphics.DChwnd);
        SelectPalette(mem, intruder, false);
        RealizePalette(mem);
        if (graphics.myhpalette) UnrealizeObject(graphics.myhpalette);  // mapped afresh at the next realisation
        ValidateRect(graphics.savehWnd, nullptr);
        changed = ::WNDPROC(graphics.savehWnd, WM_QUERYNEWPALETTE, 0, 0);
        RECT r;
        invalid = GetUpdateRect(graphics.savehWnd, &r, false);
        DeleteDC(mem);
        DeleteObject(intruder);
    }
};
bool paletteprobe::havepalette = false, paletteprobe::invalid = false;
LRESULT paletteprobe::changed = -1;

TEST(Palette, QueryNewPaletteRealisesTheProgramsPalette) {
    probe("    SCREEN int 12, int 1, int 32001, int 32001\n" + std::string(spinthenfail), "", paletteprobe::look);
    ASSERT_TRUE(paletteprobe::havepalette);
    EXPECT_GT(paletteprobe::changed, 0);
    EXPECT_TRUE(paletteprobe::invalid);

    probe(spinthenfail, "", paletteprobe::look);
    EXPECT_FALSE(paletteprobe::havepalette);
    EXPECT_EQ(paletteprobe::changed, 0);
    EXPECT_FALSE(paletteprobe::invalid);
}

TEST(Close, CloseBoxStopsBeforeTheNextStatement) {
    // The close command is taken by the pump before statement 7; that
    // statement, already under way, completes, and the program stops.
    auto s = runscript(spin, "statements 6\nsyscommand close\n");
    EXPECT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[1], 4);  // LET as statements 1, 3, 5 and 7
}

TEST(Close, CloseRequestEndsTheRunThroughTheQuitMessage) {
    std::string shot = tempdir() + "/shot.png";
    auto s = runscript(std::string("    PRINT lit \"shown\"\n") + spin, "statements 6\nclose\n", {"--screenshot", shot});
    EXPECT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(s.screen.substr(0, 6), "shown\n");
    EXPECT_EQ(readtext(shot).substr(1, 3), "PNG");  // taken while the window was being destroyed
}

// ON PAINT: the handler runs before the next statement once the window
// needs painting, and the interrupted program's state comes back.
struct paintprobe {
    static int runs;
    static COLORREF text, back;
    static POINT pos;
    static void hook(const char*, const char*) {
        runs = values.runtimeintvars[2];
        text = GetTextColor(graphics.DChwnd);
        back = GetBkColor(graphics.DChwnd);
        pos = GetCurrentPosition(graphics.DChwnd);
    }
};
int paintprobe::runs = 0;
COLORREF paintprobe::text = 0, paintprobe::back = 0;
POINT paintprobe::pos;

TEST(OnPaint, ExposeRunsTheHandlerAndRestoresTheProgramState) {
    std::string dir = tempdir();
    std::string prog = dir + "/prog";
    writeimage(assemble("    ONPAINT handler\n"
                        "    COLOR int 7, int 0\n"
                        "    FOR int 1, int 30, int 1, ivar 3, out\n"
                        "    LET { + int t0 ivar 1, int 1 } itemp 0, ivar 1\n"
                        "    NEXT\n"
                        "out:\n"
                        "    RETURN\n"  // a stopping error: its box lets the test look
                        "handler:\n"
                        "    LET ivar 1, ivar 0\n"
                        "    LET { + int t0 ivar 2, int 1 } itemp 0, ivar 2\n"
                        "    COLOR int 14, int 1\n"
                        "    RETURN\n"),
               prog);
    std::string ev = writetext(dir + "/ev", "statements 8\nexpose\n");
    resetprocess();
    std::string a1 = "--headless", a2 = "--events", a4 = prog;
    char* argv[] = {a1.data(), a1.data(), a2.data(), ev.data(), a4.data(), nullptr};
    RunResult r = runcall([&] {
        messageboxhook = paintprobe::hook;
        wkvmain(5, argv);
    });
    EXPECT_EQ(r.exitcode, 526);
    EXPECT_EQ(paintprobe::runs, 1);
    // Statements 1-8: ONPAINT, COLOR, FOR, LET, NEXT, LET, NEXT, LET; the
    // handler ran before statement 9 and saw three passes.
    EXPECT_EQ(values.runtimeintvars[0], 3);
    EXPECT_EQ(paintprobe::text, setrgbcolor(7));
    EXPECT_EQ(paintprobe::back, setrgbcolor(0));
    EXPECT_EQ(console.forergb, setrgbcolor(14));  // the handler's COLOR stays for later statements
    EXPECT_EQ(paintprobe::pos.x, 0);
    EXPECT_EQ(paintprobe::pos.y, 1);      // one pixel below the saved point
    EXPECT_EQ(shell.paintflag, 0);
}

TEST(OnPaint, NoHandlerRunWithoutExposeAndNoneBeforeOnPaint) {
    auto s = runscript("    LET int 0, ivar 2\n    ONPAINT handler\n" + std::string(spin) +
                           "handler:\n    LET { + int t0 ivar 2, int 1 } itemp 0, ivar 2\n    RETURN\n",
                       "statements 10\nsyscommand close\n");
    EXPECT_EQ(values.runtimeintvars[2], 0);
    auto t = runscript("    LET int 0, ivar 2\n    ONPAINT handler\n" + std::string(spin) +
                           "handler:\n    LET { + int t0 ivar 2, int 1 } itemp 0, ivar 2\n    RETURN\n",
                       "statements 10\nexpose\nstatements 10\nexpose\nstatements 10\nsyscommand close\n");
    EXPECT_EQ(values.runtimeintvars[2], 2);
}

TEST(OnPaint, FullGosubStackLeavesNoRoomForTheHandler) {
    // Fifty nested GOSUBs fill the stack: the repaint request is dropped
    // instead of pushing the handler's marker past the stack's end.
    auto s = runscript("    ONPAINT handler\n"
                       "deeper:\n"
                       "    IF { < int t0 ivar 1, int 50 } itemp 0, full\n"
                       "    LET { + int t0 ivar 1, int 1 } itemp 0, ivar 1\n"
                       "    GOSUB deeper\n"
                       "full:\n"
                       "    GOTO full\n"
                       "handler:\n"
                       "    LET { + int t0 ivar 2, int 1 } itemp 0, ivar 2\n"
                       "    RETURN\n",
                       "statements 400\nexpose\nstatements 50\nsyscommand close\n");
    EXPECT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(core.runtimegosubp, 50);
    EXPECT_EQ(values.runtimeintvars[2], 0);
    EXPECT_EQ(shell.paintflag, 0);
}

TEST(Errors, RunTimeErrorBoxAndExitCode) {
    auto s = runscript("    RETURN\n", "");
    ASSERT_EQ(s.result.messages.size(), 1u);
    EXPECT_EQ(s.result.messages[0], "Runtime Error:  runtime error 526 at 1");
    EXPECT_EQ(s.result.exitcode, 526);
}

}  // namespace
