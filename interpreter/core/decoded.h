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

// Runs the micro-operations from m up to the statement's final one and
// returns that; a final LET store is carried out too.
const microop* runmicroops(const microop* m);

// Reads an operand cell as a double.
[[gnu::always_inline]] inline double loadcell(uint8_t tag, const void* p) {
    switch (tag) {
    case tagfloat: return *static_cast<const float*>(p);
    case tagdouble: return *static_cast<const double*>(p);
    case tagint: return *static_cast<const int16_t*>(p);
    default: return *static_cast<const int32_t*>(p);
    }
}
