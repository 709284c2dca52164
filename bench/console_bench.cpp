// Text output as a whole program through the real headless start-up:
// 100 000 PRINT lines of text and a number, which scroll the 80 x 25 screen.
// Reports lines per second. A scroll moves the buffers; the window's pixels
// are drawn only for what is left on the screen when they are next used.
#include "support/harness.h"

namespace {

void BM_PrintHundredThousandLines(benchmark::State& state) {
    const char* listing =
        "    FOR long 1, long 100000, int 1, lvar 0, done\n"
        "    PRINTSEMI lit \"line of console output number\"\n"
        "    PRINT lvar 0\n"
        "    NEXT\n"
        "done:\n"
        "    END\n";
    benchprogram program(state, listing, "print");
    runheadless(state, program);
    perrun(state, "lines/s", 100000);
}
BENCHMARK(BM_PrintHundredThousandLines)->Unit(benchmark::kMillisecond);

// PRINT "LINE "; N& for N& = 1 to 100 000: short lines of a long counter.
void BM_PrintLineNumbers(benchmark::State& state) {
    const char* listing =
        "    FOR long 1, long 100000, long 1, lvar 0, done\n"
        "    PRINTSEMI lit \"LINE \"\n"
        "    PRINT lvar 0\n"
        "    NEXT\n"
        "done:\n"
        "    END\n";
    benchprogram program(state, listing, "lines");
    runheadless(state, program);
    perrun(state, "lines/s", 100000);
}
BENCHMARK(BM_PrintLineNumbers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
