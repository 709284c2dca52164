// Graphics: screen modes and the drawing surface, drawing primitives, image
// GET and PUT, fonts and the palette.
#pragma once

#include <cstdint>

#include "platform/platform.h"

extern int16_t screenmode;  // 0 text; 2, 8, 9, 12 cell modes; 1000 pixel mode
extern int16_t backflag;    // 0 text, 1 off-screen bitmap, 2 ON PAINT repainted
extern int16_t ymult;

// The drawing surface: the area in device pixels and, with backflag 1, the
// memory device context holding the off-screen bitmap.
extern int16_t imybitx, imybity;
extern plat::HDC bitmaphandle;
extern plat::HBITMAP hBitmap;
extern plat::HPEN mypen;      // solid pen in the foreground colour, once made
extern plat::HBRUSH mybrush;  // solid brush in the foreground colour
extern int32_t topcolorf, topcolorb;  // highest colour numbers COLOR accepts

// The logical palette: palettetype 0 means none is built.
extern plat::HPALETTE myhpalette;
extern int16_t palettetype;

// Font slots: 0 the screen font, 1 to 10 the program's fonts.
constexpr int maxfontslots = 11;
extern plat::HFONT basicfonta[maxfontslots];
extern int16_t fontindex, topfont;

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
