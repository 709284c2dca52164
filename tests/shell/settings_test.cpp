// Settings files: a program started without options (through its launcher)
// takes them from the user's file and from the file beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/files.h"
#include "support/process.h"

namespace {

const std::string bin = WKV_BIN_DIR;

// Writes a file on drive C: and one on drive D:, and marks its start with a
// file in the current directory.
const char program[] =
    "    OPEN lit \"RAN.TXT\", int 1, int 0, 3, 0, 0\n"
    "    CLOSE int 1\n"
    "    OPEN lit \"C:\\\\OUT.TXT\", int 1, int 0, 3, 0, 0\n"
    "    CLOSE int 1\n"
    "    OPEN lit \"D:\\\\OUT.TXT\", int 1, int 0, 3, 0, 0\n"
    "    CLOSE int 1\n"
    "    PRINT lit \"settled\"\n"
    "    END\n";

struct Settings : ::testing::Test {
    std::string dir;
    void SetUp() override {
        dir = tempdir();
        for (const char* d : {"/apps", "/own", "/user", "/home", "/home/.config", "/home/.config/wkvlib12"})
            mkdir((dir + d).c_str(), 0755);
        compile(program, dir + "/apps/prog.exe");
        symlink((bin + "/wkvlib11").c_str(), (dir + "/apps/wkvlib11").c_str());
    }
    std::string userfile() const { return dir + "/home/.config/wkvlib12/wkvlib12.conf"; }
    // Runs the program through its launcher, without options, in dir (and
    // without a display: a bad settings file would show its message there).
    outcome start(const std::string& env = "") const {
        return sh("cd " + quote(dir) + " && env -u XDG_CONFIG_HOME -u WKVLIB_OPTIONS -u DISPLAY -u WAYLAND_DISPLAY HOME=" +
                  quote(dir + "/home") + " " + env + " " + quote(dir + "/apps/prog.exe"));
    }
    bool exists(const std::string& path) const { return access((dir + path).c_str(), F_OK) == 0; }
};

TEST_F(Settings, TheProgramsFileOverTheUsersThroughTheLauncher) {
    writetext(userfile(), "# mine\n--drive C=" + dir + "/user\n--drive D=" + dir + "/user\n--display 800x600\n");
    writetext(dir + "/apps/prog.conf",
              "--headless\r\n\n  # beside the program\n--drive C=" + dir + "/own   # this one wins\n"
              "--dump-screen '" + dir + "/screen'\n");
    outcome o = start();
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(readtext(dir + "/screen").substr(0, 8), "settled\n");
    EXPECT_TRUE(exists("/own/OUT.TXT"));
    EXPECT_TRUE(exists("/user/OUT.TXT"));  // D: from the user's file

    // WKVLIB_OPTIONS over both files.
    outcome env = start("WKVLIB_OPTIONS=" + quote("--dump-screen " + dir + "/envscreen"));
    EXPECT_EQ(env.status, 0);
    EXPECT_EQ(readtext(dir + "/envscreen").substr(0, 8), "settled\n");
}

TEST_F(Settings, TheUsersFileUnderXdgConfigHome) {
    mkdir((dir + "/xdg").c_str(), 0755);
    mkdir((dir + "/xdg/wkvlib12").c_str(), 0755);
    writetext(userfile(), "--dump-screen " + dir + "/fromhome\n");
    writetext(dir + "/xdg/wkvlib12/wkvlib12.conf", "--headless\n--drive C=" + dir + "/own\n--drive D=" + dir + "/own\n--dump-screen " + dir + "/fromxdg\n");
    outcome o = start("XDG_CONFIG_HOME=" + quote(dir + "/xdg"));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(readtext(dir + "/fromxdg").substr(0, 8), "settled\n");
    EXPECT_FALSE(exists("/fromhome"));
}

TEST_F(Settings, AMalformedLineStopsTheRunWithItsFileAndLine) {
    const struct {
        std::string text, message;
    } cases[] = {
        {"--bogus", "unknown option '--bogus'"},
        {"--display", "option '--display' needs a value"},
        {"--display 9x", "bad display size '9x' (WIDTHxHEIGHT expected)"},
        {"--headless --headless", "more than one option on the line"},
        {"headless", "not an option: 'headless'"},
        {"--help", "'--help' is not a setting"},
        {"--printer '|lp", "unbalanced quotes"},
        {"--trace-from 70000", "bad run point '70000' (0 to 65535 expected)"},
        {"--backend window", "unknown backend 'window' (one of auto, sdl, terminal, headless)"},
    };
    for (const auto& c : cases) {
        std::string file = writetext(dir + "/apps/prog.conf", "# first\n\n" + c.text + "\n--headless\n");
        std::string command = "cd " + quote(dir) + " && env -u DISPLAY -u WAYLAND_DISPLAY HOME=/nonexistent " + bin +
                              "/wkvlib12 " + quote(dir + "/apps/prog.exe");
        outcome o = sh(command);
        EXPECT_EQ(o.status, 2) << c.text;
        EXPECT_EQ(o.err, "wkvlib12: " + file + ": line 3: " + c.message +
                             "\nTry 'wkvlib12 --help' for more information.\n") << c.text;
        EXPECT_FALSE(exists("/RAN.TXT")) << c.text;
    }
    // The user's file is checked the same way.
    unlink((dir + "/apps/prog.conf").c_str());
    writetext(userfile(), "--headless\n--frob\n");
    outcome o = start();
    EXPECT_EQ(o.status, 0);  // the launcher's
    EXPECT_EQ(o.err.substr(0, o.err.find('\n')), "wkvlib12: " + userfile() + ": line 2: unknown option '--frob'");
    EXPECT_FALSE(exists("/RAN.TXT"));
}

// The backend from a settings file reaches the start-up, and the command
// line's choice overrides it: a forced terminal without one says so and
// runs headless, the others run silently.
TEST_F(Settings, TheBackendComesFromTheFileOrTheCommandLine) {
    writetext(dir + "/apps/prog.conf", "--backend terminal\n--drive C=" + dir + "/own\n--drive D=" + dir +
                                           "/own\n--dump-screen " + dir + "/screen\n");
    const std::string note =
        "wkvlib12: no terminal to use (standard input and output must be one that TERM describes); running headless\n";
    const struct {
        std::string options, err;
    } cases[] = {
        {"", note},
        {"--backend headless", ""},
        {"--headless", ""},
        {"--backend auto", ""},  // no display, no terminal: headless without a word
        {"--headless --backend terminal", note},  // the later option wins
    };
    for (const auto& c : cases) {
        std::remove((dir + "/screen").c_str());
        outcome o = sh("cd " + quote(dir) + " && env -u DISPLAY -u WAYLAND_DISPLAY HOME=/nonexistent " + bin +
                       "/wkvlib12 " + c.options + " " +
                       quote(dir + "/apps/prog.exe") + " </dev/null");
        EXPECT_EQ(o.status, 0) << c.options;
        EXPECT_EQ(o.err, c.err) << c.options;
        EXPECT_EQ(readtext(dir + "/screen").substr(0, 8), "settled\n") << c.options;
    }
}

// A directory named like the program's settings file is an error, never a
// file taken as empty.
TEST_F(Settings, ADirectoryInTheSettingsFilesPlaceIsAnError) {
    ASSERT_EQ(mkdir((dir + "/apps/prog.conf").c_str(), 0755), 0);
    outcome o = sh("cd " + quote(dir) + " && HOME=/nonexistent " + bin + "/wkvlib12 --headless " +
                   quote(dir + "/apps/prog.exe"));
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "wkvlib12: " + dir + "/apps/prog.conf: cannot read the settings file\n"
                     "Try 'wkvlib12 --help' for more information.\n");
    EXPECT_FALSE(exists("/RAN.TXT"));
}

