// Reading and writing values through operand references, and the dispatch
// of the built-in functions (kind kfunction).
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "console/console.h"
#include "core/core.h"
#include "expr/expr.h"
#include "files/files.h"
#include "graphics/graphics.h"
#include "shell/shell.h"
#include "values/values.h"

namespace {

// Function arguments are operand references that may themselves be
// functions; a malformed image could nest them until the stack runs out.
// Beyond this depth a function reference delivers 0 or the empty string
// without being called.
constexpr int maxfunctiondepth = 64;

// Writes len characters and a terminating zero, so name1p needs room for len + 1 bytes. A null
// chars is passed only with len 0 and yields the empty string.
void deliver(char* name1p, int32_t* namelenp, const uint8_t* chars, uint32_t len) {
    std::memcpy(name1p, chars, len);
    name1p[len] = 0;
    *namelenp = int32_t(len);
}

// Calls the routine of one function token (isa/functions.h): a string
// routine (int, char*) -> length, or a number routine (int) -> double whose
// result is rounded to single precision unless the function gives a double
// (SYSTEM).
template <auto handler, char result>
[[gnu::always_inline]] inline void call(uint16_t token, double* number1p, char* name1p, int32_t* namelenp) {
    // The routine's signature decides first: one that accepts a buffer is a string routine, and
    // the result letter is consulted only for the others. The choice is made at compile time.
    if constexpr (std::is_invocable_v<decltype(handler), int, char*>) {
        // The reported length is forced into 0 to maxstringlen, so the terminator below lands at
        // index maxstringlen at most, and a negative length becomes the empty string.
        int32_t len = std::clamp<int32_t>(int32_t(handler(token, name1p)), 0, maxstringlen);
        name1p[len] = 0;
        *namelenp = len;
    } else if constexpr (result == 'd') {
        *number1p = double(handler(token));
    } else {
        *number1p = double(tosingle(double(handler(token))));
    }
}

void callfunction(uint16_t token, double* number1p, char* name1p, int32_t* namelenp) {
    // Tested before the increment: the outermost call sees depth 0, the 64th nested one sees 63
    // and still runs, and the 65th sees 64 and gets the default result.
    if (values.functiondepth >= maxfunctiondepth) {
        if (!isstringtoken(token)) *number1p = 0;
        else { name1p[0] = 0; *namelenp = 0; }
        return;
    }
    ++values.functiondepth;
    // The destructor undoes the increment on every return out of the switch. The refusal above
    // returns before the increment, so the count stays balanced there too.
    struct leave { ~leave() { --values.functiondepth; } } guard;
    switch (token) {
// Turns each row of the function table into one case. Only token, result and handler are used
// here.
#define WKV_FUNCTION_CALL(token, name, listing, args, result, handler) \
    case token: call<handler, result>(token, number1p, name1p, namelenp); return;
    WKV_FUNCTIONS(WKV_FUNCTION_CALL)
#undef WKV_FUNCTION_CALL
    default:  // a token no function has: 0, or the empty string
        if (!isstringtoken(token)) *number1p = 0;
        else { name1p[0] = 0; *namelenp = 0; }
        return;
    }
}

}  // namespace

