// Argument references of the built-in functions.
#include <algorithm>
#include <cmath>

#include "core/bytecode.h"
#include "expr/functions.h"
#include "values/values.h"

void readargument(argumentlayout& a, char* buf) {
    a = argumentlayout{};
    a.kind = readbyte();
    a.number = readword();
    buf[0] = 0;
    getdata(a.kind, a.number, &a.value, buf, &a.len, &a.element);
    a.len = std::clamp(a.len, int32_t(0), int32_t(maxstringlen));
    buf[a.len] = 0;
}

double numberargument(int* kind) {
    char buf[stringbufsize];
    argumentlayout a;
    readargument(a, buf);
    if (kind) *kind = a.kind;
    return a.value;
}

int32_t stringargument(char* buf) {
    argumentlayout a;
    readargument(a, buf);
    return a.len;
}

int32_t tocount(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return int32_t(x);
}
