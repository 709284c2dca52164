// Text output as a whole program through the real headless start-up:
// 100 000 PRINT lines of text and a number, which scroll the 80 x 25 screen.
// Reports lines per second. A scroll costs a move of the buffers and of the
// window's pixels and a repaint of the one new row.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "listing/kvasm.h"
#include "shell/shell.h"

namespace {

void BM_PrintHundredThousandLines(benchmark::State& state) {
    const char* listing =
        "    FOR long 1, long 100000, int 1, lvar 0, done\n"
        "    PRINTSEMI lit \"line of console output number\"\n"
        "    PRINT lvar 0\n"
        "    NEXT\n"
        "done:\n"
        "    END\n";
    std::vector<uint8_t> file;
    std::string err;
    if (!wkvasm::assemble(listing, file, err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    std::string path = "/tmp/wkvbench-print-" + std::to_string(::getpid());
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    std::string a0 = "wkvlib12", a1 = "--headless";
    for (auto _ : state) {
        char* argv[] = {a0.data(), a1.data(), path.data(), nullptr};
        benchmark::DoNotOptimize(wkvmain(3, argv));
    }
    std::remove(path.c_str());
    state.counters["lines/s"] = benchmark::Counter(100000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrintHundredThousandLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
