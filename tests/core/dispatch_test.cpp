// The dispatcher, control flow and run-time errors, through whole runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "console/console.h"
#include "core/core.h"
#include "files/files.h"
#include "load/load.h"
#include "support/emit.h"
#include "support/run.h"
#include "values/values.h"

using namespace emit;

namespace {

// For programs that use no constants; tests that need some fill an image first and pass image(c,
// im) to the overload below.
RunResult run(const Code& c) { return runimage(image(c)); }
RunResult run(const wkvimage::Image& im) { return runimage(im); }

}  // namespace

TEST(Dispatch, EmptyProgramEndsAtOnce) {
    RunResult r = run(Code{});
    EXPECT_EQ(r.exitcode, 0);
    EXPECT_TRUE(r.messages.empty());
}

TEST(Dispatch, UnknownOpcodeIsError999AfterTheByte) {
    for (uint8_t op : {0x01, 0x09, 0x23, 0x3C, 0x3E, 0xC7, 0xCB, 0xD0, 0xD8, 0xE9, 0xFD, 0xFF}) {
        Code c;
        // The two beeps take offsets 0 and 1, so the tested byte sits at offset 2. The run point
        // has already moved past it when the error is raised, hence "at 3".
        c.beep().beep().byte(op);
        RunResult r = run(c);
        EXPECT_EQ(r.exitcode, 999) << int(op);
        // Must stop the test on failure, since the next line indexes messages[0].
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0], "Runtime Error:  runtime error 999 at 3");
    }
}

TEST(Dispatch, RunningOffTheCodeEnds) {
    // A statement cut short by the end of the code reads zero bytes, and
    // the next opcode read is END.
    Code c;
    c.byte(isa::oplet).byte(0);
    RunResult r = run(c);
    EXPECT_EQ(r.exitcode, 0);
}

TEST(Dispatch, JumpBeyondTheCodeEnds) {
    Code c;
    // The target lies far past this tiny program and is also too big for a signed 16-bit number.
    // The run must still end with code 0.
    c.byte(isa::opgoto).address(60000);
    EXPECT_EQ(run(c).exitcode, 0);
}

// Fractions are cut toward zero, not rounded or floored: 2.9 gives 2 and -2.9 gives -2, for
// integer and long targets alike.
TEST(Dispatch, AssignmentConversions) {
    wkvimage::Image im;
    Code c;
    im.addsingle("2.9");
    im.addsingle("-2.9");
    im.addint(-1234);
    // Singles and integers are numbered separately, each from 0, so index 0 here is 2.9 while
    // index 0 among the integers is -1234.
    c.let(val(fc(0)), val(iv(0)));
    c.let(val(fc(1)), val(iv(1)));
    c.let(val(ic(0)), val(lv(0)));
    c.let(val(fc(1)), val(lv(1)));
    c.let(val(ic(0)), val(fv(0)));
    // Adds -1234 to itself and stores the result, -2468.
    c.let(expr({{add, intmode, 3, ic(0), ic(0)}}, it(3)), val(iv(2)));
    ASSERT_EQ(run(image(c, im)).exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[0], 2);
    EXPECT_EQ(values.runtimeintvars[1], -2);
    EXPECT_EQ(values.runtimelongvars[0], -1234);
    EXPECT_EQ(values.runtimelongvars[1], -2);
    EXPECT_EQ(values.runtimedvars[0], -1234.0f);
    EXPECT_EQ(values.runtimeintvars[2], -2468);
}

TEST(Dispatch, GotoAndIf) {
    wkvimage::Image im;
    uint16_t one = im.addint(1), minus = im.addint(-1), seven = im.addint(7);
    Code c;
    c.gotol("a");
    c.let(val(ic(seven)), val(iv(0)));  // skipped
    c.label("a");
    c.ifnot(val(ic(one)), "b");         // 1 is not true: jumps
    c.let(val(ic(seven)), val(iv(1)));  // skipped
    c.label("b");
    c.ifnot(val(ic(minus)), "c");       // -1 is true: goes on
    c.let(val(ic(seven)), val(iv(2)));
    c.label("c");
    ASSERT_EQ(run(image(c, im)).exitcode, 0);
    // Both skipped assignments would have stored 7, so a 0 here shows that the jump was taken.
    EXPECT_EQ(values.runtimeintvars[0], 0);
    EXPECT_EQ(values.runtimeintvars[1], 0);
    EXPECT_EQ(values.runtimeintvars[2], 7);
}

