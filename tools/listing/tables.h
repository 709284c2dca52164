// The instruction set as the listing tools see it: the tables of isa/ under
// the names kvasm and kvdis use (statement mnemonics with the layout of
// their operands, the operators of expression instructions, the value kinds
// of operand references and the built-in function tokens).
//
// kvasm and kvdis share these tables, so whatever one writes the other reads.
#pragma once

#include <cstdint>
#include <span>

#include "isa/isa.h"

namespace wkvlisting {

using namespace isa;

using Opcode = isa::opcodeinfo;
using Function = isa::functioninfo;

// Every opcode of the instruction set, in code order. A name may appear more
// than once only with layouts made of E elements of different counts (PRINT,
// COLOR, GET, PUT): the number of arguments then selects the opcode.
inline std::span<const Opcode> opcodes() { return isa::opcodetable; }
// Every built-in function token.
inline std::span<const Function> functions() { return isa::functiontable; }

// Listing keyword of the kinds written with a plain number ("ivar", "ftemp",
// the array kinds...); nullptr for the pooled kinds, functions and unknowns.
inline const char* kindname(uint8_t kind) { return isa::numberedkindname(kind); }

}  // namespace wkvlisting
