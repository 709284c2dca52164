// The built-in functions, RANDOMIZE and READ as compiled programs use them:
// each program stores its results in variables, which the test reads after
// the run.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>

#include "expr/expr.h"
#include "program.h"
#include "support/run.h"
#include "values/values.h"

namespace {

// Runs the image and checks its exit code. The ASSERT returns from this helper only, so after a
// wrong exit code the calling test still goes on to its own checks of the global values.
void run(Program& p, int wantexit = 0) {
    RunResult r = runimage(p.image);
    ASSERT_EQ(r.exitcode, wantexit);
}

TEST(NumericFunctions, Table) {
    // The rows tell the two conversions apart by sign: token 3 goes down (-2.5 gives -3), token 25
    // goes towards zero (-2.9 gives -2). Results beyond 16 bits wrap: 40000.7 gives 40000 - 65536
    // = -25536, and 32768 gives -32768.
    struct {
        int token;
        const char* arg;
        float want;
    } cases[] = {
        {3, "2.5", 2},         {3, "-2.5", -3},       {3, "-3", -3},          {3, "0.99999994", 1},
        {3, "40000.7", -25536}, {25, "2.9", 2},        {25, "-2.9", -2},       {25, "32768", -32768},
        {24, "-1.5", 1.5f},    {24, "0", 0},          {38, "0", 0},           {37, "0", 1},
        {39, "0.5", float(std::tan(0.5))},           {40, "1", float(std::atan(1.0))},
        {38, "1.5", float(std::sin(double(1.5f)))},
    };
    Program p;
    int n = 0;
    // Variables are numbered from 1 because element 0 receives the number of a trapped error in
    // the tests below. The checks after the run must count in this same order.
    for (const auto& c : cases) p.assign(fn(c.token, {p.single(c.arg)}), singlevar(++n));
    // Integer operands arrive through the same fetch.
    p.assign(fn(isa::fnabs, {p.integer(-7)}), singlevar(++n));
    p.assign(fn(isa::fnostype), singlevar(++n));
    run(p);
    // Counting starts again so that the checks meet the variables in the order in which they were
    // assigned.
    n = 0;
    // The comparison is exact, so the wanted values are computed in double and then narrowed to
    // float, as for the sine of 1.5.
    for (const auto& c : cases) EXPECT_EQ(values.runtimedvars[++n], c.want) << "token " << c.token << " of " << c.arg;
    EXPECT_EQ(values.runtimedvars[++n], 7);
    EXPECT_EQ(values.runtimedvars[++n], 2);
}

TEST(NumericFunctions, RandomNumbersFromSeedOneAndTwoTokensInOneExpression) {
    // The seed is a global that outlives a run, so it is set here and put back to 1 at the end;
    // otherwise the numbers would depend on the tests run before.
    expression.randomseed = 1;
    Program p;
    p.assign(fn(isa::fnrnd), singlevar(1));
    p.assignop('+', fn(isa::fnrnd), fn(isa::fnrnd), singlevar(2), 32);  // two successive numbers
    run(p);
    // A second copy of the generator, stepped beside the program's. From seed 1 the first step
    // gives 22695478, whose upper half is 346, hence 346 / 32767 for the first number. Unsigned
    // arithmetic wraps at 32 bits, which the sequence needs.
    uint32_t seed = 1;
    auto next = [&] {
        seed = seed * 22695477u + 1u;
        return double(float(((seed >> 16) & 0x7FFF) / 32767.0));
    };
    EXPECT_EQ(values.runtimedvars[1], float(346 / 32767.0));
    // Skips the number that went to variable 1, so that a and b are the second and third of the
    // sequence.
    next();
    double a = next(), b = next();
    // Both terms are rounded to float before they are added in double, and the sum is rounded once
    // more when stored.
    EXPECT_EQ(values.runtimedvars[2], float(a + b));
    expression.randomseed = 1;
}

TEST(NumericFunctions, RandomizeSeedsFromTheCalendarTimeAndRunsItsExpression) {
    Program p;
    // With the trap on, the error of the seeding expression is recorded in variable 0 and the
    // program runs on to the RND below.
    p.trap(5);
    // The seeding value is ASC(""): its error shows that it was evaluated.
    p.emit(join({{isa::oprandomize, 0x00, isa::kexprend}, fn(isa::fnasc, {p.literal("")})}));
    p.assign(fn(isa::fnrnd), singlevar(1));
    RunResult r = runimageargs(p.image, {"--clock", "2001-02-03 04:05:06"});
    ASSERT_EQ(r.exitcode, 0);
    // Takes back the clock set by --clock, which would otherwise still apply to later tests in
    // this process.
    resetclock();
    EXPECT_EQ(values.runtimedvars[0], 1004);
    std::tm local{};
    // Years in std::tm count from 1900 and months from 0, so 101 and 1 mean February 2001. The -1
    // in tm_isdst lets mktime work out daylight saving time, as the clock text is local time.
    local.tm_year = 101;
    local.tm_mon = 1;
    local.tm_mday = 3;
    local.tm_hour = 4;
    local.tm_min = 5;
    local.tm_sec = 6;
    local.tm_isdst = -1;
    int64_t start = int64_t(std::mktime(&local));
    bool found = false;
    for (int64_t t = start; t <= start + 2; ++t) {  // the run takes a moment
        // Just the low 16 bits of the time become the seed. One generator step from it must give
        // the program's first RND for one of the three seconds tried.
        uint32_t seed = uint32_t(t) & 0xFFFF;
        seed = seed * 22695477u + 1u;
        found |= values.runtimedvars[1] == float(((seed >> 16) & 0x7FFF) / 32767.0);
    }
    EXPECT_TRUE(found);
    expression.randomseed = 1;
}

TEST(NumericFunctions, TrappedTrigonometricErrorGivesTheLibraryResult) {
    Program p;
    p.trap(5);
    // The trapped error does not cancel the assignment: 2005 goes to variable 0 and the function
    // still delivers 0.
    p.assign(fn(isa::fnsin, {p.single("1E17")}), singlevar(1));
    run(p);
    EXPECT_EQ(values.runtimedvars[0], 2005);
    EXPECT_EQ(values.runtimedvars[1], 0);
}

TEST(NumericFunctions, UntrappedMathsErrorEndsTheProgram) {
    Program p;
    p.assign(fn(isa::fncos, {p.single("1E9")}), singlevar(1));
    // Without a trap the error number itself is the exit code.
    run(p, 2006);
}

TEST(NumericFunctions, TimerAndTimeUnderASetClock) {
    Program p;
    p.assign(fn(isa::fntimer), singlevar(1));
    // The clock's 2026-05-06 reads back with the month first. A comparison that holds stores -1,
    // one that fails stores 0.
    p.assignequal(fn(isa::fndate), p.literal("05/06/2026"), intvar(1));
    // The time is read once into a string, so both comparisons below judge the same text even if
    // the second changes between them.
    p.assign(fn(isa::fntime), stringvar(1));
    p.assignequal(stringvar(1), p.literal("00:00:10"), intvar(2));
    p.assignequal(stringvar(1), p.literal("00:00:11"), intvar(3));
    RunResult r = runimageargs(p.image, {"--clock", "2026-05-06 00:00:10"});
    ASSERT_EQ(r.exitcode, 0);
    resetclock();
    EXPECT_GE(values.runtimedvars[1], 10.0f);
    EXPECT_LT(values.runtimedvars[1], 11.0f);
    EXPECT_EQ(values.runtimeintvars[1], -1);
    // The run may pass into the next second. One true comparison is enough, since -1 | 0 is -1,
    // while two false ones leave 0.
    EXPECT_EQ(values.runtimeintvars[2] | values.runtimeintvars[3], -1);
}

TEST(StringFunctions, Table) {
    Program p;
    struct Case {
        bytes function;
        std::string want;
    };
    // Counts past the end take what there is, and zero or negative counts give an empty string. A
    // count of 2.5 in RIGHT$ yields "cd", not the last two characters. CHR$ keeps the low byte:
    // 321 - 256 = 65 is "A", and -1 is 0xFF. UCASE$ changes a to z and leaves braces and 0xE9
    // alone.
    std::vector<Case> cases = {
        {fn(isa::fnleft, {p.literal("abcde"), p.single("5")}), "abcde"},
        {fn(isa::fnleft, {p.literal("abcde"), p.single("9")}), "abcde"},
        {fn(isa::fnleft, {p.literal("abcde"), p.integer(0)}), ""},
        {fn(isa::fnleft, {p.literal("abcde"), p.single("-2")}), ""},
        {fn(isa::fnright, {p.literal("abcde"), p.single("2.5")}), "cd"},
        {fn(isa::fnright, {p.literal("abcde"), p.integer(5)}), "abcde"},
        {fn(isa::fnright, {p.literal("abcde"), p.integer(0)}), ""},
        {fn(isa::fnmid, {p.literal("hello"), p.integer(2), p.integer(32001)}), "ello"},
        {fn(isa::fnmid, {p.literal("hello"), p.integer(9), p.integer(2)}), ""},
        {fn(isa::fnmid, {p.literal("hello"), p.integer(4), p.integer(10)}), "lo"},
        {fn(isa::fnstr, {p.single("2.5")}), " 2.5"},
        {fn(isa::fnstr, {p.single("1000000")}), " 1000000"},
        {fn(isa::fnstr, {p.single("-0.5")}), "-0.5"},
        {fn(isa::fnstr, {p.integer(-5)}), "-5"},
        {fn(isa::fnstring, {p.integer(3), p.literal("xyz")}), "xxx"},
        {fn(isa::fnstring, {p.integer(2), p.integer(65)}), "AA"},
        {fn(isa::fnspace, {p.integer(0)}), ""},
        {fn(isa::fnchr, {p.integer(65)}), "A"},
        {fn(isa::fnchr, {p.single("321")}), "A"},
        {fn(isa::fnchr, {p.integer(-1)}), "\xff"},
        {fn(isa::fnucase, {p.literal("abc{z}\xe9")}), "ABC{Z}\xe9"},
    };
    int n = 0;
    // The strings are compared inside the program, and the test reads back just the outcome, -1
    // for equal, from an integer variable.
    for (const auto& c : cases) p.assignequal(c.function, p.literal(c.want), intvar(++n));
    run(p);
    n = 0;
    // The printed case number counts from 0 and the variables from 1, so case 4 is in integer
    // variable 5.
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(values.runtimeintvars[++n], -1) << "case " << i;
}

TEST(StringFunctions, NumericResults) {
    Program p;
    // ASC gives an unsigned byte, 233 for 0xE9. VAL skips leading blanks and stops at the first
    // character that does not fit, so "  12.5e1xyz" is 125. INSTR with a start still counts from
    // the beginning of the string: from 4, the "c" is found at 6. An empty search text gives back
    // the start, even 7 in a string of three.
    struct {
        bytes function;
        float want;
    } cases[] = {
        {fn(isa::fnasc, {p.literal("A")}), 65},
        {fn(isa::fnasc, {p.literal("\xe9")}), 233},
        {fn(isa::fnlen, {p.literal("hello")}), 5},
        {fn(isa::fnlen, {p.literal("")}), 0},
        {fn(isa::fnval, {p.literal("  12.5e1xyz")}), 125},
        {fn(isa::fnval, {p.literal("abc")}), 0},
        {fn(isa::fnval, {p.literal("")}), 0},
        {fn(isa::fninstr, {p.literal("abcabc"), p.literal("c")}), 3},
        {fn(isa::fninstrfrom, {p.integer(4), p.literal("abcabc"), p.literal("c")}), 6},
        {fn(isa::fninstrfrom, {p.integer(7), p.literal("abc"), p.literal("")}), 7},
        {fn(isa::fninstr, {p.literal("abc"), p.literal("cd")}), 0},
    };
    int n = 0;
    for (const auto& c : cases) p.assign(c.function, singlevar(++n));
    // SPACE$ of more than 2048 gives 2048 spaces.
    p.assign(fn(isa::fnspace, {p.integer(5000)}), stringvar(1));
    // The length goes into the variable right after the table's, so the checks can simply keep
    // counting.
    p.assign(fn(isa::fnlen, {stringvar(1)}), singlevar(++n));
    run(p);
    n = 0;
    for (const auto& c : cases) {
        ++n;
        EXPECT_EQ(values.runtimedvars[n], c.want) << "case " << n;
    }
    EXPECT_EQ(values.runtimedvars[++n], 2048);
}

TEST(StringFunctions, TextWidthInTheWindowFont) {
    Program p;
    p.assign(fn(isa::fntextwidth, {p.literal("a")}), singlevar(1));
    p.assign(fn(isa::fntextwidth, {p.literal("abcd")}), singlevar(2));
    p.assign(fn(isa::fntextwidth, {p.literal("")}), singlevar(3));
    run(p);
    // Without this check a width of 0 would also satisfy the fourfold comparison on the next line.
    EXPECT_GT(values.runtimedvars[1], 0);
    EXPECT_EQ(values.runtimedvars[2], 4 * values.runtimedvars[1]);  // the screen font is fixed-pitch
    EXPECT_EQ(values.runtimedvars[3], 0);
}

TEST(StringFunctions, StrOfAnIntegerVariable) {
    Program p;
    p.assign(p.integer(-5), intvar(1));
    // A number that is not negative gets a blank in place of the sign, so 12 becomes " 12" while
    // -5 stays "-5". Here the operand is a variable; the table above uses constants.
    p.assignequal(fn(isa::fnstr, {intvar(1)}), p.literal("-5"), intvar(2));
    p.assign(p.integer(12), intvar(3));
    p.assignequal(fn(isa::fnstr, {intvar(3)}), p.literal(" 12"), intvar(4));
    run(p);
    EXPECT_EQ(values.runtimeintvars[2], -1);
    EXPECT_EQ(values.runtimeintvars[4], -1);
}

TEST(StringFunctions, AscOfTheEmptyString) {
    // The same call is run twice: without a trap it ends the program with 1004, with one the
    // program continues.
    Program stopped;
    stopped.assign(fn(isa::fnasc, {stopped.literal("")}), singlevar(1));
    run(stopped, 1004);

    Program trapped;
    trapped.trap(5);
    // The 9 is there to be overwritten: the 0 read after the run proves that the failed ASC still
    // stored a result.
    trapped.assign(trapped.single("9"), singlevar(1));
    trapped.assign(fn(isa::fnasc, {trapped.literal("")}), singlevar(1));
    run(trapped);
    EXPECT_EQ(values.runtimedvars[0], 1004);
    EXPECT_EQ(values.runtimedvars[1], 0);
}

TEST(StringFunctions, MidStatement) {
    Program p;
    // The target keeps its length. From position 4 of "hello" there is room for two characters, so
    // "XYZ" gives "helXY". Starts of 0 and 6 lie outside the string and change nothing.
    struct {
        int start, count;
        const char* value;
        const char* want;
    } cases[] = {
        {2, 3, "XYZW", "hXYZo"},
        {2, 3, "X", "hXllo"},    // a shorter value replaces only its own bytes
        {4, 32001, "XYZ", "helXY"},
        {6, 1, "X", "hello"},    // start just past the end: nothing changes
        {0, 2, "XY", "hello"},
    };
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        p.assign(p.literal("hello"), stringvar(n));
        // MID$ is encoded here as the target of the assignment, not as its value, with the same
        // bytes as the function.
        p.assign(p.literal(c.value), fn(isa::fnmid, {stringvar(n), p.integer(c.start), p.integer(c.count)}));
        p.assignequal(stringvar(n), p.literal(c.want), intvar(n));
    }
    // An element of a string array: DIM S$(3), S$(2) = "abcdefgh", MID$(S$(2), 3) = "12".
    p.emit(join({{isa::opdim, isa::kstringelem, 0, 0, 1, 0x00, isa::kexprend}, p.integer(3)}));
    // These bytes serve three times, as the target of an assignment, as the string inside MID$ and
    // as an operand of the comparison.
    bytes element = join({ref(isa::kstringelem, 0), {1}, p.integer(2)});
    p.assign(p.literal("abcdefgh"), element);
    p.assign(p.literal("12"), fn(isa::fnmid, {element, p.integer(3), p.integer(32001)}));
    p.assignequal(element, p.literal("ab12efgh"), intvar(++n));
    run(p);
    for (int i = 1; i <= n; ++i) EXPECT_EQ(values.runtimeintvars[i], -1) << "case " << i;
}

