// The window shell's state (shell/state.h).
#include "shell/state.h"

shellstate shell;
