// What the whole-program benchmarks share: a compiled program file made
// from a listing or an image, its runs through the interpreter's headless
// start-up, and the per-run counters.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "image/image.h"

// A compiled program file of the benchmark, in the temporary directory and
// named after name and the process. Removed again by the destructor.
class benchprogram {
public:
    // Assembled from a listing. When the listing does not assemble the
    // benchmark is skipped with the assembler's message and ok() is false.
    benchprogram(benchmark::State& state, const std::string& listing, const std::string& name);
    // Serialized from an image (ok() is false when that fails).
    benchprogram(benchmark::State& state, const wkvimage::Image& image, const std::string& name);
    ~benchprogram();
    benchprogram(const benchprogram&) = delete;
    benchprogram& operator=(const benchprogram&) = delete;

    bool ok() const { return !path.empty(); }
    const std::string& file() const { return path; }

private:
    void write(benchmark::State& state, const std::vector<uint8_t>& bytes, const std::string& name);
    std::string path;
};

// A path in the temporary directory for a data file of a benchmark, named
// after name and the process.
std::string benchpath(const std::string& name);

// Times the program, each iteration one whole run as `wkvlib12 --headless
// PROGRAM` starts it: options, window, run, shut-down.
void runheadless(benchmark::State& state, const benchprogram& program);

// Counter name: count units done by every iteration, as a rate per second.
void perrun(benchmark::State& state, const char* name, double count);
