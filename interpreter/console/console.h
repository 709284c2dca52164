// The text console: the character screen kept in memory and drawn in the
// window, colours, keyboard and line input, number output, PRINT USING,
// PRINT and its companions, and the printer channel.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// ---- screen state -------------------------------------------------------------
extern int16_t currentcol, currentrow;                  // the cursor
extern int16_t leftcol, toprow, rightcol, bottomrow;    // visible part of the 80 x 25 screen
extern int16_t imincol, iminrow, imaxcol, imaxrow;      // the scroll area
extern int16_t pendingscroll;                           // 2 after a wrap, else 0
extern int16_t charxsize, charysize;                    // character cell in pixels
extern uint8_t windowname[30];                          // window title from the image
extern int16_t attribute;                               // text attribute (7)
extern uint8_t backdisplay[26][81];                     // characters, [row][column]
extern uint16_t backcolor[26][81];                      // colour pairs
extern int16_t iwantcaretyesno, icaretonoff;

// ---- printer channel ------------------------------------------------------------
extern int16_t cprinterflag;   // 1 while PRINT goes to the printer
extern int16_t pcurrentcol;    // printer column

// ---- PRINT USING state ----------------------------------------------------------
extern int16_t usingp;         // position in the active format, 0 = none
extern char usingformat[258];  // the active format (the Parts call it "using")

// ---- writers ----------------------------------------------------------------------
void cprint2(uint8_t c);
void printstring(int32_t len, const char* s);
void docrlf(int bottom);

// ---- colours ------------------------------------------------------------------------
// Drawing colour of colour number n (text, pens, brushes, fills).
uint32_t setrgbcolor(int32_t n);
// Palette entry (red, green, blue, flags bytes) of colour number n in a mode.
uint32_t getrgbcolor(int32_t n, int mode);

// ---- clearing --------------------------------------------------------------------------
void cls();                 // the whole screen, buttons removed, cursor home
void bitcls(plat::HDC dc);  // the drawing surface (or the buffers), not the window

// ---- statements ---------------------------------------------------------------------
// PRINT items (0xC8, 0xCE, 0xD1): type and number are the item's reference.
void rtprint(int op, int type, double value, const char* text, int32_t len, uint16_t number);
void rtcolor(double value, int background, int op);
void rtlocate(int row, int col, int cursor);
void proccls(int op);
void rtscrollarea(int op);
void rtprintu(int op);
void rtprintuc(int op);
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
