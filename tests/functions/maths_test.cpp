// Maths errors, the clock functions and the operating-system type, called
// directly (they read no argument references).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/core.h"
#include "expr/expr.h"
#include "expr/functions.h"
#include "values/values.h"

namespace {

// Traps errors of 1000 and above into single variable 0 for one test.
class Trapped : public ::testing::Test {
protected:
    void SetUp() override {
        // The level is global, so it is kept here and put back in TearDown; otherwise later tests
        // would run with trapping on.
        saved = core.debuglevel;
        core.debuglevel = 5;
        values.runtimedvars[0] = 0;
    }
    void TearDown() override {
        core.debuglevel = saved;
        values.runtimedvars[0] = 0;
    }
    int16_t saved = 0;
};

TEST_F(Trapped, TrigonometricPrecisionLoss) {
    struct {
        char which;
        double x;
        int error;
    } cases[] = {
        {'s', 1, 0},
        {'c', 1e8, 0},
        {'s', 1e9, 2006},
        {'c', -1e9, 2006},
        {'t', 1e12, 2006},
        {'s', 1e17, 2005},
        {'c', -HUGE_VAL, 2005},
        {'t', HUGE_VAL, 2005},
    };
    for (const auto& c : cases) {
        // Cases that expect no error need a clean variable, since a number trapped by the case
        // before would still be in it.
        values.runtimedvars[0] = 0;
        double r = checkedtrig(c.which, c.x);
        EXPECT_EQ(values.runtimedvars[0], float(c.error)) << c.which << " " << c.x;
        if (c.error == 2005) {
            EXPECT_EQ(r, 0);
        }
        // Error 2006 only warns of lost precision: the exact library result is still returned, as
        // for 1e9. From error 2005 on, as for 1e17, the result is 0.
        if (c.error == 0 || c.error == 2006) {
            double want = c.which == 's' ? std::sin(c.x) : c.which == 'c' ? std::cos(c.x) : std::tan(c.x);
            EXPECT_EQ(r, want);
        }
    }
    values.runtimedvars[0] = 0;
    // NaN passes through and raises no error, unlike the infinities above.
    EXPECT_TRUE(std::isnan(checkedtrig('s', NAN)));
    EXPECT_EQ(values.runtimedvars[0], 0.0f);
}

TEST(ClockFunctions, TimerTimeAndDateUnderASetClock) {
    ASSERT_TRUE(setclock("2026-01-02 00:00:10"));
    double t = rtftimer(20);
    EXPECT_GE(t, 10.0);
    EXPECT_LT(t, 11.0);
    char buf[stringbufsize];
    int32_t len = rtftime(108, buf);
    ASSERT_EQ(len, 8);
    // The set clock keeps running, so a second may pass between setting and reading it.
    EXPECT_TRUE(std::string(buf) == "00:00:10" || std::string(buf) == "00:00:11") << buf;
    len = rtfdate(109, buf);
    EXPECT_EQ(std::string(buf, size_t(len)), "01/02/2026");

    ASSERT_TRUE(setclock("1993-07-15 23:59:59"));
    t = rtftimer(20);
    EXPECT_GT(t, 86390.0);  // about the seconds of a whole day
    EXPECT_LT(t, 86440.0);
    len = rtfdate(109, buf);
    // One second after 23:59:59 the date moves on, so both days are accepted.
    EXPECT_TRUE(std::string(buf) == "07/15/1993" || std::string(buf) == "07/16/1993") << buf;
    // The set time holds for the whole process until this call.
    resetclock();
}

TEST(ClockFunctions, OperatingSystemType) { EXPECT_EQ(rtfostype(21), 2); }

}  // namespace
