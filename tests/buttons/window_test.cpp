// Buttons, menus and the mouse through the interpreter with an event script,
// headless: what the program reads with INKEY$ is printed and checked in
// the screen dump.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "listing/kvasm.h"
#include "support/files.h"

namespace {

// Prints every key it reads (an extended key as "<code>"), until "q".
// Before the loop: the statements of `setup`.
std::string keyloop(const std::string& setup) {
    return "title \"T\"\n" + setup +
           "loop:\n"
           "    LET fn INKEY$, svar 0\n"
           "    IF { = float t1 svar 0, lit \"\" } itemp 1, got\n"
           "    GOTO loop\n"
           "got:\n"
           "    IF { = float t1 svar 0, lit \"q\" } itemp 1, notq\n"
           "    END\n"
           "notq:\n"
           "    IF { = float t1 svar 0, lit \"m\" } itemp 1, notm\n"
           "    PRINTSEMI fn MOUSEX\n"
           "    PRINTSEMI fn MOUSEY\n"
           "    PRINT fn MOUSEB\n"
           "    GOTO loop\n"
           "notm:\n"
           "    PRINTSEMI svar 0\n"
           "    GOTO loop\n";
}

struct Window : ::testing::Test {
    std::string dir;
    void SetUp() override { dir = tempdir("kvbuttons"); }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string path(const std::string& name) const { return dir + "/" + name; }

