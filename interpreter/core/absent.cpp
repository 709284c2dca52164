// Statements and functions whose subsystems are not built yet.
//
// This file is the one list of what is still absent. Each stub stops the run
// with an internal message naming the statement or function (not error 999,
// which means "not an opcode"). A subsystem that lands deletes its section.

#include <cstdio>

#include "console/console.h"
#include "core/core.h"
#include "expr/expr.h"
#include "files/files.h"
#include "graphics/graphics.h"
#include "shell/shell.h"
#include "values/values.h"

// ==== built-in functions (numeric and string) =================================
double rtfint(int) { absent("INT"); }
double rtffix(int) { absent("FIX"); }
double rtfabs(int) { absent("ABS"); }
double rtfsin(int) { absent("SIN"); }
double rtfcos(int) { absent("COS"); }
double rtftan(int) { absent("TAN"); }
double rtfatn(int) { absent("ATN"); }
double rtfrnd(int) { absent("RND"); }
double rtftimer(int) { absent("TIMER"); }
double rtfostype(int) { absent("the operating-system type function"); }
double rtfasc(int) { absent("ASC"); }
double rtflen(int) { absent("LEN"); }
double rtfval(int) { absent("VAL"); }
double rtfinstr(int) { absent("INSTR"); }
int32_t rtfchr(int, char*) { absent("CHR$"); }
int32_t rtfright(int, char*) { absent("RIGHT$"); }
int32_t rtfleft(int, char*) { absent("LEFT$"); }
int32_t rtfmid(int, char*) { absent("MID$"); }
int32_t rtfstr(int, char*) { absent("STR$"); }
int32_t rtfstring(int, char*) { absent("STRING$"); }
int32_t rtfspace(int, char*) { absent("SPACE$"); }
int32_t rtftime(int, char*) { absent("TIME$"); }
int32_t rtfdate(int, char*) { absent("DATE$"); }
int32_t rtfucase(int, char*) { absent("UCASE$"); }
void rtsmid(const char*, int32_t) { absent("the MID$ statement"); }
void rtrandomize(int) { absent("RANDOMIZE"); }

// ==== DATA / READ ===============================================================
void rtfread(int) { absent("READ"); }

// ==== text console =================================================================
void cprint2(uint8_t) { absent("console output"); }
void printstring(int32_t, const char*) { absent("console output"); }
void docrlf(int) { absent("console output"); }
void rtprint(int, int, double, const char*, int32_t, uint16_t) { absent("PRINT"); }
void rtcolor(double, int, int) { absent("COLOR"); }
void rtlocate(int, int, int) { absent("LOCATE"); }
void proccls(int) { absent("CLS"); }
void rtscrollarea(int) { absent("the scroll-area statement"); }
void rtprintu(int) { absent("PRINT USING"); }
void rtprintuc(int) { absent("PRINT USING"); }
int32_t rtinputstring(char*, int) { absent("INPUT"); }
double rtfcsrlin(int) { absent("CSRLIN"); }
double rtfpos(int) { absent("POS"); }
int32_t rtfinkey(int, char*) { absent("INKEY$"); }
int32_t rtftab(int, char*) { absent("TAB"); }
int32_t measuretext(const char*, int32_t) { absent("the text-width function"); }
// Colours and clearing for the graphics modes (provisional until the console
// lands): the drawing-colour and palette-entry tables, and the clear of the
// drawing surface.
static const uint8_t defaultindex[16] = {0, 4, 2, 6, 1, 5, 3, 7, 12, 16, 14, 18, 13, 17, 15, 19};
uint32_t setrgbcolor(int32_t n) {
    if (screenmode == 2) return plat::PALETTEINDEX(n > 0 ? (myhpalette ? 15 : 19) : 0);
    if (myhpalette) return plat::PALETTEINDEX(uint16_t(n));
    return n >= 0 && n < 16 ? plat::PALETTEINDEX(defaultindex[n]) : 0;
}
uint32_t getrgbcolor(int32_t n, int mode) {
    static const uint8_t table[16][3] = {{0, 0, 0}, {0, 0, 0xC0}, {0, 0xC0, 0}, {0, 0xC0, 0xC0}, {0xC0, 0, 0},
        {0xC0, 0, 0xC0}, {0xC0, 0xC0, 0}, {0xC0, 0xC0, 0xC0}, {0x60, 0x60, 0x60}, {0, 0, 0xFF}, {0, 0xFF, 0},
        {0, 0xFF, 0xFF}, {0xFF, 0, 0}, {0xFF, 0, 0xFF}, {0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF}};
    static const uint8_t base9[16][3] = {{0, 0, 0}, {0, 0, 0x80}, {0, 0x80, 0}, {0, 0x80, 0x80}, {0x80, 0, 0},
        {0x80, 0, 0x80}, {0x80, 0x80, 0}, {0x80, 0x80, 0x80}, {0x60, 0x60, 0x60}, {0, 0, 0xC0}, {0, 0xC0, 0},
        {0, 0xC0, 0xC0}, {0xC0, 0, 0}, {0xC0, 0, 0xC0}, {0xC0, 0xC0, 0}, {0xC0, 0xC0, 0xC0}};
    if (mode == 9) {
        const uint8_t* b = base9[uint32_t(n) & 15];
        int step = n < 16 ? 0 : n < 32 ? 0x28 : n < 48 ? 0x10 : 0x3F;
        uint32_t c = 0x01000000u;
        for (int i = 0; i < 3; ++i) c |= uint32_t(b[i] ? b[i] + step : 0) << (8 * i);
        return c;
    }
    const uint8_t* t = table[uint32_t(n) & 15];
    return 0x01000000u | t[0] | t[1] << 8 | uint32_t(t[2]) << 16;
}
void bitcls(plat::HDC dc) {
    if (backflag != 1) return;
    plat::HBRUSH b = plat::CreateSolidBrush(setrgbcolor(0));
    plat::FillRect(dc, plat::RECT{0, 0, imybitx, imybity}, b);
    plat::DeleteObject(b);
}
void cls() {
    bitcls(bitmaphandle);
    if (backflag == 1) {
        plat::BitBlt(DChwnd, 0, 0, imybitx, imybity, bitmaphandle, 0, 0, plat::SRCCOPY);
    } else if (backflag == 2) {
        plat::HBRUSH b = plat::CreateSolidBrush(setrgbcolor(0));
        plat::FillRect(DChwnd, plat::RECT{0, 0, imybitx, imybity}, b);
        plat::DeleteObject(b);
    }
    currentcol = currentrow = screenmode >= 1000 ? 0 : 1;
}

