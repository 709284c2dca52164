// Graphics: screen modes and the drawing surface, drawing primitives, image
// GET and PUT, fonts and the palette.
#pragma once

#include <cstdint>

extern int16_t screenmode;  // 0 text; 2, 8, 9, 12 cell modes; 1000 pixel mode
extern int16_t backflag;    // 0 text, 1 off-screen bitmap, 2 ON PAINT repainted
extern int16_t ymult;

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
