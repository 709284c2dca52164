// Text output as a whole program: 100 000 PRINT lines of text and a number
// that scroll the 80 x 25 screen, run headless in-process. Reports lines per
// second; scrolling costs a move of the buffers and a repaint of one row.
#include <benchmark/benchmark.h>

#include "console/console.h"
#include "support/emit.h"
#include "support/run.h"

namespace {

using namespace emit;

wkvimage::Image printlines() {
    wkvimage::Image im;
    uint16_t one = im.addint(1), thousand = im.addint(1000), hundred = im.addint(100);
    uint16_t text = im.addliteral("line of console output number");
    Code c;
    // FOR I = 1 TO 1000: FOR J = 1 TO 100: PRINT "..."; J: NEXT: NEXT
    c.forl(val(ic(one)), val(ic(thousand)), val(ic(one)), iv(0), "outerdone");
    c.forl(val(ic(one)), val(ic(hundred)), val(ic(one)), iv(1), "innerdone");
    c.byte(0xCE).arg(val(lit(text)));
    c.byte(0xC8).arg(val(iv(1)));
    c.next();
    c.label("innerdone");
    c.next();
    c.label("outerdone");
    c.end();
    return image(c, im);
}

void PrintLines(benchmark::State& state) {
    wkvimage::Image im = printlines();
    for (auto _ : state) {
        RunResult r = runimage(im);
        if (r.exitcode != 0) state.SkipWithError("the program stopped with an error");
    }
    state.counters["lines/s"] = benchmark::Counter(100000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(PrintLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
