// The event script format: what is accepted and what is refused.
#include <gtest/gtest.h>

#include "shell/shell.h"

namespace {

// Gives parsescript whole scripts and checks its result and the error text it hands back. One test
// puts the accepted forms into a single script, so one refused line fails it; the other tries one
// bad line at a time and compares the full message. Only parsing is exercised here: no event is
// delivered to a program.
TEST(ScriptFormat, AcceptsEveryEventKind) {
    // The plus sign joins a modifier to a key and is also a key itself, so both 'key +' and 'key
    // Ctrl++' must parse. The bytes c3 a9 are one UTF-8 character and count as a single key.
    const char* script =
        "# a comment\n"
        "\n"
        "   \n"
        "text hello, world  \n"
        "text\n"
        "key Enter\nkey Backspace\nkey Tab\nkey Escape\nkey Space\n"
        "key F1\nkey F10\nkey Ctrl+F1\nkey Shift+F1\nkey Ctrl+Shift+Home\n"
        "key End\nkey PageUp\nkey PageDown\nkey Left\nkey Right\nkey Up\nkey Down\nkey Insert\nkey Delete\n"
        "key a\nkey Ctrl+c\nkey +\nkey Ctrl++\nkey \xc3\xa9\n"
        "move 10 20\ndown left 1 2\nup right 3 4\ndown middle 5 6\nclick 7 8\n"
        "button 1059\nmenu 200\n"
        "syscommand smaller-font\nsyscommand larger-font\nsyscommand make-font-default\nsyscommand close\n"
        "close\nfocus in\nfocus out\nexpose\nwait\nstatements 100\r\n";
    std::string err;
    EXPECT_TRUE(parsescript(script, err)) << err;
    EXPECT_TRUE(scriptactive());
}

TEST(ScriptFormat, RefusesMalformedLinesWithTheirNumber) {
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {"jump", "unknown event 'jump'"},
        {"key", "'key' takes 1 argument"},
        {"key F11", "unknown key 'F11'"},
        {"key Ctrl+", "unknown key 'Ctrl+'"},
        {"key ab", "unknown key 'ab'"},
        {"move 1", "'move' takes 2 arguments"},
        {"move 1 x", "bad coordinates"},
        {"move 1 99999", "bad coordinates"},
        {"down left 1", "'down' takes 3 arguments"},
        {"down side 1 2", "the button is left, right or middle"},
        {"button x", "bad code 'x'"},
        {"button 0", "bad code '0'"},
        {"syscommand maximise", "unknown system command 'maximise'"},
        {"focus up", "focus is 'in' or 'out'"},
        {"wait 3", "'wait' takes 0 arguments"},
        {"statements -1", "bad count '-1'"},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_FALSE(parsescript(std::string("wait\n") + c.line + "\n", err)) << c.line;
        EXPECT_EQ(err, std::string("line 2: ") + c.why) << c.line;
    }
}

}  // namespace
