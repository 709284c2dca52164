// The window shell's globals.
#include "shell/shell.h"

plat::HWND savehWnd = nullptr;
plat::HDC DChwnd = nullptr;
plat::HMENU mysystemmenu = nullptr;
char estring[4096];
int16_t systemysize = 16;
int16_t systemxsize = 8;
int16_t bitready = 0;

int16_t messagecheckcount = 100;
int16_t paintflag = 0;
uint32_t paintaddress = 0;
uint64_t pumpcalls = 0;
uint64_t pumpnext = 0;
uint32_t pumpgrant = 0;

uint8_t kbbuf[kbbufsize];
int16_t kbinpos = 0, kboutpos = 0, kbcount = 0;

int16_t mousex = 0, mousey = 0;
int16_t mousebstate = 0;
int16_t mousestate = 0;
int16_t focus = 0;
uint16_t totalxbits = 0, totalybits = 0;
int16_t windowleft = 0, windowtop = 0;

buttonlayout mybuttons[maxbuttons];
int16_t buttoncount = 0;
plat::HMENU mymainmenu = nullptr;

runoptions options;
