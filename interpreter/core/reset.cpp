// The start state of a fresh process, for running several programs in one
// process (the test harness and the benchmarks).
#include <algorithm>
#include <cstring>

#include "core/core.h"
#include "load/load.h"
#include "values/values.h"

void resetcore() {
    done = 0;
    debuglevel = 0;
    endfailure = 0;
    runtimegosubp = 0;
    std::fill(std::begin(runtimegosubs), std::end(runtimegosubs), 0u);

    renewstate(values);
}
