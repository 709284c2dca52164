// Compiled programs run in a real terminal: tmux runs them through their
// launcher with no display, and the tests type keys, inject mouse reports,
// resize the terminal and read back what it shows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "image/image.h"
#include "listing/kvasm.h"
#include "support/compiled.h"
#include "support/files.h"

namespace {

const std::string& bin = bindir;

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// One tmux server with one 100 x 30 terminal running a compiled program
// from a shell script: the script notes the terminal modes before and after
// the program, marks the screen before it and reports its exit status.
class Term {
public:
    Term(const std::string& listing, const std::string& options = "", const std::string& term = "tmux-256color") {
        static int count = 0;
        dir = tempdir("wkvterm");
        socket = "wkvterm-" + std::to_string(getpid()) + "-" + std::to_string(++count);
        compile(listing, dir + "/prog");
        // The script survives Ctrl+C as an interactive shell would (a
        // handler, not an ignored signal, so the program gets it).
        std::string script = "#!/bin/sh\n"
                             "trap : INT\n"
                             "unset DISPLAY WAYLAND_DISPLAY\n"
                             "export TERM=" + term + " LANG=C.UTF-8 PATH=" + quote(bin) + ":\"$PATH\"\n" +
                             (options.empty() ? std::string("unset WKVLIB_OPTIONS\n")
                                              : "export WKVLIB_OPTIONS=" + quote(options) + "\n") +
                             "stty -g > " + quote(dir + "/stty.before") + "\n"
                             "echo BEFORE-MARK\n" +
                             quote(dir + "/prog") + " 2> " + quote(dir + "/stderr") + "\n"
                             "echo \"EXIT=$?\"\n"
                             "stty -g > " + quote(dir + "/stty.after") + "\n"
                             "exec sleep 600\n";
        writetext(dir + "/run.sh", script);
        chmod((dir + "/run.sh").c_str(), 0755);
        tmux("-u new-session -d -x 100 -y 30 " + quote(dir + "/run.sh"));
    }
    ~Term() { tmux("kill-server"); }

