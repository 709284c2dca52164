// The window shell's globals.
#include "shell/shell.h"

int16_t messagecheckcount = 100;
int16_t paintflag = 0;
uint32_t paintaddress = 0;
int16_t buttoncount = 0;
int16_t mousestate = 0;
plat::HWND savehWnd = nullptr;
plat::HDC DChwnd = nullptr;
int16_t focus = 0;
uint8_t kbbuf[kbbufsize];
int16_t kbinpos = 0, kboutpos = 0, kbcount = 0;
buttonlayout mybuttons[maxbuttons];
