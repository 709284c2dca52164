// The files subsystem's globals.
#include "files/files.h"

int16_t currentfile = 0;
int16_t maxfcb = fcbcount;
fcblayout fcbs[fcbcount];
