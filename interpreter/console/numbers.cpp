// Number output: the PRINT forms of integers, longs and singles, and PRINT
// USING with its numeric fields (#, point, comma) and literal text.
#include <cstdio>
#include <cstring>

#include "console/internal.h"
#include "values/bytecode.h"
#include "expr/expr.h"
#include "values/values.h"

using namespace consolelocal;

namespace {

// Writes characters to the screen one by one (so wrapping and the pending
// wrap apply), or to the printer.
void writechars(const char* s, int len) {
    if (console.cprinterflag) {
        printerbytes(s, len);
        return;
    }
    for (int k = 0; k < len; ++k) cprint2(uint8_t(s[k]));
}

constexpr int usingcapacity = 254;  // format bytes that fit before the end mark
constexpr int usingend = int(sizeof console.usingformat) - 2;

bool fieldchar(char c) { return c == '#' || c == '.' || c == ','; }

// The end of the format: its end mark, or a zero byte (a format that was
// never set).
bool formatend(char c) { return c == '\n' || c == 0; }

// Writes the literal text from usingp up to the next number sign or the end
// mark, and leaves usingp there.
void writeliteral() {
    int from = console.usingp < 0 || console.usingp > usingend ? usingend : console.usingp;
    int to = from;
    while (to < usingend && console.usingformat[to] != '#' && !formatend(console.usingformat[to])) ++to;
    if (to > from) printstring(to - from, console.usingformat + from);
    console.usingp = int16_t(to);
}

// Reads a statement argument: the expression block, then its operand.
operandlayout readitem(int op, char* text) {
    evaluate(op);
    return readoperand(text);
}

}  // namespace

int numbertext(char* out, int kind, double value) {
    char digits[40];
    if (kind == 0) std::snprintf(digits, sizeof digits, "%d", int(toint16(value)));
    else if (kind == 1) std::snprintf(digits, sizeof digits, "%ld", long(toint32(value)));
    else std::snprintf(digits, sizeof digits, "%10.7g", double(float(value)));
    const char* p = digits;
    while (*p == ' ') ++p;
    int n = 0;
    // A value that is not below zero gets the space, a zero with its sign
    // bit set ("-0") too; a negative value starts with its minus sign.
    if (*p != '-' || value == 0) out[n++] = ' ';
    for (; *p; ++p)
        if (*p != ' ') out[n++] = *p;
    out[n++] = ' ';
    out[n] = 0;
    return n;
}

void printinteger(int32_t value, int flag) {
    char text[48];
    int n = numbertext(text, flag ? 1 : 0, double(value));
    writechars(text, n);
}

void printfloat(float value) {
    char text[48];
    int n = numbertext(text, 2, double(value));
    writechars(text, n);
}

void printuinteger(float value, int W, int N, int K, const char* field, int L) {
    // The decimal text, rounded half up on its digits when it has more
    // decimals than the field.
    char s[600];
    int n = std::snprintf(s, 80, "%f", double(value));
    if (n < 0) n = 0;
    if (n > 79) n = 79;
    char* point = std::strchr(s, '.');
    if (N > 0) {
        if (!point) {
            s[n++] = '.';
            s[n] = 0;
            point = s + n - 1;
        }
        int decimals = int(s + n - point - 1);
        int pos = int(point - s);
        if (decimals < N) {
            while (decimals < N && n < 300) {
                s[n++] = '0';
                ++decimals;
            }
            s[n] = 0;
        } else if (decimals > N) {
            if (s[pos + N + 1] >= '5') {
                int k = pos + N;
                for (;;) {
                    if (k < 0 || s[k] == '-') {
                        // Carry out of the first digit: a new leading 1.
                        int at = k + 1;
                        std::memmove(s + at + 1, s + at, size_t(n - at + 1));
                        s[at] = '1';
                        ++n;
                        break;
                    }
                    if (s[k] == '.') {
                        --k;
                        continue;
                    }
                    if (s[k] == ' ') {
                        s[k] = '1';
                        break;
                    }
                    if (s[k] == '9') {
                        s[k] = '0';
                        --k;
                        continue;
                    }
                    if (s[k] >= '0' && s[k] <= '8') ++s[k];
                    break;
                }
                point = std::strchr(s, '.');
                pos = int(point - s);
            }
            n = pos + N + 1;
            s[n] = 0;
        }
    } else if (point) {
        n = int(point - s);
        s[n] = 0;
    }
    // Right-align in the digit width.
    if (W > 500) W = 500;
    if (n < W) {
        int pad = W - n;
        std::memmove(s + pad, s, size_t(n + 1));
        std::memset(s, ' ', size_t(pad));
        n = W;
    }
    // Walk the field: commas appear once a digit has been written.
    char out[600];
    int o = 0, next = 0;
    bool digit = false;
    for (int k = 0; k < L && o < int(sizeof out) - 1; ++k) {
        if (field[k] == ',') {
            out[o++] = digit ? ',' : ' ';
            continue;
        }
        if (next >= W || next >= n) continue;
        char c = s[next++];
        if (c >= '0' && c <= '9') digit = true;
        out[o++] = c;
    }
    (void)K;
    printstring(o, out);
}

void rtprintu(int op) {
    char text[stringbufsize];
    operandlayout item = readitem(op, text);
    int n = 0;
    if (isstringkind(item.kind, item.number)) {
        // A longer format keeps its first 254 bytes.
        n = item.len < usingcapacity ? item.len : usingcapacity;
        std::memcpy(console.usingformat, text, size_t(n));
    }
    console.usingformat[n] = '\n';
    console.usingformat[n + 1] = 0;
    console.usingp = 0;
    writeliteral();
}

void rtprintuc(int op) {
    // The field at usingp: number signs, points and commas.
    int at = console.usingp < 0 || console.usingp > usingend ? usingend : console.usingp;
    int L = 0, D = -1, K = 0;
    if (console.usingformat[at] == '#') {
        while (at + L < usingend && fieldchar(console.usingformat[at + L])) {
            if (console.usingformat[at + L] == '.') D = L;
            if (console.usingformat[at + L] == ',') ++K;
            ++L;
        }
    }
    int W = L > K ? L - K : L;
    int N = D >= 0 ? L - D - 1 : 0;

    char text[stringbufsize];
    operandlayout item = readitem(op, text);
    if (isstringkind(item.kind, item.number)) writechars(text, item.len);
    else printuinteger(float(item.value), W, N, K, console.usingformat + at, L);

    console.usingp = int16_t(at + L);
    writeliteral();
    if (op == opusingend) {
        if (console.cprinterflag) docrlf(console.bottomrow);
        else cprint2(10);
    }
}
