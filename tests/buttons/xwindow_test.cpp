// Buttons and menus in a real window, driven through the X server with
// xdotool: needs an X display (ctest runs it under xvfb-run) and is skipped
// without one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "listing/kvasm.h"
#include "support/files.h"

namespace {

std::string output(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

int sh(const std::string& cmd) {
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

struct XWindow : ::testing::Test {
    std::string dir;
    void SetUp() override {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d) {
            if (std::getenv("WKV_REQUIRE_DISPLAY")) FAIL() << "no DISPLAY";
            GTEST_SKIP() << "no display";
        }
        if (sh("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "no xdotool";
        dir = tempdir("kvxwindow");
    }
    void TearDown() override {
        if (!dir.empty()) sh("rm -rf '" + dir + "'");
    }
};

// A 40 x 10 text window (320 x 160 client pixels below an 18-pixel menu
// bar) that prints every key it reads until "q".
const char* listing =
    "title \"XButtons\"\n"
    "rightcol 40\n"
    "bottomrow 10\n"
    "    LET fn MOUSEON, fvar 0\n"
    "    MENU lit \"&File\", lit \"\", lit \"\", lit \"\", lit \"\", lit \"&Help\"\n"
    "    SUBMENU int 1, lit \"&Open\", int 79\n"
    "    SUBMENU int 1, lit \"&Save\", int 83\n"
    "    SUBMENU int 6, lit \"&About\", int 65\n"
    "    MENUGRAY int 83\n"
    "    BUTTON lit \"OK\", int 75, int 0, int 1, int 0, int 2, int 3, int 6, int 1, int 0, int 0\n"
    "    BUTTON lit \"Beer\", int 66, int 0, int 2, int 0, int 2, int 5, int 8, int 1, int 0, int 0\n"
    "loop:\n"
    "    LET fn INKEY$, svar 0\n"
    "    IF { = float t1 svar 0, lit \"\" } itemp 1, got\n"
    "    GOTO loop\n"
    "got:\n"
    "    IF { = float t1 svar 0, lit \"q\" } itemp 1, show\n"
    "    END\n"
    "show:\n"
    "    PRINTSEMI svar 0\n"
    "    GOTO loop\n";

TEST_F(XWindow, ClicksAndKeysReachButtonsAndMenus) {
    std::vector<uint8_t> file;
    std::string err;
    ASSERT_TRUE(wkvasm::assemble(listing, file, err)) << err;
    std::string prog = dir + "/x", dump = dir + "/d";
    std::ofstream(prog, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    std::string start = "timeout 30 " + std::string(WKV_BIN_DIR) + "/wkvlib12 --dump-screen '" + dump + "' '" + prog +
                        "' >/dev/null 2>'" + dir + "/err' & echo $!";
    std::string pid = output(start);
    std::string win = output("timeout 10 xdotool search --sync --name XButtons | head -1");
    while (!win.empty() && (win.back() == '\n')) win.pop_back();
    ASSERT_FALSE(win.empty()) << "the window did not appear";
    std::string geom = output("xdotool getwindowgeometry --shell " + win + " | sed -n 's/^WIDTH=//p'");
    int k = std::max(1, std::atoi(geom.c_str()) / 320);
    pause();
    sh("xdotool windowfocus --sync " + win);
    auto click = [&](int x, int y) {  // client pixels; the bar is above them
        sh("xdotool mousemove --window " + win + " " + std::to_string(x * k + k / 2) + " " +
           std::to_string((y + 18) * k + k / 2) + " click 1");
        pause();
    };
    auto keys = [&](const std::string& k) {
        sh("xdotool key " + k);
        pause();
    };
    click(20, 40);                 // OK (cells 1..7 of row 2): K
    keys("alt+h Return");          // Help, About: A
    click(10, -9);                 // File
    click(20, 30);                 // the greyed Save: nothing, the menu stays
    keys("Escape");
    click(10, -9);
    click(20, 10);                 // Open: O
    click(30, 72);                 // the check button Beer (row 5): B, its mark unchanged
    keys("alt Right Return Return");  // Alt alone, on to Help, About: A
    sh("xdotool type q");
    ASSERT_EQ(sh("wait_for() { while kill -0 $1 2>/dev/null; do sleep 0.1; done; }; wait_for " + pid), 0);
    std::ifstream in(dump);
    std::string line, third;
    std::getline(in, line);
    EXPECT_EQ(line, "KAOBA");
    std::getline(in, third);
    std::getline(in, third);
    std::getline(in, third);
    std::getline(in, third);
    EXPECT_EQ(third, " o Beer");
}

// A run-time error's message box is drawn in the window and waits for the
// user; Enter, Space and Escape each answer it, with no window manager (the
// virtual X server runs none), and the run ends with the error's number.
TEST_F(XWindow, KeysAnswerTheRuntimeErrorBox) {
    std::vector<uint8_t> file;
    std::string err;
    ASSERT_TRUE(wkvasm::assemble("title \"XBox\"\n    LET { \\ int t0 int 1, int 0 } itemp 0, ivar 1\n    END\n", file,
                                 err))
        << err;
    std::string prog = dir + "/box";
    std::ofstream(prog, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    // The loader's box for a program that cannot be read comes before the
    // program's window, in a window of its own.
    const struct {
        const char *key, *program, *title, *status;
    } cases[] = {
        {"Return", "box", "XBox", "237\n"},  // 1005 modulo 256
        {"space", "box", "XBox", "237\n"},
        {"Escape", "box", "XBox", "237\n"},
        {"Return", "missing", "Initialization Error", "235\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.program);
        const char* key = c.key;
        std::string status = dir + "/status";
        std::remove(status.c_str());
        std::string pid = output("(timeout 30 " + std::string(WKV_BIN_DIR) + "/wkvlib12 '" + dir + "/" + c.program +
                                 "' >/dev/null 2>&1; echo $? > '" + status + "') >/dev/null 2>&1 & echo $!");
        std::string win = output("timeout 10 xdotool search --sync --name '" + std::string(c.title) + "' | head -1");
        while (!win.empty() && win.back() == '\n') win.pop_back();
        ASSERT_FALSE(win.empty()) << "the window did not appear";
        pause();
        EXPECT_NE(sh("test -e '" + status + "'"), 0) << "the box waits for the user";
        sh("xdotool windowfocus --sync " + win + " key " + key);
        ASSERT_EQ(sh("wait_for() { while kill -0 $1 2>/dev/null; do sleep 0.1; done; }; wait_for " + pid), 0);
        EXPECT_EQ(output("cat '" + status + "'"), c.status);
    }
}

}  // namespace
