// The keyboard ring's readers: INKEY$, the key wait, the line editor and
// the INPUT statements.
#include <gtest/gtest.h>

#include "program.h"

using namespace contest;

namespace {

// Thrown out of the code under test in place of ending the process, and carries the exit code for
// the test to check.
struct ended {
    int code;
};
// Installed as endprocesshook. It must not return, so it throws, which unwinds out of the key wait
// and back into the test.
[[noreturn]] void throwended(int code) { throw ended{code}; }

class Keys : public ::testing::Test {
protected:
    // Ring, button table, console state and hooks are globals shared with other tests, so they are
    // put in a known state before each test.
    void SetUp() override {
        renewstate(console);
        shell.kbinpos = shell.kboutpos = shell.kbcount = 0;
        shell.buttoncount = 0;
        for (buttonlayout& b : shell.mybuttons) b = buttonlayout{};
        core.done = 0;
        endprocesshook = throwended;
    }
    // Both hooks are cleared here because a later test without this fixture would otherwise still
    // call them.
    void TearDown() override {
        endprocesshook = nullptr;
        keyfeedhook = nullptr;
        shell.buttoncount = 0;
        core.done = 0;
    }

    // Runs the editor over the keys; returns the text it delivers.
    std::string edit(const std::vector<int>& keys, int stype = 1) {
        // The ring is emptied first, since a reply that ends at a comma leaves its remaining keys
        // behind for the next case.
        shell.kbinpos = shell.kboutpos = shell.kbcount = 0;
        pendingkeys().assign(keys.begin(), keys.end());
        keyfeedhook = feedkeys;
        char buf[stringbufsize];
        int32_t n = rtinputstring(buf, stype);
        // The text is taken by the returned length, not by a terminator.
        return std::string(buf, size_t(n));
    }