    // Runs the listing with the events; returns the first rows of the dump
    // (row 1 holds what the program printed). exitcode gets the exit code.
    std::string run(const std::string& listing, const std::string& events, int rows = 1, int* exitcode = nullptr) {
        std::vector<uint8_t> file;
        std::string err;
        EXPECT_TRUE(wkvasm::assemble(listing, file, err)) << err;
        std::ofstream(path("p"), std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
        std::ofstream(path("e")) << events << "statements 300\ntext q\n";
        std::remove(path("d").c_str());
        std::string cmd = "timeout 20 " + std::string(WKV_BIN_DIR) + "/wkvlib12 --headless --events '" + path("e") +
                          "' --dump-screen '" + path("d") + "' '" + path("p") + "' 2>'" + path("err") + "'";
        int status = std::system(cmd.c_str());
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (exitcode) *exitcode = code;
        else EXPECT_EQ(code, 0);
        std::ifstream in(path("d"));
        std::string out, line;
        for (int i = 0; i < rows && std::getline(in, line); ++i) out += (i ? "\n" : "") + line;
        return out;
    }
};

// The program prints extended keys as their two bytes: NUL shows as a
// space in the dump, then the code's character (59 is ';').
constexpr const char* f1 = " ;";

const std::string mouseon = "    LET fn MOUSEON, fvar 0\n";
std::string button(int code, int type, int x, int y, int w, const char* label) {
    return "    BUTTON lit \"" + std::string(label) + "\", int " + std::to_string(code) + ", int 0, int " +
           std::to_string(type) + ", int 0, int " + std::to_string(x) + ", int " + std::to_string(y) + ", int " +
           std::to_string(w) + ", int 1, int 0, int 0\n";
}

TEST_F(Window, ButtonClicksDeliverTheirCodesOnlyAfterMouseOn) {
    std::string buttons = button(65, 1, 2, 3, 6, "OK") + button(1059, 1, 10, 3, 6, "Help");
    // Push button at column 2, row 3: pixels (8..56, 32..48).
    const char* events = "statements 100\nbutton 65\nstatements 100\nbutton 1059\nstatements 100\nkey F1\n"
                         "statements 100\ndown left 20 40\nup left 20 40\nstatements 100\n";
    EXPECT_EQ(run(keyloop(mouseon + buttons), events), std::string("A") + f1 + f1 + "A");
    // Only the key; the click leaves the keyboard with the main window.
    EXPECT_EQ(run(keyloop(buttons), events), f1);
}

// A button or menu event sent before the program has made its control
// waits for it (here: five thousand statements); one whose control never
// comes ends the run with the script's line, at once when the program waits
// for the user, else after ten million statements.
TEST_F(Window, EventsForControlsNotYetMadeWaitForThem) {
    const std::string busy =
        "busy:\n"
        "    LET { + int t0 ivar 5, int 1 } itemp 0, ivar 5\n"
        "    IF { < int t0 ivar 5, int 5000 } itemp 0, made\n"
        "    GOTO busy\n"
        "made:\n";
    std::string later = mouseon + busy + button(65, 1, 2, 3, 6, "OK") +
                        "    MENU lit \"&File\", lit \"\", lit \"\", lit \"\", lit \"\", lit \"\"\n"
                        "    SUBMENU int 1, lit \"&Open\", int 79\n";
    EXPECT_EQ(run(keyloop(later), "button 65\nmenu 79\nbutton 65\n"), "AOA");

    int code = -1;
    const std::string input = "title \"T\"\n" + mouseon + "    INPUT svar 0\n    PRINT svar 0\n    END\n";
    EXPECT_EQ(run(input, "# never made\nbutton 66\n", 1, &code), "");
    EXPECT_EQ(code, 2);
    EXPECT_EQ(readtext(path("err")), "wkvlib12: " + path("e") +
                                         ": line 2: button 66: the program has made no such button and waits for the user\n");
    EXPECT_EQ(run(keyloop(later), "menu 80\n", 1, &code), "");
    EXPECT_EQ(code, 2);
    EXPECT_EQ(readtext(path("err")), "wkvlib12: " + path("e") +
                                         ": line 1: menu 80: the program has made no such menu item after 10000000 statements\n");
}

TEST_F(Window, HotAreasReactToLeftClicksInsideTheirRectangleEdgesIncluded) {
    // Columns 20 to 24, rows 3 to 4 in cells of 8 x 16: pixels 152..184, 32..48.
    std::string hot = button(72, 3, 20, 3, 4, "");
    EXPECT_EQ(run(keyloop(hot), "statements 100\nclick 152 32\nstatements 100\nclick 184 48\nstatements 100\n"
                               "click 185 48\nstatements 100\nclick 170 31\nstatements 100\n"
                               "down right 170 40\nup right 170 40\nstatements 100\n"),
              "HH");
}

TEST_F(Window, CheckMarksFollowTheStatementsAndNotTheClicks) {
    std::string setup = mouseon + button(66, 2, 2, 3, 8, "Beer") + button(67, 2, 2, 4, 8, "Wine") +
                        "    CHECKBUTTON int 66\n    CHECKBUTTON int 67\n    UNCHECKBUTTON int 67\n";
    std::string dump = run(keyloop(setup), "statements 100\nbutton 66\nstatements 100\nclick 10 60\nstatements 100\n", 4);
    EXPECT_EQ(dump, "BC\n\n \xe2\x99\xa6 Beer\n o Wine");  // character 4 is shown as U+2666
}

TEST_F(Window, MouseFunctionsInTextMode) {
    const char* events = "statements 100\nmove 0 0\ntext m\nstatements 100\nmove 100 50\ndown left 100 50\n"
                         "down right 100 50\ntext m\nstatements 100\nup left 300 300\ntext m\nstatements 100\n";
    EXPECT_EQ(run(keyloop(mouseon), events, 3), " 1  1  0\n 13  4  3\n 13  4  2");
    EXPECT_EQ(run(keyloop(""), events, 3), "-1 -1  0\n-1 -1  0\n-1 -1  0");
}

const std::string bar = mouseon +
                        "    MENU lit \"&File\", lit \"\", lit \"\", lit \"\", lit \"\", lit \"&Help\"\n"
                        "    SUBMENU int 1, lit \"&Open\", int 79\n"
                        "    SUBMENU int 1, lit \"\", int 0\n"
                        "    SUBMENU int 1, lit \"&Save\", int 83\n"
                        "    SUBMENU int 1, lit \"E&xit\", int 1059\n"
                        "    SUBMENU int 3, lit \"Hidden\", int 72\n"
                        "    SUBMENU int 6, lit \"&About\", int 65\n"
                        "    SUBMENU int 7, lit \"Nowhere\", int 78\n"
                        "    MENUGRAY int 83\n";

// An item the program made but that cannot be chosen (not on the bar,
// greyed) is ignored; one it never made is waited for (tests/shell).
TEST_F(Window, MenuChoicesDeliverTheirCodes) {
    EXPECT_EQ(run(keyloop(bar), "statements 100\nmenu 65\nstatements 100\nmenu 1059\nstatements 100\n"
                               "menu 72\nmenu 83\nstatements 100\n"),
              std::string("A") + f1);
    EXPECT_EQ(run(keyloop(bar.substr(mouseon.size())), "statements 100\nmenu 65\nstatements 100\n"), "");
}

TEST_F(Window, MenusFromTheKeyboard) {
    // Alt+H Enter: About. Alt+F Down Enter: past the separator and the greyed
    // Save to Exit. Alt alone, Right, Enter, Enter: Help's About. Alt+F Down
    // Down Enter: round to Open.
    EXPECT_EQ(run(keyloop(bar), "statements 100\nkey alt+h\nkey Enter\nstatements 100\n"
                               "key alt+f\nkey Down\nkey Enter\nstatements 100\n"
                               "key Alt\nkey Right\nkey Enter\nkey Enter\nstatements 100\n"
                               "key alt+f\nkey Down\nkey Down\nkey Enter\nstatements 100\n"
                               "key alt+f\nkey s\nkey Escape\nstatements 100\n"),  // Save is greyed
              std::string("A") + f1 + "AO");
}

TEST_F(Window, MenusWithTheMouseAndGreyedItems) {
    // The bar is above the client area: File at x 0..47, Help at 48..95. The
    // File menu's items: Open at y 1..20, the separator, Save at 29..48.
    EXPECT_EQ(run(keyloop(bar), "statements 100\nclick 10 -9\nstatements 50\nclick 20 10\nstatements 100\n"
                               "click 10 -9\nstatements 50\nclick 20 39\nstatements 50\nkey Escape\n"
                               "statements 100\nclick 60 -9\nstatements 50\nclick 60 10\nstatements 100\n"
                               "menu 83\nstatements 100\n"),
              "OA");
    std::string enabled = bar + "    MENUENABLE int 83\n";
    EXPECT_EQ(run(keyloop(enabled), "statements 100\nclick 10 -9\nstatements 50\nclick 20 39\nstatements 100\n"), "S");
}

TEST_F(Window, ASecondMenuBarReplacesTheFirst) {
    std::string second = bar + "    MENU lit \"&Edit\", lit \"\", lit \"\", lit \"\", lit \"\", lit \"\"\n"
                               "    SUBMENU int 1, lit \"&Copy\", int 67\n";
    EXPECT_EQ(run(keyloop(second), "statements 100\nmenu 79\nmenu 65\nstatements 100\nkey alt+e\nkey Enter\n"
                                  "statements 100\nkey alt+h\nkey Enter\nstatements 100\n"),
              "C");
}

TEST_F(Window, ButtonsAreMadeAgainAfterAFontChange) {
    std::string setup = mouseon + button(65, 1, 2, 3, 6, "OK") + button(66, 2, 2, 5, 8, "Beer") +
                        "    CHECKBUTTON int 66\n";
    std::string dump = run(keyloop(setup), "statements 100\nsyscommand larger-font\nstatements 100\nbutton 65\n"
                                           "statements 100\nbutton 66\nstatements 100\n",
                           5);
    EXPECT_EQ(dump, "AB\n\n   OK\n\n \xe2\x99\xa6 Beer");
}

TEST_F(Window, TheTwentyFirstButtonStopsWithError1022) {
    std::string setup;
    for (int i = 1; i <= 21; ++i) setup += button(i, 3, 1, i, 1, "");
    int code = 0;
    run(keyloop(setup), "", 1, &code);
    EXPECT_EQ(code, 1022 % 256);  // exit codes are taken modulo 256
}


// In a graphics mode: keys are collected while it runs, then shown in text
// mode with the last mouse position read ("m").
std::string graphicsloop(const std::string& setup) {
    return "title \"G\"\n" + mouseon + "    SCREEN int 2, int 0, int 0, int 0\n" + setup +
           "    LET lit \"\", svar 1\n"
           "loop:\n"
           "    LET fn INKEY$, svar 0\n"
           "    IF { = float t1 svar 0, lit \"\" } itemp 1, got\n"
           "    GOTO loop\n"
           "got:\n"
           "    IF { = float t1 svar 0, lit \"q\" } itemp 1, notq\n"
           "    SCREEN int 0, int 0, int 0, int 0\n"
           "    LOCATE int 1, int 1, int 32001\n"
           "    PRINTSEMI svar 1\n"
           "    PRINTSEMI fvar 1\n"
           "    PRINTSEMI fvar 2\n"
           "    PRINT fvar 3\n"
           "    END\n"
           "notq:\n"
           "    IF { = float t1 svar 0, lit \"m\" } itemp 1, notm\n"
           "    LET fn MOUSEX, fvar 1\n"
           "    LET fn MOUSEY, fvar 2\n"
           "    LET fn MOUSEY, fvar 3\n"
           "    GOTO loop\n"
           "notm:\n"
           "    LET { + float t3 svar 1, svar 0 } stemp 3, svar 1\n"
           "    GOTO loop\n";
}

TEST_F(Window, GraphicsModeButtonsHotAreasAndMouseInPixels) {
    // Mode 2 doubles y: a button at (10, 20) of 80 x 12 covers pixels
    // (10..90, 40..64); the hot area at (200, 50) of 20 x 10 pixels
    // (200..220, 100..120).
    std::string setup = "    BUTTON lit \"Push\", int 65, int 0, int 1, int 0, int 10, int 20, int 80, int 12, int 0, int 0\n"
                        "    BUTTON lit \"\", int 67, int 0, int 3, int 0, int 200, int 50, int 20, int 10, int 0, int 0\n";
    EXPECT_EQ(run(graphicsloop(setup), "statements 300\nclick 20 45\nstatements 100\nclick 220 120\nstatements 100\n"
                                       "click 221 120\nstatements 100\nclick 210 99\nstatements 100\n"
                                       "move 300 301\ntext m\nstatements 100\n"),
              "AC 300  150  150");
}

TEST_F(Window, ScreenRemovesEveryButton) {
    std::string setup = "    BUTTON lit \"Push\", int 65, int 0, int 1, int 0, int 1, int 1, int 8, int 1, int 0, int 0\n"
                        "    SCREEN int 2, int 0, int 0, int 0\n"
                        "    SCREEN int 0, int 0, int 0, int 0\n";
    EXPECT_EQ(run(keyloop(mouseon + setup), "statements 100\nbutton 65\nclick 5 5\nstatements 100\nkey F1\n"
                                            "statements 100\n"),
              f1);
}

TEST_F(Window, TheOrderFormExample) {
    std::ifstream in(WKV_SOURCE_DIR "/examples/orderform.kvs");
    std::string listing((std::istreambuf_iterator<char>(in)), {});
    // Coffee by its button, tea by its key; Send is greyed until something
    // is ticked, then the menu item sends; x (the Exit hot area's code) ends.
    std::string dump = run(listing, "statements 300\nmenu 115\nstatements 100\nbutton 99\nstatements 100\n"
                                    "text t\nstatements 100\nmenu 115\nstatements 100\nclick 600 8\n", 12);
    EXPECT_NE(dump.find("\xe2\x99\xa6 Coffee"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\xe2\x99\xa6 Tea"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Order sent."), std::string::npos) << dump;
}

TEST_F(Window, ScreenSizesTheWindowWithTheMenuBar) {
    // The client area of mode 12 is 640 x 480 whether or not a bar takes
    // room above it.
    std::vector<uint8_t> file;
    std::string err;
    ASSERT_TRUE(wkvasm::assemble("title \"S\"\n    MENU lit \"&File\", lit \"\", lit \"\", lit \"\", lit \"\", lit \"\"\n"
                                 "    SCREEN int 12, int 0, int 0, int 0\n    END\n",
                                 file, err))
        << err;
    std::ofstream(path("p"), std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    std::string cmd = std::string(WKV_BIN_DIR) + "/wkvlib12 --headless --screenshot '" + path("s.png") + "' '" +
                      path("p") + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream png(path("s.png"), std::ios::binary);
    unsigned char h[24] = {};
    png.read(reinterpret_cast<char*>(h), sizeof h);
    auto be32 = [&](int at) { return h[at] << 24 | h[at + 1] << 16 | h[at + 2] << 8 | h[at + 3]; };
    EXPECT_EQ(be32(16), 640);
    EXPECT_EQ(be32(20), 480);
}

}  // namespace
