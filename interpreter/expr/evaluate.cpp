// The expression evaluator: three-address instructions over operand
// references into the integer, floating and string temporaries, and the
// readers of a statement argument's result reference.
#include <cmath>
#include <cstring>

#include "core/core.h"
#include "expr/expr.h"
#include "core/decoded.h"
#include "values/values.h"

namespace {

// Operand kinds that the floating-mode integer rules single out.
inline bool intvarorelem(int k) { return k == kintvar || k == kintelem; }

[[gnu::noinline]] int16_t fetchintslow(uint8_t k, uint16_t n) {
    if (k == kintelem) return toint16(readelement(kintelem, pointtoarrayelement(kintelem, n)));
    return toint16(fetchnumber(k, n));
}

[[gnu::noinline]] double fetchdoubleslow(uint8_t k, uint16_t n) { return fetchnumber(k, n); }

// An operand in floating mode, as a double.
inline double fetchdouble(uint8_t k, uint16_t n) {
    switch (k) {
    case ksinglevar: return values.runtimedvars[n];
    case ksingleconst: return values.runtimefloatc[n];
    case kintconst: return values.runtimeintc[n];
    case kintvar: return values.runtimeintvars[n];
    case kinttemp: return values.istatementarea[n];
    case kfloattemp: return values.statementarea[n];
    default: return fetchdoubleslow(k, n);
    }
}

// Relational result: -1 true, 0 false.
inline int16_t truth(bool b) { return b ? -1 : 0; }

bool relational(uint8_t op, double d1, double d2, int16_t* out) {
    switch (op) {
    case bineq: *out = truth(d1 == d2); return true;
    case binlt: *out = truth(d1 < d2); return true;
    case bingt: *out = truth(d1 > d2); return true;
    case binle: *out = truth(d1 <= d2); return true;
    case binge: *out = truth(d1 >= d2); return true;
    case binne: *out = truth(d1 != d2); return true;
    default: return false;
    }
}

// Floating mode once both operands are doubles (k1, k2 their kinds).
void floatop(uint8_t op, uint8_t slot, int k1, int k2, double d1, double d2) {
    bool bothint = intvarorelem(k1) && intvarorelem(k2);
    int16_t r;
    switch (op) {
    case binadd:
        if (isintegerkind(k1) && isintegerkind(k2)) values.istatementarea[slot] = toint16(d1 + d2);
        else values.statementarea[slot] = d1 + d2;
        return;
    case binsub:
        if (bothint) values.istatementarea[slot] = toint16(d1 - d2);
        else values.statementarea[slot] = d1 - d2;
        return;
    case binmul:
        if (bothint) values.istatementarea[slot] = toint16(d1 * d2);
        else values.statementarea[slot] = d1 * d2;
        return;
    case bindiv:
        if (d2 == 0) { divisionbyzero(slot); return; }
        if (bothint) values.istatementarea[slot] = toint16(d1 / d2);
        else values.statementarea[slot] = d1 / d2;
        return;
    case binidiv: {
        // Both operands are truncated first; a divisor that truncates to 0
        // is a division by zero as well.
        int i2 = toint16(d2);
        if (d2 == 0 || i2 == 0) { divisionbyzero(slot); return; }
        values.istatementarea[slot] = int16_t(uint16_t(toint16(d1) / i2));
        return;
    }
    case binpow:
        values.statementarea[slot] = power(d1, d2);
        return;
    case binand: values.istatementarea[slot] = int16_t(toint16(d1) & toint16(d2)); return;
    case binor: values.istatementarea[slot] = int16_t(toint16(d1) | toint16(d2)); return;
    default:
        if (relational(op, d1, d2, &r)) values.istatementarea[slot] = r;
        return;  // an operator outside the table computes nothing
    }
}

// Floating mode with a string first operand: concatenation for +, a
// comparison turned into numbers for every other operator.
[[gnu::noinline]] void stringinstruction(uint8_t op, uint8_t slot, uint8_t k1, uint16_t n1) {
    char buf1[stringbufsize], buf2[stringbufsize];
    double v1 = 0, v2 = 0;
    int32_t len1 = 0, len2 = 0, e1 = 0, e2 = 0;
    buf1[0] = buf2[0] = 0;
    getdata(k1, n1, &v1, buf1, &len1, &e1);
    uint8_t k2 = readbyte();
    uint16_t n2 = readword();
    getdata(k2, n2, &v2, buf2, &len2, &e2);
    if (op == binadd) {
        // A string read that stopped short of maxstringlen holds exactly the
        // characters the copy would gather from the descriptor again, so
        // the copy takes them from the buffer (as a function result). Not
        // for a second operand that is the destination itself, which the
        // first copy has changed by then.
        auto whole = [](uint8_t k, int32_t len) {
            return (k == kstringvar || k == kstringtemp || k == kstringelem) && len < maxstringlen;
        };
        if (whole(k1, len1)) stringtosv(0, kfunction, 0, kstringtemp, slot, 0, buf1, len1);
        else stringtosv(0, k1, n1, kstringtemp, slot, e1, buf1, len1);
        if (whole(k2, len2) && !(k2 == kstringtemp && n2 == slot))
            stringtosv(1, kfunction, 0, kstringtemp, slot, 0, buf2, len2);
        else stringtosv(1, k2, n2, kstringtemp, slot, e2, buf2, len2);
        return;
    }
    double d1 = 0, d2 = 0;
    if (isstringkind(k2, n2)) {
        int c = comparestring(k1, n1, e1, buf1, len1, k2, n2, e2, buf2, len2);
        d1 = c > 0 ? 1 : 0;
        d2 = c < 0 ? 1 : 0;
    }
    floatop(op, slot, kfloattemp, kfloattemp, d1, d2);
}

}  // namespace