    // Gives an empty string for no key, one byte for a plain key and two for an extended key, the
    // first of them zero.
    std::string inkey() {
        char buf[stringbufsize];
        int32_t n = rtfinkey(100, buf);
        return std::string(buf, size_t(n));
    }
};

TEST_F(Keys, InkeyTakesOneKeyOrNothing) {
    EXPECT_EQ(inkey(), "");
    typekeys({'a', f1, 1115, 'b'});
    feedkeys();
    // A plain key takes one byte of the ring and an extended key two, a zero and its code: 1 + 2 +
    // 2 + 1 = 6.
    EXPECT_EQ(shell.kbcount, 6);
    EXPECT_EQ(inkey(), "a");
    // F1 is typed as 1059, so its second byte is 59, or 0x3b. The explicit length of 2 is needed
    // because the string begins with a zero byte.
    EXPECT_EQ(inkey(), std::string("\0\x3b", 2));
    EXPECT_EQ(inkey(), std::string("\0\x73", 2));
    EXPECT_EQ(inkey(), "b");
    EXPECT_EQ(inkey(), "");
    EXPECT_EQ(shell.kbcount, 0);
}

TEST_F(Keys, InkeyWrapsAroundTheRing) {
    // Each round passes 3 + 2 = 5 bytes, 25 in total, while feedkeys never fills the ring beyond
    // 19, so the positions have to wrap.
    for (int round = 0; round < 5; ++round) {
        typekeys({'x', 'y', 'z', left});
        feedkeys();
        EXPECT_EQ(inkey(), "x");
        EXPECT_EQ(inkey(), "y");
        EXPECT_EQ(inkey(), "z");
        EXPECT_EQ(inkey(), std::string("\0\x4b", 2));
    }
    EXPECT_EQ(shell.kboutpos, shell.kbinpos);
}

TEST_F(Keys, KeyWaitSkipsOtherExtendedKeys) {
    typekeys({up, home, f1, 1079, 'q', left, right, del});
    // The first four keys are extended ones the wait drops. Left, right and delete are passed on
    // as 1000 plus their code, the form in which they were typed.
    EXPECT_EQ(getonechar(), 'q');
    EXPECT_EQ(getonechar(), left);
    EXPECT_EQ(getonechar(), right);
    EXPECT_EQ(getonechar(), del);
}

// The wait reports 13 but leaves the button's key in the ring, so INKEY$ can still tell which
// button it was. This holds for an extended code and for a plain character.
TEST_F(Keys, ButtonCodeEndsTheWaitAsEnterAndStays) {
    shell.buttoncount = 1;
    shell.mybuttons[3].buttontype = 1;
    shell.mybuttons[3].kbchar = 1059;  // delivers F1
    shell.mybuttons[4].buttontype = 3;
    shell.mybuttons[4].kbchar = 'k';
    typekeys({f1});
    feedkeys();
    EXPECT_EQ(getonechar(), 13);
    EXPECT_EQ(inkey(), std::string("\0\x3b", 2));
    typekeys({'k'});
    feedkeys();
    EXPECT_EQ(getonechar(), 13);
    EXPECT_EQ(inkey(), "k");
    // A removed button no longer counts.
    shell.mybuttons[4].buttontype = 0;
    typekeys({'k'});
    EXPECT_EQ(getonechar(), 'k');
}

TEST_F(Keys, ClosingTheWindowDuringTheWaitEnds) {
    // With no keys to give, the first call of feedkeys sets core.done, and the wait then ends
    // through endprocesshook.
    typekeys({});
    try {
        getonechar();
        FAIL() << "the wait returned";
    } catch (const ended& e) {
        EXPECT_EQ(e.code, 0);
    }
}

// Typing overwrites: abc, two steps left and x give axc. Left stops at the start, right at the end
// adds a space, delete takes the character at the cursor and backspace the one before it. Unknown
// extended keys are ignored, and a comma ends the reply as Enter does.
TEST_F(Keys, EditorKeySequences) {
    struct Case {
        std::vector<int> keys;
        std::string text;
    } cases[] = {
        {{'a', 'b', 'c', enter}, "abc"},
        {{'a', 'b', 'c', left, left, 'x', enter}, "axc"},
        {{'a', 'b', 'c', left, del, enter}, "ab"},
        {{'a', 'b', 'c', left, bs, enter}, "ac"},
        {{'a', 'b', 'c', bs, bs, 'd', enter}, "ad"},
        {{'a', 'b', 'c', right, 'd', enter}, "abc d"},
        {{'a', left, left, left, 'b', enter}, "b"},
        {{'a', 'b', left, left, right, 'x', enter}, "ax"},
        {{'a', up, home, f1, 1079, 'b', enter}, "ab"},
        {{'a', 'b', 'c', left, left, del, del, del, enter}, "a"},
        {{bs, del, left, 'z', enter}, "z"},
        {{'1', ',', '2', enter}, "1"},
        {{'"', 'h', 'i', '"', enter}, "hi"},
    };
    for (const Case& c : cases) EXPECT_EQ(edit(c.keys), c.text);
    // A number keeps its quotation marks.
    EXPECT_EQ(edit({'"', '1', enter}, 0), "\"1");
}

TEST_F(Keys, EditorEchoesAndCorrectsTheScreen) {
    console.currentrow = 3;
    console.currentcol = 5;
    // The four letters fill columns 5 to 8 and leave the cursor at 9. Two steps left reach 7,
    // where delete removes c and pulls d back.
    EXPECT_EQ(edit({'a', 'b', 'c', 'd', left, left, del, enter}), "abd");
    EXPECT_EQ(row(3), "    abd");
    EXPECT_EQ(console.currentcol, 7);  // back at the insertion point; Enter is not echoed
    console.currentcol = 1;
    console.currentrow = 4;
    EXPECT_EQ(edit({'x', 'y', bs, ',', enter}), "x");
    // The comma ends the reply and is echoed, but is not part of the delivered text.
    EXPECT_EQ(row(4), "x,");
}

TEST_F(Keys, EditorStopsAt256Characters) {
    // There is no Enter among the 300 keys, so the editor must return by itself at the limit.
    // Otherwise the feeder would run dry and end the wait by throwing.
    std::vector<int> keys(300, 'k');
    pendingkeys().assign(keys.begin(), keys.end());
    keyfeedhook = feedkeys;
    char buf[stringbufsize];
    int32_t n = rtinputstring(buf, 1);
    EXPECT_EQ(n, 256);
    EXPECT_EQ(std::string(buf, size_t(n)), std::string(256, 'k'));
}

// INPUT through whole runs: each target kind, then the value printed back.
TEST(Input, EveryTargetKind) {
    struct Case {
        Ref target;
        std::string typed;
        std::string shown;  // how PRINT shows the stored value
    } cases[] = {
        {sv(1), "hello world", "hello world"},
        {sv(1), "say \"hi\"", "say hi"},
        {fv(1), "2.5", " 2.5"},
        {fv(1), "12abc", " 12"},
        {fv(1), "abc", " 0"},
        {iv(1), "-7.9", "-7"},
        {lv(1), "100000", " 100000"},
    };
    for (const Case& c : cases) {
        program p;
        // The reply is echoed on row 1 and INPUT then starts a new line, so the stored value
        // appears on row 2. The integer target cuts -7.9 to -7.
        p.input(c.target).print(printline, c.target);
        typetext(c.typed);
        ASSERT_EQ(p.run().exitcode, 0);
        keyfeedhook = nullptr;
        EXPECT_EQ(row(2), c.shown) << c.typed;
    }
}

TEST(Input, ArrayElements) {
    program p;
    p.c.dim(7, 0, {val(p.num(5))}).dim(5, 1, {val(p.num(5))});
    // One reply serves both statements: the comma ends the first, which stays on the line, and the
    // second reads on from the ring.
    p.input(elem(isa::kintelem, 0, {p.num(2)}), false).input(elem(isa::kstringelem, 1, {p.num(3)}));
    p.print(printsemi, elem(isa::kintelem, 0, {p.num(2)})).print(printline, elem(isa::kstringelem, 1, {p.num(3)}));
    typetext("42,text");
    ASSERT_EQ(p.run().exitcode, 0);
    keyfeedhook = nullptr;
    EXPECT_EQ(row(1), "42,text");
    EXPECT_EQ(row(2), " 42 text");
}

TEST(Input, CommaSeparatedReplyAnswersTheNextVariable) {
    program p;
    // Printing in reverse order shows that each part reached its own variable: 21, not 12.
    p.input(sv(1), false).input(sv(2)).print(printsemi, sv(2)).print(printline, sv(1));
    typetext("1,2");
    ASSERT_EQ(p.run().exitcode, 0);
    keyfeedhook = nullptr;
    EXPECT_EQ(row(1), "1,2");
    EXPECT_EQ(row(2), "21");
}

TEST(Input, OpcodeWithoutNewLineStaysOnTheLine) {
    program p;
    p.input(sv(1), false).print("|", printsemi);
    typetext("ab");
    ASSERT_EQ(p.run().exitcode, 0);
    keyfeedhook = nullptr;
    EXPECT_EQ(row(1), "ab|");
}

TEST(Input, ClosingTheWindowDuringInputEndsTheRun) {
    program p;
    p.input(sv(1)).print("not reached");
    // After the a the feeder is empty and closes the window, so the run ends normally inside INPUT
    // and PRINT is never reached.
    typekeys({'a'});
    RunResult r = p.run();
    keyfeedhook = nullptr;
    EXPECT_EQ(r.exitcode, 0);
    EXPECT_EQ(row(1), "a");
    EXPECT_EQ(row(2), "");
}

}  // namespace
