// The string functions: LEFT$, RIGHT$, MID$ (function and statement), INSTR,
// UCASE$, STR$, STRING$, SPACE$, VAL, CHR$, ASC, LEN, the text width,
// TIME$ and DATE$.
//
// Counts and positions outside their domain never reach outside a string:
// a negative count gives the empty string, a start below 1 reads from the
// first byte, and the MID$ statement with a start below 1 changes nothing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "values/bytecode.h"
#include "core/core.h"
#include "expr/expr.h"
#include "expr/functions.h"
#include "values/values.h"

namespace {

int32_t copyout(const char* s, int32_t len, char* out) {
    if (len < 0) len = 0;
    if (len > maxstringlen) len = maxstringlen;
    if (out != s) std::memmove(out, s, size_t(len));  // a prefix in place stays where it is
    out[len] = 0;
    return len;
}

}  // namespace

// ---- string operations --------------------------------------------------------------

int32_t leftstring(const char* s, int32_t len, double n, char* out) {
    if (double(len) < n) return copyout(s, len, out);
    int32_t count = tocount(n);
    if (count < 0) count = 0;
    return copyout(s, std::min(count, len), out);
}

int32_t rightstring(const char* s, int32_t len, double n, char* out) {
    if (double(len) < n) return copyout(s, len, out);
    // Start and count are truncated each on its own: RIGHT$("abcde", 2.5)
    // starts at 0-based 2 and takes 2 bytes.
    int32_t count = tocount(n);
    int32_t start = tocount(double(len) - n);
    if (count <= 0 || start >= len) return copyout(s, 0, out);
    count = std::min(count, len - start);
    return copyout(s + start, count, out);
}

int32_t midstring(const char* s, int32_t len, double start, double count, char* out) {
    if (count > maxstringlen) count = maxstringlen;  // also an omitted count (32001)
    int32_t n = tocount(count);
    int32_t p = tocount(start - 1);
    if (p < 0) p = 0;
    if (n <= 0 || p >= len) return copyout(s, 0, out);
    return copyout(s + p, std::min(n, len - p), out);
}

int32_t upperstring(const char* s, int32_t len, char* out) {
    len = copyout(s, len, out);
    for (int32_t i = 0; i < len; ++i)
        if (out[i] >= 'a' && out[i] <= 'z') out[i] = char(out[i] - 'a' + 'A');
    return len;
}

namespace {

// Decimal digits of v at p, with a minus sign when negative; returns the end.
char* writedecimal(char* p, int64_t v) {
    uint64_t u = v < 0 ? 0 - uint64_t(v) : uint64_t(v);
    if (v < 0) *p++ = '-';
    char digits[20];
    int n = 0;
    do digits[n++] = char('0' + u % 10), u /= 10; while (u);
    while (n) *p++ = digits[--n];
    *p = 0;
    return p;
}

}  // namespace

int32_t numbertext(int kind, double x, char* out) {
    char* p = out;
    if (x >= 0) *p++ = ' ';
    if (kind == kintvar || kind == kintelem || kind == kintconst)
        return int32_t(writedecimal(p, toint16(x)) - out);
    // A whole number prints as "%f" would after its zero decimals are cut;
    // -0 keeps printf's own form.
    if (x == std::trunc(x) && std::fabs(x) < 1e15 && !(x == 0 && std::signbit(x)))
        return int32_t(writedecimal(p, int64_t(x)) - out);
    // The longest "%f" text of a double is a sign, 309 digits, the point and
    // six decimals, well inside the buffer.
    int n = std::snprintf(p, size_t(stringbufsize - 1), "%f", x);
    char* end = p + n;
    char* point = std::strchr(p, '.');
    if (point) {
        while (end > point + 1 && end[-1] == '0') --end;
        if (end == point + 1) end = point;  // no non-zero decimal: cut at the point
        *end = 0;
    }
    return int32_t(end - out);
}

int32_t repeatstring(double n, uint8_t c, char* out) {
    int32_t count = toint16(n);
    count = std::clamp(count, 0, int32_t(maxstringlen));
    std::memset(out, c, size_t(count));
    out[count] = 0;
    return count;
}

int32_t spacestring(double n, char* out) {
    if (n > maxstringlen) n = maxstringlen;
    int32_t count = toint16(n);
    return repeatstring(count, ' ', out);
}

