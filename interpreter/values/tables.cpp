// The typed variable tables, the constant pools and the temporaries.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "values/values.h"

// Static storage starts these tables at zero, so a slot that nothing has stored to reads as 0.
int16_t runtimeintvars[tablespan];
int32_t runtimelongvars[tablespan];
float runtimedvars[tablespan];
int16_t runtimeintc[tablespan];
int32_t runtimelongc[tablespan];
float runtimefloatc[tablespan];
int16_t istatementarea[tablespan];
double statementarea[tablespan];
uint32_t intvarcount = 1, longvarcount = 1, floatvarcount = 1;
uint32_t intconstcount = 1, longconstcount = 1, floatconstcount = 1;

uint16_t endcomint = 0, endcomfloat = 0, endcomarray = 0, endcomstring = 0;
int32_t endcomlong = 0;

// The parentheses ask for one element of value 0, not a list of two, so this buffer holds a byte
// from the start while sliteralpbuf begins empty.
std::vector<uint8_t> sliteralbuf(1, 0);
uint16_t sliteralbufp = 0;
std::vector<uint8_t> sliteralpbuf;
uint16_t sliteralpbufp = 0, sliteralpbufmax = 0;

