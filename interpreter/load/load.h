// The program loader (module allrun): reads a compiled program's image at
// start-up and for every CHAIN.
#pragma once

#include <cstdint>

#include "load/state.h"

// Offset of the image in a compiled program file (the launcher's length).
constexpr uint32_t imageoffset = 19995;

// readtype 0: first load; 1: CHAIN (keeps COMMON variables and arrays, the
// window and the open files). Every failure reports an initialization error
// and ends the process.
void readrt(const char* name, int readtype);