TEST(Dispatch, InputStoresByTheTargetsKind) {
    std::string events = scratchdir() + "/input.events";
    {
        std::FILE* f = std::fopen(events.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // One text and Enter pair for each of the four input statements below, in the same order.
        std::fputs("text abc\nkey Enter\ntext  12.5e1xyz\nkey Enter\ntext hello there\nkey Enter\ntext 7\nkey Enter\n", f);
        // Closing flushes the script to disk before the run opens it.
        std::fclose(f);
    }
    wkvimage::Image im;
    uint16_t seven = im.addint(7);
    Code c;
    // Starts the variable at 7, so that the 0 expected later proves the bad input was stored and
    // did not just leave the old value.
    c.let(val(ic(seven)), val(iv(0)));
    c.byte(isa::opinput).arg(val(iv(0)));   // text that is not a number stores 0
    c.byte(isa::opinput).arg(val(fv(0)));
    c.byte(isa::opinputsemi).arg(val(sv(1)));
    c.byte(isa::opinput).arg(val(lv(0)));
    RunResult r = runimageargs(image(c, im), {"--events", events});
    ASSERT_EQ(r.exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[0], 0);
    // The leading blank is skipped and reading stops at the first character that cannot belong to
    // the number: 12.5e1 is 125, and xyz is dropped.
    EXPECT_EQ(values.runtimedvars[0], 125.0f);
    const uint8_t* d = stringvardesc(1);
    // Bytes 1 and 2 of the descriptor hold the length, high byte first; "hello there" has 11
    // characters.
    EXPECT_EQ(d[1] << 8 | d[2], 11);
    EXPECT_EQ(values.runtimelongvars[0], 7);
}

TEST(Dispatch, SelectFileAndPrinterFlags) {
    wkvimage::Image im;
    uint16_t three = im.addint(3);
    Code c;
    c.byte(isa::opfile).arg(val(ic(three)));
    c.byte(isa::opprinteron).byte(isa::opprinteroff);
    ASSERT_EQ(runimage(image(c, im)).exitcode, 0);
    // The interpreter's globals keep their state after the run, which is what lets these tests
    // inspect it.
    EXPECT_EQ(files.currentfile, 3);
    EXPECT_EQ(console.cprinterflag, 0);
}

TEST(Dispatch, IfConditionOfEveryKind) {
    // Each case: IF cond THEN K = 7 (K is integer variable 1).
    struct Case {
        const char* name;
        // Takes the image because a condition may have to add its own constants to it, which must
        // happen before the image is built.
        std::function<Arg(wkvimage::Image&)> cond;
        bool taken;
    } cases[] = {
        {"single -1", [](wkvimage::Image& im) { return val(fc(im.addsingle("-1"))); }, true},
        {"single -1.5 truncates to -1", [](wkvimage::Image& im) { return val(fc(im.addsingle("-1.5"))); }, true},
        {"single 0.5 truncates to 0", [](wkvimage::Image& im) { return val(fc(im.addsingle("0.5"))); }, false},
        {"floating comparison true",
         [](wkvimage::Image& im) {
             return expr({{lt, floatmode, 2, fc(im.addsingle("1.5")), fc(im.addsingle("2.5"))}}, it(2));
         }, true},
        {"integer comparison false",
         [](wkvimage::Image& im) { return expr({{gt, intmode, 2, ic(im.addint(1)), ic(im.addint(2))}}, it(2)); },
         false},
        {"long variable -1", [](wkvimage::Image& im) { return val(lv(3)); }, true},
    };
    // Each case gets its own image and code, so constants and the "skip" label do not carry over.
    for (const Case& k : cases) {
        wkvimage::Image im;
        Code c;
        // Needed by the long variable case; it has to run before the condition is evaluated.
        c.let(val(ic(im.addint(-1))), val(lv(3)));
        c.ifnot(k.cond(im), "skip");
        c.let(val(ic(im.addint(7))), val(iv(1)));
        c.label("skip");
        ASSERT_EQ(run(image(c, im)).exitcode, 0) << k.name;
        // An untaken case expects 0 even right after a case that left 7, so this relies on each
        // run starting with cleared variables.
        EXPECT_EQ(values.runtimeintvars[1], k.taken ? 7 : 0) << k.name;
    }
}
