// The text console: the character screen kept in memory and drawn in the
// window, colours, keyboard and line input, number output, PRINT USING,
// PRINT and its companions, and the printer channel.
#pragma once

#include <cstdint>

#include "console/state.h"
#include "platform/platform.h"

// ---- colours ------------------------------------------------------------------------
// Colour number -> colour reference for drawing (palette index or explicit).
uint32_t setrgbcolor(int32_t n);
// Colour number -> palette entry (red low byte, then green, blue, flags) for
// building and animating the logical palette.
uint32_t getrgbcolor(int32_t n, int mode);
// Colour number -> explicit RGB value (button colours).
uint32_t getrealrgb(int32_t n);

// ---- printer channel ------------------------------------------------------------
// Sends one byte to the printer, unchanged.
void PPRINT(uint8_t c);
// Where the printer's bytes go: "FILE" appends to a file, "|COMMAND" pipes
// them to a command started at the first byte. An empty spec chooses the
// default: the program's file name with the extension .prn, in the current
// directory. Takes effect for the next byte; an open sink is closed first.
void setprinter(const char* spec, const char* programpath);
// Flushes and closes the printer sink (idempotent; also run at process
// exit). False when its last bytes could not be written, or when the
// command it pipes to ended with a failure.
bool closeprinter();

// ---- writers ----------------------------------------------------------------------
// Writes one character at the cursor (control characters move it) in the
// current colours; cprint is the same operation under its other name.
void cprint2(uint8_t c);
inline void cprint(uint8_t c) { cprint2(c); }
void printstring(int32_t len, const char* s);
void docrlf(int bottom);
// Paints rows top..bottom, columns left..right of the buffers into dc.
void redraw(int top, int bottom, plat::HDC dc, int left, int right);
void cls();
void bitcls(plat::HDC dc);
void locate();
void setcursor(int f);
// Top-left pixel of the cursor in the window.
int cursorx();
int cursory();

// ---- number output ----------------------------------------------------------------
// PRINT forms of numbers: a space before a value >= 0, the digits, a space
// after. numbertext writes the form into out (at least 40 bytes) and returns
// its length; kind 0 integer ("%d"), 1 long ("%ld"), 2 single ("%10.7g"
// without spaces). Shared with PRINT # to files.
int numbertext(char* out, int kind, double value);
void printinteger(int32_t value, int flag);
void printfloat(float value);
// One number into one PRINT USING field of L characters (W digit width, N
// decimals, K commas).
void printuinteger(float value, int W, int N, int K, const char* field, int L);
// The print zone a comma moves to from column col: 15, 29, 43, 57 or 71,
// the first not less than col; 0 when col is past 71.
inline int nextzone(int col) {
    for (int z = 15; z <= 71; z += 14)
        if (z >= col) return z;
    return 0;
}

// ---- statements ---------------------------------------------------------------------
// PRINT items (0xC8, 0xCE, 0xD1): type and number are the item's reference.
void rtprint(int op, int type, double value, const char* text, int32_t len, uint16_t number);
void rtcolor(double value, int background, int op);
void rtlocate(int row, int col, int cursor);
void proccls(int op);
void rtscrollarea(int op);
void rtprintu(int op);
void rtprintuc(int op);
// Waits for one key for the line editor.
int getonechar();
// Called while the key wait finds the ring empty, before it runs the message
// pump: lets an in-process driver type keys into the ring. None by default.
extern void (*keyfeedhook)();
// The line editor: fills buffer (at least 258 bytes) and returns the length;
// stype 1 for a string target, 0 for a number.
int32_t rtinputstring(char* buffer, int stype);

// Width in pixels of a string drawn in the window's current font (the
// text-width function).
int32_t measuretext(const char* s, int32_t len);

// ---- functions ------------------------------------------------------------------------
double rtfcsrlin(int token);
double rtfpos(int token);
int32_t rtfinkey(int token, char* buf);
int32_t rtftab(int token, char* buf);
