// The evaluator: integer and floating mode, the mixed-kind rules,
// concatenation, comparisons and the errors of division and power.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/core.h"
#include "support/emit.h"
#include "support/run.h"
#include "values/values.h"

using namespace emit;

namespace {

// Operand values: integer variables 0..3, single variables 0..3.
struct Values {
    // Both arrays start at zero, and tests rely on it: DivisionByZero sets only i[0] and takes the
    // untouched i[1] as its divisor.
    int16_t i[4] = {};
    float f[4] = {};
};

// Runs one instruction with integer variables and single variables set
// first (through constants), then the result lands in slot 5.
RunResult one(uint8_t op, uint8_t mode, const Ref& a, const Ref& b, const Values& v, int trap = 0) {
    // The image holds the constants and c the code that refers to them by index, so both must go
    // to the same run. The results stay in the global values, where the tests read them
    // afterwards.
    wkvimage::Image im;
    Code c;
    // The trap level is the first integer constant when it is used, which shifts the others by
    // one. Without a trap, ic(0) is v.i[0], and the kind rules test depends on that.
    if (trap) c.trap(val(ic(im.addint(trap))));
    for (int k = 0; k < 4; ++k) {
        c.let(val(ic(im.addint(v.i[k]))), val(iv(uint16_t(k))));
        char buf[32];
        // Nine significant digits are enough to bring any float back unchanged from its text.
        std::snprintf(buf, sizeof buf, "%.9g", double(v.f[k]));
        c.let(val(fc(im.addsingle(buf))), val(fv(uint16_t(k))));
    }
    // Fill slot 5 with markers so that "unchanged" is visible.
    c.let(expr({{add, intmode, 5, ic(im.addint(1111)), ic(im.addint(0))}}, it(5)), val(iv(10)));
    // The integer cell of slot 5 now holds 1111 and the floating cell 2222. The copies go to
    // variables 10, clear of the operands in 0 to 3.
    c.let(expr({{add, floatmode, 5, fc(im.addsingle("2222")), fc(im.addsingle("0"))}}, ft(5)), val(fv(10)));
    c.let(expr({{op, mode, 5, a, b}}, it(5)), val(iv(11)));
    return runimage(image(c, im));
}

}  // namespace

TEST(Evaluate, IntegerMode) {
    struct Case {
        uint8_t op;
        int16_t a, b, result;
    } cases[] = {
        {add, 200, 200, 400},   {mul, 200, 200, -25536}, {add, 32767, 1, -32768}, {sub, -32768, 1, 32767},
        {idiv, -7, 2, -3},      {dvd, 7, 2, 3},          {dvd, -32768, -1, -32768},
        {lt, 1, 2, -1},         {gt, 1, 2, 0},           {le, 2, 2, -1},         {ge, 1, 2, 0},
        {eq, 3, 3, -1},         {ne, 3, 3, 0},           {band, 12, 10, 8},      {bor, 12, 10, 14},
        {0, 1, 2, 1111},  // an operator outside the table writes nothing
    };
    for (const Case& k : cases) {
        Values v;
        v.i[0] = k.a;
        v.i[1] = k.b;
        ASSERT_EQ(one(k.op, intmode, iv(0), iv(1), v).exitcode, 0);
        EXPECT_EQ(values.istatementarea[5], k.result) << int(k.op) << " " << k.a << " " << k.b;
        // The floating cell must still hold its marker, since these operators write only the
        // integer cell in integer mode.
        EXPECT_EQ(values.statementarea[5], 2222.0) << int(k.op);
    }
}

// Power differs from the operators above: even in integer mode it writes the floating cell too. 2
// ^ -1 leaves 0.5 there and the truncated 0 in the integer cell.
TEST(Evaluate, IntegerPowerWritesBothCells) {
    Values v;
    v.i[0] = 2;
    v.i[1] = -1;
    ASSERT_EQ(one(power, intmode, iv(0), iv(1), v).exitcode, 0);
    EXPECT_EQ(values.istatementarea[5], 0);
    EXPECT_EQ(values.statementarea[5], 0.5);
}