void divisionbyzero(uint8_t slot) {
    displayrterror(errdivisionbyzero);
    values.istatementarea[slot] = 0;
    values.statementarea[slot] = 0;
}

double power(double x, double y) {
    double r = std::pow(x, y);
    if (std::isnan(x) || std::isnan(y)) return r;
    if (x == 0 && y < 0) matherr(2);  // singularity
    else if (std::isnan(r)) matherr(1);  // domain: negative base, fractional exponent
    else if (std::isinf(r) && std::isfinite(x) && std::isfinite(y)) matherr(3);  // overflow
    else if (x != 0 && std::isfinite(x) && std::isfinite(y) &&
             (r == 0 || std::fpclassify(r) == FP_SUBNORMAL))
        matherr(4);  // underflow
    return r;
}

void matherr(int kind) { displayrterror(matherrorbase + kind); }

// A block that runs past the end of the code (its end marker missing) ends
// the program as the END after the code would: the rest of the statement
// reads the zero bytes there, and the dispatcher stops before the next one.
[[gnu::noinline]] static void overrun() {
    core.done = 1;
    values.runpoint = uint16_t(values.runpointmax > 10 && values.runpointmax - 10 < 65536 ? values.runpointmax - 10 : 0xFFF0);
}

void evaluate(int rtcmd) { runblock(values.runpoint); }

