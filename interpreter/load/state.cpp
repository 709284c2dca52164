// The loader's state (load/state.h).
#include "load/state.h"

loadstate load;
