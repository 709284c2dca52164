// The graphics subsystem's globals.
#include "graphics/graphics.h"

int16_t screenmode = 0;
int16_t backflag = 0;
int16_t ymult = 0;
