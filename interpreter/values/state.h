// The state of the values subsystem: the byte-code block, the typed
// variable tables, the constant pools, the temporaries, the string store,
// the array table and the DATA position. One instance, `values`; its default
// member initializers are the start state of a process.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Puts a subsystem's state back to its start state (its default member
// initializers) in place: the largest are megabytes, too big for a
// temporary on the stack. The new struct is value-initialized, so members
// without an initializer start at zero as in a fresh process.
template <class T>
void renewstate(T& state) {
    std::destroy_at(&state);
    std::construct_at(&state);
}

// 64 KiB of addressable code plus a few guard bytes for multi-byte reads.
constexpr uint32_t runtimespan = 65536 + 16;

// Every numeric table spans the whole 16-bit number range of an operand
// reference, so a number beyond the image's count reads and writes a cell
// that is zero and harmless instead of leaving the table. The image's counts
// are kept for CHAIN and the tools.
constexpr uint32_t tablespan = 65536;

struct arrayheader {
    int16_t atype = 0;        // an array kind, or 0 when not dimensioned
    int32_t apointer = 0;     // offset of the array's first byte in freespace
    int32_t aend = 0;         // offset just past its last byte
    int16_t adimensions = 0;  // number of dimensions
    bool operator==(const arrayheader&) const = default;
};
constexpr int maxarrays = 100;

// The byte-code block and the numeric tables have no initializer: they are
// zero as every static object starts, and renewstate's value-initialization
// zeroes them (the struct's constructor is the implicit one). An initializer
// would make the constructor write their megabytes at start-up.
struct valuesstate {
    // ---- the byte-code ----
    uint8_t runtime[runtimespan];       // the byte-code block, zero beyond the loaded code
    uint16_t runpoint = 0;              // offset of the next byte to read
    uint32_t runpointmax = 10;          // B + 10, as the loader sets it

    // ---- numeric tables ----
    int16_t runtimeintvars[tablespan];        // integer variables
    int32_t runtimelongvars[tablespan];       // long variables
    float runtimedvars[tablespan];            // single-precision variables
    int16_t runtimeintc[tablespan];           // integer constants
    int32_t runtimelongc[tablespan];          // long constants
    float runtimefloatc[tablespan];           // single constants
    int16_t istatementarea[tablespan];        // integer temporaries (slots 0-98 in use)
    double statementarea[tablespan];          // floating temporaries
    uint32_t intvarcount = 1;                 // NI + 1: integer variables of the image
    uint32_t longvarcount = 1;                // NL + 1: long variables
    uint32_t floatvarcount = 1;               // NF + 1: single variables
    uint32_t intconstcount = 1;               // CI + 1: integer constants
    uint32_t longconstcount = 1;              // CL + 1: long constants
    uint32_t floatconstcount = 1;             // CF + 1: single constants

    // ---- COMMON boundaries of the running program ----
    uint16_t endcomint = 0;     // integer variables below it are COMMON
    uint16_t endcomfloat = 0;   // single variables up to it are COMMON
    uint16_t endcomarray = 0;   // arrays below it are COMMON
    uint16_t endcomstring = 0;  // string variables below it are COMMON
    int32_t endcomlong = 0;     // long variables below it are COMMON (sign-extended)

    // ---- string store ----
    // Descriptors are 6 bytes: 0, length (big-endian), then either up to 3
    // inline characters (variables and array elements) or 0 and the first
    // block number (big-endian). Blocks are 8 bytes: a big-endian link (0
    // free, 0xFFFF last) and 6 characters.
    std::vector<uint8_t> svindex = std::vector<uint8_t>(8, 0);         // string variables' descriptors: 8 x svindexmax bytes, descriptor n at 6 x n
    uint16_t svindexmax = 1;                                           // NS + 1: string variables
    std::vector<uint8_t> ssvindex = std::vector<uint8_t>(8 * 200, 0);  // string temporaries' descriptors, 200 of them
    uint16_t ssvindexmax = 200;                                        // number of string temporaries
    std::vector<uint8_t> svdata = std::vector<uint8_t>(2000, 0);       // the block heap, 2 x svdatamax bytes
    int32_t svdatamax = 1000;                                          // half the heap's size in bytes
    uint32_t firstemptyblock = 0;                                      // where the search for a free block starts

    // ---- literal pools of the image ----
    std::vector<uint8_t> sliteralbuf = std::vector<uint8_t>(1, 0);  // literal text, LT + 1 bytes
    uint16_t sliteralbufp = 0;                                      // LT
    std::vector<uint8_t> sliteralpbuf;                              // literal directory, LD + 1 bytes (empty when LD is 0)
    uint16_t sliteralpbufp = 0;                                     // LD
    uint16_t sliteralpbufmax = 0;                                   // LD

    // ---- arrays ----
    arrayheader arrayindex[maxarrays] = {};                        // the array table
    std::vector<uint8_t> freespace = std::vector<uint8_t>(2000, 0);  // the arrays' free-space block, 2 x maxfreespace bytes
    int32_t maxfreespace = 1000;                                   // half the free-space block's size in bytes
    int32_t freepointer = 0;                                       // offset of the first unused byte of freespace

    // ---- DATA / READ ----
    uint32_t firstdatapointer = 0;  // offset of the first DATA item, 0 if none
    uint32_t datapointer = 0;       // offset of the next DATA item, 0 if none left

    // ---- nesting guards against malformed images ----
    int functiondepth = 0;   // built-in function calls under way
    int subscriptdepth = 0;  // subscript lists being read

    bool operator==(const valuesstate&) const = default;
};
extern valuesstate values;
