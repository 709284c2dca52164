/*
 * Holds the lookup tables of the listing format and searches them both ways: from a code in the
 * byte-code to its name, and from a name in a listing back to the code. Opcodes are expanded from
 * the shared WKV_OPCODES list, while operators, operand kinds and functions are written out here.
 * Names match without regard to case. A failed search gives a null pointer, or -1 where a code is
 * returned, and callers have to test for it.
 */
#include "tables.h"

#include <array>
#include <cctype>
#include <cstring>

#include "core/opcodes.h"

namespace wkvlisting {

bool sameword(const std::string& a, const char* b) {
    std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
    return true;
}

// Each entry of the list is turned into a row with its code, its mnemonic as a string and its
// layout; the handler is dropped. The table is static, so pointers into it stay valid.
const std::vector<Opcode>& opcodes() {
#define WKV_LISTING_OPCODE(code, mnemonic, layout, handler) {code, #mnemonic, layout},
    static const std::vector<Opcode> table = {WKV_OPCODES(WKV_LISTING_OPCODE)};
#undef WKV_LISTING_OPCODE
    return table;
}

// The index is built on the first call, with one slot for each possible byte, so no code can fall
// outside it. Codes without an entry stay null.
const Opcode* findopcode(uint8_t code) {
    static const std::array<const Opcode*, 256> bycode = [] {
        std::array<const Opcode*, 256> a{};
        for (const Opcode& o : opcodes()) a[o.code] = &o;
        return a;
    }();
    return bycode[code];
}

// Returns all matches because nothing here keeps two opcodes from sharing a mnemonic; the caller
// has to choose.
std::vector<const Opcode*> findopcodes(const std::string& name) {
    std::vector<const Opcode*> out;
    for (const Opcode& o : opcodes())
        if (sameword(name, o.name)) out.push_back(&o);
    return out;
}

namespace {

struct Operator {
    uint8_t code;
    const char* name;
};

const Operator operatortable[] = {
    {43, "+"}, {45, "-"}, {42, "*"}, {47, "/"}, {92, "\\"}, {94, "^"}, {61, "="},
    {60, "<"}, {62, ">"}, {219, "<="}, {217, ">="}, {220, "<>"}, {218, "AND"}, {216, "OR"},
};

}  // namespace

const char* operatorname(uint8_t code) {
    for (const Operator& o : operatortable)
        if (o.code == code) return o.name;
    return nullptr;
}

int operatorcode(const std::string& name) {
    for (const Operator& o : operatortable)
        if (sameword(name, o.name)) return o.code;
    return -1;
}

bool isarraykind(uint8_t kind) {
    return kind == ksinglearray || kind == kstringarray || kind == kintarray || kind == klongarray;
}

// The long kinds are not counted as integers here, which matters for '+' in resultkinds().
bool isintegerkind(uint8_t kind) {
    return kind == kintvar || kind == kintarray || kind == kintconst || kind == kinttemp;
}

// Gives the set of result kinds an instruction may write, as flags joined with |; 0 means an
// unknown operator.
int resultkinds(uint8_t op, bool intmode, uint8_t first, uint8_t second, bool firststring) {
    if (!operatorname(op)) return 0;
    // In integer mode '^' may write either kind, so both flags are set.
    if (intmode) return op == '^' ? writesint | writesfloat : writesint;
    auto variable = [](uint8_t k) { return k == kintvar || k == kintarray; };
    switch (op) {
        case '+':
            if (firststring) return writesstring;
            // Addition accepts constants and temporaries as integers, but the next three operators
            // want variables or array elements on both sides. So ivar + int constant writes an
            // integer, while ivar - int constant writes a float.
            return isintegerkind(first) && isintegerkind(second) ? writesint : writesfloat;
        case '-':
        case '*':
        case '/': return variable(first) && variable(second) ? writesint : writesfloat;
        case '^': return writesfloat;
        default: return writesint;  // \, relations, AND, OR
    }
}

namespace {

struct KindName {
    uint8_t kind;
    const char* name;
};

const KindName kindtable[] = {
    {kstringvar, "svar"},   {ksinglevar, "fvar"},  {ksinglearray, "farr"}, {kstringarray, "sarr"},
    {kintvar, "ivar"},      {kintarray, "iarr"},   {klongvar, "lvar"},     {klongarray, "larr"},
    {kfloattemp, "ftemp"},  {kstringtemp, "stemp"}, {kinttemp, "itemp"},
};

}  // namespace

const char* kindname(uint8_t kind) {
    for (const KindName& k : kindtable)
        if (k.kind == kind) return k.name;
    return nullptr;
}

int kindcode(const std::string& name) {
    for (const KindName& k : kindtable)
        if (sameword(name, k.name)) return k.kind;
    return -1;
}

// A name may appear once for each argument count, with its own token: DIR$ is 110, 111 or 112 for
// none, one or two arguments.
const std::vector<Function>& functions() {
    static const std::vector<Function> table = {
        {1, "ASC", 1},        {3, "INT", 1},        {5, "LEN", 1},       {11, "VAL", 1},
        {12, "CSRLIN", 0},    {13, "POS", 1},       {15, "RND", 0},      {18, "EOF", 1},
        {19, "FREEMEM", 0},   {20, "TIMER", 0},     {21, "OSTYPE", 0},   {22, "INSTR", 3},
        {23, "INSTR", 2},     {24, "ABS", 1},       {25, "FIX", 1},      {26, "LOC", 1},
        {27, "COMSTAT", 1},   {28, "MOUSEON", 0},   {29, "MOUSEX", 0},   {30, "MOUSEY", 0},
        {31, "MOUSEB", 0},    {32, "POINT", 2},     {33, "POINT", 1},    {34, "FONT", 1},
        {35, "SYSTEM", 1},    {36, "TEXTWIDTH", 1}, {37, "COS", 1},      {38, "SIN", 1},
        {39, "TAN", 1},       {40, "ATN", 1},       {100, "INKEY$", 0},  {101, "CHR$", 1},
        {102, "RIGHT$", 2},   {103, "LEFT$", 2},    {104, "MID$", 3},    {105, "STR$", 1},
        {106, "STRING$", 2},  {107, "SPACE$", 1},   {108, "TIME$", 0},   {109, "DATE$", 0},
        {110, "DIR$", 0},     {111, "DIR$", 1},     {112, "DIR$", 2},    {113, "UCASE$", 1},
        {114, "TAB", 1},      {115, "INPUT$", 1},   {116, "INPUT$", 2},  {117, "FONTNAME$", 1},
    };
    return table;
}

const Function* findfunction(uint16_t token) {
    for (const Function& f : functions())
        if (f.token == token) return &f;
    return nullptr;
}

// The count is part of the key: INSTR with 3 arguments finds token 22, with 2 it finds 23, and
// with 1 nothing.
const Function* findfunction(const std::string& name, int args) {
    for (const Function& f : functions())
        if (f.args == args && sameword(name, f.name)) return &f;
    return nullptr;
}

// Ignores the argument count, so a known name with a wrong count can be told from an unknown name.
bool isfunctionname(const std::string& name) {
    for (const Function& f : functions())
        if (sameword(name, f.name)) return true;
    return false;
}

}  // namespace wkvlisting
