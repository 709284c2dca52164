// Expressions and built-in functions: the evaluator of expression blocks,
// the result readers, and the numeric and string functions.
#pragma once

#include <cstdint>

// Runs the expression block at runpoint into the temporaries and leaves
// runpoint on the result reference that follows the end marker.
void evaluate(int rtcmd);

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

// ---- built-in functions (kind 253) -------------------------------------------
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
