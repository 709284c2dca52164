// The built-in functions: an operand reference of kind 253 names one by its
// token, and its argument references follow it.
//
// X(token, name, listing, args, result, handler)
//   name     isa::fn<name> is the token, unique
//   listing  the function's name in listings and in BASIC; the same name
//            may have several tokens of different argument counts
//   args     one letter per argument reference: n a number, s a string,
//            x either (STRING$ takes a character code or a string)
//   result   n a single, w a single that is always a whole number, d a
//            double (SYSTEM), s a string
//   handler  the interpreter's routine, called with the token: a number
//            handler (int) -> double, a string one (int, char* buffer) ->
//            length. Only the interpreter expands this column.
//
// Tokens of 100 and above give strings (isstringtoken); the table keeps
// that rule (checked below).
//
// Adding a function: one row here, its handler in the interpreter, and in
// kvbasic only where its syntax is special (the compiler finds it here by
// name and argument count).
#pragma once

#include <cstdint>

#define WKV_FUNCTIONS(X)                                      \
    X(1, asc, "ASC", "s", 'w', rtfasc)                        \
    X(3, int, "INT", "n", 'w', rtfint)                        \
    X(5, len, "LEN", "s", 'w', rtflen)                        \
    X(11, val, "VAL", "s", 'n', rtfval)                       \
    X(12, csrlin, "CSRLIN", "", 'w', rtfcsrlin)               \
    X(13, pos, "POS", "n", 'w', rtfpos)                       \
    X(15, rnd, "RND", "", 'n', rtfrnd)                        \
    X(18, eof, "EOF", "n", 'n', rtfeof)                       \
    X(19, freemem, "FREEMEM", "", 'n', rtffreemem)            \
    X(20, timer, "TIMER", "", 'n', rtftimer)                  \
    X(21, ostype, "OSTYPE", "", 'n', rtfostype)               \
    X(22, instrfrom, "INSTR", "nss", 'w', rtfinstr)           \
    X(23, instr, "INSTR", "ss", 'w', rtfinstr)                \
    X(24, abs, "ABS", "n", 'n', rtfabs)                       \
    X(25, fix, "FIX", "n", 'w', rtffix)                       \
    X(26, loc, "LOC", "n", 'n', rtfeof)                       \
    X(27, comstat, "COMSTAT", "n", 'n', rtfcomstat)           \
    X(28, mouseon, "MOUSEON", "", 'n', rtfmouseon)            \
    X(29, mousex, "MOUSEX", "", 'n', rtfmousex)               \
    X(30, mousey, "MOUSEY", "", 'n', rtfmousey)               \
    X(31, mouseb, "MOUSEB", "", 'n', rtfmouseb)               \
    X(32, point, "POINT", "nn", 'n', rtfpoint)                \
    X(33, pointcursor, "POINT", "n", 'n', rtfpoint1)          \
    X(34, font, "FONT", "n", 'n', rtffont)                    \
    X(35, system, "SYSTEM", "n", 'd', rtfsystem)              \
    X(36, textwidth, "TEXTWIDTH", "s", 'n', rtflen)           \
    X(37, cos, "COS", "n", 'n', rtfcos)                       \
    X(38, sin, "SIN", "n", 'n', rtfsin)                       \
    X(39, tan, "TAN", "n", 'n', rtftan)                       \
    X(40, atn, "ATN", "n", 'n', rtfatn)                       \
    X(100, inkey, "INKEY$", "", 's', rtfinkey)                \
    X(101, chr, "CHR$", "n", 's', rtfchr)                     \
    X(102, right, "RIGHT$", "sn", 's', rtfright)              \
    X(103, left, "LEFT$", "sn", 's', rtfleft)                 \
    X(104, mid, "MID$", "snn", 's', rtfmid)                   \
    X(105, str, "STR$", "n", 's', rtfstr)                     \
    X(106, string, "STRING$", "nx", 's', rtfstring)           \
    X(107, space, "SPACE$", "n", 's', rtfspace)               \
    X(108, time, "TIME$", "", 's', rtftime)                   \
    X(109, date, "DATE$", "", 's', rtfdate)                   \
    X(110, dir, "DIR$", "", 's', rtfdir)                      \
    X(111, dirpattern, "DIR$", "s", 's', rtfdir)              \
    X(112, dirattributes, "DIR$", "sn", 's', rtfdir)          \
    X(113, ucase, "UCASE$", "s", 's', rtfucase)               \
    X(114, tab, "TAB", "n", 's', rtftab)                      \
    X(115, input, "INPUT$", "n", 's', rtfinputd)              \
    X(116, inputfile, "INPUT$", "nn", 's', rtfinputd)         \
    X(117, fontname, "FONTNAME$", "n", 's', rtffontd)

namespace isa {

enum functiontoken : uint16_t {
#define WKV_FUNCTION_TOKEN(token, name, listing, args, result, handler) fn##name = token,
    WKV_FUNCTIONS(WKV_FUNCTION_TOKEN)
#undef WKV_FUNCTION_TOKEN
};

constexpr uint16_t firststringtoken = 100;
constexpr bool isstringtoken(uint16_t token) { return token >= firststringtoken; }

struct functioninfo {
    uint16_t token;
    const char* name;  // the listing's and BASIC's name
    const char* args;  // one letter per argument: n, s or x
    char result;       // n, w, d or s
    int arity() const { return int(__builtin_strlen(args)); }
};

inline constexpr functioninfo functiontable[] = {
#define WKV_FUNCTION_INFO(token, name, listing, args, result, handler) {token, listing, args, result},
    WKV_FUNCTIONS(WKV_FUNCTION_INFO)
#undef WKV_FUNCTION_INFO
};

// The highest token in the table.
constexpr uint16_t maxtoken = [] {
    uint16_t m = 0;
    for (const functioninfo& f : functiontable) m = f.token > m ? f.token : m;
    return m;
}();

// The entry of a token, nullptr when no function has it.
constexpr const functioninfo* findfunction(uint16_t token) {
    for (const functioninfo& f : functiontable)
        if (f.token == token) return &f;
    return nullptr;
}

namespace tablechecks {
constexpr bool stringtokensagree() {
    for (const functioninfo& f : functiontable)
        if (isstringtoken(f.token) != (f.result == 's')) return false;
    return true;
}
static_assert(stringtokensagree(), "a string function's token is below 100, or a number's above");
}  // namespace tablechecks

}  // namespace isa
