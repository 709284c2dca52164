// The bundled examples are BASIC sources: each compiles, and runs with the
// same input to the same screen and the same picture as the listing it
// replaces (kept beside it for the image-tool tests).
#include <gtest/gtest.h>

#include <filesystem>

#include "basic.h"
#include "kvbasic/compiler.h"
#include "listing/kvasm.h"
#include "support/files.h"

namespace {

// Compiles each BASIC source to a listing, assembles that listing to an image, runs the image
// under an event script, and compares exit code, dumped screen and screenshot with a run of the
// .kvs listing of the same name. Both runs go through the same helper with the same events, so a
// mismatch points to the listings or to something that varies between runs. The functions example
// is checked against fixed screen text instead.
const std::string examples = std::string(WKV_SOURCE_DIR) + "/examples/";

struct Example {
    const char* name;
    const char* events;
};

// GoogleTest finds this overload by argument lookup; without it a parameter would be printed as
// raw bytes.
void PrintTo(const Example& e, std::ostream* os) { *os << e.name; }

struct Outcome {
    RunResult result;
    std::string screen, picture;
};

// The program runs with a fresh directory as current, so relative files it makes land there. The
// paths under dir are used both before and after the old directory is restored, so tempdir must
// give an absolute path. A failed assembly is recorded but does not stop the run.
Outcome run(const std::string& listing, const std::string& events) {
    wkvimage::Image image;
    std::string err;
    EXPECT_TRUE(wkvasm::assembleimage(listing, image, err)) << err;
    std::string dir = tempdir("examples");
    std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
    Outcome o;
    o.result = runimageargs(image, {"--events", writetext(dir + "/events", events), "--dump-screen", dir + "/screen",
                                    "--screenshot", dir + "/shot.png"});
    std::filesystem::current_path(cwd);
    o.screen = readtext(dir + "/screen");
    o.picture = readtext(dir + "/shot.png");
    return o;
}

class Examples : public testing::TestWithParam<Example> {};

TEST_P(Examples, RunAsTheirListings) {
    std::string name = GetParam().name;
    kvbasic::Options options;
    kvbasic::Result compiled = kvbasic::compile(readtext(examples + name + ".bas"), options);
    // A diagnostic fails the test even if the compiler still reports ok.
    for (const kvbasic::Diagnostic& d : compiled.diags) ADD_FAILURE() << kvbasic::formatdiagnostic(name + ".bas", d);
    ASSERT_TRUE(compiled.ok);
    Outcome ours = run(compiled.listing, GetParam().events);
    Outcome theirs = run(readtext(examples + name + ".kvs"), GetParam().events);
    EXPECT_EQ(ours.result.exitcode, theirs.result.exitcode);
    EXPECT_EQ(ours.screen, theirs.screen);
    // Two missing screenshots would compare equal, so one must be shown to hold data.
    EXPECT_FALSE(ours.picture.empty());
    // A plain == keeps the binary picture bytes out of the failure message.
    EXPECT_TRUE(ours.picture == theirs.picture) << name << ": the screenshots differ";
}

const Example all[] = {
    {"hello", ""},
    {"welcome", "text Ann\nkey Enter\nkey Enter\n"},
    {"console", "text Ann\nkey Enter\nkey x\n"},
    {"notes", ""},
    {"modes", "key Enter\nkey Enter\nkey Enter\nkey Enter\n"},
    {"shapes", "key Enter\n"},
    {"orderform", "statements 300\nmenu 115\nstatements 100\nbutton 99\nstatements 100\ntext t\nstatements 100\n"
                  "menu 115\nstatements 100\nclick 600 8\n"},
};
// The example name becomes the test name suffix, so it must be unique and hold just letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(All, Examples, testing::ValuesIn(all),
                         [](const testing::TestParamInfo<Example>& i) { return std::string(i.param.name); });

TEST(Examples, FunctionsCompilesAndRuns) {
    kvbasic::Options options;
    kvbasic::Result compiled = kvbasic::compile(readtext(examples + "functions.bas"), options);
    ASSERT_TRUE(compiled.ok);
    Outcome o = run(compiled.listing, "");
    EXPECT_EQ(o.result.exitcode, 0);
    EXPECT_NE(o.screen.find("FUNCTIONS\nunct\n 6\n 3.14\n=========\nItem: apple\nItem: banana\n"
                            "Item: cherry, ripe\nItem: damson\n"),
              std::string::npos)
        << o.screen;
}

}  // namespace
