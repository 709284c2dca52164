// The byte-code block and the small readers every handler uses to decode its
// operands in place.
//
// The block is always `runtimespan` bytes long and zero beyond the loaded
// code, and `runpoint` is an unsigned 16-bit offset, so no read through these
// helpers can leave the block whatever a malformed image says: running past
// the code reads zero bytes, which is END.
#pragma once

#include <cstdint>

#include "isa/isa.h"
#include "values/state.h"  // the block runtime and the position runpoint

// The interpreter speaks the instruction set's names unqualified: value
// kinds (kintvar), opcodes (opprint), operators (binadd), function tokens
// (fnmid) and error numbers (errdivisionbyzero).
using namespace isa;

inline uint8_t readbyte() { return values.runtime[values.runpoint++]; }

inline uint8_t peekbyte(uint16_t at = 0) { return values.runtime[uint16_t(values.runpoint + at)]; }

// A big-endian 16-bit number (the numbers of operand references).
inline uint16_t readword() {
    uint16_t v = uint16_t(values.runtime[values.runpoint] << 8 | values.runtime[uint16_t(values.runpoint + 1)]);
    values.runpoint = uint16_t(values.runpoint + 2);
    return v;
}

// A big-endian 16-bit number at p, read in one load.
[[gnu::always_inline]] inline uint16_t be16(const uint8_t* p) {
    uint16_t v;
    __builtin_memcpy(&v, p, 2);
    return __builtin_bswap16(v);
}

// An address field: two bytes that are not interpreted, then a big-endian
// 16-bit byte-code offset.
inline uint16_t readaddress() {
    values.runpoint = uint16_t(values.runpoint + 2);
    return readword();
}
