// The instruction set as the listing tools see it: statement mnemonics with
// the layout of their operands, the operators of expression instructions,
// the value kinds of operand references and the built-in function tokens.
//
// kvasm and kvdis share these tables, so whatever one writes the other reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wkvlisting {

// A statement opcode with its mnemonic and operand layout, one character per
// element in byte-code order (E argument, R operand reference, A address
// field, B raw byte, M the DIM layout, T the DATA layout), as the
// interpreter's opcode table core/opcodes.h defines them.
struct Opcode {
    uint8_t code;
    const char* name;
    const char* layout;
};

// Every opcode of the instruction set, in code order. A name may appear more
// than once only with layouts made of E elements of different counts (PRINT,
// COLOR, GET, PUT): the number of arguments then selects the opcode.
const std::vector<Opcode>& opcodes();
const Opcode* findopcode(uint8_t code);
// All entries with this name (case-insensitive).
std::vector<const Opcode*> findopcodes(const std::string& name);

// Expression operators (the byte 254 ends a block and is no operator).
const char* operatorname(uint8_t code);  // nullptr when not in the table
int operatorcode(const std::string& name);  // -1 when unknown

// Value kinds.
enum Kind : uint8_t {
    ksingleconst = 1, kstringvar = 2, ksinglevar = 3, ksinglearray = 4,
    kstringarray = 5, kintvar = 6, kintarray = 7, kintconst = 8,
    klongvar = 10, klongarray = 11, klongconst = 12, kliteral = 31,
    kfloattemp = 32, kstringtemp = 33, kinttemp = 34, kfunction = 253,
};
bool isarraykind(uint8_t kind);
bool isintegerkind(uint8_t kind);  // 6, 7, 8, 34

// The temporaries an expression instruction writes, as the evaluator picks
// them from its operator, its mode and its operands' kinds: a sum of
// writesint, writesfloat and writesstring; 0 for an operator outside the
// table. firststring: the first operand is of a string kind.
enum : int { writesint = 1, writesfloat = 2, writesstring = 4 };
int resultkinds(uint8_t op, bool intmode, uint8_t first, uint8_t second, bool firststring);
// Listing keyword of the kinds written with a plain number ("ivar", "ftemp",
// the array kinds...); nullptr for the pooled kinds, functions and unknowns.
const char* kindname(uint8_t kind);
int kindcode(const std::string& name);  // -1 when not a numbered kind

// Built-in functions: token, listing name and number of argument references.
struct Function {
    uint16_t token;
    const char* name;
    int args;
};
const std::vector<Function>& functions();
const Function* findfunction(uint16_t token);
// The token with this name (case-insensitive) and argument count.
const Function* findfunction(const std::string& name, int args);
bool isfunctionname(const std::string& name);

// Case-insensitive comparison of ASCII words.
bool sameword(const std::string& a, const char* b);

}  // namespace wkvlisting
