// The decoded form of the dispatcher's hot statements (LET and IF) and of
// every other expression block.
//
// The byte-code does not change between loads, so the first time the
// dispatcher reaches a LET or IF at an offset it decodes the statement once:
// the leading instructions of its expression block whose operands are plain
// numeric cells become micro-operations holding the addresses of those cells
// and the operation the kinds select (the floating-mode integer rules depend
// on the kinds only), and the end of the statement becomes one final
// micro-operation. Every other expression block is decoded the same way by
// the offset of its lead byte, the first time evaluate() runs it. Later
// passes run the micro-operations instead of reading the byte-code again.
// Everything the decoder does not take (functions, arrays, strings, a
// target block with instructions) is left to the general evaluator and
// handlers from the first byte they would read, so every result, error and
// run point is the one the byte-code path gives.
//
// A load replaces the byte-code: forgetdecoded() must run before the new
// code executes (execute(0) and CHAIN call it).
#pragma once

#include <cstdint>
#include <cstring>

#include "values/bytecode.h"
#include "expr/expr.h"
#include "core/pump.h"
#include "values/values.h"

// How a micro-operation reads one operand: from its cell, or (acc...) the
// value the previous micro-operation of the statement has just written into
// that cell, kept in a register (the cell is written all the same).
enum : uint8_t { tagfloat, tagdouble, tagint, taglong, tagaccdouble, tagaccint, tags };

struct microop {
    uint16_t code;   // the operation (microcode below)
    uint8_t t1;      // final operations: how the source cell a is read
    uint8_t slot;    // the instruction's result slot
    uint16_t at;     // the byte-code offset after the instruction (error
                     // reports); for a final operation, where to go on
    uint16_t target; // IF: the jump target; an element: the array number;
                     // an instruction with the store: where to go on
    const void* a;   // the operand cells; an element: its subscript's cell
    const void* b;   // (a final element store: a the source, b the subscript)
    void* r;         // the result cell
    void* store;     // an instruction with the store: the variable
};

// An element reference with one subscript takes seven bytes (kind, array
// number, subscript count, the subscript's kind and number), and the final
// element store of a LET twelve from its source reference.
constexpr uint32_t elementrefsize = 7;
constexpr uint32_t elementstoresize = 12;

// Where an element micro-operation finds the element outside its plain
// case, the rest of the statement goes through the general evaluator from
// the instruction that reads it (an element's at), or the general store
// from the source reference; t1 says which general form, the statement's.
enum : uint8_t { generallet, generalif, generalblock };

// The integer-mode operations, each in four forms: the operands from their
// cells or from the register (code = the operation's first code + 2 * a + b,
// a and b 1 for the register).
#define WKV_INT_MICROOPS(X) \
    X(iadd) X(isub) X(imul) X(idiv) X(ipow) X(ieq) X(ilt) X(igt) X(ile) X(ige) X(ine) X(iand) X(ior)

// The floating-mode operations, each in one form per pair of operand tags
// (code = the operation's first code + tags * t1 + t2); the ...i forms
// deliver an integer by the integer rules.
#define WKV_FLOAT_MICROOPS(X) \
    X(fadd) X(faddi) X(fsub) X(fsubi) X(fmul) X(fmuli) X(fdiv) X(fdivi) X(fidiv) X(fpow) \
    X(feq) X(flt) X(fgt) X(fle) X(fge) X(fne) X(fand) X(fior)

// The floating-mode operations whose last instruction in a LET may carry
// the store into a single variable.
#define WKV_FLOAT_STORE_MICROOPS(X) X(fadd) X(fsub) X(fmul)

// The final stores of LET: integer variable := integer cell (letint) or
// int(floating cell) (letintf); single variable := the cell rounded to
// single; long variable := the cell truncated to 32 bits; element of a
// one-dimensional integer array with an integer subscript := an integer
// cell, or int(the cell rounded to single) (letintelem).
#define WKV_LET_MICROOPS(X) X(letint) X(letintf) X(letsingle) X(letlong)
#define WKV_STORE_MICROOPS(X) WKV_LET_MICROOPS(X) X(letintelem)

