// The window shell's globals.
#include "shell/shell.h"

int16_t messagecheckcount = 100;
int16_t paintflag = 0;
uint32_t paintaddress = 0;
int16_t buttoncount = 0;
int16_t mousestate = 0;
