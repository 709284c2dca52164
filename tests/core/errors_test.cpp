// Run-time error reports, the trap level and the stubs of absent statements.
#include <gtest/gtest.h>

#include "core/core.h"
#include "support/emit.h"
#include "support/run.h"
#include "values/values.h"

using namespace emit;

namespace {

// trap level t (or none), then 1 / 0 into integer variable 0, then 9 into
// integer variable 1.
RunResult dividebyzero(int trap) {
    wkvimage::Image im;
    uint16_t one = im.addint(1), zero = im.addint(0), nine = im.addint(9), t = im.addint(trap);
    Code c;
    if (trap >= 0) c.trap(val(ic(t)));
    c.let(expr({{dvd, intmode, 4, ic(one), ic(zero)}}, it(4)), val(iv(0)));
    c.let(val(ic(nine)), val(iv(1)));
    return runimage(image(c, im));
}

}  // namespace

TEST(Errors, DivisionByZeroStopsWithItsNumberAndRunPoint) {
    RunResult r = dividebyzero(-1);
    EXPECT_EQ(r.exitcode, 1005);
    ASSERT_EQ(r.messages.size(), 1u);
    // The run point is just past the failing instruction's operands.
    EXPECT_EQ(r.messages[0], "Runtime Error:  runtime error 1005 at 11");
    EXPECT_EQ(values.runtimeintvars[1], 0);
}

TEST(Errors, TrappedDivisionByZeroIsRecordedAndTheRunGoesOn) {
    RunResult r = dividebyzero(5);
    EXPECT_EQ(r.exitcode, 0);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(values.runtimedvars[0], 1005.0f);
    EXPECT_EQ(values.runtimeintvars[0], 0);  // the slot holds 0
    EXPECT_EQ(values.runtimeintvars[1], 9);
    EXPECT_EQ(core.debuglevel, 5);
}

TEST(Errors, TrapLevelOtherThan5Or7MeansOff) {
    RunResult r = dividebyzero(3);
    EXPECT_EQ(r.exitcode, 1005);
    EXPECT_EQ(core.debuglevel, 7);
}

TEST(Errors, MessageShowsTheWholeRunPoint) {
    Code c;
    for (int i = 0; i < 12345; ++i) c.beep();
    c.byte(0x01);
    RunResult r = runimage(image(c));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "Runtime Error:  runtime error 999 at 12346");
}

TEST(Errors, AbsentStatementStopsWithItsName) {
    resetprocess();
    values.runpoint = 321;
    RunResult r = runcall([] { absent("CIRCLE"); });
    EXPECT_EQ(r.exitcode, absentexitcode);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "Internal Error: CIRCLE is not available in this build (at 321)");
}

TEST(Errors, InitializationBoxAndTrappedReports) {
    resetprocess();
    RunResult r = runcall([] { bberror(229); });
    EXPECT_EQ(r.exitcode, 0);  // bberror only shows; its callers end the process
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "Initialization Error: Error #229");
    // Trapped: numbers of 1000 and above are recorded, lower ones still stop.
    core.debuglevel = 5;
    r = runcall([] { displayrterror(2003); });
    EXPECT_EQ(r.exitcode, 0);
    EXPECT_EQ(values.runtimedvars[0], 2003.0f);
    r = runcall([] { displayrterror(999); });
    EXPECT_EQ(r.exitcode, 999);
    r = runcall([] { displayrterror(-5); });
    EXPECT_EQ(r.exitcode, -5);
    EXPECT_EQ(r.messages.at(0), "Runtime Error:  runtime error -5 at 0");
}
