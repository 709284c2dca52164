// Whole-program benchmarks: a nested FOR loop of 3 million passes whose
// body is one assignment, in integer and in floating-point arithmetic, run
// in-process from a compiled program file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/core.h"
#include "load/load.h"
#include "shell/shell.h"
#include "support/emit.h"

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

std::string writeprogram(const wkvimage::Image& im, const char* name) {
    std::string path = "/tmp/wkvbench-" + std::to_string(getpid()) + "-" + name + ".exe";
    std::vector<uint8_t> bytes;
    wkvimage::serialize(im, bytes);
    wkvimage::writefile(path, bytes);
    return path;
}

void runloop(benchmark::State& state, const wkvimage::Image& im, const char* name) {
    std::string path = writeprogram(im, name);
    for (auto _ : state) {
        state.PauseTiming();
        readrt(path.c_str(), 0);
        state.ResumeTiming();
        execute(0);
    }
    cleanup();
    std::remove(path.c_str());
    state.counters["statements/s"] =
        benchmark::Counter(statements * double(state.iterations()), benchmark::Counter::kIsRate);
}

void bench_integerloop(benchmark::State& state) { runloop(state, integerloop(), "int"); }
void bench_floatloop(benchmark::State& state) { runloop(state, floatloop(), "float"); }

}  // namespace

BENCHMARK(bench_integerloop)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_floatloop)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