enum microcode : uint16_t {
    // integer mode, 16-bit operands, result in the integer temporary
#define WKV_INT_CODE(name) m##name, m##name##last = m##name + 3,
    WKV_INT_MICROOPS(WKV_INT_CODE)
#undef WKV_INT_CODE
    mnop,  // an operator outside the table: computes nothing
    // integer mode: the element of a one-dimensional integer array whose
    // subscript is an integer cell, read into the element cell r for the
    // instruction that follows
    melemint,
#define WKV_FLOAT_CODE(name) m##name, m##name##last = m##name + tags * tags - 1,
    WKV_FLOAT_MICROOPS(WKV_FLOAT_CODE)
#undef WKV_FLOAT_CODE
    // the last instruction of a LET together with its store into a
    // variable (an integer one from an integer-mode result, a single one
    // from a floating + - *), in the forms of the instruction
#define WKV_INT_STORE_CODE(name) m##name##s, m##name##slast = m##name##s + 3,
    WKV_INT_MICROOPS(WKV_INT_STORE_CODE)
#undef WKV_INT_STORE_CODE
#define WKV_FLOAT_STORE_CODE(name) m##name##s, m##name##slast = m##name##s + tags * tags - 1,
    WKV_FLOAT_STORE_MICROOPS(WKV_FLOAT_STORE_CODE)
#undef WKV_FLOAT_STORE_CODE
    // final operations: the stores of LET, carried out by runmicroops, each
    // in one form per tag of its source (code = first code + t1)
#define WKV_FINAL_CODE(name) m##name, m##name##last = m##name + tags - 1,
    WKV_STORE_MICROOPS(WKV_FINAL_CODE)
#undef WKV_FINAL_CODE
    // and the rest, carried out by the dispatcher
    mletrest,    // LET: the general form from the source reference at 'at'
    mletgeneral, // LET: the general evaluator from the instruction at 'at'
    mif,         // IF on an integer cell, address field already read
    mifrest,     // IF: the general form from the condition reference at 'at'
    mifgeneral,  // IF: the general evaluator from the instruction at 'at'
    mblockend,     // a block: its result reference is at 'at'
    mblockgeneral, // a block: the general evaluator from the instruction at 'at'
    mfinal = mletint,
    mletdone = mletintelemlast,  // the last final operation runmicroops carries out
    mcodes = mblockgeneral + 1,
};

// Per byte-code offset: 0 not decoded yet, decodedbytes when the statement
// runs from its bytes, decodednext for NEXT (which runs from the FOR frame),
// otherwise decodedfirst plus the index of its first micro-operation.
enum : uint32_t { decodedbytes = 1, decodednext = 2, decodedfirst = 3 };
extern uint32_t decodedat[65536];
extern microop decodedops[];

// Decodes the statement whose opcode is at pc and returns its decodedat
// entry (decodedbytes for every statement that is not LET, IF or NEXT, and
// when the store of micro-operations is full).
uint32_t decodestatement(uint16_t pc);

// Per byte-code offset of a block's lead byte, as decodedat.
extern uint32_t decodedblock[65536];
uint32_t decodeblock(uint16_t lead);

// Runs the expression block whose lead byte is at 'lead' from its decoded
// form and leaves runpoint on its result reference, as evaluate() does.
void runblock(uint16_t lead);

// Drops every decoded statement and block.
void forgetdecoded();

// Hands the run over from the dispatcher's fast code to code that may call
// or look at the pump or report an error (a handler, the general evaluator,
// an error report): runpoint is where that code reads on from, and the
// pump's grant is settled with 'left' statements still to go.
[[gnu::always_inline]] inline void handover(uint16_t at, uint32_t& left) {
    values.runpoint = at;
    pumpsettle(left);
    left = 0;
}

