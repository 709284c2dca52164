// The state of the expressions and built-in functions (expr/state.h).
#include "expr/state.h"

exprstate expression;
