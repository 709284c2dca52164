// Building small test programs: operand references, assignments and
// comparisons, written straight into an image's byte-code.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "image/image.h"
#include "isa/isa.h"

using bytes = std::vector<uint8_t>;

inline bytes ref(int kind, int number) {
    return {uint8_t(kind), uint8_t(number >> 8), uint8_t(number & 0xFF)};
}

// (Appending byte by byte keeps GCC 12's bounds warning about vector
// insertion quiet.)
inline void append(bytes& out, const bytes& b) {
    for (uint8_t c : b) out.push_back(c);
}

inline bytes join(std::initializer_list<bytes> parts) {
    bytes out;
    for (const auto& p : parts) append(out, p);
    return out;
}

// A function operand with its argument references.
inline bytes fn(int token, std::initializer_list<bytes> args = {}) {
    bytes out = ref(isa::kfunction, token);
    for (const auto& a : args) append(out, a);
    return out;
}

inline bytes intvar(int n) { return ref(isa::kintvar, n); }
inline bytes singlevar(int n) { return ref(isa::ksinglevar, n); }
inline bytes longvar(int n) { return ref(isa::klongvar, n); }
inline bytes stringvar(int n) { return ref(isa::kstringvar, n); }

struct Program {
    wkvimage::Image image;

    Program() {
        image.nint = wkvimage::Record::of(40);
        image.nlong = wkvimage::Record::of(10);
        image.nsingle = wkvimage::Record::of(40);
        image.nstring = wkvimage::Record::of(10);
    }

    bytes single(const std::string& text) { return ref(isa::ksingleconst, image.addsingle(text)); }
    bytes integer(long v) { return ref(isa::kintconst, image.addint(v)); }
    bytes literal(const std::string& text) { return ref(isa::kliteral, image.addliteral(text)); }

    uint16_t here() const { return uint16_t(image.code.size()); }
    void emit(const bytes& b) { append(image.code, b); }

    // target = source, both with empty expression blocks.
    void assign(const bytes& source, const bytes& target) {
        emit(join({{isa::oplet, 0x00, isa::kexprend}, source, {0x00, isa::kexprend}, target}));
    }
    // target = (a op b), computed in floating mode into slot 0.
    void assignop(int op, const bytes& a, const bytes& b, const bytes& target, int resultkind) {
        emit(join({{isa::oplet, 0x00, uint8_t(op), 0x02, 0x00}, a, b, {isa::kexprend}, ref(resultkind, 0), {0x00, isa::kexprend},
                   target}));
    }
    // target% = (a = b): -1 when the strings are equal.
    void assignequal(const bytes& a, const bytes& b, const bytes& target) { assignop(isa::bineq, a, b, target, isa::kinttemp); }

    // Error trapping on (level 5) or off (7).
    void trap(int level) { emit(join({{isa::optraplevel, 0x00, isa::kexprend}, integer(level)})); }
};
