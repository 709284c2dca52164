// The state of the interpreter core: the dispatcher's flags, the GOSUB stack
// and the run's error records. One instance, `core`; its default member
// initializers are the start state of a process.
#pragma once

#include <cstdint>

constexpr int maxgosubs = 50;

struct corestate {
    int16_t done = 0;                     // ends the dispatcher loop when non-zero
    int16_t debuglevel = 0;               // error-trap level: 5 traps errors >= 1000
    uint32_t runtimegosubs[maxgosubs] = {};  // the GOSUB stack, shared by all activations
    int16_t runtimegosubp = 0;            // entries of runtimegosubs in use
    int endfailure = 0;                   // the first failed flush found at the end of the run, 0 when none
    int stoppingerror = 0;                // the stopping error being reported, 0 when none
    bool outputfailed = false;            // an output the command line asked for (a dump, the trace) failed

    // The message pump's fast test (core/pump.h): the number of calls so
    // far and the call count at which the slow path must run next (a
    // message may be pending, a yield is due, a paint request or an
    // event-script barrier waits), kept together so that the common path is
    // one increment and one comparison.
    uint64_t pumpcalls = 0;
    uint64_t pumpnext = 0;
    uint32_t pumpgrant = 0;  // statements granted to the dispatcher and not yet counted
    int16_t messagecheckcount = 100;  // the slow path's calls since it last let other programs run

    bool operator==(const corestate&) const = default;
};
extern corestate core;
