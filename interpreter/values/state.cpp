// The values subsystem's state (values/state.h).
#include "values/state.h"

valuesstate values;
