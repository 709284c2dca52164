// Whole-program benchmarks: a nested FOR loop of 3 million passes whose
// body is one assignment, in integer and in floating-point arithmetic, run
// in-process from a compiled program file.
#include "core/core.h"
#include "load/load.h"
#include "shell/shell.h"
#include "support/emit.h"
#include "support/harness.h"

using namespace emit;

namespace {

constexpr double outer = 3000, inner = 1000;
// FOR and NEXT of the outer loop, the inner FOR, then per pass the
// assignment and the inner NEXT.
constexpr double statements = 1 + outer * (1 + 1 + inner * 2);

// FOR I = 1 TO 3000: FOR J = 1 TO 1000: K = (I + J) AND 255: NEXT: NEXT
wkvimage::Image integerloop() {
    wkvimage::Image im;
    uint16_t one = im.addint(1), top = im.addint(3000), in = im.addint(1000), mask = im.addint(255);
    Code c;
    c.forl(val(ic(one)), val(ic(top)), val(ic(one)), iv(0), "outerdone");
    c.forl(val(ic(one)), val(ic(in)), val(ic(one)), iv(1), "innerdone");
    c.let(expr({{add, intmode, 0, iv(0), iv(1)}, {band, intmode, 0, it(0), ic(mask)}}, it(0)), val(iv(2)));
    c.next();
    c.label("innerdone");
    c.next();
    c.label("outerdone");
    return image(c, im);
}

// FOR I! = 1 TO 3000: FOR J! = 1 TO 1000: K! = (I! + J!) * 0.5: NEXT: NEXT
wkvimage::Image floatloop() {
    wkvimage::Image im;
    uint16_t one = im.addsingle("1"), top = im.addsingle("3000"), in = im.addsingle("1000");
    uint16_t half = im.addsingle("0.5");
    Code c;
    c.forl(val(fc(one)), val(fc(top)), val(fc(one)), fv(0), "outerdone");
    c.forl(val(fc(one)), val(fc(in)), val(fc(one)), fv(1), "innerdone");
    c.let(expr({{add, floatmode, 0, fv(0), fv(1)}, {mul, floatmode, 0, ft(0), fc(half)}}, ft(0)), val(fv(2)));
    c.next();
    c.label("innerdone");
    c.next();
    c.label("outerdone");
    return image(c, im);
}

// Only the run is timed: each iteration loads the program untimed, then
// executes it.
void runloop(benchmark::State& state, const wkvimage::Image& im, const char* name) {
    benchprogram program(state, im, name);
    if (!program.ok()) return;
    for (auto _ : state) {
        state.PauseTiming();
        readrt(program.file().c_str(), 0);
        state.ResumeTiming();
        execute(0);
    }
    cleanup();
    perrun(state, "statements/s", statements);
}

void bench_integerloop(benchmark::State& state) { runloop(state, integerloop(), "int"); }
void bench_floatloop(benchmark::State& state) { runloop(state, floatloop(), "float"); }

}  // namespace

BENCHMARK(bench_integerloop)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_floatloop)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
