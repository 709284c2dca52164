// The files subsystem's state (files/state.h).
#include "files/state.h"

filesstate files;
