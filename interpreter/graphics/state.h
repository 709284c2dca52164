// The state of the graphics subsystem: the screen mode, the drawing surface
// and its tools (the main window and its device context among them), the
// palette and the fonts. One instance, `graphics`; its
// default member initializers are the start state of a process.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr int maxfontslots = 11;  // font slots 0 (the screen font) to 10

struct graphicsstate {
    plat::HWND savehWnd = nullptr;  // the main window (created by the shell)
    plat::HDC DChwnd = nullptr;     // the main window's own device context, kept for the whole run
    int16_t screenmode = 0;  // 0 text; 2, 8, 9, 12 cell modes; 1000 pixel mode
    int16_t fakemode = 12;   // mode 1000: the fixed mode (8, 9, 12) whose colour rules it follows
    int16_t backflag = 0;    // how the window is repainted: 0 from the text buffers, 1 from the off-screen bitmap, 2 by the ON PAINT handler
    int16_t ymult = 0;       // program y values are shifted left by this (0 or 1)
    int16_t imybitx = 640;   // drawing area width (client area, bitmap size)
    int16_t imybity = 400;   // drawing area height
    float faspect = 1.0f;    // default aspect ratio of CIRCLE

    plat::HDC bitmaphandle = nullptr;   // memory context holding hBitmap (backflag 1)
    plat::HBITMAP hBitmap = nullptr;    // the off-screen bitmap
    plat::HPEN mypen = nullptr;         // solid pen, width 1, foreground colour
    plat::HBRUSH mybrush = nullptr;     // solid brush, foreground colour
    plat::HPALETTE myhpalette = nullptr;  // the logical palette, or null
    int16_t palettetype = 16;             // 0: no logical palette on SCREEN

    int32_t topcolorf = 15;  // highest foreground colour number COLOR accepts
    int32_t topcolorb = 31;  // highest background colour number COLOR accepts

    plat::HFONT basicfonta[maxfontslots] = {};  // the fonts of the slots
    int16_t topfont = 10;                       // highest font number
    int16_t fontindex = 0;                      // the selected slot

    bool operator==(const graphicsstate&) const = default;
};
extern graphicsstate graphics;