// ---- DATA / READ / RESTORE ------------------------------------------------------

// A DATA statement with the given item text, linked to the next one later.
struct DataStatement {
    // Offset of the statement's operation byte; the item text starts one byte later. Links and
    // RESTORE use this offset, whereas datastart takes the one after it.
    uint16_t at;
};

DataStatement data(Program& p, const std::string& text) {
    // The offset has to be taken before anything is emitted, as here() moves on with the code.
    DataStatement d{p.here()};
    p.emit({isa::opdata});
    p.emit(bytes(text.begin(), text.end()));
    // The first zero ends the items and the last two hold the link, which stays 0 until link()
    // fills it. For "1,2" at offset 100 the text is at 101 to 103, the zero at 104 and the link at
    // 107 and 108.
    p.emit({0, 0, 0, 0, 0});
    return d;
}

// The end of the items is found by searching for the first zero byte, so the item text must not
// contain one.
void link(Program& p, DataStatement from, uint16_t to) {
    // The link's offset bytes come after the items' zero byte.
    size_t zero = from.at + 1;
    while (p.image.code[zero] != 0) ++zero;
    // The high byte comes first: a target of 0x0123 is stored as 01 23.
    p.image.code[zero + 3] = uint8_t(to >> 8);
    p.image.code[zero + 4] = uint8_t(to);
}

