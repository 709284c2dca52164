// The start state of a fresh process, for running several programs in one
// process (the test harness and the benchmarks).
#include "core/core.h"
#include "load/load.h"
#include "values/values.h"

void resetcore() {
    renewstate(core);
    renewstate(values);
}
