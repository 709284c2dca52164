// The state of the expressions and built-in functions: the random generator
// and the clock. One instance, `expression` (the folder's name expr is the
// test emitters' expression block); its default member initializers are
// the start state of a process.
#pragma once

#include <cstdint>

struct exprstate {
    uint32_t randomseed = 1;  // the random generator's seed (CHAIN keeps it)
    // The clock: the host's local time, or a local time set at start-up
    // (--clock) that then runs on in real time.
    bool clockset = false;      // a local time was set
    int64_t startlocal = 0;     // the set local time, in seconds of a day count
    int64_t startcalendar = 0;  // the calendar time that local time stands for
    double startreal = 0;       // host time when it was set

    bool operator==(const exprstate&) const = default;
};
extern exprstate expression;