void read(Program& p, const bytes& target) { p.emit(join({{isa::opread, 0x00, isa::kexprend}, target})); }
void restore(Program& p, uint16_t at) { p.emit({isa::oprestore, 0, 0, uint8_t(at >> 8), uint8_t(at)}); }

TEST(Read, ItemsOfEveryForm) {
    Program p;
    // The eleven items match the eleven reads below one for one, so adding or removing an item
    // shifts the targets after it. Quotes protect a comma, and blanks are dropped before an
    // unquoted text but kept after it.
    DataStatement d = data(p, "1,2.5,\"A,B\", XYZ,AB  ,1E3,1E3,40000,  -7  ,\"\",x");
    p.image.datastart = wkvimage::Record::of(uint16_t(d.at + 1));
    read(p, singlevar(1));
    read(p, intvar(1));
    read(p, stringvar(1));
    read(p, stringvar(2));
    read(p, stringvar(3));
    read(p, singlevar(2));
    // The same text 1E3 was just read as 1000 by a single variable; a long variable takes the
    // digits up to the E and gets 1.
    read(p, longvar(1));
    read(p, intvar(2));
    read(p, intvar(3));
    read(p, stringvar(4));
    read(p, singlevar(3));  // not a number: 0
    // Variables 11 to 14 keep the results clear of the integer variables that READ itself fills.
    p.assignequal(stringvar(1), p.literal("A,B"), intvar(11));
    p.assignequal(stringvar(2), p.literal("XYZ"), intvar(12));
    p.assignequal(stringvar(3), p.literal("AB  "), intvar(13));
    p.assign(fn(isa::fnlen, {stringvar(4)}), intvar(14));
    run(p);
    EXPECT_EQ(values.runtimedvars[1], 1);
    EXPECT_EQ(values.runtimeintvars[1], 2);
    EXPECT_EQ(values.runtimeintvars[11], -1);
    EXPECT_EQ(values.runtimeintvars[12], -1);
    EXPECT_EQ(values.runtimeintvars[13], -1);
    EXPECT_EQ(values.runtimedvars[2], 1000);
    EXPECT_EQ(values.runtimelongvars[1], 1);
    // 40000 does not fit 16 bits and wraps to 40000 - 65536 = -25536.
    EXPECT_EQ(values.runtimeintvars[2], -25536);
    EXPECT_EQ(values.runtimeintvars[3], -7);
    EXPECT_EQ(values.runtimeintvars[14], 0);
    EXPECT_EQ(values.runtimedvars[3], 0);
}