// Numeric kinds set only number1p; string kinds set only name1p and namelenp, and need a buffer of
// maxstringlen + 1 bytes. A function sets one or the other depending on its token, and an unknown
// kind gives the number 0. The table lookups need no range check because a 16-bit number cannot
// exceed their 65536 entries.
void getdata(int type1, uint16_t number, double* number1p, char* name1p, int32_t* namelenp,
             int32_t* sarraye) {
    switch (type1) {
    case ksingleconst: *number1p = values.runtimefloatc[number]; return;
    case ksinglevar: *number1p = values.runtimedvars[number]; return;
    case kintconst: *number1p = values.runtimeintc[number]; return;
    case kintvar: *number1p = values.runtimeintvars[number]; return;
    case klongvar: *number1p = values.runtimelongvars[number]; return;
    case klongconst: *number1p = values.runtimelongc[number]; return;
    case kfloattemp: *number1p = values.statementarea[number]; return;
    case kinttemp: *number1p = values.istatementarea[number]; return;
    case ksingleelem: case kintelem: case klongelem: {
        int32_t off = pointtoarrayelement(type1, number);
        // Hands the element's byte offset to a caller that asked for it, so it can reach the same
        // element again without a second lookup.
        if (sarraye) *sarraye = off;
        *number1p = readelement(type1, off);
        return;
    }
    case kstringvar: {
        const uint8_t* d = stringvardesc(number);
        if (!d) { displayrterror(errreadstringvar); deliver(name1p, namelenp, nullptr, 0); return; }
        // The count returned can be below the stored length when the block chain ends early, so
        // the terminator goes by that count.
        uint32_t len = readdescriptor(d, true, reinterpret_cast<uint8_t*>(name1p), maxstringlen);
        name1p[len] = 0;
        *namelenp = int32_t(len);
        return;
    }
    case kstringtemp: {
        const uint8_t* d = stringtempdesc(number);
        if (!d) { displayrterror(errreadstringtemp); deliver(name1p, namelenp, nullptr, 0); return; }
        // Temporaries keep even 1 to 3 characters in heap blocks, hence false: the descriptor's
        // last bytes are a block number here, not text.
        uint32_t len = readdescriptor(d, false, reinterpret_cast<uint8_t*>(name1p), maxstringlen);
        name1p[len] = 0;
        *namelenp = int32_t(len);
        return;
    }
    case kstringelem: {
        int32_t off = pointtoarrayelement(type1, number);
        if (sarraye) *sarraye = off;
        const uint8_t* d = stringelemdesc(off);
        // An offset without room for a descriptor gives the empty string with no error report,
        // unlike the variable and temporary cases above.
        uint32_t len = d ? readdescriptor(d, true, reinterpret_cast<uint8_t*>(name1p), maxstringlen) : 0;
        name1p[len] = 0;
        *namelenp = int32_t(len);
        return;
    }
    case kliteral: {
        uint32_t off, len;
        if (!literalentry(number, &off, &len)) { displayrterror(errliteralnumber); deliver(name1p, namelenp, nullptr, 0); return; }
        deliver(name1p, namelenp, &values.sliteralbuf[off], std::min<uint32_t>(len, maxstringlen));
        return;
    }
    case kfunction:
        callfunction(number, number1p, name1p, namelenp);
        return;
    default:
        *number1p = 0;
        return;
    }
}

double readelement(int type, int32_t off) {
    // The sign is tested first because a negative offset would turn huge as size_t. Four bytes
    // must fit whatever the kind: in a block of 2000 bytes, 1996 is the last offset accepted.
    if (off < 0 || std::size_t(off) + 4 > values.freespace.size()) return 0;
    const uint8_t* p = &values.freespace[std::size_t(off)];
    switch (type) {
    // Copied bytewise, so the offset need not be aligned. Numbers lie here in the machine's own
    // byte order, unlike the big-endian string descriptors in the same block.
    case ksingleelem: { float f; std::memcpy(&f, p, 4); return f; }
    case kintelem: { int16_t i; std::memcpy(&i, p, 2); return i; }
    case klongelem: { int32_t l; std::memcpy(&l, p, 4); return l; }
    default: return 0;
    }
}

void writeelement(int type, int32_t off, double v) {
    // The same bound as in readelement, so an offset that reads as 0 for lack of room is also
    // never written.
    if (off < 0 || std::size_t(off) + 4 > values.freespace.size()) return;
    uint8_t* p = &values.freespace[std::size_t(off)];
    switch (type) {
    case ksingleelem: { float f = tosingle(v); std::memcpy(p, &f, 4); return; }
    case kintelem: { int16_t i = toint16(v); std::memcpy(p, &i, 2); return; }
    case klongelem: { int32_t l = toint32(v); std::memcpy(p, &l, 4); return; }
    default: return;
    }
}

void putdata(int type, uint16_t number, double rtresult) {
    switch (type) {
    case ksinglevar: values.runtimedvars[number] = tosingle(rtresult); return;
    case kintvar: values.runtimeintvars[number] = toint16(rtresult); return;
    case klongvar: values.runtimelongvars[number] = toint32(rtresult); return;
    case ksingleelem: case kintelem: case klongelem:
        // The value arrives already computed; the element is located only now, and writeelement
        // narrows the value to the element's type.
        writeelement(type, pointtoarrayelement(type, number), rtresult);
        return;
    default: return;  // constants, strings and anything else are not stored
    }
}
