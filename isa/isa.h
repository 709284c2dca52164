// The instruction set: opcodes (opcodes.h), value kinds (kinds.h),
// expression operators (operators.h), built-in functions (functions.h) and
// error numbers (errors.h), each fact once; and the lookups by the names the
// listings use. Everything above (the interpreter, the listing tools, the
// compiler, the fuzzers, the tests) takes the instruction set from here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "isa/errors.h"
#include "isa/functions.h"
#include "isa/kinds.h"
#include "isa/opcodes.h"
#include "isa/operators.h"

namespace isa {

struct opcodeinfo {
    uint8_t code;
    const char* name;    // the listing mnemonic
    const char* layout;  // one character per operand element (opcodes.h)
};

// Every opcode, in code order.
inline constexpr opcodeinfo opcodetable[] = {
#define WKV_OPCODE_INFO(code, name, mnemonic, layout, handler) {code, #mnemonic, layout},
    WKV_OPCODES(WKV_OPCODE_INFO)
#undef WKV_OPCODE_INFO
};

// The entry of an opcode byte, nullptr for a byte that is no opcode.
inline constexpr std::array<const opcodeinfo*, 256> opcodebycode = [] {
    std::array<const opcodeinfo*, 256> a{};
    for (const opcodeinfo& o : opcodetable) a[o.code] = &o;
    return a;
}();
constexpr const opcodeinfo* findopcode(uint8_t code) { return opcodebycode[code]; }

// Case-insensitive comparison of ASCII words.
bool sameword(const std::string& a, const char* b);

// All opcodes with this mnemonic (case-insensitive).
std::vector<const opcodeinfo*> findopcodes(const std::string& name);
// The operator with this listing spelling, -1 when none.
int operatorcode(const std::string& name);
// The numbered kind with this listing spelling ("ivar", "farr", ...), -1
// when none.
int kindcode(const std::string& name);
// The token with this name (case-insensitive) and argument count.
const functioninfo* findfunction(const std::string& name, int args);
bool isfunctionname(const std::string& name);

// A string as the listings write it: in double quotes, with \" \\ and \xNN
// for the bytes that are not printable ASCII.
std::string quote(const uint8_t* bytes, std::size_t n);
std::string quote(const std::string& bytes);

// The statements of a program as its listing shows them, for the
// interpreter's trace. The listing tools provide them; a program that links
// both installs the reader in readstatements (null: the trace shows no
// statement text).
class statementtexts {
public:
    virtual ~statementtexts() = default;
    // The text of the statement that starts at offset ("" beyond the code).
    virtual std::string at(std::size_t offset) const = 0;
    // Where the statement that holds offset starts; -1 beyond the code.
    virtual long start(std::size_t offset) const = 0;
};
using statementreader = std::unique_ptr<statementtexts> (*)(const char* path);
extern statementreader readstatements;

}  // namespace isa