TEST(Evaluate, FloatingModeKindRules) {
    // intresult tells which cell of slot 5 receives the result. Two integer variables divide to
    // the integer 3 (7 / 2), while a single on the left gives 3.5. Power gives a floating 49 for 7
    // ^ 2.
    struct Case {
        const char* name;
        uint8_t op;
        Ref a, b;
        bool intresult;
        double result;
    } cases[] = {
        {"int var / int var", dvd, iv(0), iv(1), true, 3},
        {"single / int var", dvd, fv(0), iv(1), false, 3.5},
        {"int var + int const", add, iv(2), ic(0), true, 12},   // ic(0) is the constant 7
        {"int var - int const", sub, iv(2), ic(0), false, -2},  // not both 6/7
        {"int var * int var", mul, iv(0), iv(1), true, 14},
        {"single \\ single", idiv, fv(1), fv(2), true, 3},      // 7.9 \ 2.9 = 7 \ 2
        {"single AND int", band, fv(3), iv(1), true, 2},         // 3.9 AND 2
        {"-1 OR 0", bor, iv(3), ic(1), true, -1},
        {"single < single", lt, fv(2), fv(1), true, -1},
        {"single ^ int", power, fv(0), iv(1), false, 49},
    };
    for (const Case& k : cases) {
        Values v;
        v.i[0] = 7; v.i[1] = 2; v.i[2] = 5; v.i[3] = -1;
        v.f[0] = 7.0f; v.f[1] = 7.9f; v.f[2] = 2.9f; v.f[3] = 3.9f;
        ASSERT_EQ(one(k.op, floatmode, k.a, k.b, v).exitcode, 0) << k.name;
        // One cell is checked for the result and the other for its marker, so a rule that picked
        // the wrong cell, or wrote both, fails here.
        if (k.intresult) {
            EXPECT_EQ(values.istatementarea[5], k.result) << k.name;
            EXPECT_EQ(values.statementarea[5], 2222.0) << k.name;
        } else {
            EXPECT_NEAR(values.statementarea[5], k.result, 1e-9) << k.name;
            EXPECT_EQ(values.istatementarea[5], 1111) << k.name;
        }
    }
}

TEST(Evaluate, EmptyBlockLeavesTemporariesAlone) {
    Values v;
    ASSERT_EQ(one(0, intmode, iv(0), iv(0), v).exitcode, 0);
    EXPECT_EQ(values.istatementarea[5], 1111);
    // Variable 10 was filled from slot 5 before the instruction ran, which confirms that the
    // marker had really been stored.
    EXPECT_EQ(values.runtimeintvars[10], 1111);
}

TEST(Evaluate, DivisionByZero) {
    for (uint8_t mode : {intmode, floatmode}) {
        for (uint8_t op : {dvd, idiv}) {
            Values v;
            v.i[0] = 5;
            // With no trap set, the error number becomes the exit code. The second run sets trap
            // level 5 and goes on to a normal end.
            RunResult r = one(op, mode, iv(0), iv(1), v);
            EXPECT_EQ(r.exitcode, 1005);
            r = one(op, mode, iv(0), iv(1), v, 5);
            EXPECT_EQ(r.exitcode, 0);
            // A trapped error leaves its number in single variable 0. Both cells of slot 5 become
            // 0 in either mode, so neither marker survives.
            EXPECT_EQ(values.runtimedvars[0], 1005.0f);
            EXPECT_EQ(values.istatementarea[5], 0);
            EXPECT_EQ(values.statementarea[5], 0.0);
        }
    }
    // A divisor that truncates to 0 for \ is a division by zero as well.
    Values v;
    v.f[0] = 5; v.f[1] = 0.5f;
    EXPECT_EQ(one(idiv, floatmode, fv(0), fv(1), v).exitcode, 1005);
}