// With a display (a program started from a desktop, where nobody reads
// standard error), the message of a bad settings file shows in a message
// box too; the run still does not start and ends with status 2 once the box
// is answered. Needs an X display (ctest runs it under xvfb-run).
TEST_F(Settings, ABadFileShowsItsMessageInABoxOnTheDisplay) {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) {
        if (std::getenv("WKV_REQUIRE_DISPLAY")) FAIL() << "no DISPLAY";
        GTEST_SKIP() << "no display";
    }
    if (sh("command -v xdotool >/dev/null").status != 0) GTEST_SKIP() << "no xdotool";
    std::string file = writetext(dir + "/apps/prog.conf", "--bogus\n");
    // As the desktop entry starts it: the interpreter with the program. The
    // box comes in a window of its own, titled with its caption.
    std::string status = dir + "/status";
    sh("cd " + quote(dir) + " && (env -u WKVLIB_OPTIONS HOME=/nonexistent LC_ALL=C timeout 30 " + bin + "/wkvlib12 " +
       quote(dir + "/apps/prog.exe") + " >/dev/null 2>" + quote(dir + "/err") + "; echo $? > " + quote(status) +
       ") >/dev/null 2>&1 &");
    outcome box = sh("timeout 10 xdotool search --sync --name '^wkvlib12$' | head -1");
    std::string win = box.out.substr(0, box.out.find('\n'));
    ASSERT_FALSE(win.empty()) << "no message box appeared";
    EXPECT_EQ(readtext(status), "");  // the box waits for an answer
    std::string message = "wkvlib12: " + file + ": line 1: unknown option '--bogus'\n";
    EXPECT_EQ(readtext(dir + "/err"), message + "Try 'wkvlib12 --help' for more information.\n");
    sh("xdotool windowfocus --sync " + win + " && xdotool key Return");
    for (int i = 0; i < 100 && readtext(status).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(readtext(status), "2\n");
    EXPECT_FALSE(exists("/RAN.TXT"));

    // Asked for no display (or for the terminal): only the message.
    outcome headless = sh("cd " + quote(dir) + " && env HOME=/nonexistent WKVLIB_OPTIONS=--headless timeout 10 " + bin +
                          "/wkvlib12 " + quote(dir + "/apps/prog.exe"));
    EXPECT_EQ(headless.status, 2);
    EXPECT_EQ(headless.err, message + "Try 'wkvlib12 --help' for more information.\n");
}

}  // namespace