    std::string tmux(const std::string& args) const {
        return run("tmux -L " + socket + " -f /dev/null " + args + " 2>/dev/null");
    }
    std::string screen(bool escapes = false) const { return tmux(std::string("capture-pane -p") + (escapes ? " -e" : "")); }
    std::vector<std::string> lines(bool escapes = false) const {
        std::vector<std::string> out;
        std::istringstream in(screen(escapes));
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    std::string line(int n, bool escapes = false) const {
        auto l = lines(escapes);
        return n < int(l.size()) ? l[n] : std::string();
    }
    void keys(const std::string& k) const { tmux("send-keys " + k); }
    void type(const std::string& text) const { tmux("send-keys -l " + quote(text)); }

    // Waits until the screen passes the test; false after a generous time.
    bool waitfor(const std::function<bool(const std::string&)>& ok, bool escapes = false) const {
        for (int i = 0; i < 400; ++i) {
            if (ok(screen(escapes))) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool waitfortext(const std::string& text) const {
        return waitfor([&](const std::string& s) { return s.find(text) != std::string::npos; });
    }

    // Where text shows (column, line); -1, -1 when it does not.
    std::pair<int, int> find(const std::string& text) const {
        auto l = lines();
        for (size_t y = 0; y < l.size(); ++y) {
            size_t x = l[y].find(text);
            if (x != std::string::npos) {
                // Columns count characters, not bytes.
                int col = 0;
                for (size_t i = 0; i < x; ++i) col += (static_cast<unsigned char>(l[y][i]) & 0xC0) != 0x80;
                return {col, int(y)};
            }
        }
        return {-1, -1};
    }

    // A click of the left button at a cell, as the terminal reports it.
    void click(int x, int y) const {
        char cx[8], cy[8];
        std::snprintf(cx, sizeof cx, "%x", 33 + x);
        std::snprintf(cy, sizeof cy, "%x", 33 + y);
        tmux(std::string("send-keys -H 1b 5b 4d 20 ") + cx + " " + cy);
        tmux(std::string("send-keys -H 1b 5b 4d 23 ") + cx + " " + cy);
    }

    // The terminal's cursor: "SHOWN COLUMN LINE".
    std::string cursor() const {
        std::string c = tmux("display-message -p '#{cursor_flag} #{cursor_x} #{cursor_y}'");
        while (!c.empty() && c.back() == '\n') c.pop_back();
        return c;
    }

    // The interpreter's process: the shell script's child.
    int programpid() const {
        std::string shell = tmux("display-message -p '#{pane_pid}'");
        std::string children = readtext("/proc/" + std::to_string(std::atoi(shell.c_str())) + "/task/" +
                                        std::to_string(std::atoi(shell.c_str())) + "/children");
        return std::atoi(children.c_str());
    }

    // Sends the running interpreter a signal.
    void signal(int sig) const {
        int pid = programpid();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, sig), 0);
    }

    // After the program: its exit status shown by the script, the
    // terminal's modes as before, the screen from before it back and below
    // it what the program left there, its last text screen (none with
    // --clear-at-end), which must be the lines in kept.
    void expectrestored(int status, const std::vector<std::string>& kept = {}) const {
        ASSERT_TRUE(waitfortext("EXIT=" + std::to_string(status) + "\n")) << screen();
        expectrestoredwith("EXIT=" + std::to_string(status), kept);
    }
    void expectrestoredwith(const std::string& exitline, const std::vector<std::string>& kept = {}) const {
        ASSERT_TRUE(waitfortext("EXIT=")) << screen();
        ASSERT_TRUE(waitfor([&](const std::string&) { return !readtext(dir + "/stty.after").empty(); }));
        EXPECT_EQ(readtext(dir + "/stty.after"), readtext(dir + "/stty.before"));
        auto l = lines();
        ASSERT_GE(l.size(), 2u);
        EXPECT_EQ(l[0], "BEFORE-MARK");
        size_t k = 1;
        while (k < l.size() && l[k].rfind("EXIT=", 0) != 0) ++k;
        ASSERT_LT(k, l.size()) << screen();
        EXPECT_EQ(l[k], exitline);
        EXPECT_EQ(std::vector<std::string>(l.begin() + 1, l.begin() + long(k)), kept) << screen();
    }

    std::string dir, socket;
};

const char textprogram[] = R"(title "Text"
    COLOR int 14, int 1
    PRINT lit "Yellow on blue"
    COLOR int 12, int 0
    LOCATE int 5, int 30, int 32001
    PRINT lit "red at 5, 30"
    SCROLLAREA int 1, int 10, int 80, int 12
    COLOR int 10, int 0
    LOCATE int 10, int 1, int 32001
    PRINT lit "one"
    PRINT lit "two"
    PRINT lit "three"
    PRINT lit "four"
    PRINTSEMI lit "> "
    INPUT svar 0
    END
)";

// What textprogram leaves in the terminal after the Enter that ends it:
// the scroll area moved up once more.
const std::vector<std::string> textprogramend = {
    "Yellow on blue", "", "", "", std::string(29, ' ') + "red at 5, 30", "", "", "", "", "four", ">"};

TEST(Terminal, ShowsTextColoursLocateAndTheScrollArea) {
    Term t(textprogram);
    // The prompt is the last thing drawn before the program waits.
    ASSERT_TRUE(t.waitfor([&](const std::string&) { return t.line(11) == ">"; })) << t.screen();
    auto l = t.lines();
    ASSERT_GE(l.size(), 12u);
    EXPECT_EQ(l[0].substr(0, 14), "Yellow on blue");
    EXPECT_EQ(l[4].substr(29, 12), "red at 5, 30");
    // Rows 10 to 12 scrolled twice: one and two are gone.
    EXPECT_EQ(l[9].substr(0, 5), "three");
    EXPECT_EQ(l[10].substr(0, 4), "four");
    EXPECT_EQ(l[11], ">");  // the terminal shows no trailing blanks
    EXPECT_EQ(t.screen().find("one"), std::string::npos);
    EXPECT_EQ(t.screen().find("two"), std::string::npos);
    // Bright yellow on blue, bright red, bright green: the terminal's own
    // console colours.
    std::string e0 = t.line(0, true), e4 = t.line(4, true), e9 = t.line(9, true);
    EXPECT_NE(e0.find("\x1b[93m"), std::string::npos) << e0;
    EXPECT_NE(e0.find("\x1b[44m"), std::string::npos) << e0;
    EXPECT_NE(e4.find("\x1b[91m"), std::string::npos) << e4;
    EXPECT_NE(e9.find("\x1b[92m"), std::string::npos) << e9;
    // The terminal's cursor is the program's, after the prompt.
    EXPECT_EQ(t.cursor(), "1 2 11");
    t.keys("Enter");
    t.expectrestored(0, textprogramend);
}

TEST(Terminal, ColoursFollowWhatTheTerminalHas) {
    // Colour 14 on colour 1 in terminals of 256, 8 and direct colours: the
    // terminal's bright yellow on blue; yellow in bold on blue; the
    // window's exact 255, 255, 0 on 0, 0, 128, and black beside the text
    // area as the nearest RGB number above the terminal's own eight.
    struct Case {
        std::string term;
        std::vector<std::string> escapes;
    };
    const std::vector<Case> cases = {
        {"tmux-256color", {"\x1b[93m", "\x1b[44m"}},
        {"screen", {"\x1b[1m", "\x1b[33m", "\x1b[44m"}},
        {"tmux-direct", {"\x1b[38;2;255;255;0m", "\x1b[48;2;0;0;128m", "\x1b[48;2;0;0;8m"}},
    };
    for (const Case& c : cases) {
        Term t(textprogram, "", c.term);
        ASSERT_TRUE(t.waitfor([&](const std::string&) { return t.line(11) == ">"; })) << c.term << "\n" << t.screen();
        std::string e0 = t.line(0, true);
        for (const std::string& e : c.escapes) EXPECT_NE(e0.find(e), std::string::npos) << c.term << ": " << e0;
        t.keys("Enter");
        t.expectrestored(0, textprogramend);
    }
}

TEST(Terminal, DumpScreenIsTheSameAsHeadless) {
    std::string dir = tempdir("wkvdump");
    std::string headless = dir + "/headless.txt", terminal = dir + "/terminal.txt";
    {
        Term t(textprogram, "--dump-screen " + terminal);
        ASSERT_TRUE(t.waitfortext("four")) << t.screen();
        t.keys("Enter");
        t.expectrestored(0, textprogramend);
    }
    std::string prog = dir + "/prog";
    compile(textprogram, prog);
    // The same answer headless: Enter once the program waits for it.
    std::string events = writetext(dir + "/events", "wait\nkey Enter\n");
    run("env -u DISPLAY -u WAYLAND_DISPLAY WKVLIB_OPTIONS=" +
        quote("--headless --events " + events + " --dump-screen " + headless) + " " + quote(bin + "/wkvlib12") + " " +
        quote(prog) + " </dev/null >/dev/null 2>&1");
    EXPECT_FALSE(readtext(terminal).empty());
    EXPECT_EQ(readtext(terminal), readtext(headless));
}

TEST(Terminal, InputIsAnsweredByKeys) {
    Term t(R"(title "Ask"
    PRINTSEMI lit "Name? "
    INPUT svar 0
    PRINTSEMI lit "got ["
    PRINTSEMI svar 0
    PRINT lit "]"
    INPUT svar 1
    END
)");
    ASSERT_TRUE(t.waitfortext("Name?")) << t.screen();
    // The system menu has no font commands in a terminal.
    t.keys("M-Space");
    ASSERT_TRUE(t.waitfortext("Close")) << t.screen();
    EXPECT_EQ(t.screen().find("Font"), std::string::npos) << t.screen();
    t.keys("Escape");
    ASSERT_TRUE(t.waitfor([](const std::string& s) { return s.find("Close") == std::string::npos; })) << t.screen();
    t.type("abc");
    t.keys("Left Left");
    t.type("x");
    t.keys("Enter");
    ASSERT_TRUE(t.waitfortext("got [axc]")) << t.screen();
    t.keys("Enter");
    t.expectrestored(0, {"Name? axc", "got [axc]"});
}

// Waits for a key with INKEY$; q ends the program, any other key goes on
// at the label show.
const char keyloop[] = R"(
loop:
    LET fn INKEY$, svar 0
    IF { = float t1 svar 0, lit "" } itemp 1, got
    GOTO loop
got:
    IF { = float t1 svar 0, lit "q" } itemp 1, show
    END
show:)";

