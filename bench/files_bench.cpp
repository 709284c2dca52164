// Files: 100000 lines written with PRINT # and read back with LINE INPUT #,
// and 20000 random-access records written and read by number, each run as a
// whole program through the real headless start-up.
#include <cstdio>
#include <string>

#include "support/harness.h"

namespace {

// The data file is removed once, after the last iteration, so from the second iteration on a
// program finds the file its predecessor left.
void runlisting(benchmark::State& state, const std::string& listing, const std::string& datafile) {
    benchprogram program(state, listing, "files");
    runheadless(state, program);
    std::remove(datafile.c_str());
}

void BM_SequentialLines(benchmark::State& state) {
    std::string data = benchpath("lines") + ".txt";
    // EOF = 0 holds while lines remain; when it fails, IF jumps to its label, read. The test
    // stands before FLINEINPUT, so the loop ends without reading past the last line. CLOSE frees
    // file number 1 for the second OPEN.
    std::string listing =
        "    OPEN lit \"" + data + "\", int 1, int 0, 3, 0, 0\n"
        "    FOR long 1, long 100000, int 1, lvar 0, written\n"
        "    FILE int 1\n"
        "    FPRINT lit \"a line of text, thirty chars..\"\n"
        "    NEXT\n"
        "written:\n"
        "    CLOSE int 1\n"
        "    OPEN lit \"" + data + "\", int 1, int 0, 2, 0, 0\n"
        "again:\n"
        "    IF { = float t0 fn EOF (int 1), int 0 } itemp 0, read\n"
        "    FILE int 1\n"
        "    FLINEINPUT svar 1\n"
        "    GOTO again\n"
        "read:\n"
        "    CLOSE int 0\n"
        "    END\n";
    runlisting(state, listing, data);
}
BENCHMARK(BM_SequentialLines)->Unit(benchmark::kMillisecond);

void BM_RandomRecords(benchmark::State& state) {
    std::string data = benchpath("records") + ".dat";
    // KILL clears the file left by the previous iteration. The two 32-byte fields fill the record
    // length of 64, and FLET sets just the first before each PUT. Records are written from 1 up to
    // 20000 and fetched from 20000 down to 1.
    std::string listing =
        "    TRAPLEVEL int 5\n"
        "    KILL lit \"" + data + "\"\n"
        "    TRAPLEVEL int 7\n"
        "    OPEN lit \"" + data + "\", int 1, int 64, 1, 0, 0\n"
        "    FILE int 1\n"
        "    FIELD int 32, svar 1\n"
        "    FIELDNEXT int 32, svar 2\n"
        "    FOR long 1, long 20000, int 1, lvar 0, written\n"
        "    FLET lit \"record\", svar 1\n"
        "    PUT int 1, lvar 0\n"
        "    NEXT\n"
        "written:\n"
        "    FOR long 20000, long 1, int -1, lvar 0, read\n"
        "    GET int 1, lvar 0\n"
        "    NEXT\n"
        "read:\n"
        "    CLOSE int 1\n"
        "    END\n";
    runlisting(state, listing, data);
}
BENCHMARK(BM_RandomRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
