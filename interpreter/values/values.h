// Variables, arrays and strings: value kinds and their typed tables, the
// string store, arrays, and reading and writing values through operand
// references.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "values/bytecode.h"
#include "values/state.h"

// ---- value kinds (isa/kinds.h) ------------------------------------------------
// String kinds, and the functions whose results are strings.
inline bool isstringkind(int k, uint16_t number) {
    return k == kstringvar || k == kstringelem || k == kliteral || k == kstringtemp ||
           (k == kfunction && isstringtoken(number));
}

constexpr int maxstringlen = 2048;   // longest string a read delivers
constexpr int stringbufsize = 2050;  // every string buffer: 2048 + zero byte (+1 spare)


// ---- string store -----------------------------------------------------------
// Memory behind either growable store (string heap, free-space block) is
// capped; a growth beyond is refused like a failed reallocation.
constexpr int64_t storememorycap = int64_t(1) << 22;

// Descriptor of string variable / temporary n, or nullptr when it lies
// outside its table; descriptor at an element offset in freespace likewise.
uint8_t* stringvardesc(uint32_t number);
uint8_t* stringtempdesc(uint32_t number);
uint8_t* stringelemdesc(int32_t offset);
// Offset and length of literal n in sliteralbuf (clamped to the pool);
// false when n lies outside the literal directory.
bool literalentry(uint32_t number, uint32_t* offset, uint32_t* length);
// Copies up to max characters of a descriptor's string to out and returns
// how many were copied; inlinechars for variables and elements (strings of
// up to 3 characters live in the descriptor), false for temporaries.
uint32_t readdescriptor(const uint8_t* d, bool inlinechars, uint8_t* out, uint32_t max);

void putstring(uint16_t number, const char* name1p, int32_t namelen);
void putastring(const char* name1p, int32_t namelen, int32_t thedata);
void erasestring(uint16_t block, int32_t length);
void moresvdata(int32_t theneed);

// Copy (addnew 0) or append (addnew 1) a string into string temporary tonum.
// The source is kind type1 / number fromnum: kstringvar, kstringtemp,
// kliteral, kstringelem (element offset in sarraye) or kfunction (the
// characters in name, namelen).
void stringtosv(int addnew, int type1, uint16_t fromnum, int type2, uint16_t tonum,
                int32_t sarraye, const char* name, int32_t namelen);

// Compares two string operands (kstringvar, kstringelem, kliteral,
// kstringtemp, or kfunction with the characters in buf/len): -1, 0 or 1,
// shorter strings first, then bytes.
// Element kinds use the element offset elem as the fetch delivered it.
int comparestring(int type1, uint16_t num1, int32_t elem1, const char* buf1, int32_t len1,
                  int type2, uint16_t num2, int32_t elem2, const char* buf2, int32_t len2);

// ---- arrays -----------------------------------------------------------------
void makedim(int op);
// Reads the subscript tail at runpoint and returns the element's offset in
// freespace (error 523 on a wrong subscript count).
int32_t pointtoarrayelement(int type, uint16_t number);
// The offset of the element that pointtoarrayelement finds for a reference
// to array number with one integer subscript of value s, or -1 where it
// would report an error or give another cell than the plain element (and
// where the element's readers, which take four bytes, would read nothing).
int32_t plainelement(int type, uint16_t number, int s);
void morefreedata(int32_t theneed);
int elementsize(int kind);  // 4, 6, 2, 4 for single, string, integer, long elements; 1 otherwise
// Element value at an offset in freespace (0 outside it) and its store by
// the conversion rules.
double readelement(int type, int32_t off);
void writeelement(int type, int32_t off, double v);
double rtffreemem(int token);

// ---- operand fetch and store ------------------------------------------------
// Reads one value; type1 and number are already consumed, runpoint stands on
// the reference's tail. Numeric kinds set *number1p; string kinds fill name1p
// (stringbufsize bytes, zero-terminated) and *namelenp; array kinds set
// *sarraye to the element offset.
void getdata(int type1, uint16_t number, double* number1p, char* name1p, int32_t* namelenp,
             int32_t* sarraye);

// The readers that handlers and functions use for one operand reference:
// getdata with the scratch places it needs.

// One operand reference and what getdata delivered for it.
struct operandlayout {
    int kind = 0;
    uint16_t number = 0;
    double value = 0;     // numeric kinds
    int32_t len = 0;      // string kinds: the characters are in the buffer
    int32_t element = 0;  // array kinds: the element's offset
};

// Fetches o.kind and o.number (already read, runpoint on the tail) into o
// and text (stringbufsize bytes): the length is held within 0..maxstringlen
// and text is zero-terminated after it. What the kind does not deliver keeps
// the value the caller gave.
inline void fetchoperand(operandlayout& o, char* text) {
    text[0] = 0;
    getdata(o.kind, o.number, &o.value, text, &o.len, &o.element);
    o.len = std::clamp(o.len, int32_t(0), int32_t(maxstringlen));
    text[o.len] = 0;
}

// Reads one whole operand reference at runpoint and fetches it.
inline operandlayout readoperand(char* text) {
    operandlayout o;
    o.kind = readbyte();
    o.number = readword();
    fetchoperand(o, text);
    return o;
}

// The number of an operand whose kind and number are already read; none
// when the operand delivers no number (a string).
inline double fetchnumber(int kind, uint16_t number, double none = 0) {
    char text[stringbufsize];
    double value = none;
    int32_t len = 0, element = 0;
    text[0] = 0;
    getdata(kind, number, &value, text, &len, &element);
    return value;
}

// Reads one whole operand reference at runpoint and gives its number.
inline double readnumber(double none = 0) {
    int kind = readbyte();
    uint16_t number = readword();
    return fetchnumber(kind, number, none);
}

// Reads one whole operand reference at runpoint into text (stringbufsize
// bytes, zero-terminated) and gives its length, 0..maxstringlen.
inline int32_t readstring(char* text) { return readoperand(text).len; }

// Stores a numeric value by the conversion rules; array kinds read their
// subscript tail at runpoint; other kinds store nothing.
void putdata(int type, uint16_t number, double rtresult);

// Numeric conversions used by every store.
inline int16_t toint16(double x) {
    // Truncate toward zero and keep the low 16 bits; out-of-range and NaN
    // values are reduced without undefined behaviour.
    if (x > -2147483648.0 && x < 2147483648.0) return int16_t(uint16_t(uint32_t(int32_t(x))));
    return int16_t(uint16_t(uint64_t(int64_t(x > -9.2e18 && x < 9.2e18 ? x : 0))));
}
inline int32_t toint32(double x) {
    if (x > -9.2e18 && x < 9.2e18) return int32_t(uint32_t(uint64_t(int64_t(x))));
    return 0;
}
// Rounds to single precision; values beyond its range become infinite.
inline float tosingle(double x) {
    if (x >= 3.4028235677973366e38) return __builtin_huge_valf();
    if (x <= -3.4028235677973366e38) return -__builtin_huge_valf();
    return float(x);
}

// ---- DATA / READ --------------------------------------------------------------
void rtfread(int op);  // READ one target from the DATA chain