TEST(Terminal, InkeyGetsExtendedKeysWithTheirModifiers) {
    Term t(std::string(R"(title "Keys"
    LOCATE int 32001, int 32001, int 0
    PRINT lit "ready"
)") + keyloop + R"(
    PRINTSEMI lit "key"
    PRINTSEMI fn LEN (svar 0)
    PRINT fn ASC (fn RIGHT$ (svar 0, int 1))
    GOTO loop
)");
    // Key, then the code INKEY$ gives: two bytes (0 and the code) for the
    // extended keys, one for a character.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"F1", "key 2  59"},   {"S-F1", "key 2  84"},  {"C-F1", "key 2  94"},   {"C-Left", "key 2  115"},
        {"Home", "key 2  71"}, {"C-Home", "key 2  119"}, {"C-PPage", "key 2  132"}, {"DC", "key 2  83"},
        {"F10", "key 2  68"},  {"Right", "key 2  77"},  {"a", "key 1  97"},      {"Escape", "key 1  27"},
    };
    ASSERT_TRUE(t.waitfortext("ready")) << t.screen();
    EXPECT_EQ(t.cursor().substr(0, 1), "0") << "the program hid the cursor";
    int row = 1;
    for (const auto& [key, shown] : cases) {
        t.keys(key);
        // The lambda takes the expected line by name: clang does not let it
        // capture a structured binding.
        ASSERT_TRUE(t.waitfor([&, r = row, want = shown](const std::string&) { return t.line(r) == want; }))
            << key << "\n" << t.screen();
        ++row;
    }
    t.type("q");
    t.expectrestored(0, {"ready", "key 2  59", "key 2  84", "key 2  94", "key 2  115", "key 2  71", "key 2  119",
                          "key 2  132", "key 2  83", "key 2  68", "key 2  77", "key 1  97", "key 1  27"});
}

