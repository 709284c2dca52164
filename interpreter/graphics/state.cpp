// The graphics subsystem's state (graphics/state.h).
#include "graphics/state.h"

graphicsstate graphics;
