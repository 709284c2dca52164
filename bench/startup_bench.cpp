// Start-up and shut-down: a program that ends at once, run through the real
// headless start-up in-process (options, window, load, run, shut-down). The
// whole process, with the loading of the executable and its libraries, is
// timed by bench/startup.sh.
#include "support/harness.h"

namespace {

void BM_EmptyProgram(benchmark::State& state) {
    benchprogram program(state, "    END\n", "empty");
    runheadless(state, program);
}
BENCHMARK(BM_EmptyProgram)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
