// The built-in functions' own helpers: reading their argument references,
// and the string and number operations behind them, kept apart from the
// byte-code so that they can be checked on their own.
#pragma once

#include <cstdint>

// ---- arguments --------------------------------------------------------------------
// The argument references themselves are read with readnumber, readstring
// and readoperand.

// A count or position: truncated toward zero, held within the 32-bit range
// (NaN gives 0).
int32_t tocount(double x);

// ---- string operations (out: stringbufsize bytes; return the length) ---------------
int32_t leftstring(const char* s, int32_t len, double n, char* out);
int32_t rightstring(const char* s, int32_t len, double n, char* out);
int32_t midstring(const char* s, int32_t len, double start, double count, char* out);
int32_t upperstring(const char* s, int32_t len, char* out);
// STR$: kind is the argument's operand kind (integer variables, elements and
// constants print as integers).
int32_t numbertext(int kind, double x, char* out);
// STRING$ with the byte to repeat; SPACE$.
int32_t repeatstring(double n, uint8_t c, char* out);
int32_t spacestring(double n, char* out);
// INSTR: the 1-based position of t in s from start, 0 when none.
int32_t instring(double start, const char* s, int32_t slen, const char* t, int32_t tlen);
// The MID$ statement on target (tlen bytes, changed in place). Returns false
// when nothing is to be stored back.
bool replacemid(char* target, int32_t tlen, double start, double count, const char* value,
                int32_t vlen);

// ---- numbers ------------------------------------------------------------------------
double intpart(double x);    // INT
double fixpart(double x);    // FIX
double randomnext();         // RND: the next number of the sequence
// SIN, COS, TAN with their precision errors checked; which: 's', 'c', 't'.
double checkedtrig(char which, double x);
