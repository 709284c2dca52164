// Regression tests made from the findings of the fuzz harnesses (fuzz/),
// each finding with its input in tests/data/fuzzed/ and a test of the
// behaviour it showed, and the in-process behaviour the program fuzzer
// relies on: runs that end the process leave it as they found it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "listing/kvasm.h"
#include "support/files.h"
#include "support/run.h"

namespace {

const std::string fuzzeddata = WKV_TEST_DATA_DIR "/fuzzed";

// Changes into a fresh directory for the life of the object.
struct indir {
    std::string dir = tempdir("wkvfuzzed");
    std::string old = std::filesystem::current_path().string();
    indir() { std::filesystem::current_path(dir); }
    ~indir() { std::filesystem::current_path(old); }
};

// Runs the compiled program file at path in-process as the program fuzzer
// does: headless, its window closed after 5000 statements.
RunResult runbudgeted(const std::string& path) {
    std::string events = writetext(tempdir("wkvfuzzed") + "/budget.events", "statements 5000\nclose\n");
    return runargs({"--headless", "--events", events, path});
}

// A file written before a stopping initialization error (CHAIN to a file
// that cannot be read) is closed with its end mark when the process ends,
// and an in-process run ends the same way: nothing stays open into the next
// run. Found as a run that left a file descriptor open.
TEST(Fuzzed, StoppingInitializationErrorClosesFilesAsTheProcessEndDoes) {
    const char* listing =
        "    OPEN lit \"OUT.TXT\", int 1, int 0, 3, 0, 0\n"
        "    FILE int 1\n"
        "    FPRINT lit \"kept\"\n"
        "    CHAIN lit \"MISSING.EXE\"\n"
        "    END\n";
    std::vector<uint8_t> file;
    std::string err;
    ASSERT_TRUE(wkvasm::assemble(listing, file, err)) << err;
    const std::string expected = "kept\r\n\x1a";

    indir here;
    ASSERT_TRUE(wkvimage::writefile("prog.exe", file));
    int before = openfds();
    for (int run = 0; run < 2; ++run) {
        RunResult r = runfile("prog.exe");
        EXPECT_EQ(r.exitcode, 235) << run;
        EXPECT_EQ(openfds(), before) << run;
        EXPECT_EQ(readtext("OUT.TXT"), expected) << run;
    }

    // The interpreter itself leaves the same file.
    std::filesystem::remove("OUT.TXT");
    int status = std::system((std::string(WKV_BIN_DIR) + "/wkvlib12 --headless prog.exe 2>/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 235);
    EXPECT_EQ(readtext("OUT.TXT"), expected);
}

// The fuzzer runs program after program in one process and keeps its own
// signal handlers (Ctrl-C ends the campaign): a run that ends the process,
// through an error stop, puts back the handlers it found, as a run that
// returns does.
TEST(Fuzzed, RunsThatEndTheProcessPutBackTheSignalHandlers) {
    std::vector<uint8_t> ends, stops;
    std::string err;
    ASSERT_TRUE(wkvasm::assemble("    END\n", ends, err)) << err;
    ASSERT_TRUE(wkvasm::assemble("    CHAIN lit \"MISSING.EXE\"\n", stops, err)) << err;
    indir here;
    ASSERT_TRUE(wkvimage::writefile("ends.exe", ends));
    ASSERT_TRUE(wkvimage::writefile("stops.exe", stops));
    // A run that returns leaves the handlers as it found them, whatever
    // earlier tests left.
    EXPECT_EQ(runfile("ends.exe").exitcode, 0);

    struct sigaction mine {}, before {}, after {};
    mine.sa_handler = [](int) {};
    sigemptyset(&mine.sa_mask);
    ASSERT_EQ(sigaction(SIGINT, &mine, &before), 0);
    EXPECT_EQ(runfile("stops.exe").exitcode, 235);
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, mine.sa_handler);
    sigaction(SIGINT, &before, nullptr);
}

// Every program image the program fuzzer found a fault with runs to an
// orderly end in-process, leaves no file descriptor open, and runs the same
// way a second time.
TEST(Fuzzed, ProgramFindingsRunCleanly) {
    std::vector<std::string> images;
    for (const auto& e : std::filesystem::directory_iterator(fuzzeddata + "/program"))
        images.push_back(e.path().string());
    ASSERT_FALSE(images.empty());
    for (const std::string& image : images) {
        std::vector<uint8_t> bytes(wkvimage::launcherlength, 0), body;
        ASSERT_TRUE(wkvimage::readfile(image, body)) << image;
        bytes.insert(bytes.end(), body.begin(), body.end());
        indir here;
        ASSERT_TRUE(wkvimage::writefile("prog.exe", bytes));
        int before = openfds();
        RunResult first = runbudgeted("prog.exe");
        EXPECT_EQ(openfds(), before) << image;
        RunResult second = runbudgeted("prog.exe");
        EXPECT_EQ(openfds(), before) << image;
        EXPECT_EQ(first.exitcode, second.exitcode) << image;
        EXPECT_EQ(first.messages, second.messages) << image;
    }
}

}  // namespace
