// Byte-code emitters for tests and benchmarks: operand references,
// expression blocks with their instructions, statements, and labels that
// address fields refer to.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/image.h"

namespace emit {

// An operand reference: kind, number and its tail (subscripts or function
// arguments).
struct Ref {
    uint8_t kind = 0;
    uint16_t number = 0;
    std::vector<uint8_t> tail;

    void put(std::vector<uint8_t>& out) const {
        out.push_back(kind);
        out.push_back(uint8_t(number >> 8));
        out.push_back(uint8_t(number));
        out.insert(out.end(), tail.begin(), tail.end());
    }
};

inline Ref ref(uint8_t kind, uint16_t n) { return Ref{kind, n, {}}; }
inline Ref fc(uint16_t n) { return ref(1, n); }   // single constant
inline Ref sv(uint16_t n) { return ref(2, n); }   // string variable
inline Ref fv(uint16_t n) { return ref(3, n); }   // single variable
inline Ref iv(uint16_t n) { return ref(6, n); }   // integer variable
inline Ref ic(uint16_t n) { return ref(8, n); }   // integer constant
inline Ref lv(uint16_t n) { return ref(10, n); }  // long variable
inline Ref lc(uint16_t n) { return ref(12, n); }  // long constant
inline Ref lit(uint16_t n) { return ref(31, n); } // string literal
inline Ref ft(uint16_t n) { return ref(32, n); }  // floating temporary
inline Ref st(uint16_t n) { return ref(33, n); }  // string temporary
inline Ref it(uint16_t n) { return ref(34, n); }  // integer temporary

// An array element of kind 4, 5, 7 or 11 with its subscript references.
inline Ref elem(uint8_t kind, uint16_t array, std::initializer_list<Ref> subs) {
    Ref r{kind, array, {}};
    r.tail.push_back(uint8_t(subs.size()));
    for (const Ref& s : subs) s.put(r.tail);
    return r;
}

// A built-in function reference with its argument references.
inline Ref fn(uint16_t token, std::initializer_list<Ref> args = {}) {
    Ref r{253, token, {}};
    for (const Ref& a : args) a.put(r.tail);
    return r;
}

// Operators.
enum : uint8_t {
    add = 43, sub = 45, mul = 42, dvd = 47, idiv = 92, power = 94,
    eq = 61, lt = 60, gt = 62, le = 219, ge = 217, ne = 220, band = 218, bor = 216,
};
constexpr uint8_t intmode = 1, floatmode = 0;

struct Instr {
    uint8_t op, mode, slot;
    Ref a, b;
};

// A statement argument: an expression block and its result reference.
struct Arg {
    std::vector<Instr> instrs;
    Ref result;
};
inline Arg val(Ref r) { return Arg{{}, std::move(r)}; }
inline Arg expr(std::initializer_list<Instr> instrs, Ref result) { return Arg{instrs, std::move(result)}; }

class Code {
public:
    std::vector<uint8_t> bytes;

    uint16_t here() const { return uint16_t(bytes.size()); }
    Code& byte(uint8_t b) { bytes.push_back(b); return *this; }
    Code& word(uint16_t w) { bytes.push_back(uint8_t(w >> 8)); bytes.push_back(uint8_t(w)); return *this; }
    Code& put(const Ref& r) { r.put(bytes); return *this; }
    Code& block(const std::vector<Instr>& instrs) {
        bytes.push_back(0);  // lead byte
        for (const Instr& i : instrs) {
            bytes.push_back(i.op);
            bytes.push_back(i.mode);
            bytes.push_back(i.slot);
            i.a.put(bytes);
            i.b.put(bytes);
        }
        bytes.push_back(254);
        return *this;
    }
    Code& arg(const Arg& a) { block(a.instrs); return put(a.result); }

    // Labels and address fields (two unused bytes, then the offset).
    Code& label(const std::string& name) { labels[name] = here(); return *this; }
    Code& address(const std::string& name) {
        bytes.push_back(0);
        bytes.push_back(0);
        fixups.emplace_back(bytes.size(), name);
        return word(0);
    }
    Code& address(uint16_t offset) { bytes.push_back(0); bytes.push_back(0); return word(offset); }
    uint16_t at(const std::string& name) const {
        auto i = labels.find(name);
        if (i == labels.end()) throw std::runtime_error("no label " + name);
        return i->second;
    }

    // Statements.
    Code& end() { return byte(0x00); }
    Code& let(const Arg& source, const Arg& target) { byte(0x3D); arg(source); return arg(target); }
    Code& gotol(const std::string& l) { byte(0xC9); return address(l); }
    Code& ifnot(const Arg& cond, const std::string& l) { byte(0xCA); arg(cond); return address(l); }
    Code& forl(const Arg& start, const Arg& limit, const Arg& step, const Ref& var, const std::string& exit) {
        byte(0xEF); arg(start); arg(limit); arg(step); put(var); return address(exit);
    }
    Code& next() { return byte(0xF0); }
    Code& gosub(const std::string& l) { byte(0xD4); return address(l); }
    Code& ret() { return byte(0xD5); }
    Code& stop() { return byte(0xD6); }
    Code& beep() { return byte(0xDE); }
    Code& trap(const Arg& level) { byte(0xF2); return arg(level); }
    Code& chain(const Arg& name) { byte(0x02); return arg(name); }
    Code& restore(const std::string& l) { byte(0xE0); return address(l); }
    // DATA: item text, zero byte, link to the next DATA statement.
    Code& data(const std::string& items, uint16_t nextdata = 0) {
        byte(0xDF);
        for (char c : items) byte(uint8_t(c));
        byte(0);
        return address(nextdata);
    }
    Code& dim(uint8_t kind, uint16_t array, std::initializer_list<Arg> bounds) {
        byte(0xCF); byte(kind); word(array); byte(uint8_t(bounds.size()));
        for (const Arg& b : bounds) arg(b);
        return *this;
    }

    // Resolves the address fields; returns the finished byte-code.
    std::vector<uint8_t> finish() const {
        std::vector<uint8_t> out = bytes;
        for (const auto& [pos, name] : fixups) {
            uint16_t v = at(name);
            out[pos] = uint8_t(v >> 8);
            out[pos + 1] = uint8_t(v);
        }
        return out;
    }

private:
    std::map<std::string, uint16_t> labels;
    std::vector<std::pair<std::size_t, std::string>> fixups;
};

// An image around finished code, taking constants, literals and any other
// fields from base; variable counts left at 0 become 20.
inline wkvimage::Image image(const Code& code, wkvimage::Image base = {}) {
    for (wkvimage::Record* r : {&base.nint, &base.nlong, &base.nsingle, &base.nstring})
        if (r->value == 0) *r = wkvimage::Record::of(20);
    base.code = code.finish();
    return base;
}

}  // namespace emit
