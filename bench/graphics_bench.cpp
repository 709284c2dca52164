// Graphics benchmarks: whole programs run headless through the interpreter's
// entry, in mode 12 with the off-screen bitmap (every operation is drawn
// twice, into the window and the bitmap). Counters give operations per second.
#include <string>

#include "support/harness.h"

namespace {

void runprogram(benchmark::State& state, const std::string& listing, const char* name, double operations) {
    benchprogram program(state, listing, name);
    runheadless(state, program);
    perrun(state, "ops", operations);
}

const char* screen12 = "    SCREEN int 12, int 1, int 32001, int 32001\n";

void lines(benchmark::State& state) {
    runprogram(state, std::string(screen12) + R"(
    FOR int 1, int 10000, int 1, ivar 0, done
    LINE 0, { AND int t0 ivar 0, int 511 } itemp 0, int 0, 0, { AND int t1 ivar 0, int 255 } itemp 1, int 479,
         { AND int t2 ivar 0, int 15 } itemp 2, 0, int 32001
    NEXT
done:
    END
)",
               "lines", 10000);
}

void circles(benchmark::State& state) {
    runprogram(state, std::string(screen12) + R"(
    FOR int 1, int 1000, int 1, ivar 0, done
    CIRCLE 0, int 320, int 240, { AND int t0 ivar 0, int 255 } itemp 0, { AND int t1 ivar 0, int 15 } itemp 1,
           single 32001, single 32001, single 32001
    NEXT
done:
    END
)",
               "circles", 1000);
}

void paints(benchmark::State& state) {
    runprogram(state, std::string(screen12) + R"(
    FOR int 1, int 20, int 1, ivar 0, done
    PAINT 0, int 320, int 240, { AND int t1 ivar 0, int 1 | + int t0 itemp 1, int 2 } itemp 0, int 15, int 32001
    NEXT
done:
    END
)",
               "paints", 20);
}

}  // namespace

BENCHMARK(lines)->Unit(benchmark::kMillisecond);
BENCHMARK(circles)->Unit(benchmark::kMillisecond);
BENCHMARK(paints)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
