// FOR/NEXT, GOSUB/RETURN, DATA skipping and the fixed stacks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "console/console.h"
#include "core/core.h"
#include "load/load.h"
#include "support/emit.h"
#include "support/run.h"
#include "values/values.h"

using namespace emit;

namespace {

// FOR var = start TO limit STEP step: counts the passes in integer
// variable 9 and leaves the loop variable for inspection.
struct Loop {
    // Constants live in im and the code refers to them by the number the add calls return, so
    // every argument given to run must be built from this same object's im.
    wkvimage::Image im;
    Code c;
    uint16_t one;
    Loop() { one = im.addint(1); }
    RunResult run(const Arg& start, const Arg& limit, const Arg& step, const Ref& var, int maxpasses = 1000) {
        // The cap is compared with the count after the current pass is added, so a loop stopped by
        // it leaves exactly maxpasses in integer variable 9.
        uint16_t cap = im.addint(maxpasses);
        c.forl(start, limit, step, var, "exit");
        // Counting comes first in the body, so a loop whose FOR runs nothing leaves 0 here.
        c.let(expr({{add, intmode, 0, iv(9), ic(one)}}, it(0)), val(iv(9)));
        // Safety stop for loops that would not end.
        c.ifnot(expr({{lt, intmode, 1, iv(9), ic(cap)}}, it(1)), "exit");
        // A pass stopped by the cap jumps past this NEXT, so the loop variable still holds the
        // value it had in that pass.
        c.next();
        c.label("exit");
        return runimage(image(c, im));
    }
};

}  // namespace

// A negative final is a marker, not a value: it selects the check that the variable ended above 1.
// Ten additions of 0.1 in single precision come out slightly over 1, which is why 0 to 1 makes 10
// passes and not 11.
TEST(For, PassCountsAndFinalValues) {
    struct Case {
        const char* name;
        double start, limit, step;
        bool singlevar;
        int passes;
        double final;
    } cases[] = {
        {"1 to 0 runs nothing", 1, 0, 1, false, 0, 1},
        {"1 to 10", 1, 10, 1, false, 10, 11},
        {"10 to 1 step -1", 10, 1, -1, false, 10, 0},
        {"single 10 to 1 step -0.5", 10, 1, -0.5, true, 19, 0.5},
        {"single 0 to 1 step 0.1", 0, 1, 0.1, true, 10, -1},  // final checked below
        {"integer var, single step 0.5: truncation keeps it at 1", 1, 3, 0.5, false, 0, 0},  // truncation: 1+0.5 -> 1 forever
    };
    for (const Case& k : cases) {
        Loop l;
        // Start, limit and step are all single constants here, even when the loop variable is an
        // integer, so the mixed-type path is what runs.
        auto num = [&](double v) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", v);
            return val(fc(l.im.addsingle(buf)));
        };
        Ref var = k.singlevar ? fv(1) : iv(1);
        RunResult r = l.run(num(k.start), num(k.limit), num(k.step), var, 50);
        ASSERT_EQ(r.exitcode, 0) << k.name;
        // The case is recognised by the word in its name; renamed, it would fall through to the
        // ordinary checks and fail against its placeholder pass count of 0.
        if (std::string(k.name).find("truncation") != std::string::npos) {
            EXPECT_EQ(values.runtimeintvars[9], 50) << k.name;  // stopped by the cap
            continue;
        }
        EXPECT_EQ(values.runtimeintvars[9], k.passes) << k.name;
        if (k.final >= 0) {
            double v = k.singlevar ? values.runtimedvars[1] : values.runtimeintvars[1];
            EXPECT_NEAR(v, k.final, 1e-6) << k.name;
        } else {
            EXPECT_GT(values.runtimedvars[1], 1.0f) << k.name;
        }
    }
}

// With integer constants throughout, 3, 6, ... 30 makes 10 passes, and the variable ends one step
// past the limit, at 33.
TEST(For, IntegerLimitAndStepInIntegers) {
    Loop l;
    uint16_t three = l.im.addint(3), thirty = l.im.addint(30);
    RunResult r = l.run(val(ic(three)), val(ic(thirty)), val(ic(three)), iv(1));
    ASSERT_EQ(r.exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[9], 10);
    EXPECT_EQ(values.runtimeintvars[1], 33);
}

// The variable stays at 1, which never passes the limit of 1, so only the cap ends the loop.
TEST(For, StepZeroRunsUntilTheBodyLeaves) {
    Loop l;
    RunResult r = l.run(val(ic(l.one)), val(ic(l.one)), val(ic(l.im.addint(0))), iv(1), 200);
    ASSERT_EQ(r.exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[9], 200);
}

