// The evaluator's fast path for the dispatcher's hot statements: runs the
// leading instructions of a block in place as long as they are integer-mode
// instructions on integer variables, constants and temporaries, or
// floating-mode instructions on single variables, constants and floating
// temporaries, and hands the rest of the block (from the first instruction
// it does not take) to the general evaluator.
#pragma once

#include <cstdint>

#include "core/bytecode.h"
#include "values/values.h"

// Runs instructions from pc (just past the lead byte) to the end marker and
// leaves runpoint after it.
void evaluatefrom(uint16_t pc);

// Integer cells by kind: integer variables, constants and temporaries;
// nullptr for every other kind.
extern int16_t* const intoperandtable[256];

// A big-endian 16-bit number at p, read in one load.
[[gnu::always_inline]] inline uint16_t be16(const uint8_t* p) {
    uint16_t v;
    __builtin_memcpy(&v, p, 2);
    return __builtin_bswap16(v);
}

// Operators by a dense number, so that the fast path selects them through
// one jump table: 1 + - * AND OR, then = < > <= >= <>; 0 for the others.
extern const uint8_t fastopindex[256];

// A floating-mode operand of a single or floating kind as a double; false
// for every other kind.
[[gnu::always_inline]] inline bool fastdouble(uint8_t kind, uint16_t n, double& d) {
    switch (kind) {
    case ksinglevar: d = runtimedvars[n]; return true;
    case ksingleconst: d = runtimefloatc[n]; return true;
    case kfloattemp: d = statementarea[n]; return true;
    default: return false;
    }
}

// Runs the expression block whose lead byte is at 'at' and returns the
// offset after its end marker (runpoint is only set when the general
// evaluator takes over).
[[gnu::always_inline]] inline uint16_t evaluatefast(uint16_t at) {
    const uint8_t* code = runtime;
    uint32_t pc = uint32_t(at) + 1;  // past the lead byte
    // Below this every instruction's bytes lie inside the block without
    // wrapping; the general evaluator takes anything beyond. Past the code
    // the block holds zero bytes, which no fast case takes, so the general
    // evaluator also sees a block that runs off the code.
    constexpr uint32_t limit = 65519;
    while (pc <= limit) {
        uint8_t op = code[pc];
        if (op == kexprend) return uint16_t(pc + 1);
        uint16_t n1 = be16(code + pc + 4);
        uint16_t n2 = be16(code + pc + 7);
        if (code[pc + 1] == 1) {
            int16_t* t1 = intoperandtable[code[pc + 3]];
            int16_t* t2 = intoperandtable[code[pc + 6]];
            if (!t1 || !t2) break;
            int i1 = t1[n1];
            int i2 = t2[n2];
            int r;
            // The commonest operators first, without the table.
            if (op == 43) r = i1 + i2;
            else if (op == 218) r = i1 & i2;
            else if (op == 45) r = i1 - i2;
            else switch (fastopindex[op]) {
            case 1: r = i1 + i2; break;
            case 2: r = i1 - i2; break;
            case 3: r = i1 * i2; break;
            case 4: r = i1 & i2; break;
            case 5: r = i1 | i2; break;
            case 6: r = i1 == i2 ? -1 : 0; break;
            case 7: r = i1 < i2 ? -1 : 0; break;
            case 8: r = i1 > i2 ? -1 : 0; break;
            case 9: r = i1 <= i2 ? -1 : 0; break;
            case 10: r = i1 >= i2 ? -1 : 0; break;
            case 11: r = i1 != i2 ? -1 : 0; break;
            default: goto general;  // division, power and the rest
            }
            istatementarea[code[pc + 2]] = int16_t(uint16_t(r));
        } else {
            // Floating mode with two single or floating operands: no
            // integer rule applies.
            double d1, d2;
            if (!fastdouble(code[pc + 3], n1, d1) || !fastdouble(code[pc + 6], n2, d2)) break;
            uint8_t slot = code[pc + 2];
            switch (fastopindex[op]) {
            case 1: statementarea[slot] = d1 + d2; break;
            case 2: statementarea[slot] = d1 - d2; break;
            case 3: statementarea[slot] = d1 * d2; break;
            case 6: istatementarea[slot] = d1 == d2 ? -1 : 0; break;
            case 7: istatementarea[slot] = d1 < d2 ? -1 : 0; break;
            case 8: istatementarea[slot] = d1 > d2 ? -1 : 0; break;
            case 9: istatementarea[slot] = d1 <= d2 ? -1 : 0; break;
            case 10: istatementarea[slot] = d1 >= d2 ? -1 : 0; break;
            case 11: istatementarea[slot] = d1 != d2 ? -1 : 0; break;
            default: goto general;  // AND and OR truncate; division checks
            }
        }
        pc += 9;
    }
general:
    evaluatefrom(uint16_t(pc));
    return runpoint;
}