// The instruction loop keeps its byte-code position in a local and hands it
// back through runpoint only around calls that read operands themselves
// (array subscripts, functions, strings, error reports).
void evaluatefrom(uint16_t pc) {
    const uint8_t* code = values.runtime;
    uint16_t last = pc;
    auto byte = [&]() -> uint8_t { return code[pc++]; };
    auto word = [&]() -> uint16_t {
        uint16_t v = uint16_t(code[pc] << 8 | code[uint16_t(pc + 1)]);
        pc = uint16_t(pc + 2);
        return v;
    };
    // Runs a slow-path fetch with runpoint where it reads.
    auto viaglobal = [&](auto&& fetch) {
        values.runpoint = pc;
        auto v = fetch();
        pc = values.runpoint;
        code = values.runtime;
        return v;
    };
    for (;;) {
        if (pc > values.runpointmax || pc < last) [[unlikely]] {
            overrun();
            return;
        }
        last = pc;
        uint8_t op = byte();
        if (op == kexprend) {
            values.runpoint = pc;
            return;
        }
        uint8_t mode = byte();
        uint8_t slot = byte();
        if (mode == intmode) {
            int i[2];
            for (int& x : i) {
                uint8_t k = byte();
                uint16_t n = word();
                switch (k) {
                case kintvar: x = values.runtimeintvars[n]; break;
                case kintconst: x = values.runtimeintc[n]; break;
                case kinttemp: x = values.istatementarea[n]; break;
                default: x = viaglobal([&] { return fetchintslow(k, n); }); break;
                }
            }
            int i1 = i[0], i2 = i[1];
            switch (op) {
            case binadd: values.istatementarea[slot] = int16_t(uint16_t(i1 + i2)); break;
            case binsub: values.istatementarea[slot] = int16_t(uint16_t(i1 - i2)); break;
            case binmul: values.istatementarea[slot] = int16_t(uint16_t(i1 * i2)); break;
            case bindiv:
            case binidiv:
                if (i2 == 0) {
                    values.runpoint = pc;
                    divisionbyzero(slot);
                } else {
                    values.istatementarea[slot] = int16_t(uint16_t(i1 / i2));
                }
                break;
            case binpow: {
                values.runpoint = pc;
                double p = power(i1, i2);
                values.statementarea[slot] = p;
                values.istatementarea[slot] = toint16(p);
                break;
            }
            case bineq: values.istatementarea[slot] = truth(i1 == i2); break;
            case binlt: values.istatementarea[slot] = truth(i1 < i2); break;
            case bingt: values.istatementarea[slot] = truth(i1 > i2); break;
            case binle: values.istatementarea[slot] = truth(i1 <= i2); break;
            case binge: values.istatementarea[slot] = truth(i1 >= i2); break;
            case binne: values.istatementarea[slot] = truth(i1 != i2); break;
            case binand: values.istatementarea[slot] = int16_t(i1 & i2); break;
            case binor: values.istatementarea[slot] = int16_t(i1 | i2); break;
            default: break;  // computes nothing
            }
            continue;
        }
        uint8_t k1 = byte();
        uint16_t n1 = word();
        if (isstringkind(k1, n1)) {
            values.runpoint = pc;
            stringinstruction(op, slot, k1, n1);
            pc = values.runpoint;
            code = values.runtime;
            continue;
        }
        double d1, d2;
        switch (k1) {
        case ksinglevar: d1 = values.runtimedvars[n1]; break;
        case ksingleconst: d1 = values.runtimefloatc[n1]; break;
        case kintconst: d1 = values.runtimeintc[n1]; break;
        case kintvar: d1 = values.runtimeintvars[n1]; break;
        case kinttemp: d1 = values.istatementarea[n1]; break;
        case kfloattemp: d1 = values.statementarea[n1]; break;
        default: d1 = viaglobal([&] { return fetchdoubleslow(k1, n1); }); break;
        }
        uint8_t k2 = byte();
        uint16_t n2 = word();
        switch (k2) {
        case ksinglevar: d2 = values.runtimedvars[n2]; break;
        case ksingleconst: d2 = values.runtimefloatc[n2]; break;
        case kintconst: d2 = values.runtimeintc[n2]; break;
        case kintvar: d2 = values.runtimeintvars[n2]; break;
        case kinttemp: d2 = values.istatementarea[n2]; break;
        case kfloattemp: d2 = values.statementarea[n2]; break;
        default: d2 = viaglobal([&] { return fetchdoubleslow(k2, n2); }); break;
        }
        values.runpoint = pc;  // for an error report of the operator
        floatop(op, slot, k1, k2, d1, d2);
    }
}

int16_t getintresult() {
    uint8_t k = readbyte();
    uint16_t n = readword();
    switch (k) {
    case kintconst: return values.runtimeintc[n];
    case kinttemp: return values.istatementarea[n];
    case kintvar: return values.runtimeintvars[n];
    case ksinglevar: return toint16(values.runtimedvars[n]);
    case ksingleconst: return toint16(values.runtimefloatc[n]);
    case kfloattemp: return toint16(values.statementarea[n]);
    default: return toint16(fetchdoubleslow(k, n));
    }
}

double getdresult() {
    uint8_t k = readbyte();
    uint16_t n = readword();
    return fetchdouble(k, n);
}

void getstringresult(char* name1, int32_t* nlen) {
    *nlen = readstring(name1);
}