TEST(For, IntegerLimit32767WrapsAndNeverEnds) {
    Loop l;
    uint16_t start = l.im.addint(32766), top = l.im.addint(32767);
    RunResult r = l.run(val(ic(start)), val(ic(top)), val(ic(l.one)), iv(1), 5);
    ASSERT_EQ(r.exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[9], 5);  // still looping when the cap stopped it
    // The five passes see 32766, 32767, -32768, -32767 and -32766: no 16-bit value can exceed the
    // limit.
    EXPECT_EQ(values.runtimeintvars[1], -32766);
}

TEST(For, LongAndArrayElementLoopVariables) {
    Loop l;
    uint16_t five = l.im.addint(5);
    // DIM A%(3) first, then FOR A%(2) = 1 TO 5.
    l.c.dim(7, 0, {val(ic(l.im.addint(3)))});
    RunResult r = l.run(val(ic(l.one)), val(ic(five)), val(ic(l.one)), elem(isa::kintelem, 0, {ic(l.im.addint(2))}));
    ASSERT_EQ(r.exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[9], 5);
    int16_t v;
    // The element data starts 3 bytes after the array's pointer, and element 2 lies two 2-byte
    // integers further on.
    std::memcpy(&v, &values.freespace[values.arrayindex[0].apointer + 3 + 2 * 2], 2);
    EXPECT_EQ(v, 6);

    // A fresh Loop starts with empty code and constants, so the second program does not contain
    // the first one's statements.
    Loop m;
    RunResult r2 = m.run(val(ic(m.one)), val(ic(m.im.addint(4))), val(ic(m.one)), lv(2));
    ASSERT_EQ(r2.exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[9], 4);
    EXPECT_EQ(values.runtimelongvars[2], 5);
}

TEST(For, GotoOutOfTheBodyDiscardsTheFrame) {
    // FOR I = 1 TO 3: FOR J = 1 TO 3: GOTO out: NEXT: out: K = K + 1: NEXT
    wkvimage::Image im;
    uint16_t one = im.addint(1), three = im.addint(3);
    Code c;
    c.forl(val(ic(one)), val(ic(three)), val(ic(one)), iv(0), "done");
    c.forl(val(ic(one)), val(ic(three)), val(ic(one)), iv(1), "innerdone");
    c.gotol("out");
    c.next();
    c.label("innerdone");
    c.label("out");
    c.let(expr({{add, intmode, 0, iv(2), ic(one)}}, it(0)), val(iv(2)));
    // If J's frame were still on the stack, this NEXT would step J instead of I.
    c.next();  // belongs to the I loop once the J frame is discarded
    c.label("done");
    ASSERT_EQ(runimage(image(c, im)).exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[2], 3);
    EXPECT_EQ(values.runtimeintvars[0], 4);
}

// The untouched variable 5 shows that the jump was taken, and the three passes show that NEXT
// still found its frame afterwards.
TEST(For, GotoInsideTheBodyKeepsTheFrame) {
    wkvimage::Image im;
    uint16_t one = im.addint(1), three = im.addint(3);
    Code c;
    c.forl(val(ic(one)), val(ic(three)), val(ic(one)), iv(0), "done");
    c.gotol("skip");
    c.let(val(ic(three)), val(iv(5)));
    c.label("skip");
    c.let(expr({{add, intmode, 0, iv(2), ic(one)}}, it(0)), val(iv(2)));
    c.next();
    c.label("done");
    ASSERT_EQ(runimage(image(c, im)).exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[2], 3);
    EXPECT_EQ(values.runtimeintvars[5], 0);
}

TEST(For, FiftiethFrameIsARunTimeError) {
    wkvimage::Image im;
    uint16_t one = im.addint(1);
    Code c;
    // Each FOR starts at its limit, so its body is entered and control falls into the next FOR
    // with the frame still open. No NEXT ever closes one, so 49 frames are held when the fiftieth
    // is tried.
    for (int i = 0; i < 50; ++i) c.forl(val(ic(one)), val(ic(one)), val(ic(one)), iv(uint16_t(i)), "x");
    c.label("x");
    RunResult r = runimage(image(c, im));
    EXPECT_EQ(r.exitcode, errforstackfull);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].find(" runtime error 527 at "), std::string::npos);
    EXPECT_EQ(values.runtimeintvars[48], 1);  // the 49th loop was opened
}

TEST(For, NextWithoutForIsARunTimeError) {
    Code c;
    c.next();
    EXPECT_EQ(runimage(image(c)).exitcode, errnextwithoutfor);
}

TEST(Gosub, ReturnGoesBackAfterTheCall) {
    wkvimage::Image im;
    uint16_t one = im.addint(1);
    Code c;
    // END keeps the run from falling into the subroutine after the second call, where RETURN would
    // find no entry to go back to.
    c.gosub("sub").gosub("sub").end();
    c.label("sub");
    c.let(expr({{add, intmode, 0, iv(0), ic(one)}}, it(0)), val(iv(0)));
    c.ret();
    ASSERT_EQ(runimage(image(c, im)).exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[0], 2);
    EXPECT_EQ(core.runtimegosubp, 0);
}