// A program with the mouse on and the controls given, which shows every key
// it reads as "got KEY" on row 10 until "q".
std::string controlsprogram(const std::string& title, const std::string& controls) {
    return "title \"" + title + "\"\n    LET fn MOUSEON, fvar 0\n" + controls + keyloop + R"(
    LOCATE int 10, int 1, int 32001
    PRINTSEMI lit "got "
    PRINT svar 0
    GOTO loop
)";
}

TEST(Terminal, ButtonsAndMenusAreChosenWithTheMouse) {
    Term t(controlsprogram("Mouse", R"(    MENU lit "&File", lit "", lit "", lit "", lit "", lit ""
    SUBMENU int 1, lit "&Bravo", int 66
    SUBMENU int 1, lit "&Quit", int 113
    BUTTON lit "Alpha", int 65, int 0, int 1, int 0, int 20, int 5, int 10, int 1, int 0, int 0
)"));
    ASSERT_TRUE(t.waitfortext("Alpha")) << t.screen();
    EXPECT_EQ(t.line(0), " File");
    auto [bx, by] = t.find("Alpha");
    t.click(bx + 1, by);
    ASSERT_TRUE(t.waitfortext("got A")) << t.screen();
    t.click(2, 0);
    ASSERT_TRUE(t.waitfortext("Bravo")) << t.screen();
    auto [mx, my] = t.find("Bravo");
    t.click(mx, my);
    ASSERT_TRUE(t.waitfortext("got B")) << t.screen();
    EXPECT_EQ(t.screen().find("Bravo"), std::string::npos) << "the menu closed";
    // Alt and the title's letter open the menu from the keyboard.
    t.keys("M-f");
    ASSERT_TRUE(t.waitfortext("Quit")) << t.screen();
    t.keys("Down Enter");
    t.expectrestored(0, {"", "", "", "", "", "", "", "", "", "got B"});
}

// The access letters are the window's: a title and an item that mark none
// open and choose with their first letters, which are underlined.
TEST(Terminal, UnmarkedMenusAreChosenByTheirUnderlinedLetters) {
    Term t(controlsprogram("Letters", R"(    MENU lit "Edit", lit "", lit "", lit "", lit "", lit ""
    SUBMENU int 1, lit "Undo", int 117
    SUBMENU int 1, lit "&Quit", int 113
)"));
    ASSERT_TRUE(t.waitfortext("Edit")) << t.screen();
    EXPECT_NE(t.line(0, true).find("\x1b[4mE"), std::string::npos) << t.line(0, true);
    t.keys("M-e");
    ASSERT_TRUE(t.waitfortext("Undo")) << t.screen();
    t.keys("u");
    ASSERT_TRUE(t.waitfortext("got u")) << t.screen();
    t.keys("M-e");
    ASSERT_TRUE(t.waitfortext("Undo")) << t.screen();
    t.keys("q");
    t.expectrestored(0, {"", "", "", "", "", "", "", "", "", "got u"});
}

TEST(Terminal, GraphicsShowAsHalfBlocksScaledToFit) {
    Term t(R"(title "Picture"
    SCREEN int 1000, int 1, int 32001, int 32001
    POSITION int 0, int 0, int 640, int 480, int 32001
    LINE 0, int 0, int 0, 0, int 319, int 239, int 12, 2, int 32001
    CIRCLE 0, int 480, int 360, single 100, int 14, single 32001, single 32001, single 32001
    INPUT svar 0
    END
)");
    // 640 x 480 pixels in 100 x 30 cells: 8 pixels a column and 16 a line,
    // so the red box fills the top left 40 x 15 cells.
    // The circle's outline: half blocks in the lower half of the picture.
    auto circleblocks = [&] {
        auto l = t.lines();
        int blocks = 0;
        for (size_t y = 15; y < l.size(); ++y)
            for (size_t i = 0; (i = l[y].find("\u2580", i)) != std::string::npos; ++i) ++blocks;
        return blocks;
    };
    ASSERT_TRUE(t.waitfor([&](const std::string&) { return circleblocks() > 10; })) << t.screen();
    auto e = t.lines(true);
    ASSERT_GE(e.size(), 20u);
    EXPECT_LT(e[2].find("\x1b[101m"), 12u) << e[2];  // bright red from the left edge
    EXPECT_EQ(e[20].find("\x1b[101m"), std::string::npos) << e[20];
    t.keys("Enter");
    t.expectrestored(0);
}

TEST(Terminal, ResizeRedrawsAndASmallTerminalSaysSo) {
    Term t(textprogram);
    ASSERT_TRUE(t.waitfortext("four")) << t.screen();
    t.tmux("resize-window -x 60 -y 8");
    ASSERT_TRUE(t.waitfortext("enlarge")) << t.screen();
    EXPECT_EQ(t.line(7), " Terminal 60x8: enlarge it to 80x25 to see all") << t.screen();
    // Seven lines of text are left: the part of the screen that holds the
    // cursor (rows 6 to 12, the prompt last).
    EXPECT_EQ(t.line(4), "three") << t.screen();
    EXPECT_EQ(t.line(5), "four") << t.screen();
    EXPECT_EQ(t.line(6), ">") << t.screen();
    t.tmux("resize-window -x 100 -y 30");
    ASSERT_TRUE(t.waitfor([](const std::string& s) { return s.find("enlarge") == std::string::npos; })) << t.screen();
    EXPECT_EQ(t.line(0).substr(0, 14), "Yellow on blue");
    EXPECT_EQ(t.line(4).substr(29, 12), "red at 5, 30");
    t.keys("Enter");
    t.expectrestored(0, textprogramend);
}

TEST(Terminal, IsRestoredAfterAStoppingErrorWithItsMessage) {
    Term t(R"(title "Fails"
    PRINT lit "about to fail"
    RETURN
)");
    ASSERT_TRUE(t.waitfortext("Runtime Error")) << t.screen();
    EXPECT_NE(t.screen().find("runtime error 526"), std::string::npos) << t.screen();
    t.keys("Enter");
    t.expectrestored(526 % 256, {"about to fail"});
    EXPECT_NE(readtext(t.dir + "/stderr").find("Runtime Error:  runtime error 526 at"), std::string::npos);
}

const char waitingprogram[] = R"(title "Waits"
    PRINT lit "waiting"
    INPUT svar 0
    END
)";

// Besides Enter: Space, Escape, and a signal that ends the run.
TEST(Terminal, ASignalOrSpaceOrEscapeAnswersAWaitingMessageBox) {
    for (const char* key : {"", "Space", "Escape"}) {
        SCOPED_TRACE(key);
        Term t(R"(title "Fails"
    RETURN
)");
        ASSERT_TRUE(t.waitfortext("Runtime Error")) << t.screen();
        if (*key) t.keys(key);
        else t.signal(SIGTERM);
        t.expectrestored(526 % 256);
    }
}

TEST(Terminal, CtrlCClosesTheProgram) {
    Term t(waitingprogram);
    ASSERT_TRUE(t.waitfortext("waiting")) << t.screen();
    t.keys("C-c");
    t.expectrestored(128 + SIGINT, {"waiting"});
}

TEST(Terminal, TheLauncherBecomesTheInterpreter) {
    // Chosen automatically, or asked for in WKVLIB_OPTIONS.
    for (const char* options : {"", "--backend terminal"}) {
        SCOPED_TRACE(options);
        Term t(waitingprogram, options);
        ASSERT_TRUE(t.waitfortext("waiting")) << t.screen();
        // The shell waits for the program: its child is the interpreter.
        int pid = t.programpid();
        ASSERT_GT(pid, 0);
        char exe[4096] = {};
        ASSERT_GT(readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1), 0);
        EXPECT_TRUE(std::string(exe).ends_with("/wkvlib12")) << exe;
        t.keys("Enter");
        t.expectrestored(0, {"waiting"});
    }
}

