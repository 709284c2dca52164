// The message pump's cost per statement, and a whole 3-million-pass loop
// run through the real headless start-up.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "listing/kvasm.h"
#include "shell/shell.h"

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
    std::vector<uint8_t> file;
    std::string err;
    if (!wkvasm::assemble(listing, file, err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    std::string path = "/tmp/wkvbench-loop-" + std::to_string(::getpid());
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    std::string a0 = "wkvlib12", a1 = "--headless";
    for (auto _ : state) {
        char* argv[] = {a0.data(), a1.data(), path.data(), nullptr};
        benchmark::DoNotOptimize(wkvmain(3, argv));
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_LoopThreeMillionPasses)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
