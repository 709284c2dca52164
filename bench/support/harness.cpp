/*
 * Turns a listing or an image into a program file on disk and runs that file through the
 * interpreter's entry once per iteration. The path links the steps: it stays empty after any
 * failure, and both the runs and the clean-up test it.
 */
#include "support/harness.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "listing/kvasm.h"
#include "shell/shell.h"

std::string benchpath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("wkvbench-" + name + "-" + std::to_string(::getpid())))
        .string();
}

benchprogram::benchprogram(benchmark::State& state, const std::string& listing, const std::string& name) {
    std::vector<uint8_t> bytes;
    std::string err;
    if (!wkvasm::assemble(listing, bytes, err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    write(state, bytes, name);
}

benchprogram::benchprogram(benchmark::State& state, const wkvimage::Image& image, const std::string& name) {
    std::vector<uint8_t> bytes;
    if (!wkvimage::serialize(image, bytes)) {
        state.SkipWithError("the image does not serialize");
        return;
    }
    write(state, bytes, name);
}

// The path is set only after the file is written, so the destructor never removes a file this
// object did not write.
void benchprogram::write(benchmark::State& state, const std::vector<uint8_t>& bytes, const std::string& name) {
    std::string p = benchpath(name);
    if (!wkvimage::writefile(p, bytes)) {
        state.SkipWithError(("cannot write " + p).c_str());
        return;
    }
    path = p;
}

benchprogram::~benchprogram() {
    if (ok()) std::remove(path.c_str());
}

// The constructor has already marked a failed program as skipped, so returning without entering
// the loop is enough.
void runheadless(benchmark::State& state, const benchprogram& program) {
    if (!program.ok()) return;
    std::string a0 = "wkvlib12", a1 = "--headless", a2 = program.file();
    for (auto _ : state) {
        char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
        benchmark::DoNotOptimize(wkvmain(3, argv));
    }
}

// The library multiplies count by the iterations: 100000 lines in 4 iterations taking 2 seconds
// give 200000 per second.
void perrun(benchmark::State& state, const char* name, double count) {
    state.counters[name] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate);
}