// ==== files and serial ports ========================================================
void initfcbs() {}       // nothing to mark while no file can be opened
void closeallfiles() {}  // likewise
void rtfprint(int, int, float, const char*, int32_t, uint16_t) { absent("PRINT #"); }
void rtfwrite(int, int, float, const char*, int32_t, uint16_t) { absent("WRITE #"); }
void putsbuffer(int, uint16_t, int32_t, const char*, int32_t) { absent("the FIELD assignment"); }
void rtopen(int) { absent("OPEN"); }
void rtclose(int) { absent("CLOSE"); }
void rtfield(int) { absent("FIELD"); }
void rtget(int) { absent("GET #"); }
void rtput(int) { absent("PUT #"); }
void rtfinput(int) { absent("INPUT #"); }
void rtflineinput(int) { absent("LINE INPUT #"); }
void rtfilestuff(int) { absent("MKDIR, RMDIR and KILL"); }
void rtsetcom(int) { absent("the serial port settings statement"); }
double rtfeof(int) { absent("EOF and LOC"); }
double rtfcomstat(int) { absent("the serial port status function"); }
int32_t rtfdir(int, char*) { absent("DIR$"); }
int32_t rtfinputd(int, char*) { absent("INPUT$"); }

// ==== buttons, menus, mouse ===============================================================
void rtcbutton(int) { absent("the button statement"); }
void rtbutton(int) { absent("the button statements"); }
void rtmainmenu(int) { absent("the menu-bar statement"); }
void rtaddsubmenu(int) { absent("the menu-item statement"); }
void rtmenuitem(int) { absent("the menu-item statements"); }
double rtfmouseon(int) { absent("the mouse functions"); }
double rtfmousex(int) { absent("the mouse functions"); }
double rtfmousey(int) { absent("the mouse functions"); }
double rtfmouseb(int) { absent("the mouse functions"); }

// ==== window shell (provisional until the shell lands) =========================================
// No window yet: no messages to pump, nothing held to release, message boxes
// go to standard error as "CAPTION: TEXT", and beeps are silent.
plat::HWND savehWnd = nullptr;
int16_t focus = 0;
int16_t messagecheck() { return 0; }
void setspecialsystemmenu(plat::HWND) {}
void clearspecialsystemmenu(plat::HWND) {}
void dosetfocus(plat::HWND) { focus = 1; }
void cleanup() {}
void messagebox(const char* caption, const char* text) { std::fprintf(stderr, "%s: %s\n", caption, text); }
void messagebeep() {}
void proconpaint(int) { absent("ON PAINT"); }