TEST(Gosub, ReturnWithoutGosubStopsEvenWhenTrapping) {
    wkvimage::Image im;
    uint16_t five = im.addint(5);
    Code c;
    c.trap(val(ic(five)));
    c.ret();
    RunResult r = runimage(image(c, im));
    EXPECT_EQ(r.exitcode, 526);
    ASSERT_EQ(r.messages.size(), 1u);
    // TRAPLEVEL takes six bytes (opcode, lead byte, end marker, three-byte operand), so RETURN is
    // at offset 6 and the reported point is just past its opcode.
    EXPECT_EQ(r.messages[0], "Runtime Error:  runtime error 526 at 7");
}

TEST(Gosub, FiftyFirstEntryIsARunTimeError) {
    Code c;
    // The subroutine calls itself without returning, so entries pile up; the failing call adds
    // none, which leaves the pointer at 50.
    c.label("top").gosub("top");
    RunResult r = runimage(image(c));
    EXPECT_EQ(r.exitcode, errgosubstackfull);
    EXPECT_EQ(core.runtimegosubp, 50);
}

TEST(Control, DataIsPassedOverAndStopEnds) {
    wkvimage::Image im;
    uint16_t seven = im.addint(7);
    Code c;
    // The quoted comma and the spaces check that skipping goes by the statement's extent and not
    // by its items.
    c.data("1,\"a,b\", 3");
    c.let(val(ic(seven)), val(iv(0)));
    c.stop();
    c.let(val(ic(seven)), val(iv(1)));
    ASSERT_EQ(runimage(image(c, im)).exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[0], 7);
    EXPECT_EQ(values.runtimeintvars[1], 0);
}

TEST(Control, RestoreSetsTheReadPosition) {
    Code c;
    c.gotol("go");
    c.label("d1").data("1");
    c.label("d2").data("2");
    // Naming the second DATA statement tells a real RESTORE apart from a position left at the
    // first one.
    c.label("go").restore("d2");
    wkvimage::Image im = image(c);
    ASSERT_EQ(runimage(im).exitcode, 0);
    // The read position is one byte past the label, beyond the DATA opcode.
    EXPECT_EQ(values.datapointer, uint32_t(c.at("d2") + 1));
}

TEST(Control, BeepAndPrinterFlags) {
    Code c;
    c.beep().byte(isa::opprinteron);
    ASSERT_EQ(runimage(image(c)).exitcode, 0);
    EXPECT_EQ(console.cprinterflag, 1);
}

// A long loop variable steps inline; a long array element through getdata
// and putdata. Both must count the same passes and end on the same value,
// for integer and single steps and limits, up and down.
TEST(For, LongVariableStepsAsALongElementDoes) {
    struct Case {
        const char* start;
        const char* limit;
        const char* step;
        bool intstep;
    } cases[] = {
        {"1", "6", "1.5", false}, {"10", "1", "-2", true},  {"10", "1", "-2.5", false},
        {"-3", "4.5", "1", true}, {"100000", "100009", "3", true}, {"5", "5", "-1", true},
    };
    for (const Case& k : cases) {
        // Returns the pass count and the final value, so both forms can be compared as one pair.
        auto run = [&](bool element) {
            Loop l;
            auto num = [&](const char* v, bool asint) {
                return asint ? val(lc(l.im.addlong(std::atol(v)))) : val(fc(l.im.addsingle(v)));
            };
            if (element) l.c.dim(11, 0, {val(ic(l.im.addint(3)))});
            Ref var = element ? elem(isa::klongelem, 0, {ic(l.im.addint(1))}) : lv(4);
            RunResult r = l.run(num(k.start, true), num(k.limit, false), k.intstep ? val(ic(l.im.addint(std::atoi(k.step))))
                                                                                  : num(k.step, false),
                                var, 100);
            EXPECT_EQ(r.exitcode, 0);
            int32_t v = values.runtimelongvars[4];
            // Element 1 is one 4-byte long past the 3 bytes that precede the data.
            if (element) std::memcpy(&v, &values.freespace[values.arrayindex[0].apointer + 3 + 4], 4);
            return std::pair<int, int32_t>(values.runtimeintvars[9], v);
        };
        auto inl = run(false), general = run(true);
        EXPECT_EQ(inl, general) << k.start << " " << k.limit << " " << k.step;
        // Equal results alone could mean that both loops ran into the cap; a count below 100 shows
        // they ended by themselves. For example, 100000 to 100009 step 3 makes 4 passes.
        EXPECT_LT(inl.first, 100) << k.start << " " << k.limit << " " << k.step;
    }
}
