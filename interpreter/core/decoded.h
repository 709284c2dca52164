// The decoded form of the dispatcher's hot statements (LET and IF).
//
// The byte-code does not change between loads, so the first time the
// dispatcher reaches a LET or IF at an offset it decodes the statement once:
// the leading instructions of its expression block whose operands are plain
// numeric cells become micro-operations holding the addresses of those cells
// and the operation the kinds select (the floating-mode integer rules depend
// on the kinds only), and the end of the statement becomes one final
// micro-operation. Later passes run the micro-operations instead of reading
// the byte-code again. Everything the decoder does not take (functions,
// arrays, strings, a target block with instructions) is left to the general
// evaluator and handlers from the first byte they would read, so every
// result, error and run point is the one the byte-code path gives.
//
// A load replaces the byte-code: forgetdecoded() must run before the new
// code executes (execute(0) and CHAIN call it).
#pragma once

#include <cstdint>

#include "core/bytecode.h"
#include "expr/expr.h"
#include "values/values.h"

// How a micro-operation reads one operand.
enum : uint8_t { tagfloat, tagdouble, tagint, taglong };

struct microop {
    uint16_t code;   // the operation (microcode below)
    uint8_t t1;      // final operations: how the source cell a is read
    uint8_t slot;    // the instruction's result slot
    uint16_t at;     // the byte-code offset after the instruction (error
                     // reports); for a final operation, where to go on
    uint16_t target; // IF: the jump target
    const void* a;   // the operand cells
    const void* b;
    void* r;         // the result cell
};

// The floating-mode operations, each in one form per pair of operand tags
// (code = the operation's first code + 4 * t1 + t2); the ...i forms deliver
// an integer by the integer rules.
#define WKV_FLOAT_MICROOPS(X) \
    X(fadd) X(faddi) X(fsub) X(fsubi) X(fmul) X(fmuli) X(fdiv) X(fdivi) X(fidiv) X(fpow) \
    X(feq) X(flt) X(fgt) X(fle) X(fge) X(fne) X(fand) X(fior)

enum microcode : uint16_t {
    // integer mode, 16-bit operands, result in the integer temporary
    miadd, misub, mimul, midiv, mipow, mieq, milt, migt, mile, mige, mine, miand, mior,
    mnop,  // an operator outside the table: computes nothing
#define WKV_FLOAT_CODE(name) m##name, m##name##last = m##name + 15,
    WKV_FLOAT_MICROOPS(WKV_FLOAT_CODE)
#undef WKV_FLOAT_CODE
    // final operations: the stores of LET, carried out by runmicroops
    mletint,     // integer variable := integer cell
    mletintf,    // integer variable := int(floating cell)
    mletsingle,  // single variable := the cell rounded to single
    mletlong,    // long variable := the cell truncated to 32 bits
    // and the rest, carried out by the dispatcher
    mletrest,    // LET: the general form from the source reference at 'at'
    mletgeneral, // LET: the general evaluator from the instruction at 'at'
    mif,         // IF on an integer cell, address field already read
    mifrest,     // IF: the general form from the condition reference at 'at'
    mifgeneral,  // IF: the general evaluator from the instruction at 'at'
    mfinal = mletint,
    mletdone = mletlong,  // the last final operation runmicroops carries out
    mcodes = mifgeneral + 1,
};

// Per byte-code offset: 0 not decoded yet, 1 not decodable, otherwise the
// index of the statement's first micro-operation plus 2.
extern uint32_t decodedat[65536];
extern microop decodedops[];

// Decodes the statement whose opcode is at pc and returns its decodedat
// entry (1 for every statement that is not LET or IF, and when the store of
// micro-operations is full).
uint32_t decodestatement(uint16_t pc);

// Drops every decoded statement.
void forgetdecoded();

// Reads an operand cell as a double.
[[gnu::always_inline]] inline double loadcell(uint8_t tag, const void* p) {
    switch (tag) {
    case tagfloat: return *static_cast<const float*>(p);
    case tagdouble: return *static_cast<const double*>(p);
    case tagint: return *static_cast<const int16_t*>(p);
    default: return *static_cast<const int32_t*>(p);
    }
}

