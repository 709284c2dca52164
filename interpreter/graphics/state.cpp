// The graphics subsystem's globals, with their start-up values.
#include "graphics/graphics.h"

int16_t screenmode = 0;
int16_t fakemode = 12;
int16_t backflag = 0;
int16_t ymult = 0;
int16_t imybitx = 640, imybity = 200;
float faspect = 1.0f;
int16_t bitready = 0;

plat::HDC DChwnd = nullptr;
plat::HDC bitmaphandle = nullptr;
plat::HBITMAP hBitmap = nullptr;
plat::HPEN mypen = nullptr;
plat::HBRUSH mybrush = nullptr;
plat::HPALETTE myhpalette = nullptr;
int16_t palettetype = 16;

int32_t topcolorf = 15, topcolorb = 31;
uint32_t backrgb = 0, forergb = 0;
int16_t totalxbits = 0, totalybits = 0;
int16_t windowleft = 0, windowtop = 0;

plat::HFONT basicfonta[maxfonts] = {};
int16_t topfont = 10;
int16_t fontindex = 0;
