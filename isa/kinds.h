// The value kinds: the first byte of an operand reference says where its
// value lives and of which type it is.
//
// X(code, name, listing, role, type)
//   name     isa::k<name> is the code
//   listing  the listing's spelling: "ivar 3" for the numbered kinds
//            (variables, array elements, temporaries); for the pooled
//            ones (constants, literals, functions) the word that comes
//            before the value ("int 5", "lit "A"", "fn LEN (...)")
//   role     variable, array (an element: a subscript list follows),
//            constant, temporary or function (its arguments follow)
//   type     integer (16-bit), long (32-bit), single, double (the
//            floating temporaries), string; a function's type is its
//            result's (functions.h)
#pragma once

#include <cstdint>

#define WKV_KINDS(X)                                  \
    X(1, singleconst, "single", constant, single)     \
    X(2, stringvar, "svar", variable, string)         \
    X(3, singlevar, "fvar", variable, single)         \
    X(4, singleelem, "farr", array, single)           \
    X(5, stringelem, "sarr", array, string)           \
    X(6, intvar, "ivar", variable, integer)           \
    X(7, intelem, "iarr", array, integer)             \
    X(8, intconst, "int", constant, integer)          \
    X(10, longvar, "lvar", variable, long)            \
    X(11, longelem, "larr", array, long)              \
    X(12, longconst, "long", constant, long)          \
    X(31, literal, "lit", constant, string)           \
    X(32, floattemp, "ftemp", temporary, double)      \
    X(33, stringtemp, "stemp", temporary, string)     \
    X(34, inttemp, "itemp", temporary, integer)       \
    X(253, function, "fn", function, none)

namespace isa {

enum valuekind : uint8_t {
#define WKV_KIND_CODE(code, name, listing, role, type) k##name = code,
    WKV_KINDS(WKV_KIND_CODE)
#undef WKV_KIND_CODE
};

// The byte that ends an expression block (no kind, no operator).
constexpr uint8_t kexprend = 254;

enum class kindrole : uint8_t { none, variable, array, constant, temporary, function };
enum class valuetype : uint8_t { none, integer, long_, single, double_, string };

struct kindinfo {
    uint8_t code;
    const char* name;     // the listing's spelling
    kindrole role;
    valuetype type;
};

namespace tablechecks {
constexpr valuetype typeofname(const char* s) {
    switch (s[0]) {
    case 'i': return valuetype::integer;
    case 'l': return valuetype::long_;
    case 's': return s[1] == 'i' ? valuetype::single : valuetype::string;
    case 'd': return valuetype::double_;
    default: return valuetype::none;
    }
}
constexpr kindrole roleofname(const char* s) {
    switch (s[0]) {
    case 'v': return kindrole::variable;
    case 'a': return kindrole::array;
    case 'c': return kindrole::constant;
    case 't': return kindrole::temporary;
    case 'f': return kindrole::function;
    default: return kindrole::none;
    }
}
}  // namespace tablechecks

inline constexpr kindinfo kindtable[] = {
#define WKV_KIND_INFO(code, name, listing, r, t) {code, listing, tablechecks::roleofname(#r), tablechecks::typeofname(#t)},
    WKV_KINDS(WKV_KIND_INFO)
#undef WKV_KIND_INFO
};

// The index of a kind byte's entry in kinds, -1 for a byte that is no kind.
constexpr int kindindex(uint8_t code) {
    for (int i = 0; i < int(sizeof kindtable / sizeof kindtable[0]); ++i)
        if (kindtable[i].code == code) return i;
    return -1;
}
// The entry of a kind byte, nullptr for a byte that is no kind.
constexpr const kindinfo* findkind(uint8_t code) {
    int i = kindindex(code);
    return i < 0 ? nullptr : &kindtable[i];
}

// The predicates the hot paths use, as plain comparisons (checked against
// the table below).
constexpr bool isintegerkind(int k) { return k == kintvar || k == kintelem || k == kintconst || k == kinttemp; }
constexpr bool isarraykind(int k) { return k == ksingleelem || k == kstringelem || k == kintelem || k == klongelem; }
// Kinds whose values are whole numbers: the integer and the long kinds.
constexpr bool iswholekind(int k) {
    return isintegerkind(k) || k == klongvar || k == klongelem || k == klongconst;
}

// The listing spelling of a numbered kind (variables, array elements,
// temporaries), followed by the number; nullptr for the pooled kinds,
// functions and unknown bytes.
constexpr const char* numberedkindname(uint8_t code) {
    const kindinfo* k = findkind(code);
    if (!k || k->role == kindrole::constant || k->role == kindrole::function) return nullptr;
    return k->name;
}

namespace tablechecks {
constexpr bool kindpredicatesagree() {
    for (int c = 0; c < 256; ++c) {
        int i = kindindex(uint8_t(c));
        if (isintegerkind(c) != (i >= 0 && kindtable[i].type == valuetype::integer)) return false;
        if (isarraykind(c) != (i >= 0 && kindtable[i].role == kindrole::array)) return false;
    }
    return true;
}
static_assert(kindpredicatesagree(), "the kind predicates disagree with WKV_KINDS");
}  // namespace tablechecks

}  // namespace isa
