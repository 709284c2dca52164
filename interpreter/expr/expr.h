// Expressions and built-in functions: the evaluator of expression blocks,
// the result readers, and the numeric and string functions.
#pragma once

#include <cstdint>

#include "expr/state.h"

// Runs the expression block at runpoint into the temporaries and leaves
// runpoint on the result reference that follows the end marker (through the
// block's decoded form, core/decoded.h).
void evaluate(int rtcmd);

// The general evaluator: runs instructions from pc (an instruction, or the
// end marker) and leaves runpoint after the end marker.
void evaluatefrom(uint16_t pc);

// Read the operand reference at runpoint (with its tail).
int16_t getintresult();
double getdresult();
void getstringresult(char* name1, int32_t* nlen);  // name1: stringbufsize bytes

// Reports errors 2001-2006 of the maths library for kind 1..6 (1 domain,
// 2 singularity, 3 overflow, 4 underflow, 5 total and 6 partial loss of
// significance). Returns when the error is trapped; the caller then
// delivers the library's usual result.
void matherr(int kind);

// x to the power y with the library's errors reported through matherr.
double power(double x, double y);

// Division by zero in an instruction with result slot 'slot': error 1005
// (runpoint on the byte after the instruction), and when it is trapped 0 in
// both temporaries of the slot.
void divisionbyzero(uint8_t slot);

// ---- built-in functions (kind kfunction) -------------------------------------
// Numeric functions return their result; string functions fill buf
// (stringbufsize bytes, zero-terminated) and return the length. Each reads its
// own argument references at runpoint.
double rtfint(int token);
double rtffix(int token);
double rtfabs(int token);
double rtfsin(int token);
double rtfcos(int token);
double rtftan(int token);
double rtfatn(int token);
double rtfrnd(int token);
double rtftimer(int token);
double rtfostype(int token);
double rtfasc(int token);
double rtflen(int token);     // tokens 5 and 36
double rtfval(int token);
double rtfinstr(int token);   // tokens 22 and 23
int32_t rtfchr(int token, char* buf);
int32_t rtfright(int token, char* buf);
int32_t rtfleft(int token, char* buf);
int32_t rtfmid(int token, char* buf);
int32_t rtfstr(int token, char* buf);
int32_t rtfstring(int token, char* buf);
int32_t rtfspace(int token, char* buf);
int32_t rtftime(int token, char* buf);
int32_t rtfdate(int token, char* buf);
int32_t rtfucase(int token, char* buf);
void rtsmid(const char* value, int32_t valuelen);  // MID$ as assignment target
void rtrandomize(int op);

// ---- decimal text --------------------------------------------------------------
// The number at the start of s (len bytes): leading white space, an optional
// sign, digits with an optional decimal point, an optional exponent (E or e,
// optional sign, digits). Stops at the first byte that does not fit; 0 when
// nothing fits. The one conversion of numbers from text: VAL, INPUT, INPUT #,
// READ into single and integer targets, and the image's single constants.
double decimalvalue(const char* s, int32_t len);
// Leading white space, an optional sign and decimal digits; the value keeps
// its low 32 bits. Used by READ into long targets and the image's integer
// and long constants.
int32_t decimallong(const char* s, int32_t len);

// ---- the clock -------------------------------------------------------------------
// Local time as TIME$, DATE$, TIMER and RANDOMIZE see it.
struct clocklayout {
    int year, month, day;        // 1-12, 1-31
    int hour, minute, second;    // 0-23, 0-59, 0-59
    double secondsofday;         // seconds since local midnight, with fraction
    int64_t calendartime;        // seconds since 1 January 1970 (UTC)
};
clocklayout localclock();
// Sets the local time at this moment to text ("YYYY-MM-DD HH:MM:SS"); the
// clock then runs on in real time. Returns false, changing nothing, when the
// text is not such a date and time.
bool setclock(const char* text);
void resetclock();  // back to the host's own clock
