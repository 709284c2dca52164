// The graphics subsystem's globals, with their start-up values.
#include "graphics/graphics.h"

int16_t screenmode = 0;
int16_t fakemode = 12;
int16_t backflag = 0;
int16_t ymult = 0;
int16_t imybitx = 640, imybity = 400;
float faspect = 1.0f;
plat::HDC bitmaphandle = nullptr;
plat::HBITMAP hBitmap = nullptr;
plat::HPEN mypen = nullptr;
plat::HBRUSH mybrush = nullptr;
int32_t topcolorf = 15, topcolorb = 31;
plat::HPALETTE myhpalette = nullptr;
int16_t palettetype = 16;
plat::HFONT basicfonta[maxfontslots] = {};
int16_t fontindex = 0, topfont = 10;