TEST(Terminal, IsRestoredAfterASignalOrACrash) {
    // SIGTERM ends the run as the close box does; SIGSEGV is a crash, which
    // ends the process by the signal (or the sanitizer's report).
    for (int sig : {SIGTERM, SIGSEGV}) {
        Term t(waitingprogram);
        ASSERT_TRUE(t.waitfortext("waiting")) << t.screen();
        t.signal(sig);
        if (sig == SIGTERM) {
            t.expectrestored(128 + SIGTERM, {"waiting"});
        } else {
            ASSERT_TRUE(t.waitfortext("EXIT=")) << t.screen();
            std::string exitline = t.line(1);
            EXPECT_NE(exitline, "EXIT=0");
            t.expectrestoredwith(exitline);
        }
    }
}

// A program that prints its result and ends leaves its last text screen in
// the terminal as a command-line program leaves its output (code page 437
// as the terminal's characters); with --clear-at-end nothing of it stays.
TEST(Terminal, TheLastTextScreenStaysAfterTheProgramEnds) {
    const char* result = R"(title "Result"
    COLOR int 14, int 1
    PRINT lit "Result: 42 \xC4\xC4 \x81ber"
    LOCATE int 3, int 5, int 32001
    PRINT lit "done"
    END
)";
    {
        Term t(result);
        t.expectrestored(0, {"Result: 42 \u2500\u2500 \u00fcber", "", "    done"});
    }
    {
        Term t(result, "--clear-at-end");
        t.expectrestored(0);
    }
}

TEST(Terminal, AskedForWithoutATerminalRunsHeadlessWithANote) {
    std::string dir = tempdir("wkvnoterm");
    compile("    PRINT lit \"hi\"\n    END\n", dir + "/prog");
    std::string out = run("env -u DISPLAY -u WAYLAND_DISPLAY " + quote(bin + "/wkvlib12") + " --terminal --dump-screen " +
                          quote(dir + "/screen.txt") + " " + quote(dir + "/prog") + " </dev/null 2>&1; echo \"EXIT=$?\"");
    EXPECT_EQ(out, "wkvlib12: no terminal to use (standard input and output must be one that TERM describes); running headless\nEXIT=0\n");
    EXPECT_EQ(readtext(dir + "/screen.txt").substr(0, 3), "hi\n");
    // A terminal that its TERM does not describe cannot be used either.
    Term t("    PRINT lit \"hi\"\n    END\n", "--terminal", "no-such-terminal");
    t.expectrestored(0);
    EXPECT_EQ(readtext(t.dir + "/stderr"),
              "wkvlib12: no terminal to use (standard input and output must be one that TERM describes); running headless\n");
}

}  // namespace
