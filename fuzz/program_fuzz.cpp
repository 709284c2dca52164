// Fuzz harness: a whole compiled program through the loader and the
// dispatcher, headless, as `wkvlib12 --headless` runs it.
//
// The input is the program image (the file without its launcher): the
// harness puts 19995 zero launcher bytes in front, as the loader skips them
// unread. Each run starts from a fresh process's state, in an empty run
// directory inside the sandbox, and an event script closes the window after
// a fixed number of statements, so endless loops and waits for the user end.
// A stopping error ends the run through the interpreter's end-of-process
// hook instead of exit(), so the next input runs in the same process.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "image/image.h"
#include "sandbox.h"
#include "support/files.h"
#include "support/run.h"

namespace {

// Statements a run may start before its window is closed.
constexpr int statementbudget = 5000;

std::string programpath, eventspath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsandbox::init(argc, argv, true);
    programpath = fuzzsandbox::basedir() + "/program.exe";
    eventspath = fuzzsandbox::basedir() + "/budget.events";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(wkvimage::launcherlength, 0);
    file.insert(file.end(), data, data + size);
    // Written again for every run: a program may change or remove them.
    if (!wkvimage::writefile(programpath, file)) __builtin_trap();
    std::vector<uint8_t> events;
    std::string text = "statements " + std::to_string(statementbudget) + "\nclose\n";
    events.assign(text.begin(), text.end());
    if (!wkvimage::writefile(eventspath, events)) __builtin_trap();
    int before = openfds();
    {
        fuzzsandbox::inrundir here;
        runargs({"--headless", "--events", eventspath, programpath});
    }
    fuzzsandbox::clearrundir();
    // A run closes every file it opened (its files, the printer, its CHAIN
    // targets), whatever way it ends.
    int after = openfds();
    if (after > before) {
        std::fprintf(stderr, "the run left %d file descriptors open\n", after - before);
        __builtin_trap();
    }
    return 0;
}
