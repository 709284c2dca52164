#include "tables.h"

#include <array>
#include <cctype>
#include <cstring>

namespace wkvlisting {

bool sameword(const std::string& a, const char* b) {
    std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
    return true;
}

const std::vector<Opcode>& opcodes() {
    static const std::vector<Opcode> table = {
        {0x00, "END", ""},
        {0x02, "CHAIN", "E"},
        {0x03, "FIELD", "EE"},
        {0x04, "FIELDNEXT", "EE"},
        {0x05, "PUT", "EE"},
        {0x06, "PUT", "EEE"},
        {0x07, "GET", "EE"},
        {0x08, "GET", "EEE"},
        {0x0A, "SETCOM", "EE"},
        {0x0B, "BUTTON", "EEEEEEEEEEE"},
        {0x0C, "REMOVEBUTTON", "E"},
        {0x0D, "CHECKBUTTON", "E"},
        {0x0E, "UNCHECKBUTTON", "E"},
        {0x0F, "SCROLLAREA", "EEEE"},
        {0x10, "MENU", "EEEEEE"},
        {0x11, "SUBMENU", "EEE"},
        {0x12, "MENUGRAY", "E"},
        {0x13, "MENUENABLE", "E"},
        {0x14, "SCREEN", "EEEE"},
        {0x15, "LINE", "BEEBEEEBE"},
        {0x16, "COLOR", "E"},
        {0x17, "CIRCLE", "BEEEEEEE"},
        {0x18, "PAINT", "BEEEEE"},
        {0x19, "PSET", "BEEE"},
        {0x1A, "PRESET", "BEEE"},
        {0x1B, "GETG", "BEEBEEE"},
        {0x1C, "PUTG", "BEEEB"},
        {0x1D, "POSITION", "EEEEE"},
        {0x1E, "CREATEFONT", "EEEEEEEEEEEEEEE"},
        {0x1F, "ONPAINT", "A"},
        {0x20, "PALETTE", "EE"},
        {0x21, "RANDOMIZE", "E"},
        {0x22, "SELECTFONT", "E"},
        {0x3D, "LET", "EE"},
        {0xC8, "PRINT", "E"},
        {0xC9, "GOTO", "A"},
        {0xCA, "IF", "EA"},
        {0xCE, "PRINTSEMI", "E"},
        {0xCF, "DIM", "M"},
        {0xD1, "PRINTCOMMA", "E"},
        {0xD2, "INPUT", "E"},
        {0xD3, "PRINT", ""},
        {0xD4, "GOSUB", "A"},
        {0xD5, "RETURN", ""},
        {0xD6, "STOP", ""},
        {0xD7, "LOCATE", "EEE"},
        {0xDD, "CLS", ""},
        {0xDE, "BEEP", ""},
        {0xDF, "DATA", "T"},
        {0xE0, "RESTORE", "A"},
        {0xE1, "READ", "E"},
        {0xE2, "USING", "E"},
        {0xE3, "USINGITEM", "E"},
        {0xE4, "COLOR", "EE"},
        {0xE5, "OPEN", "EEEBBB"},
        {0xE6, "USINGEND", "E"},
        {0xE7, "CLOSE", "E"},
        {0xE8, "FPRINT", "E"},
        {0xEA, "FPRINTSEMI", "E"},
        {0xEB, "FPRINTCOMMA", "E"},
        {0xEC, "FILE", "E"},
        {0xED, "INPUTSEMI", "E"},
        {0xEE, "FINPUT", "E"},
        {0xEF, "FOR", "EEERA"},
        {0xF0, "NEXT", ""},
        {0xF1, "PRINTERON", ""},
        {0xF2, "TRAPLEVEL", "E"},
        {0xF3, "FLINEINPUT", "E"},
        {0xF4, "GET", "E"},
        {0xF5, "PUT", "E"},
        {0xF6, "MKDIR", "E"},
        {0xF7, "RMDIR", "E"},
        {0xF8, "KILL", "E"},
        {0xF9, "PRINTEROFF", ""},
        {0xFA, "FWRITE", "E"},
        {0xFB, "FWRITECOMMA", "E"},
        {0xFC, "FLET", "EE"},
    };
    return table;
}

const Opcode* findopcode(uint8_t code) {
    static const std::array<const Opcode*, 256> bycode = [] {
        std::array<const Opcode*, 256> a{};
        for (const Opcode& o : opcodes()) a[o.code] = &o;
        return a;
    }();
    return bycode[code];
}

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

const Function* findfunction(const std::string& name, int args) {
    for (const Function& f : functions())
        if (f.args == args && sameword(name, f.name)) return &f;
    return nullptr;
}

bool isfunctionname(const std::string& name) {
    for (const Function& f : functions())
        if (sameword(name, f.name)) return true;
    return false;
}

}  // namespace wkvlisting
