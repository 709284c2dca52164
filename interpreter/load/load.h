// The program loader (module allrun): reads a compiled program's image at
// start-up and for every CHAIN.
#pragma once

#include <cstdint>

#include "load/state.h"

// Offset of the image in a compiled program file (the launcher's length).
constexpr uint32_t imageoffset = 19995;

// readtype 0: first load; 1: CHAIN. Every failure reports an
// initialization error and ends the process.
//
// What CHAIN keeps, state by state:
//   console, graphics, files, shell, expression: all of it (the window with
//     its size, title, font, screen, colours, buttons and menus; the open
//     files; the random seed), except the PRINT USING format and the text
//     attribute, which every load resets;
//   values: the COMMON variables of each kind and the COMMON arrays
//     (compacted), the string heap and the string temporaries; the rest of
//     the variables and arrays are cleared, and the constants, literals,
//     DATA position and byte-code are the new program's;
//   core: nothing of the trap level (off) and the GOSUB stack (emptied);
//   load: its records of the new load.
// The tests check it against a run that ends where the CHAIN would be.
void readrt(const char* name, int readtype);

// The line map beside the program, when kvbasic wrote one for this byte-code
// (read at every load; linemapat, core/core.h, looks a run point up in it).
void loadlinemap(const char* programpath, uint32_t codelength);