namespace microops {

// The operand reads of the floating-mode forms, by tag.
template <uint8_t tag>
[[gnu::always_inline]] inline double cell(const void* p) {
    if constexpr (tag == tagfloat) return *static_cast<const float*>(p);
    else if constexpr (tag == tagdouble) return *static_cast<const double*>(p);
    else if constexpr (tag == tagint) return *static_cast<const int16_t*>(p);
    else return *static_cast<const int32_t*>(p);
}

[[gnu::always_inline]] inline int16_t& intresult(const microop* m) { return *static_cast<int16_t*>(m->r); }
[[gnu::always_inline]] inline double& doubleresult(const microop* m) { return *static_cast<double*>(m->r); }
[[gnu::always_inline]] inline int16_t truth(bool b) { return b ? -1 : 0; }

// Division by zero: error 1005 at the instruction's end.
[[gnu::noinline]] inline void zerodivisor(const microop* m) {
    runpoint = m->at;
    divisionbyzero(m->slot);
}

// One floating-mode operation on two values.
template <uint16_t base>
[[gnu::always_inline]] inline void floatop(const microop* m, double d1, double d2) {
    if constexpr (base == mfadd) doubleresult(m) = d1 + d2;
    else if constexpr (base == mfaddi) intresult(m) = toint16(d1 + d2);
    else if constexpr (base == mfsub) doubleresult(m) = d1 - d2;
    else if constexpr (base == mfsubi) intresult(m) = toint16(d1 - d2);
    else if constexpr (base == mfmul) doubleresult(m) = d1 * d2;
    else if constexpr (base == mfmuli) intresult(m) = toint16(d1 * d2);
    else if constexpr (base == mfdiv || base == mfdivi) {
        if (d2 == 0) zerodivisor(m);
        else if constexpr (base == mfdivi) intresult(m) = toint16(d1 / d2);
        else doubleresult(m) = d1 / d2;
    } else if constexpr (base == mfidiv) {
        int i2 = toint16(d2);
        if (d2 == 0 || i2 == 0) zerodivisor(m);
        else intresult(m) = int16_t(uint16_t(toint16(d1) / i2));
    } else if constexpr (base == mfpow) {
        runpoint = m->at;
        doubleresult(m) = power(d1, d2);
    }
    else if constexpr (base == mfeq) intresult(m) = truth(d1 == d2);
    else if constexpr (base == mflt) intresult(m) = truth(d1 < d2);
    else if constexpr (base == mfgt) intresult(m) = truth(d1 > d2);
    else if constexpr (base == mfle) intresult(m) = truth(d1 <= d2);
    else if constexpr (base == mfge) intresult(m) = truth(d1 >= d2);
    else if constexpr (base == mfne) intresult(m) = truth(d1 != d2);
    else if constexpr (base == mfand) intresult(m) = int16_t(toint16(d1) & toint16(d2));
    else if constexpr (base == mfior) intresult(m) = int16_t(toint16(d1) | toint16(d2));
}

}  // namespace microops

// Runs the micro-operations from m up to the statement's final one and
// returns that; a final LET store is carried out too. Inlined into the
// dispatcher's loop.
[[gnu::always_inline]] inline const microop* runmicroops(const microop* m) {
    using namespace microops;
    const auto i1 = [&] { return *static_cast<const int16_t*>(m->a); };
    const auto i2 = [&] { return *static_cast<const int16_t*>(m->b); };
    for (;; ++m) {
        switch (m->code) {
        case miadd: intresult(m) = int16_t(uint16_t(i1() + i2())); continue;
        case misub: intresult(m) = int16_t(uint16_t(i1() - i2())); continue;
        case mimul: intresult(m) = int16_t(uint16_t(i1() * i2())); continue;
        case midiv: {
            int a = i1(), b = i2();
            if (b == 0) zerodivisor(m);
            else intresult(m) = int16_t(uint16_t(a / b));
            continue;
        }
        case mipow: {
            int a = i1(), b = i2();
            runpoint = m->at;
            double p = power(a, b);
            statementarea[m->slot] = p;
            istatementarea[m->slot] = toint16(p);
            continue;
        }
        case mieq: intresult(m) = truth(i1() == i2()); continue;
        case milt: intresult(m) = truth(i1() < i2()); continue;
        case migt: intresult(m) = truth(i1() > i2()); continue;
        case mile: intresult(m) = truth(i1() <= i2()); continue;
        case mige: intresult(m) = truth(i1() >= i2()); continue;
        case mine: intresult(m) = truth(i1() != i2()); continue;
        case miand: intresult(m) = int16_t(i1() & i2()); continue;
        case mior: intresult(m) = int16_t(i1() | i2()); continue;
        case mnop: continue;
#define WKV_TAGPAIR(name, x, y) \
        case m##name + 4 * x + y: floatop<m##name>(m, cell<x>(m->a), cell<y>(m->b)); continue;
#define WKV_FLOAT_FORMS(name)                                                                     \
        WKV_TAGPAIR(name, 0, 0) WKV_TAGPAIR(name, 0, 1) WKV_TAGPAIR(name, 0, 2) WKV_TAGPAIR(name, 0, 3) \
        WKV_TAGPAIR(name, 1, 0) WKV_TAGPAIR(name, 1, 1) WKV_TAGPAIR(name, 1, 2) WKV_TAGPAIR(name, 1, 3) \
        WKV_TAGPAIR(name, 2, 0) WKV_TAGPAIR(name, 2, 1) WKV_TAGPAIR(name, 2, 2) WKV_TAGPAIR(name, 2, 3) \
        WKV_TAGPAIR(name, 3, 0) WKV_TAGPAIR(name, 3, 1) WKV_TAGPAIR(name, 3, 2) WKV_TAGPAIR(name, 3, 3)
        WKV_FLOAT_MICROOPS(WKV_FLOAT_FORMS)
#undef WKV_FLOAT_FORMS
#undef WKV_TAGPAIR
        case mletint: *static_cast<int16_t*>(m->r) = i1(); return m;
        case mletintf: *static_cast<int16_t*>(m->r) = toint16(loadcell(m->t1, m->a)); return m;
        case mletsingle: *static_cast<float*>(m->r) = tosingle(loadcell(m->t1, m->a)); return m;
        case mletlong: *static_cast<int32_t*>(m->r) = toint32(loadcell(m->t1, m->a)); return m;
        default: return m;
        }
    }
}
