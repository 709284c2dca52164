// Soak: about 100 million statements of mixed string, array, file and
// screen work in one headless run, with the process's resident memory
// sampled every 50 ms. The counters give the memory one second in, the
// most it reached after that, and the growth between the two, of all the
// resident memory and of its anonymous part (heap and stacks; 0 when the
// run holds its memory flat).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/harness.h"

namespace {

// Outer passes: each runs 100 inner passes of 15 statements.
constexpr long outer = 66667;

std::string soaklisting(const std::string& data) {
    return "    OPEN lit \"" + data + "\", int 1, int 16, 1, 0, 0\n"
           "    FILE int 1\n"
           "    FIELD int 16, svar 5\n"
           "    DIM iarr 0 (int 99)\n"
           "    DIM sarr 1 (int 63)\n"
           "    FOR long 1, long " + std::to_string(outer) + ", int 1, lvar 0, done\n"
           "    FOR int 0, int 99, int 1, ivar 0, inner\n"
           "    LET { + float t0 svar 0, lit \"x\" } stemp 0, svar 0\n"
           "    IF { < float t1 fn LEN (svar 0), int 200 } itemp 1, reset\n"
           "    GOTO cont\n"
           "reset:\n"
           "    LET lit \"\", svar 0\n"
           "cont:\n"
           "    LET { AND int t2 ivar 0, int 63 } itemp 2, ivar 2\n"
           "    LET fn MID$ (svar 0, int 1, int 5), sarr 1 (ivar 2)\n"
           "    LET { * int t3 ivar 0, int 3 } itemp 3, iarr 0 (ivar 0)\n"
           "    LET { + int t4 iarr 0 (ivar 0), ivar 0 } itemp 4, ivar 3\n"
           "    LET fn STR$ (ivar 3), svar 1\n"
           "    FLET svar 1, svar 5\n"
           "    PUT int 1, { + int t5 ivar 0, int 1 } itemp 5\n"
           "    GET int 1, { + int t6 ivar 2, int 1 } itemp 6\n"
           "    LOCATE int 1, int 1, int 32001\n"
           "    PRINTSEMI svar 5\n"
           "    PRINT sarr 1 (ivar 2)\n"
           "    NEXT\n"
           "inner:\n"
           "    NEXT\n"
           "done:\n"
           "    CLOSE int 0\n"
           "    END\n";
}

// The resident memory in KiB: all of it, and its anonymous part (the heap
// and the stacks, without the program's code pages as they are first used).
struct resident {
    long all = 0, anon = 0;
};
resident residentkib() {
    resident r;
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return r;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        std::sscanf(line, "VmRSS: %ld", &r.all);
        std::sscanf(line, "RssAnon: %ld", &r.anon);
    }
    std::fclose(f);
    return r;
}

void BM_Soak(benchmark::State& state) {
    std::string data = benchpath("soak") + ".dat";
    benchprogram program(state, soaklisting(data), "soak");
    std::atomic<bool> running{true};
    // Seconds since the start and KiB; filled in advance, so that the
    // samples' own pages are resident before the run is measured.
    std::vector<std::pair<double, resident>> samples(1 << 16);
    std::atomic<size_t> taken{0};
    auto start = std::chrono::steady_clock::now();
    std::thread sampler([&] {
        while (running && taken < samples.size()) {
            double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            samples[taken] = {t, residentkib()};
            ++taken;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    runheadless(state, program);
    running = false;
    sampler.join();
    std::remove(data.c_str());

    resident atone, most;
    samples.resize(taken);
    for (const auto& [t, r] : samples) {
        if (t <= 1.0) {
            atone = r;
        } else {
            most.all = std::max(most.all, r.all);
            most.anon = std::max(most.anon, r.anon);
        }
    }
    state.counters["statements"] = double(outer) * (100 * 15 + 2);
    state.counters["rss_1s_KiB"] = double(atone.all);
    state.counters["rss_max_KiB"] = double(most.all);
    state.counters["growth_KiB"] = double(std::max(0L, most.all - atone.all));
    state.counters["anon_growth_KiB"] = double(std::max(0L, most.anon - atone.anon));
    state.counters["samples"] = double(samples.size());
}
BENCHMARK(BM_Soak)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
