// A few runs in a real window (the SDL backend under a virtual X server).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "image/image.h"
#include "listing/kvasm.h"
#include "support/files.h"

namespace {

const std::string bin = WKV_BIN_DIR;

bool havexvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// Runs the listing in a window with the event script; returns the exit
// status, the screen dump in screen and the standard error in err.
int windowrun(const std::string& listing, const std::string& events, std::string& screen, std::string& err,
              const std::string& shot = "") {
    std::string dir = tempdir();
    std::vector<uint8_t> file;
    std::string why;
    EXPECT_TRUE(wkvasm::assemble(listing, file, why)) << why;
    wkvimage::writefile(dir + "/p", file);
    std::ofstream(dir + "/ev") << events;
    std::string cmd = "timeout 60 xvfb-run -a " + bin + "/wkvlib12 --events " + dir + "/ev --dump-screen " + dir +
                      "/screen" + (shot.empty() ? "" : " --screenshot " + shot) + " " + dir + "/p 2>" + dir + "/err";
    int st = std::system(cmd.c_str());
    screen = readtext(dir + "/screen");
    err = readtext(dir + "/err");
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(Window, ScriptedInputAndTheWindowClosesAtTheEnd) {
    if (!havexvfb()) GTEST_SKIP() << "no xvfb-run";
    std::string screen, err, shot = tempdir() + "/shot.png";
    int st = windowrun("    INPUT svar 0\n    PRINT svar 0\n    END\n", "text in a window\nkey Enter\n", screen, err, shot);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(screen.substr(0, 34), "in a window\nin a window\n\n\n\n\n\n\n\n\n\n\n");
    std::string png = readtext(shot);
    ASSERT_GT(png.size(), 24u);
    auto be32 = [&](size_t at) {
        return int(uint8_t(png[at])) << 24 | int(uint8_t(png[at + 1])) << 16 | int(uint8_t(png[at + 2])) << 8 |
               int(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16) % 80, 0);  // 80 columns of whole cells
    EXPECT_EQ(be32(20) % 25, 0);
}

TEST(Window, CloseBoxStopsASpinningProgram) {
    if (!havexvfb()) GTEST_SKIP() << "no xvfb-run";
    std::string screen, err;
    int st = windowrun("    PRINT lit \"spinning\"\nloop:\n    GOTO loop\n", "statements 200\nsyscommand close\n", screen,
                       err);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(screen.substr(0, 9), "spinning\n");
}

TEST(Window, ExposeRunsThePaintHandler) {
    if (!havexvfb()) GTEST_SKIP() << "no xvfb-run";
    std::string screen, err;
    // The program spins until its handler has run, then ends; nothing in
    // the script closes the window, so without the handler run the program
    // would spin until the time limit ends it (status 124).
    int st = windowrun(
        "    ONPAINT handler\n"
        "wait:\n"
        "    IF { = int t0 ivar 2, int 0 } itemp 0, ran\n"
        "    GOTO wait\n"
        "ran:\n"
        "    END\n"
        "handler:\n"
        "    LET { + int t0 ivar 2, int 1 } itemp 0, ivar 2\n"
        "    RETURN\n",
        "statements 20\nexpose\n", screen, err);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(err, "");
}

TEST(Window, CompiledProgramStartedThroughItsLauncher) {
    if (!havexvfb()) GTEST_SKIP() << "no xvfb-run";
    std::string dir = tempdir();
    std::vector<uint8_t> launcher, file;
    ASSERT_TRUE(wkvimage::readfile(bin + "/kvstub", launcher));
    std::string why;
    ASSERT_TRUE(wkvasm::assemble("    INPUT svar 0\n    PRINT svar 0\n    END\n", file, why, &launcher)) << why;
    wkvimage::writefile(dir + "/p", file);
    chmod((dir + "/p").c_str(), 0755);
    symlink((bin + "/wkvlib11").c_str(), (dir + "/wkvlib11").c_str());
    std::ofstream(dir + "/ev") << "text started directly\nkey Enter\n";
    // The launcher ends at once; the pipe keeps the virtual display up until
    // the interpreter, which holds its other end, has ended too.
    std::string cmd = "timeout 60 xvfb-run -a sh -c \"WKVLIB_OPTIONS='--events " + dir + "/ev --dump-screen " + dir +
                      "/screen' " + dir + "/p | cat\"";
    int st = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    EXPECT_EQ(readtext(dir + "/screen").substr(0, 34), "started directly\nstarted directly\n");
}

}  // namespace
