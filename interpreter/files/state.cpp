// The files subsystem's globals.
#include "files/files.h"

int16_t currentfile = 0;