namespace microops {

// The operand reads by tag.
template <uint8_t tag>
[[gnu::always_inline]] inline double cell(const void* p, int acci, double accd) {
    if constexpr (tag == tagfloat) return *static_cast<const float*>(p);
    else if constexpr (tag == tagdouble) return *static_cast<const double*>(p);
    else if constexpr (tag == tagint) return *static_cast<const int16_t*>(p);
    else if constexpr (tag == taglong) return *static_cast<const int32_t*>(p);
    else if constexpr (tag == tagaccdouble) return accd;
    else return acci;
}
template <uint8_t acc>
[[gnu::always_inline]] inline int intcell(const void* p, int acci) {
    if constexpr (acc) return acci;
    else return *static_cast<const int16_t*>(p);
}

[[gnu::always_inline]] inline int16_t truth(bool b) { return b ? -1 : 0; }

// The relations in the order of their codes in both modes: = < > <= >= <>.
template <int k, class T>
[[gnu::always_inline]] inline bool relation(T a, T b) {
    if constexpr (k == 0) return a == b;
    else if constexpr (k == 1) return a < b;
    else if constexpr (k == 2) return a > b;
    else if constexpr (k == 3) return a <= b;
    else if constexpr (k == 4) return a >= b;
    else return a != b;
}

// Division by zero: error 1005 at the instruction's end, reported with the
// pump's grant settled (the report may run the pump); returns the grant
// left, none.
[[gnu::noinline]] inline uint32_t zerodivisor(const microop* m, uint32_t left) {
    handover(m->at, left);
    divisionbyzero(m->slot);
    return left;
}

// The results: into the cell, and into the register for the next
// micro-operation; and the dispatcher's pump grant (pumpgrant), settled
// before an error may be reported.
struct results {
    int i = 0;
    double d = 0;
    uint32_t left = 0;
    // Before an operation that may report an error at its end.
    [[gnu::always_inline]] void handover(const microop* m) { ::handover(m->at, left); }
    [[gnu::always_inline]] void integer(const microop* m, int16_t v) {
        *static_cast<int16_t*>(m->r) = v;
        i = v;
    }
    [[gnu::always_inline]] void floating(const microop* m, double v) {
        *static_cast<double*>(m->r) = v;
        d = v;
    }
};

// One integer-mode operation on two values.
template <uint16_t base>
[[gnu::always_inline]] inline void intop(const microop* m, int a, int b, results& out) {
    if constexpr (base == miadd) out.integer(m, int16_t(uint16_t(a + b)));
    else if constexpr (base == misub) out.integer(m, int16_t(uint16_t(a - b)));
    else if constexpr (base == mimul) out.integer(m, int16_t(uint16_t(a * b)));
    else if constexpr (base == midiv) {
        if (b == 0) out.left = zerodivisor(m, out.left);
        else out.integer(m, int16_t(uint16_t(a / b)));
    } else if constexpr (base == mipow) {
        out.handover(m);
        double p = power(a, b);
        values.statementarea[m->slot] = p;
        values.istatementarea[m->slot] = toint16(p);
    }
    else if constexpr (base >= mieq && base <= mine) out.integer(m, truth(relation<(base - mieq) / 4>(a, b)));
    else if constexpr (base == miand) out.integer(m, int16_t(a & b));
    else if constexpr (base == mior) out.integer(m, int16_t(a | b));
}

// One floating-mode operation on two values.
template <uint16_t base>
[[gnu::always_inline]] inline void floatop(const microop* m, double d1, double d2, results& out) {
    if constexpr (base == mfadd) out.floating(m, d1 + d2);
    else if constexpr (base == mfaddi) out.integer(m, toint16(d1 + d2));
    else if constexpr (base == mfsub) out.floating(m, d1 - d2);
    else if constexpr (base == mfsubi) out.integer(m, toint16(d1 - d2));
    else if constexpr (base == mfmul) out.floating(m, d1 * d2);
    else if constexpr (base == mfmuli) out.integer(m, toint16(d1 * d2));
    else if constexpr (base == mfdiv || base == mfdivi) {
        if (d2 == 0) out.left = zerodivisor(m, out.left);
        else if constexpr (base == mfdivi) out.integer(m, toint16(d1 / d2));
        else out.floating(m, d1 / d2);
    } else if constexpr (base == mfidiv) {
        int i2 = toint16(d2);
        if (d2 == 0 || i2 == 0) out.left = zerodivisor(m, out.left);
        else out.integer(m, int16_t(uint16_t(toint16(d1) / i2)));
    } else if constexpr (base == mfpow) {
        out.handover(m);
        out.floating(m, power(d1, d2));
    }
    else if constexpr (base >= mfeq && base <= mfne)
        out.integer(m, truth(relation<(base - mfeq) / (tags * tags)>(d1, d2)));
    else if constexpr (base == mfand) out.integer(m, int16_t(toint16(d1) & toint16(d2)));
    else if constexpr (base == mfior) out.integer(m, int16_t(toint16(d1) | toint16(d2)));
}

// The final store of a LET from a source of the given tag.
template <uint16_t base, uint8_t tag>
[[gnu::always_inline]] inline void store(const microop* m, const results& acc) {
    if constexpr (base == mletint) {
        if constexpr (tag == tagaccint) *static_cast<int16_t*>(m->r) = int16_t(acc.i);
        else *static_cast<int16_t*>(m->r) = *static_cast<const int16_t*>(m->a);  // only integer cells
    } else {
        double v = cell<tag>(m->a, acc.i, acc.d);
        if constexpr (base == mletintf) *static_cast<int16_t*>(m->r) = toint16(v);
        else if constexpr (base == mletsingle) *static_cast<float*>(m->r) = tosingle(v);
        else *static_cast<int32_t*>(m->r) = toint32(v);
    }
}

// The final store of a LET into an integer element (four bytes in freespace
// at p) from a source of the given tag, as the general store converts it.
template <uint8_t tag>
[[gnu::always_inline]] inline void storeelement(const microop* m, const results& acc, uint8_t* p) {
    int16_t v;
    if constexpr (tag == tagaccint) v = int16_t(acc.i);
    else if constexpr (tag == tagint) v = *static_cast<const int16_t*>(m->a);
    else v = toint16(double(tosingle(cell<tag>(m->a, acc.i, acc.d))));
    std::memcpy(p, &v, 2);
}

// The general form of the rest of a statement where an element
// micro-operation m leaves it: a final operation the dispatcher or runblock
// carries out (in a cell of its own, read at once).
[[gnu::noinline]] inline const microop* generalfrom(const microop* m) {
    static microop general;
    general = microop{};
    if (m->code == melemint) {
        general.code = m->t1 == generallet ? mletgeneral : m->t1 == generalif ? mifgeneral : mblockgeneral;
        general.at = m->at;
    } else {  // the final element store
        general.code = mletrest;
        general.at = uint16_t(m->at - elementstoresize);
    }
    return &general;
}

}  // namespace microops

