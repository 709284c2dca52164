// Graphics: screen modes and the drawing surface, drawing primitives, image
// GET and PUT, fonts and the palette.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The window's device context DChwnd, the main window and the client
// geometry of the last size and move messages are the shell's (shell.h); the
// current colours forergb and backrgb are the console's (console.h).

// ---- screen mode and drawing surface -------------------------------------------
extern int16_t screenmode;  // 0 text; 2, 8, 9, 12 cell modes; 1000 pixel mode
extern int16_t fakemode;    // mode 1000: the fixed mode (8, 9, 12) whose colour rules it follows
extern int16_t backflag;    // 0 text, 1 off-screen bitmap, 2 ON PAINT repainted
extern int16_t ymult;       // program y values are shifted left by this (0 or 1)
extern int16_t imybitx, imybity;  // drawing area (client area, bitmap size)
extern float faspect;             // default CIRCLE aspect

extern plat::HDC bitmaphandle;    // memory context holding hBitmap (backflag 1)
extern plat::HBITMAP hBitmap;     // the off-screen bitmap
extern plat::HPEN mypen;          // solid pen, width 1, foreground colour
extern plat::HBRUSH mybrush;      // solid brush, foreground colour
extern plat::HPALETTE myhpalette; // the logical palette, or null
extern int16_t palettetype;       // 0: no logical palette on SCREEN

extern int32_t topcolorf, topcolorb;   // highest colour numbers COLOR accepts

// ---- fonts --------------------------------------------------------------------------
constexpr int maxfontslots = 11;          // slots 0 (screen font) to 10
extern plat::HFONT basicfonta[maxfontslots];
extern int16_t topfont;                   // highest font number (10)
extern int16_t fontindex;                 // selected slot

// Loads the graphics font of the fixed modes into slot 0 (height 14 or 16).
void makegraphicsfont(int height);

// ---- palette ------------------------------------------------------------------------
// Builds the 16-entry logical palette for mode (and fakemode), selects and
// realises it in the window.
void setpalettemode0(int mode, int fake);
// Unrealises, deselects and deletes the logical palette (if any).
void droppalette();

// Deletes the off-screen bitmap and its context (ON PAINT, SCREEN, cleanup).
void deletebitmap();

// ---- statements and functions ----------------------------------------------------------
void rtscreen(int op);
void rtline(int op);
void rtcircle(int op);
void rtpaint(int op);
void rtpset(int op);
void rtgetg(int op);
void rtputg(int op);
void rtposition(int op);
void rtcreatefont(int op);
void rtselectfont(int op);
void rtpalette(int op);

double rtfpoint(int token);
double rtfpoint1(int token);
double rtffont(int token);
double rtfsystem(int token);  // double result
int32_t rtffontd(int token, char* buf);
