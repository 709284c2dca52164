// The typed variable tables, the constant pools and the temporaries.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "values/values.h"

int16_t runtimeintvars[tablespan];
int32_t runtimelongvars[tablespan];
float runtimedvars[tablespan];
int16_t runtimeintc[tablespan];
int32_t runtimelongc[tablespan];
float runtimefloatc[tablespan];
int16_t istatementarea[tablespan];
double statementarea[tablespan];
uint32_t intvarcount = 1, longvarcount = 1, floatvarcount = 1;
uint32_t intconstcount = 1, longconstcount = 1, floatconstcount = 1;

uint16_t endcomint = 0, endcomfloat = 0, endcomarray = 0, endcomstring = 0;
int32_t endcomlong = 0;

std::vector<uint8_t> sliteralbuf(1, 0);
uint16_t sliteralbufp = 0;
std::vector<uint8_t> sliteralpbuf;
uint16_t sliteralpbufp = 0, sliteralpbufmax = 0;

// Decimal text as the image's constant fields and numeric INPUT hold it:
// leading white space, an optional sign, digits, and for the floating form a
// decimal point and an exponent. Conversion stops at the first character
// that cannot continue the number; no number at all gives 0.
namespace {
bool isspacebyte(uint8_t c) { return c == ' ' || (c >= 9 && c <= 13); }
}  // namespace

int32_t texttolong(const char* text, std::size_t len) {
    std::size_t i = 0;
    while (i < len && isspacebyte(uint8_t(text[i]))) ++i;
    bool negative = false;
    if (i < len && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint32_t v = 0;  // wraps: the low 32 bits of the value are kept
    while (i < len && text[i] >= '0' && text[i] <= '9') v = v * 10u + uint32_t(text[i++] - '0');
    if (negative) v = 0u - v;
    return int32_t(v);
}

double texttodouble(const char* text, std::size_t len) {
    std::size_t i = 0;
    while (i < len && isspacebyte(uint8_t(text[i]))) ++i;
    // Copy the longest prefix that is a plain decimal number, so that the
    // host library's extra notations (hexadecimal, inf, nan) never apply.
    char buf[400];
    std::size_t n = 0;
    auto put = [&](char c) { if (n < sizeof buf - 16) buf[n++] = c; };
    bool negative = false;
    if (i < len && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::size_t digits = 0;
    while (i < len && text[i] >= '0' && text[i] <= '9') { put(text[i++]); ++digits; }
    if (i < len && text[i] == '.') {
        put(text[i++]);
        while (i < len && text[i] >= '0' && text[i] <= '9') { put(text[i++]); ++digits; }
    }
    if (digits == 0) return 0.0;
    if (i < len && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool eneg = false;
        if (j < len && (text[j] == '+' || text[j] == '-')) eneg = text[j++] == '-';
        if (j < len && text[j] >= '0' && text[j] <= '9') {
            int e = 0;  // capped: beyond it the value is 0 or infinite anyway
            while (j < len && text[j] >= '0' && text[j] <= '9') {
                e = std::min(e * 10 + (text[j++] - '0'), 99999);
            }
            n += std::size_t(std::snprintf(buf + n, 16, "e%s%d", eneg ? "-" : "", e));
        }
    }
    buf[n] = 0;
    double v = std::strtod(buf, nullptr);  // the process keeps the "C" locale
    return negative ? -v : v;
}
