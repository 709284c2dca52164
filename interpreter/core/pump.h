// The message pump as the dispatcher and the waiting loops see it: its fast
// test, run before every statement, and the dispatcher's grant of
// statements. The slow path, which handles a message, runs the paint
// handler and feeds the event script, is the window shell's: it installs it
// in the hooks below (shell/pump.cpp).
#pragma once

#include <cstdint>

#include "core/state.h"
#include "platform/platform.h"

// The hooks of the slow path. messagecheckslow handles at most one pending
// message and runs the paint handler when a repaint is due, returning 1
// (with done set) when the application has been told to quit;
// statementcheckslow does the same before a statement and also writes the
// trace; messagewait is what the loops that wait for the user (a key) call
// when they have nothing to do: the event script may go on (or, headless
// with the script used up, the close box's command is posted), a real
// window sleeps until a message arrives, and then one message is handled
// as by messagecheck (same result).
extern int16_t (*messagecheckslow)();
extern int16_t (*statementcheckslow)();
extern int16_t (*messagewait)();

// The pump's fast test: counts the call and is true while nothing is due.
// pumpnext is read anew each time: a signal handler may clear it.
inline bool pumpquiet() {
    return ++core.pumpcalls < __atomic_load_n(&core.pumpnext, __ATOMIC_RELAXED) && !plat::messagemaybepending();
}
// Called before every statement and by the waiting loops.
inline int16_t messagecheck() {
    if (pumpquiet()) return 0;
    return messagecheckslow();
}
// The dispatcher's check before every statement: messagecheck, whose slow
// path (taken at every statement while tracing) also writes the trace.
inline int16_t statementcheck() {
    if (pumpquiet()) return 0;
    return statementcheckslow();
}

// The dispatcher's grant: a number of statements after a messagecheck that
// are sure to take its fast path (nothing pending, no host poll, no wake-up
// due), so the dispatcher counts them down in a register instead of calling
// messagecheck for each. pumpgrant is the number granted and not yet
// counted into pumpcalls and the poll countdown; pumpsettle(left) counts
// the statements used with 'left' still to go and ends the grant (the
// caller's count starts again from a messagecheck). It must run before
// anything else may call or look at the pump (a handler, an error report,
// the evaluator's functions). The grant is capped so that a stop signal, which
// clears pumpnext from its handler, still ends a run of fast statements
// within a few microseconds.
constexpr uint32_t maxpumpgrant = 4096;
inline uint32_t pumpgrantnext() {
    uint64_t next = __atomic_load_n(&core.pumpnext, __ATOMIC_RELAXED);
    int quiet = plat::quietpolls();
    uint64_t k = next > core.pumpcalls + 1 ? next - core.pumpcalls - 1 : 0;
    if (quiet < 0) quiet = 0;
    if (k > uint64_t(quiet)) k = uint64_t(quiet);
    if (k > maxpumpgrant) k = maxpumpgrant;
    return core.pumpgrant = uint32_t(k);
}
inline void pumpsettle(uint32_t left) {
    uint32_t used = core.pumpgrant - left;
    core.pumpcalls += used;
    plat::countquietpolls(int(used));
    core.pumpgrant = 0;
}

