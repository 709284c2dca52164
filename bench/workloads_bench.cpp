// The workloads that bench/peers.sh compiles from BASIC source
// (bench/workloads/NAME.bas), each compiled in-process with the compiler's
// library and run as a whole program through the real headless start-up,
// in a scratch folder of its own (the file workloads write there).

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kvbasic/compiler.h"
#include "support/harness.h"

namespace {

// The listing of bench/workloads/NAME.bas, or "" with the benchmark skipped
// when it does not compile.
std::string compiled(benchmark::State& state, const char* name) {
    std::ifstream in(std::string(WKV_BENCH_WORKLOADS) + "/" + name + ".bas");
    std::stringstream text;
    text << in.rdbuf();
    kvbasic::Options options;
    kvbasic::Result r = kvbasic::compile(text.str(), options);
    if (!r.ok) {
        std::string why = std::string(name) + ".bas does not compile";
        if (!r.diags.empty()) why += ": " + kvbasic::formatdiagnostic(name, r.diags.front());
        state.SkipWithError(why.c_str());
        return "";
    }
    return r.listing;
}

void runworkload(benchmark::State& state, const char* name) {
    std::string listing = compiled(state, name);
    if (listing.empty()) return;
    benchprogram program(state, listing, name);
    std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::path scratch = benchpath(std::string(name) + "-dir");
    std::filesystem::create_directories(scratch);
    std::filesystem::current_path(scratch);
    runheadless(state, program);
    std::filesystem::current_path(home);
    std::filesystem::remove_all(scratch);
}

void bench_sieve(benchmark::State& state) { runworkload(state, "sieve"); }
void bench_mandel(benchmark::State& state) { runworkload(state, "mandel"); }
void bench_build(benchmark::State& state) { runworkload(state, "build"); }
void bench_seqfile(benchmark::State& state) { runworkload(state, "seqfile"); }
void bench_random(benchmark::State& state) { runworkload(state, "random"); }
void bench_gfill(benchmark::State& state) { runworkload(state, "gfill"); }
void bench_lines(benchmark::State& state) { runworkload(state, "lines"); }

}  // namespace

BENCHMARK(bench_sieve)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_mandel)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_build)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_seqfile)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_random)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_gfill)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_lines)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
