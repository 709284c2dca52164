// Text output as a whole program through the real headless start-up:
// 100 000 PRINT lines of text and a number, which scroll the 80 x 25 screen.
// Reports lines per second. A scroll moves the buffers; the window's pixels
// are drawn only for what is left on the screen when they are next used.
#include <string>

#include "support/harness.h"

namespace {

// FOR N& = 1 TO 100000: PRINT "text"; N&: NEXT
void printlines(benchmark::State& state, const std::string& text, const char* name) {
    std::string listing = "    FOR long 1, long 100000, long 1, lvar 0, done\n"
                          "    PRINTSEMI lit \"" + text + "\"\n"
                          "    PRINT lvar 0\n"
                          "    NEXT\n"
                          "done:\n"
                          "    END\n";
    benchprogram program(state, listing, name);
    runheadless(state, program);
    perrun(state, "lines/s", 100000);
}

void BM_PrintHundredThousandLines(benchmark::State& state) {
    printlines(state, "line of console output number", "print");
}
BENCHMARK(BM_PrintHundredThousandLines)->Unit(benchmark::kMillisecond);

// PRINT "LINE "; N&: short lines of a long counter.
void BM_PrintLineNumbers(benchmark::State& state) { printlines(state, "LINE ", "lines"); }
BENCHMARK(BM_PrintLineNumbers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
