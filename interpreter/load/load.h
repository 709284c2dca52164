// The program loader (module allrun): reads a compiled program's image at
// start-up and for every CHAIN.
#pragma once

#include <cstdint>
#include <string>

// Offset of the image in a compiled program file (the launcher's length).
constexpr uint32_t imageoffset = 19995;

// readtype 0: first load; 1: CHAIN (keeps COMMON variables and arrays, the
// window and the open files). Every failure reports an initialization error
// and ends the process.
void readrt(const char* name, int readtype);

// The line map beside the program, when kvbasic wrote one for this byte-code
// (read at every load); linemapat gives " (line N of FILE)" for a run point,
// "" without a map.
void loadlinemap(const char* programpath, uint32_t codelength);
std::string linemapat(uint32_t point);

extern uint32_t firstdatapointer;  // offset of the first DATA item, 0 if none
extern uint32_t datapointer;       // offset of the next DATA item, 0 if none left