TEST(Read, ThroughTheChainWithRestoreAndTheEnd) {
    Program p;
    p.trap(5);
    DataStatement first = data(p, "1,2");
    p.image.datastart = wkvimage::Record::of(uint16_t(first.at + 1));
    read(p, singlevar(1));
    read(p, singlevar(2));
    DataStatement second = data(p, " 3 ");  // executed in passing: no effect
    // Links the first statement to the second, so that the third READ finds its item there once
    // "1,2" is used up.
    link(p, first, second.at);
    read(p, singlevar(3));
    // A marker: if the failing READ below stored anything, the 99 would be gone.
    p.assign(p.single("99"), singlevar(4));
    read(p, singlevar(4));  // nothing left: 1006, nothing stored
    read(p, singlevar(5));  // still nothing
    // An array element target: without an item its subscripts are still read.
    p.emit(join({{isa::opdim, isa::ksingleelem, 0, 0, 1, 0x00, isa::kexprend}, p.integer(3)}));
    // The subscript bytes must be consumed although nothing is stored; otherwise the program would
    // go on in the middle of them.
    read(p, join({ref(isa::ksingleelem, 0), {1}, p.integer(3)}));
    // RESTORE goes back to the first statement, so the next two reads deliver 1 and 2 again.
    restore(p, first.at);
    read(p, singlevar(6));
    read(p, join({ref(isa::ksingleelem, 0), {1}, p.integer(3)}));
    // Copies the element to a plain variable, where the test can look at it.
    p.assign(join({ref(isa::ksingleelem, 0), {1}, p.integer(3)}), singlevar(7));
    run(p);
    EXPECT_EQ(values.runtimedvars[1], 1);
    EXPECT_EQ(values.runtimedvars[2], 2);
    EXPECT_EQ(values.runtimedvars[3], 3);
    EXPECT_EQ(values.runtimedvars[4], 99);
    EXPECT_EQ(values.runtimedvars[0], 1006);
    EXPECT_EQ(values.runtimedvars[6], 1);
    EXPECT_EQ(values.runtimedvars[7], 2);
}

