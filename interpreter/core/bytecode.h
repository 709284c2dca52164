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

// The interpreter speaks the instruction set's names unqualified: value
// kinds (kintvar), opcodes (opprint), operators (binadd), function tokens
// (fnmid) and error numbers (errdivisionbyzero).
using namespace isa;

// 64 KiB of addressable code plus a few guard bytes for multi-byte reads.
constexpr uint32_t runtimespan = 65536 + 16;

extern uint8_t* runtime;       // the byte-code block
extern uint16_t runpoint;      // offset of the next byte to read
extern uint32_t runpointmax;   // B + 10, as the loader sets it

inline uint8_t readbyte() { return runtime[runpoint++]; }

inline uint8_t peekbyte(uint16_t at = 0) { return runtime[uint16_t(runpoint + at)]; }

// A big-endian 16-bit number (the numbers of operand references).
inline uint16_t readword() {
    uint16_t v = uint16_t(runtime[runpoint] << 8 | runtime[uint16_t(runpoint + 1)]);
    runpoint = uint16_t(runpoint + 2);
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
    runpoint = uint16_t(runpoint + 2);
    return readword();
}
