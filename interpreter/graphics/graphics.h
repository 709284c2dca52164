// Graphics: screen modes and the drawing surface, drawing primitives, image
// GET and PUT, fonts and the palette.
#pragma once

#include <cstdint>

#include "graphics/state.h"
#include "platform/platform.h"

// The client geometry of the last size and move messages is the shell's
// (shell.h); the current colours forergb and backrgb are the console's
// (console.h).

// ---- fonts --------------------------------------------------------------------------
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