// Runs the micro-operations from m up to the statement's final one and
// returns that; a final LET store is carried out too, and then the result
// is null with 'at' the offset to go on from (read before the store, which
// the compiler cannot tell apart from the micro-operations' own fields).
// 'left' is the pump grant still to go, zero after an error report.
// Inlined into the dispatcher's loop.
[[gnu::always_inline]] inline const microop* runmicroops(const microop* m, uint32_t& left, uint16_t& at) {
    using namespace microops;
    results acc;
    acc.left = left;
    // Every form of an operation, one case each made by FORM: the four of
    // an integer-mode one, the tags x tags of a floating-mode one.
#define WKV_EACH_INTFORM(FORM, name) FORM(name, 0, 0) FORM(name, 0, 1) FORM(name, 1, 0) FORM(name, 1, 1)
#define WKV_TAGROW(FORM, name, x) \
        FORM(name, x, 0) FORM(name, x, 1) FORM(name, x, 2) FORM(name, x, 3) FORM(name, x, 4) FORM(name, x, 5)
#define WKV_EACH_TAGPAIR(FORM, name) \
        WKV_TAGROW(FORM, name, 0) WKV_TAGROW(FORM, name, 1) WKV_TAGROW(FORM, name, 2) \
        WKV_TAGROW(FORM, name, 3) WKV_TAGROW(FORM, name, 4) WKV_TAGROW(FORM, name, 5)
    for (;; ++m) {
        switch (m->code) {
#define WKV_INT_FORM(name, x, y) \
        case m##name + 2 * x + y: intop<m##name>(m, intcell<x>(m->a, acc.i), intcell<y>(m->b, acc.i), acc); continue;
#define WKV_INT_FORMS(name) WKV_EACH_INTFORM(WKV_INT_FORM, name)
        WKV_INT_MICROOPS(WKV_INT_FORMS)
#undef WKV_INT_FORMS
#undef WKV_INT_FORM
        // The last instruction and the store of its result cell (written
        // whatever the instruction did, as the store would read it).
#define WKV_STORE_END(type, value) \
        at = m->target; \
        *static_cast<type*>(m->store) = value; \
        left = acc.left; \
        return nullptr;
#define WKV_INT_FORM(name, x, y) \
        case m##name##s + 2 * x + y: \
            intop<m##name>(m, intcell<x>(m->a, acc.i), intcell<y>(m->b, acc.i), acc); \
            WKV_STORE_END(int16_t, *static_cast<const int16_t*>(m->r))
#define WKV_INT_FORMS(name) WKV_EACH_INTFORM(WKV_INT_FORM, name)
        WKV_INT_MICROOPS(WKV_INT_FORMS)
#undef WKV_INT_FORMS
#undef WKV_INT_FORM
#define WKV_TAGPAIR(name, x, y) \
        case m##name##s + tags * x + y: \
            floatop<m##name>(m, cell<x>(m->a, acc.i, acc.d), cell<y>(m->b, acc.i, acc.d), acc); \
            WKV_STORE_END(float, tosingle(acc.d))
#define WKV_FLOAT_FORMS(name) WKV_EACH_TAGPAIR(WKV_TAGPAIR, name)
        WKV_FLOAT_STORE_MICROOPS(WKV_FLOAT_FORMS)
#undef WKV_FLOAT_FORMS
#undef WKV_TAGPAIR
#undef WKV_STORE_END
        case mnop: continue;
        case melemint: {
            int32_t off = plainelement(kintelem, m->target, *static_cast<const int16_t*>(m->a));
            if (off < 0) [[unlikely]] {
                left = acc.left;
                return generalfrom(m);
            }
            int16_t v;
            std::memcpy(&v, &values.freespace[std::size_t(off)], 2);
            acc.integer(m, v);
            continue;
        }
#define WKV_TAGPAIR(name, x, y) \
        case m##name + tags * x + y: floatop<m##name>(m, cell<x>(m->a, acc.i, acc.d), cell<y>(m->b, acc.i, acc.d), acc); continue;
#define WKV_FLOAT_FORMS(name) WKV_EACH_TAGPAIR(WKV_TAGPAIR, name)
        WKV_FLOAT_MICROOPS(WKV_FLOAT_FORMS)
#undef WKV_FLOAT_FORMS
#undef WKV_TAGPAIR
#define WKV_LET_FORM(name, x) \
        case m##name + x: at = m->at; store<m##name, x>(m, acc); left = acc.left; return nullptr;
#define WKV_LET_FORMS(name) \
        WKV_LET_FORM(name, 0) WKV_LET_FORM(name, 1) WKV_LET_FORM(name, 2) \
        WKV_LET_FORM(name, 3) WKV_LET_FORM(name, 4) WKV_LET_FORM(name, 5)
        WKV_LET_MICROOPS(WKV_LET_FORMS)
#undef WKV_LET_FORM
#define WKV_LET_FORM(name, x) \
        case m##name + x: { \
            int32_t off = plainelement(kintelem, m->target, *static_cast<const int16_t*>(m->b)); \
            if (off < 0) [[unlikely]] { \
                left = acc.left; \
                return generalfrom(m); \
            } \
            at = m->at; \
            storeelement<x>(m, acc, &values.freespace[std::size_t(off)]); \
            left = acc.left; \
            return nullptr; \
        }
        WKV_LET_FORMS(letintelem)
#undef WKV_LET_FORMS
#undef WKV_LET_FORM
        case mletrest: case mletgeneral: case mif: case mifrest: case mifgeneral: case mblockend:
        case mblockgeneral:
            left = acc.left;
            return m;
        default: __builtin_unreachable();  // the decoder writes no other code
        }
    }
#undef WKV_EACH_TAGPAIR
#undef WKV_TAGROW
#undef WKV_EACH_INTFORM
}
