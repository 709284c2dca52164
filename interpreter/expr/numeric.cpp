// The numeric functions: INT, FIX, ABS, SIN, COS, TAN, ATN, RND and
// RANDOMIZE, TIMER and the operating-system type; decimal text to numbers.
//
// The host's maths library reports nothing through a hook, so the
// trigonometric functions find their error kinds themselves and report them
// through matherr:
//   5 total loss   |x| >= pi x 2^52 (neighbouring doubles lie 2 radians
//                  apart) or an infinite x; the result is 0
//   6 partial loss |x| >= pi x 2^26 (fewer than half the argument's bits are
//                  left for the angle); the computed result is kept
// When the error is trapped the function delivers that result. Sine, cosine
// and tangent of a double meet no domain error, singularity, overflow or
// underflow; ATN reports nothing.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "values/bytecode.h"
#include "core/core.h"
#include "expr/expr.h"
#include "expr/functions.h"
#include "values/values.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double totallossat = pi * 4503599627370496.0;  // pi x 2^52
constexpr double partiallossat = pi * 67108864.0;        // pi x 2^26

// The PC's time-of-day counter advances 1193180 / 65536 times a second.
constexpr double tickspersecond = 1193180.0 / 65536.0;

inline double single(double x) { return tosingle(x); }

}  // namespace

// ---- numbers ------------------------------------------------------------------------

double intpart(double arg) {
    double x = single(arg);
    if (x < 0 && x != std::trunc(x)) x -= 1;
    if (x >= 0) x += 0.0000001;
    return toint16(x);
}

double fixpart(double arg) {
    double x = single(arg);
    if (x >= 0) x += 0.0000001;
    return toint16(x);
}

double randomnext() {
    expression.randomseed = expression.randomseed * 22695477u + 1u;
    uint32_t r = (expression.randomseed >> 16) & 0x7FFF;
    return single(r / 32767.0);
}

double checkedtrig(char which, double x) {
    double r = which == 's' ? std::sin(x) : which == 'c' ? std::cos(x) : std::tan(x);
    double magnitude = std::fabs(x);
    if (magnitude >= totallossat) {  // also infinity
        matherr(5);
        return 0;
    }
    if (magnitude >= partiallossat) matherr(6);
    return r;
}

// ---- decimal text ----------------------------------------------------------------------

namespace {

inline bool isdigitbyte(char c) { return c >= '0' && c <= '9'; }
inline bool isspacebyte(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

double decimalvalue(const char* s, int32_t len) {
    // Copy exactly the part that fits the number's form, then let strtod
    // convert it (it alone rounds correctly); strtod on the raw text would
    // also accept hexadecimal, INF and NAN.
    // The copy never outgrows its source: the exponent is rewritten with
    // at most as many digits as it had.
    char text[stringbufsize + 16];
    if (len > maxstringlen) len = maxstringlen;
    int32_t i = 0, n = 0;
    while (i < len && isspacebyte(s[i])) ++i;
    if (i < len && (s[i] == '+' || s[i] == '-')) text[n++] = s[i++];
    int32_t digits = 0;
    while (i < len && isdigitbyte(s[i])) text[n++] = s[i++], ++digits;
    if (i < len && s[i] == '.') {
        text[n++] = s[i++];
        while (i < len && isdigitbyte(s[i])) text[n++] = s[i++], ++digits;
    }
    if (digits == 0) return 0;
    if (i < len && (s[i] == 'e' || s[i] == 'E')) {
        int32_t j = i + 1;
        if (j < len && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < len && isdigitbyte(s[j])) {
            text[n++] = 'e';
            if (s[i + 1] == '-') text[n++] = '-';
            // Very long exponents saturate; 9999 is beyond every double.
            int32_t e = 0;
            while (j < len && isdigitbyte(s[j])) {
                if (e < 9999) e = e * 10 + (s[j] - '0');
                ++j;
            }
            if (e > 9999) e = 9999;
            char* p = text + n;
            int k = 0;
            char rev[5];
            do rev[k++] = char('0' + e % 10), e /= 10; while (e);
            while (k) *p++ = rev[--k];
            n = int32_t(p - text);
        }
    }
    text[n] = 0;
    return std::strtod(text, nullptr);
}

int32_t decimallong(const char* s, int32_t len) {
    int32_t i = 0;
    while (i < len && isspacebyte(s[i])) ++i;
    bool negative = false;
    if (i < len && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    uint32_t v = 0;  // the low 32 bits of a value of any length
    while (i < len && isdigitbyte(s[i])) v = v * 10u + uint32_t(s[i++] - '0');
    if (negative) v = 0u - v;
    return int32_t(v);
}

// ---- the functions ----------------------------------------------------------------------

double rtfint(int token) { return intpart(readnumber()); }
double rtffix(int token) { return fixpart(readnumber()); }

double rtfabs(int token) {
    double x = single(readnumber());
    return x < 0 ? 0 - x : x;
}

double rtfsin(int token) { return single(checkedtrig('s', readnumber())); }
double rtfcos(int token) { return single(checkedtrig('c', readnumber())); }
double rtftan(int token) { return single(checkedtrig('t', readnumber())); }
double rtfatn(int token) { return single(std::atan(readnumber())); }
double rtfrnd(int token) { return randomnext(); }

double rtftimer(int token) {
    double ticks = std::floor(localclock().secondsofday * tickspersecond);
    return single(double(tosingle(ticks)) / 18.2);
}

double rtfostype(int token) { return 2; }

void rtrandomize(int op) {
    evaluate(op);
    getdresult();  // the value is not used, but its functions run
    expression.randomseed = uint32_t(localclock().calendartime) & 0xFFFFu;
}
