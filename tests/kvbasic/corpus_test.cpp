// The corpus: classic-style programs in tests/kvbasic/corpus, each compiled
// and run headless with its typed input (NAME.in, one reply per line), and
// compared screen row by screen row with what PC-BASIC prints for the same
// source and input. NAME.diff lists the differences that come from the
// runtime's own behaviour: pairs of lines "pcbasic: TEXT" and "kvbasic:
// TEXT"; each must be a whole line of the reference output and is replaced
// there by our text before the comparison. NAME.warnings, when there, holds
// the warnings the compiler gives for the program ("LINE:COLUMN: warning:
// ..."), exactly; without it there must be none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "basic.h"
#include "support/files.h"

namespace {

const std::string corpusdir = std::string(WKV_SOURCE_DIR) + "/tests/kvbasic/corpus";

std::vector<std::string> programs() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(corpusdir))
        if (e.path().extension() == ".bas") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Corpus : public testing::TestWithParam<std::string> {};

TEST_P(Corpus, MatchesTheReference) {
    if (!havepcbasic()) {
        if (std::getenv("WKV_REQUIRE_PCBASIC")) FAIL() << "pcbasic is not installed";
        GTEST_SKIP() << "pcbasic is not installed (Debian package python3-pcbasic)";
    }
    std::string base = corpusdir + "/" + GetParam();
    std::string source = readtext(base + ".bas");
    std::vector<std::string> input = linesof(readtext(base + ".in"));
    std::string reference = pcbasic(source, input);
    ASSERT_FALSE(reference.empty()) << "PC-BASIC printed nothing";
    // The documented differences, each checked to occur: whole lines.
    std::vector<std::string> expected = rowsof(reference);
    std::vector<std::string> diff = linesof(readtext(base + ".diff"));
    for (std::size_t i = 0; i + 1 < diff.size(); i += 2) {
        ASSERT_EQ(diff[i].rfind("pcbasic: ", 0), 0u) << base << ".diff line " << i + 1;
        ASSERT_EQ(diff[i + 1].rfind("kvbasic: ", 0), 0u) << base << ".diff line " << i + 2;
        std::string from = diff[i].substr(9), to = diff[i + 1].substr(9);
        int found = 0;
        for (std::string& row : expected)
            if (row == from) {
                row = to;
                ++found;
            }
        EXPECT_GT(found, 0) << "documented difference not in the reference: " << from;
    }
    // The screen keeps the last 24 lines once the output has scrolled.
    if (expected.size() > 24) expected.erase(expected.begin(), expected.end() - 24);
    while (!expected.empty() && expected.back().empty()) expected.pop_back();

    std::vector<std::string> warnings = linesof(readtext(base + ".warnings"));
    if (!warnings.empty()) {
        EXPECT_EQ(diagnosticsof(source), warnings);
    }

    std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(tempdir("corpus"));  // programs that write files write them here
    BasicRun run = runbasic(source, input, "", !warnings.empty());
    std::filesystem::current_path(cwd);
    EXPECT_EQ(run.result.exitcode, 0);
    EXPECT_EQ(rowsof(run.screen), expected) << "our screen:\n" << run.screen << "\nPC-BASIC:\n" << reference;
}

INSTANTIATE_TEST_SUITE_P(Programs, Corpus, testing::ValuesIn(programs()),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
