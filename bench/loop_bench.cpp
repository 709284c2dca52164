// Whole-program benchmarks, run in-process from a compiled program file:
// the listings of bench/workloads/ (the workloads bench/peers.sh also runs
// in other interpreters), and a nested FOR loop of 3 million passes on
// single-precision variables.
#include <fstream>
#include <sstream>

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

std::string workload(const char* name) {
    std::ifstream in(std::string(WKV_BENCH_WORKLOADS) + "/" + name + ".kvs");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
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
void runloop(benchmark::State& state, const benchprogram& program, double count) {
    if (!program.ok()) return;
    for (auto _ : state) {
        state.PauseTiming();
        readrt(program.file().c_str(), 0);
        state.ResumeTiming();
        execute(0);
    }
    cleanup();
    perrun(state, "statements/s", count);
}

void bench_integerloop(benchmark::State& state) {
    runloop(state, benchprogram(state, workload("integer"), "int"), statements);
}
void bench_singleloop(benchmark::State& state) {
    runloop(state, benchprogram(state, workload("single"), "single"), statements);
}
// FOR I& = 1 TO 200000: S$ = LEFT$(CHR$(...) + S$, 40): NEXT
void bench_stringloop(benchmark::State& state) {
    runloop(state, benchprogram(state, workload("strings"), "strings"), 1 + 200000 * 2);
}
void bench_floatloop(benchmark::State& state) {
    runloop(state, benchprogram(state, floatloop(), "float"), statements);
}

}  // namespace

BENCHMARK(bench_integerloop)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_singleloop)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_stringloop)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_floatloop)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
