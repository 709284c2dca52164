// The string and numeric functions in a whole program: a loop of 200000
// passes that slices, searches, formats and converts, run through the real
// headless start-up.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "listing/kvasm.h"
#include "shell/shell.h"

namespace {

// Assembling and writing the program file happen before the timed loop, so the iterations measure
// whole runs of wkvmain alone. A listing that does not assemble skips the benchmark before a file
// is made.
void runlisting(benchmark::State& state, const char* listing, const char* name) {
    std::vector<uint8_t> file;
    std::string err;
    if (!wkvasm::assemble(listing, file, err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    // The name keeps the two benchmarks apart, the process number keeps simultaneous runs apart.
    std::string path = std::string("/tmp/wkvbench-") + name + "-" + std::to_string(::getpid());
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

void BM_StringFunctionsLoop(benchmark::State& state) {
    // Each pass does the same work: MID$ cuts "quick brown", INSTR finds "lazy" at 36, STR$ and
    // VAL take that 36 to text and back, and UCASE$ gives "QUICK BROWN".
    runlisting(state,
               "    LET lit \"the quick brown fox jumps over the lazy dog\", svar 0\n"
               "    FOR long 1, long 200000, int 1, lvar 0, done\n"
               "    LET fn MID$ (svar 0, int 5, int 11), svar 1\n"
               "    LET fn INSTR (svar 0, lit \"lazy\"), fvar 1\n"
               "    LET fn STR$ (fvar 1), svar 2\n"
               "    LET fn VAL (svar 2), fvar 2\n"
               "    LET fn UCASE$ (svar 1), svar 3\n"
               "    NEXT\n"
               "done:\n"
               "    END\n",
               "strings");
}
BENCHMARK(BM_StringFunctionsLoop)->Unit(benchmark::kMillisecond);

void BM_NumericFunctionsLoop(benchmark::State& state) {
    // RND lies from 0 up to but not including 1, so INT gives 0 and SIN is not negative; ABS then
    // returns its argument unchanged.
    runlisting(state,
               "    FOR long 1, long 200000, int 1, lvar 0, done\n"
               "    LET fn RND, fvar 1\n"
               "    LET fn INT (fvar 1), fvar 2\n"
               "    LET fn SIN (fvar 1), fvar 3\n"
               "    LET fn ABS (fvar 3), fvar 4\n"
               "    NEXT\n"
               "done:\n"
               "    END\n",
               "numbers");
}
BENCHMARK(BM_NumericFunctionsLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
