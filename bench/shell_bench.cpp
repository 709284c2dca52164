// The message pump's cost per statement, and a whole 3-million-pass loop
// run through the real headless start-up.
#include "shell/shell.h"
#include "support/harness.h"

namespace {

// The pump with nothing pending: the path every statement takes.
void BM_MessageCheckIdle(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(messagecheck());
}
BENCHMARK(BM_MessageCheckIdle);

void BM_LoopThreeMillionPasses(benchmark::State& state) {
    const char* listing =
        "    FOR long 1, long 3000000, int 1, lvar 0, done\n"
        "    LET { + int t0 ivar 1, int 1 } itemp 0, ivar 1\n"
        "    NEXT\n"
        "done:\n"
        "    END\n";
    benchprogram program(state, listing, "loop");
    runheadless(state, program);
}
BENCHMARK(BM_LoopThreeMillionPasses)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
