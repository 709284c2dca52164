// The console's state (console/state.h).
#include "console/state.h"

consolestate console;
