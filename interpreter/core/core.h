// The interpreter core: the statement dispatcher, control flow, and
// run-time errors.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>

#include "core/state.h"
#include "values/bytecode.h"

// ---- dispatcher -----------------------------------------------------------

// Runs statements from runpoint until done is set; level 1 is a paint
// handler run, which also returns when RETURN takes the paint marker.
void execute(int level);

// ---- GOSUB stack, shared by all activations --------------------------------
constexpr uint32_t paintmarker = 0xFFFFFFFFu;  // the paint handler's GOSUB entry

// ---- run-time errors --------------------------------------------------------
// Reports error n. Returns only when trapping is on (debuglevel 5) and
// n >= 1000, after storing n in single variable 0; otherwise shows
// " runtime error N at R" captioned "Runtime Error", cleans up and ends the
// process with exit code n.
void displayrterror(int n);

// The error numbers are the instruction set's (isa/errors.h). A write that
// the host refused (a full disk, a closed pipe) raises errwritefailed: files
// and the printer when a write or a flush fails, CLOSE when the last flush
// fails.

// A failed flush found while the run ends (its files and the printer being
// closed), when no statement is left to trap it: shown as a stopping error
// is (unless the run is already stopping with the same error), and the run
// ends with that number as its exit status.
void reportendfailure(int n);

// A write of the interpreter's own output (the trace, the screen dump)
// that failed: told on standard error when it happens, and the run's exit
// status is then 1 instead of 0.
void reportoutputfailure(const std::string& what, int err);
constexpr int exitoutputfailed = 1;

// The exit status of a run that ends with code: a stopping error's number
// as it is; otherwise the error of a failed flush at the end, then 128 plus
// the number of a signal that ended the run, then 1 after a failed write of
// the trace or the screen dump, then 0.
int runexitstatus(int code);
// The number of the signal that is ending the run (SIGTERM, SIGINT, SIGHUP),
// 0 when none: set by the shell's signal handler (shell.h).
extern volatile std::sig_atomic_t stopsignal;

// The loader's error report: shows "Error #N" captioned "Initialization
// Error". Its callers end the process themselves.
void bberror(int n);

// Ends the process with the given exit code. Tests replace the way it ends
// through endprocesshook (it must not return either).
[[noreturn]] void endprocess(int code);
extern void (*endprocesshook)(int code);

// Message boxes of the error reports go through showmessage: to the hook
// when one is set (the tests capture them), otherwise to the window's
// message box.
extern void (*messageboxhook)(const char* caption, const char* text);
void showmessage(const char* caption, const char* text);

// What the window shell installs for the floors below it: its message box
// (captioned, with OK) and its clean-up of the run (cleanup: buttons,
// files, bitmap, fonts, palette), run before a stopping error ends the
// process.
extern void (*windowmessagebox)(const char* caption, const char* text);
extern void (*cleanuphook)();

// " (line N of FILE)" for a run point, from the line map the loader read
// beside the program (load/linemap.cpp); "" without a map. Only where a run
// point is shown to a person: the error message and the trace.
std::string linemapat(uint32_t point);

// A statement or function whose subsystem is not built yet: stops the run
// with an internal message naming it (caption "Internal Error", exit code
// absentexitcode). Every such place is listed in core/absent.cpp.
constexpr int absentexitcode = 70;
[[noreturn]] void absent(const char* what);


// ---- statement trace ----------------------------------------------------------
// While tracing is on, the dispatcher's check before every statement takes
// its slow path, which calls tracestatement.
extern bool tracing;
// Starts a trace into destination ("FILE", or "|COMMAND" piped to it); from
// is the run point where its lines begin (-1: at once), bound the number of
// bytes after which it ends (0: none). False when it cannot be opened.
bool traceopen(const std::string& destination, long from, uint64_t bound);
void traceprogram(const char* path);  // a program was loaded (first load, CHAIN)
void tracestatement(uint16_t point);  // a statement starts at run point point
void traceerror(int n);               // a stopping error, before its message
void traceclose();                    // finishes and closes the trace (idempotent)

// ---- small statements -------------------------------------------------------
void procgosub(int op);
void procstop(int op);
void procbeep(int op);
void procdata(int op);

// FOR frames of one activation of execute.
struct forframe {
    int16_t fortype;       // loop variable kind
    uint16_t fornumber;    // loop variable number
    uint16_t forarraypt;   // offset of the variable's subscript tail
    int16_t fortoptype;    // 1 integer limit, 0 single
    int16_t fortopi;
    int16_t forsteptype;   // 1 integer step, 0 single
    int16_t forstepi;      // integer step, or the sign of a single step
    uint16_t forno;        // exit offset
    uint16_t foryes;       // body offset
    // 1: an integer variable with an integer step and limit, counting up;
    // 2: the same counting down; 0: every other loop. Lets NEXT take the
    // common integer loop with one test.
    int16_t forquick;
    float fortop;
    float forstep;
    uint32_t forpad;       // 32 bytes a frame
};
constexpr int maxforframes = 49;
