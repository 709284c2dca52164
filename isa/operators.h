// The operators of expression instructions. An instruction is nine bytes:
// the operator, the mode (intmode or floatmode), the result slot and two
// operand references without tails; the result goes to the integer
// temporary of the slot, or to the floating temporary where floating mode
// gives a floating value.
//
// X(code, name, listing)
//   name     the operator's name in isa (isa::binadd, ...)
//   listing  the listing's spelling
//
// Every operator has both forms. Integer mode works on 16-bit values (/
// and \ both divide with truncation, ^ also leaves its floating result);
// floating mode on doubles, with the integer rules: + of two integer kinds,
// - * / of two integer variables or elements give integers; \ AND OR and
// the relations always do (relations: -1 true, 0 false). A string first
// operand makes + a concatenation and the others string comparisons.
#pragma once

#include <cstdint>

#include "isa/kinds.h"

#define WKV_OPERATORS(X) \
    X(43, binadd, "+")      \
    X(45, binsub, "-")      \
    X(42, binmul, "*")      \
    X(47, bindiv, "/")      \
    X(92, binidiv, "\\")    \
    X(94, binpow, "^")      \
    X(61, bineq, "=")       \
    X(60, binlt, "<")       \
    X(62, bingt, ">")       \
    X(219, binle, "<=")     \
    X(217, binge, ">=")     \
    X(220, binne, "<>")     \
    X(218, binand, "AND")   \
    X(216, binor, "OR")

namespace isa {

enum binop : uint8_t {
#define WKV_OPERATOR_CODE(code, name, listing) name = code,
    WKV_OPERATORS(WKV_OPERATOR_CODE)
#undef WKV_OPERATOR_CODE
};

// The mode byte of an instruction.
enum : uint8_t { floatmode = 0, intmode = 1 };

// The size of one instruction in bytes.
constexpr int instructionsize = 9;

struct operatorinfo {
    uint8_t code;
    const char* name;  // the listing's spelling
};

inline constexpr operatorinfo operatortable[] = {
#define WKV_OPERATOR_INFO(code, name, listing) {code, listing},
    WKV_OPERATORS(WKV_OPERATOR_INFO)
#undef WKV_OPERATOR_INFO
};

// The listing spelling of an operator, nullptr for a byte that is none.
constexpr const char* operatorname(uint8_t code) {
    for (const operatorinfo& o : operatortable)
        if (o.code == code) return o.name;
    return nullptr;
}

// The temporaries an instruction writes, as the evaluator picks them from
// its operator, its mode and its operands' kinds (the rules above): a sum of
// writesint, writesfloat and writesstring; 0 for a byte that is no
// operator. firststring: the first operand is of a string kind.
enum : int { writesint = 1, writesfloat = 2, writesstring = 4 };
constexpr int resultkinds(uint8_t op, bool integermode, uint8_t first, uint8_t second, bool firststring) {
    if (!operatorname(op)) return 0;
    if (integermode) return op == binpow ? writesint | writesfloat : writesint;
    auto integer = [](uint8_t k) { return isintegerkind(k); };
    auto variable = [](uint8_t k) { return k == kintvar || k == kintelem; };
    switch (op) {
        case binadd:
            if (firststring) return writesstring;
            return integer(first) && integer(second) ? writesint : writesfloat;
        case binsub:
        case binmul:
        case bindiv: return variable(first) && variable(second) ? writesint : writesfloat;
        case binpow: return writesfloat;
        default: return writesint;  // \, the relations, AND, OR
    }
}

}  // namespace isa