TEST(Evaluate, PowerErrors) {
    struct Case {
        float a, b;
        int error;
    } cases[] = {
        {-8, 0.5f, 2001},  // domain
        {0, -1, 2002},     // singularity
        {10, 400, 2003},   // overflow
        {10, -400, 2004},  // underflow
    };
    for (const Case& k : cases) {
        Values v;
        v.f[0] = k.a;
        v.f[1] = k.b;
        RunResult r = one(power, floatmode, fv(0), fv(1), v);
        EXPECT_EQ(r.exitcode, k.error) << k.a << "^" << k.b;
        r = one(power, floatmode, fv(0), fv(1), v, 5);
        EXPECT_EQ(r.exitcode, 0);
        EXPECT_EQ(values.runtimedvars[0], float(k.error));
        // When trapped, the cell keeps what pow returns: NaN for -8 ^ 0.5, infinity for 0 ^ -1 and
        // 10 ^ 400, and 0 for 10 ^ -400. NaN is unequal even to itself, so it needs its own check.
        double usual = std::pow(double(k.a), double(k.b));
        if (std::isnan(usual)) EXPECT_TRUE(std::isnan(values.statementarea[5]));
        else EXPECT_EQ(values.statementarea[5], usual);
    }
}

TEST(Evaluate, StringComparisons) {
    // Length decides first: "B" is less than "AA" although B sorts after A. Only strings of equal
    // length are compared by their characters, and letter case counts, so "a" is greater than "A".
    struct Case {
        const char *a, *b;
        uint8_t op;
        int16_t result;
    } cases[] = {
        {"B", "AA", lt, -1}, {"ABC", "ABD", lt, -1}, {"", "", eq, -1}, {"a", "A", gt, -1},
        {"ab", "ab", ne, 0}, {"abc", "abd", ge, 0},  {"x", "x", le, -1},
    };
    for (const Case& k : cases) {
        wkvimage::Image im;
        Code c;
        uint16_t la = im.addliteral(k.a), lb = im.addliteral(k.b);
        // The right operand goes through a string variable while the left stays a literal, so each
        // comparison mixes the two kinds of operand.
        c.let(val(lit(lb)), val(sv(1)));
        c.let(expr({{k.op, floatmode, 4, lit(la), sv(1)}}, it(4)), val(iv(0)));
        ASSERT_EQ(runimage(image(c, im)).exitcode, 0);
        EXPECT_EQ(values.runtimeintvars[0], k.result) << k.a << " " << int(k.op) << " " << k.b;
    }
}

TEST(Evaluate, ConcatenationIntoATemporary) {
    wkvimage::Image im;
    Code c;
    uint16_t hello = im.addliteral("Hello, "), world = im.addliteral("world");
    uint16_t bang = im.addliteral("!");
    c.let(val(lit(world)), val(sv(2)));
    // Both instructions use string slot 3. The second reads "Hello, world" from it and writes the
    // result back to the same slot, so appending must work when source and target are one.
    c.let(expr({{add, floatmode, 3, lit(hello), sv(2)}, {add, floatmode, 3, st(3), lit(bang)}}, st(3)), val(sv(0)));
    ASSERT_EQ(runimage(image(c, im)).exitcode, 0);
    char buf[stringbufsize];
    double v = 0;
    int32_t len = 0, e = 0;
    getdata(kstringvar, 0, &v, buf, &len, &e);
    // Built from the returned length, so it does not depend on a terminating zero in the buffer.
    EXPECT_EQ(std::string(buf, std::size_t(len)), "Hello, world!");
}

TEST(Evaluate, BlockWithoutEndMarkerEndsAtTheCodeEnd) {
    Code c;
    // The code stops inside an expression, with neither an end marker nor an END statement.
    // Reading must stop at the last byte, and the run counts as a normal end.
    c.byte(isa::oplet).byte(0).byte(add).byte(intmode).byte(0);  // cut off
    RunResult r = runimage(image(c));
    EXPECT_EQ(r.exitcode, 0);
}