TEST(Read, NoDataLeftStopsTheProgram) {
    Program p;
    // The program has no DATA and no datastart is set, so the very first READ fails with 1006.
    read(p, singlevar(1));
    run(p, 1006);
}

TEST(Read, LongItemsAndABrokenChainStayInsideTheCode) {
    Program p;
    p.trap(5);
    // Longer than the 2048 characters a string keeps. The rest of the item must be skipped with
    // it, or the next READ would not find the 5.
    std::string longitem(3000, 'q');
    DataStatement d = data(p, longitem + ",5");
    p.image.datastart = wkvimage::Record::of(uint16_t(d.at + 1));
    read(p, stringvar(1));
    read(p, singlevar(1));
    p.assign(fn(isa::fnlen, {stringvar(1)}), singlevar(2));
    // A link to the very end of the addressable code, and beyond.
    DataStatement last = data(p, "7");
    link(p, d, last.at);
    // The statement is the operation byte, the "7" and then the zero, hence at + 2. Its link is
    // set by hand to 0xFFFF, the highest offset two bytes can hold.
    size_t zero = last.at + 2;
    p.image.code[zero + 3] = 0xFF;
    p.image.code[zero + 4] = 0xFF;
    read(p, singlevar(3));
    // Follows the link to 0xFFFF and gets an empty item, which reads as 0; the READ after it finds
    // nothing and raises 1006.
    read(p, singlevar(4));
    read(p, singlevar(5));
    run(p);
    EXPECT_EQ(values.runtimedvars[2], 2048);
    EXPECT_EQ(values.runtimedvars[1], 5);
    EXPECT_EQ(values.runtimedvars[3], 7);
    EXPECT_EQ(values.runtimedvars[4], 0);  // the empty item past the end
    EXPECT_EQ(values.runtimedvars[5], 0);
    EXPECT_EQ(values.runtimedvars[0], 1006);
}

}  // namespace
