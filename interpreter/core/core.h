// The interpreter core: the statement dispatcher, control flow, and
// run-time errors.
#pragma once

#include <cstdint>

#include "core/bytecode.h"

// ---- dispatcher -----------------------------------------------------------
extern int16_t done;          // ends the dispatcher loop when non-zero
extern int16_t debuglevel;    // error-trap level: 5 traps errors >= 1000

// Runs statements from runpoint until done is set; level 1 is a paint
// handler run, which also returns when RETURN takes the paint marker.
void execute(int level);

// ---- GOSUB stack, shared by all activations --------------------------------
constexpr int maxgosubs = 50;
constexpr uint32_t paintmarker = 0xFFFFFFFFu;
extern uint32_t runtimegosubs[maxgosubs];
extern int16_t runtimegosubp;

// ---- run-time errors --------------------------------------------------------
// Reports error n. Returns only when trapping is on (debuglevel 5) and
// n >= 1000, after storing n in single variable 0; otherwise shows
// " runtime error N at R" captioned "Runtime Error", cleans up and ends the
// process with exit code n.
void displayrterror(int n);

// Shows "Error #N" captioned "Initialization Error". Its callers end the
// process themselves.
void bberror(int n);

// Ends the process with the given exit code. Tests replace the way it ends
// through endprocesshook (it must not return either).
[[noreturn]] void endprocess(int code);
extern void (*endprocesshook)(int code);

// A statement or function whose subsystem is not built yet: stops the run
// with an internal message naming it. Every such place is listed in
// core/absent.cpp.
[[noreturn]] void absent(const char* what);

// ---- small statements -------------------------------------------------------
void procgosub(int op);
void procstop(int op);
void procbeep(int op);
void procdata(int op);