int32_t instring(double start, const char* s, int32_t slen, const char* t, int32_t tlen) {
    int32_t from = tocount(start);
    if (from < 1) from = 1;
    if (tlen <= 0) return from;
    for (int32_t p = from - 1; p <= slen - tlen; ++p) {
        const void* hit = std::memchr(s + p, static_cast<unsigned char>(t[0]), size_t(slen - tlen - p + 1));
        if (!hit) break;
        p = int32_t(static_cast<const char*>(hit) - s);
        if (std::memcmp(s + p, t, size_t(tlen)) == 0) return p + 1;
    }
    return 0;
}

bool replacemid(char* target, int32_t tlen, double start, double count, const char* value,
                int32_t vlen) {
    if (count > maxstringlen) count = maxstringlen;
    int32_t p = tocount(start);
    if (p > tlen || p < 1) return false;
    int32_t n = tocount(count);
    n = std::min({n, tlen - (p - 1), vlen});
    if (n > 0) std::memcpy(target + p - 1, value, size_t(n));
    return true;
}

// ---- the functions ----------------------------------------------------------------------

double rtfasc(int token) {
    char s[stringbufsize];
    int32_t len = readstring(s);
    if (len == 0) {
        displayrterror(errascempty);
        return 0;  // when trapped
    }
    return static_cast<unsigned char>(s[0]);
}

double rtflen(int token) {
    char s[stringbufsize];
    int32_t len = readstring(s);
    if (token == fntextwidth) return double(uint16_t(measuretext(s, len)));
    return len;
}

double rtfval(int token) {
    char s[stringbufsize];
    int32_t len = readstring(s);
    return tosingle(decimalvalue(s, len));
}

double rtfinstr(int token) {
    double start = 1;
    if (token == fninstrfrom) start = readnumber();
    char s[stringbufsize], t[stringbufsize];
    int32_t slen = readstring(s);
    int32_t tlen = readstring(t);
    return tosingle(instring(start, s, slen, t, tlen));
}

int32_t rtfchr(int token, char* buf) {
    double n = readnumber();
    buf[0] = char(toint16(tosingle(n)) & 0xFF);
    buf[1] = 0;
    return 1;
}

int32_t rtfright(int token, char* buf) {
    char s[stringbufsize];
    int32_t len = readstring(s);
    double n = readnumber();
    return rightstring(s, len, n, buf);
}

int32_t rtfleft(int token, char* buf) {
    // The result is a prefix of the argument: read it into the result
    // buffer and cut it there.
    int32_t len = readstring(buf);
    double n = readnumber();
    return leftstring(buf, len, n, buf);
}

int32_t rtfmid(int token, char* buf) {
    char s[stringbufsize];
    int32_t len = readstring(s);
    double start = readnumber();
    double count = readnumber();
    return midstring(s, len, start, count, buf);
}

int32_t rtfstr(int token, char* buf) {
    char s[stringbufsize];
    operandlayout x = readoperand(s);
    return numbertext(x.kind, x.value, buf);
}

int32_t rtfstring(int token, char* buf) {
    double n = readnumber();
    // The byte to repeat: the first of a string, or a character code.
    char s[stringbufsize];
    operandlayout x = readoperand(s);
    uint8_t c = isstringkind(x.kind, x.number) ? uint8_t(s[0]) : uint8_t(toint16(x.value) & 0xFF);
    return repeatstring(n, c, buf);
}

int32_t rtfspace(int token, char* buf) { return spacestring(readnumber(), buf); }

int32_t rtftime(int token, char* buf) {
    clocklayout c = localclock();
    return std::snprintf(buf, size_t(stringbufsize), "%02d:%02d:%02d", c.hour, c.minute, c.second);
}

int32_t rtfdate(int token, char* buf) {
    clocklayout c = localclock();
    return std::snprintf(buf, size_t(stringbufsize), "%02d/%02d/%4d", c.month, c.day, c.year);
}

int32_t rtfucase(int token, char* buf) {
    char s[stringbufsize];
    int32_t len = readstring(s);
    return upperstring(s, len, buf);
}

void rtsmid(const char* value, int32_t valuelen) {
    // The target (a string variable or string array element), start, count.
    char target[stringbufsize];
    operandlayout t = readoperand(target);
    double start = readnumber();
    double count = readnumber();
    valuelen = std::clamp(valuelen, int32_t(0), int32_t(maxstringlen));
    if (!replacemid(target, t.len, start, count, value, valuelen)) return;
    if (t.kind == kstringvar)
        putstring(t.number, target, t.len);
    else if (t.kind == kstringelem)
        putastring(target, t.len, t.element);
}
