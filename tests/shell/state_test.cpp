// The interpreter's state: one reset puts every subsystem's state back to a
// fresh process's, and CHAIN keeps the window, the screen, the open files and
// the random seed.
#include <gtest/gtest.h>

#include <memory>

#include "console/console.h"
#include "core/core.h"
#include "expr/expr.h"
#include "files/files.h"
#include "graphics/graphics.h"
#include "image/image.h"
#include "listing/kvasm.h"
#include "load/load.h"
#include "shell/shell.h"
#include "support/run.h"
#include "values/values.h"

namespace {

// A program that changes the state of every subsystem: the random seed, the
// screen mode and colours, the screen, a variable, an open file written to,
// a button; then ends or CHAINs to a program that ends at once.
std::string dirtylisting(const std::string& dir, const std::string& ending) {
    return "title \"State\"\n"
           "    RANDOMIZE int 7\n"
           "    SCREEN int 12, int 1, int 32001, int 32001\n"
           "    COLOR int 14, int 1\n"
           "    PRINT lit \"dirty\"\n"
           "    LET int 5, ivar 0\n"
           "    OPEN lit \"" + dir + "/STATE.TXT\", int 1, int 0, 3, 0, 0\n"
           "    FILE int 1\n"
           "    FPRINT lit \"x\"\n"
           "    BUTTON lit \"Go\", int 99, int 0, int 2, int 0, int 3, int 5, int 12, int 1, int 0, int 0\n"
           + ending + "\n";
}

void writelisting(const std::string& listing, const std::string& path) {
    wkvimage::Image image;
    std::string err;
    ASSERT_TRUE(wkvasm::assembleimage(listing, image, err)) << err;
    writeimage(image, path);
}

// Fresh copies of every subsystem's state (the largest are megabytes).
struct freshstates {
    std::unique_ptr<valuesstate> v = std::make_unique<valuesstate>();
    std::unique_ptr<corestate> c = std::make_unique<corestate>();
    std::unique_ptr<exprstate> e = std::make_unique<exprstate>();
    std::unique_ptr<loadstate> l = std::make_unique<loadstate>();
    std::unique_ptr<consolestate> co = std::make_unique<consolestate>();
    std::unique_ptr<graphicsstate> g = std::make_unique<graphicsstate>();
    std::unique_ptr<filesstate> f = std::make_unique<filesstate>();
    std::unique_ptr<shellstate> s = std::make_unique<shellstate>();

    // Expects each subsystem's state to be (same) or not to be a fresh one.
    void expectsame(bool same) const {
        EXPECT_EQ(values == *v, same) << "values";
        EXPECT_EQ(core == *c, same) << "core";
        EXPECT_EQ(expression == *e, same) << "expression";
        EXPECT_EQ(load == *l, same) << "load";
        EXPECT_EQ(console == *co, same) << "console";
        EXPECT_EQ(graphics == *g, same) << "graphics";
        EXPECT_EQ(files == *f, same) << "files";
        EXPECT_EQ(shell == *s, same) << "shell";
    }
};

TEST(State, OneResetLeavesEverySubsystemAsInAFreshProcess) {
    std::string dir = tempdir();
    std::string path = dir + "/dirty.exe";
    writelisting(dirtylisting(dir, "    END"), path);
    RunResult r = runargs({"--headless", "--drive", "C=" + dir, path});
    ASSERT_EQ(r.exitcode, 0) << (r.messages.empty() ? "" : r.messages[0]);

    freshstates fresh;
    // The run has changed every one of them, so the comparisons after the
    // reset can tell a state that the reset leaves as it was.
    fresh.expectsame(false);
    resetprocess();
    fresh.expectsame(true);
}

// The handles of window objects differ from run to run (each run makes
// its own); the comparison of two runs' states leaves them out.
void forgethandles(graphicsstate& g, shellstate& s) {
    g.savehWnd = nullptr;
    g.DChwnd = nullptr;
    g.bitmaphandle = nullptr;
    g.hBitmap = nullptr;
    g.mypen = nullptr;
    g.mybrush = nullptr;
    g.myhpalette = nullptr;
    for (auto& f : g.basicfonta) f = nullptr;
    s.mysystemmenu = nullptr;
    s.mymainmenu = nullptr;
    for (auto& m : s.mysubmenu) m = nullptr;
    for (auto& b : s.mybuttons) b.hwndbutton = nullptr, b.buttonbrush = nullptr;
}

// The same program run to its END and run into a CHAIN whose program ends
// at once: what CHAIN keeps is the same in both runs.
TEST(State, ChainKeepsTheWindowTheScreenTheFilesAndTheSeed) {
    std::string dir = tempdir();
    std::string path = dir + "/dirty.exe", second = dir + "/second.exe";
    writelisting("title \"Second\"\n    END\n", second);

    writelisting(dirtylisting(dir, "    END"), path);
    ASSERT_EQ(runargs({"--headless", path}).exitcode, 0);
    auto endedconsole = std::make_unique<consolestate>(console);
    auto endedgraphics = std::make_unique<graphicsstate>(graphics);
    auto endedfiles = std::make_unique<filesstate>(files);
    auto endedexpression = std::make_unique<exprstate>(expression);
    auto endedshell = std::make_unique<shellstate>(shell);

    writelisting(dirtylisting(dir, "    CHAIN lit \"" + second + "\""), path);
    ASSERT_EQ(runargs({"--headless", path}).exitcode, 0);
    forgethandles(*endedgraphics, *endedshell);
    forgethandles(graphics, shell);
    EXPECT_TRUE(console == *endedconsole);
    EXPECT_TRUE(graphics == *endedgraphics);
    EXPECT_TRUE(files == *endedfiles);
    EXPECT_TRUE(expression == *endedexpression);
    EXPECT_TRUE(shell == *endedshell);
    // What CHAIN resets: the trap level (the first run's END left 7) and the
    // program's own values.
    EXPECT_EQ(core.debuglevel, 0);
    EXPECT_EQ(values.runtimeintvars[0], 0);
}

}  // namespace
