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
    std::memset(runtime, 0, runtimespan);
    runpoint = 0;
    runpointmax = 10;

    std::fill(std::begin(runtimeintvars), std::end(runtimeintvars), int16_t(0));
    std::fill(std::begin(runtimelongvars), std::end(runtimelongvars), 0);
    std::fill(std::begin(runtimedvars), std::end(runtimedvars), 0.0f);
    std::fill(std::begin(runtimeintc), std::end(runtimeintc), int16_t(0));
    std::fill(std::begin(runtimelongc), std::end(runtimelongc), 0);
    std::fill(std::begin(runtimefloatc), std::end(runtimefloatc), 0.0f);
    std::fill(std::begin(istatementarea), std::end(istatementarea), int16_t(0));
    std::fill(std::begin(statementarea), std::end(statementarea), 0.0);
    intvarcount = longvarcount = floatvarcount = 1;
    intconstcount = longconstcount = floatconstcount = 1;
    endcomint = endcomfloat = endcomarray = endcomstring = 0;
    endcomlong = 0;

    svindex.assign(8, 0);
    svindexmax = 1;
    ssvindex.assign(8 * 200, 0);
    ssvindexmax = 200;
    svdata.assign(2000, 0);
    svdatamax = 1000;
    firstemptyblock = 0;
    sliteralbuf.assign(1, 0);
    sliteralbufp = 0;
    sliteralpbuf.clear();
    sliteralpbufp = sliteralpbufmax = 0;

    for (arrayheader& a : arrayindex) a = arrayheader{};
    freespace.assign(2000, 0);
    maxfreespace = 1000;
    freepointer = 0;

    firstdatapointer = datapointer = 0;
    resetfunctiondepth();
}
