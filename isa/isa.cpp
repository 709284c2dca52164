/*
 * Turns the spellings used in listings into opcode, operator, kind and function entries by
 * scanning the instruction-set tables, and writes byte strings as quoted text. The lookups all
 * compare through sameword, so case does not matter, and a miss gives -1, nullptr, false or an
 * empty vector.
 */
#include "isa/isa.h"

#include <cctype>
#include <cstring>

namespace isa {

statementreader readstatements = nullptr;

bool sameword(const std::string& a, const char* b) {
    std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    // tolower is undefined for negative values other than EOF, so bytes from 0x80 up are made
    // unsigned first.
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
    return true;
}

std::vector<const opcodeinfo*> findopcodes(const std::string& name) {
    std::vector<const opcodeinfo*> out;
    for (const opcodeinfo& o : opcodetable)
        if (sameword(name, o.name)) out.push_back(&o);
    return out;
}

int operatorcode(const std::string& name) {
    for (const operatorinfo& o : operatortable)
        if (sameword(name, o.name)) return o.code;
    return -1;
}

int kindcode(const std::string& name) {
    // Pooled kinds are skipped: "int" stands in the table with code 8 but gives -1, while "ivar"
    // gives 6.
    for (const kindinfo& k : kindtable)
        if (numberedkindname(k.code) && sameword(name, k.name)) return k.code;
    return -1;
}

// The count picks among tokens that share a name: INSTR with 3 arguments is token 22, with 2 it is
// token 23.
const functioninfo* findfunction(const std::string& name, int args) {
    for (const functioninfo& f : functiontable)
        if (f.arity() == args && sameword(name, f.name)) return &f;
    return nullptr;
}

bool isfunctionname(const std::string& name) {
    for (const functioninfo& f : functiontable)
        if (sameword(name, f.name)) return true;
    return false;
}

std::string quote(const uint8_t* bytes, std::size_t n) {
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (std::size_t i = 0; i < n; ++i) {
        uint8_t c = bytes[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            out += "\\x";
            // Always two digits, high one first: byte 0x0A becomes \x0a.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    out += '"';
    return out;
}

std::string quote(const std::string& bytes) {
    return quote(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace isa
