// Counts and positions taken from the built-in functions' arguments.
#include <cmath>
#include <cstdint>

#include "expr/functions.h"

int32_t tocount(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return int32_t(x);
}
