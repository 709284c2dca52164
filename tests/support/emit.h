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
#include "isa/isa.h"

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
inline Ref fc(uint16_t n) { return ref(isa::ksingleconst, n); }
inline Ref sv(uint16_t n) { return ref(isa::kstringvar, n); }
inline Ref fv(uint16_t n) { return ref(isa::ksinglevar, n); }
inline Ref iv(uint16_t n) { return ref(isa::kintvar, n); }
inline Ref ic(uint16_t n) { return ref(isa::kintconst, n); }
inline Ref lv(uint16_t n) { return ref(isa::klongvar, n); }
inline Ref lc(uint16_t n) { return ref(isa::klongconst, n); }
inline Ref lit(uint16_t n) { return ref(isa::kliteral, n); }
inline Ref ft(uint16_t n) { return ref(isa::kfloattemp, n); }
inline Ref st(uint16_t n) { return ref(isa::kstringtemp, n); }
inline Ref it(uint16_t n) { return ref(isa::kinttemp, n); }

// An array element (an array kind) with its subscript references.
inline Ref elem(uint8_t kind, uint16_t array, std::initializer_list<Ref> subs) {
    Ref r{kind, array, {}};
    r.tail.push_back(uint8_t(subs.size()));
    for (const Ref& s : subs) s.put(r.tail);
    return r;
}

// A built-in function reference with its argument references.
inline Ref fn(uint16_t token, std::initializer_list<Ref> args = {}) {
    Ref r{isa::kfunction, token, {}};
    for (const Ref& a : args) a.put(r.tail);
    return r;
}

// Operators, by short names.
constexpr uint8_t add = isa::binadd, sub = isa::binsub, mul = isa::binmul, dvd = isa::bindiv,
                  idiv = isa::binidiv, power = isa::binpow, eq = isa::bineq, lt = isa::binlt,
                  gt = isa::bingt, le = isa::binle, ge = isa::binge, ne = isa::binne,
                  band = isa::binand, bor = isa::binor;
using isa::floatmode;
using isa::intmode;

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
        bytes.push_back(isa::kexprend);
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
    Code& end() { return byte(isa::opend); }
    Code& let(const Arg& source, const Arg& target) { byte(isa::oplet); arg(source); return arg(target); }
    Code& gotol(const std::string& l) { byte(isa::opgoto); return address(l); }
    Code& ifnot(const Arg& cond, const std::string& l) { byte(isa::opif); arg(cond); return address(l); }
    Code& forl(const Arg& start, const Arg& limit, const Arg& step, const Ref& var, const std::string& exit) {
        byte(isa::opfor); arg(start); arg(limit); arg(step); put(var); return address(exit);
    }
    Code& next() { return byte(isa::opnext); }
    Code& gosub(const std::string& l) { byte(isa::opgosub); return address(l); }
    Code& ret() { return byte(isa::opreturn); }
    Code& stop() { return byte(isa::opstop); }
    Code& beep() { return byte(isa::opbeep); }
    Code& trap(const Arg& level) { byte(isa::optraplevel); return arg(level); }
    Code& chain(const Arg& name) { byte(isa::opchain); return arg(name); }
    Code& restore(const std::string& l) { byte(isa::oprestore); return address(l); }
    // DATA: item text, zero byte, link to the next DATA statement.
    Code& data(const std::string& items, uint16_t nextdata = 0) {
        byte(isa::opdata);
        for (char c : items) byte(uint8_t(c));
        byte(0);
        return address(nextdata);
    }
    Code& dim(uint8_t kind, uint16_t array, std::initializer_list<Arg> bounds) {
        byte(isa::opdim); byte(kind); word(array); byte(uint8_t(bounds.size()));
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
