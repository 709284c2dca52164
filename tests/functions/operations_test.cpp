// The string and number operations behind the built-in functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

#include "expr/expr.h"
#include "expr/functions.h"
#include "values/values.h"

namespace {

// Runs an operation that takes a string and one number, such as leftstring or rightstring. It
// checks that a zero byte follows the result, then builds the returned string from the length, so
// a wrong length shows up even when the buffer's text looks right.
std::string call(int32_t (*f)(const char*, int32_t, double, char*), const std::string& s, double n) {
    char out[stringbufsize];
    int32_t len = f(s.data(), int32_t(s.size()), n, out);
    EXPECT_EQ(out[len], 0);
    return std::string(out, size_t(len));
}

// One input serves both functions, so each row also shows where their rounding differs.
struct PartCase {
    const char* s;
    double n;
    const char* left;
    const char* right;
};

TEST(StringOperations, LeftAndRight) {
    // For RIGHT$ with 2.5 of 5 bytes, the start is 5 - 2.5 + 1 = 3.5, cut to 3, and the count is
    // cut to 2, which gives "cd" and not the last two bytes. With 4.5 the start is 1.5, cut to 1,
    // and the count 4, hence "abcd".
    const PartCase cases[] = {
        {"abcde", 2, "ab", "de"},
        {"abcde", 5, "abcde", "abcde"},   // n equal to the length
        {"abcde", 9, "abcde", "abcde"},   // beyond it
        {"abcde", 0, "", ""},
        {"abcde", 2.5, "ab", "cd"},       // start and count truncated on their own
        {"abcde", 0.5, "", ""},
        {"abcde", 4.5, "abcd", "abcd"},
        {"abcde", -1, "", ""},            // negative counts: empty
        {"abcde", -1e300, "", ""},
        {"", 3, "", ""},
        {"abcde", NAN, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(call(leftstring, c.s, c.n), c.left) << c.s << " " << c.n;
        EXPECT_EQ(call(rightstring, c.s, c.n), c.right) << c.s << " " << c.n;
    }
}

TEST(StringOperations, Mid) {
    // Start counts from 1, and both numbers are truncated, not rounded: 1.9 and 2.9 act as 1 and
    // 2. A count past the end is cut to what is left, so 10 bytes from position 4 of "hello" give
    // "lo".
    struct {
        const char* s;
        double start, count;
        const char* want;
    } cases[] = {
        {"hello", 2, 32001, "ello"},  // an omitted count takes the rest
        {"hello", 9, 2, ""},
        {"hello", 4, 10, "lo"},
        {"hello", 1, 0, ""},
        {"hello", 2, -3, ""},
        {"hello", 0, 2, "he"},        // starts below 1 read from the first byte
        {"hello", -100, 3, "hel"},
        {"hello", 1.9, 2.9, "he"},
        {"hello", 6, 1, ""},
        {"hello", 5, 1, "o"},
        {"hello", 3e9, 1, ""},
    };
    for (const auto& c : cases) {
        char out[stringbufsize];
        int32_t len = midstring(c.s, int32_t(std::strlen(c.s)), c.start, c.count, out);
        EXPECT_EQ(std::string(out, size_t(len)), c.want) << c.s << " " << c.start << " " << c.count;
    }
}

TEST(StringOperations, Instr) {
    struct {
        double start;
        // These are std::string and not char pointers because one case holds a zero byte, which
        // strlen would take for the end.
        std::string s, t;
        int32_t want;
    } cases[] = {
        {1, "abcabc", "c", 3},
        {4, "abcabc", "c", 6},
        {7, "abc", "", 7},          // the empty pattern gives start, whatever s is
        {1, "", "", 1},
        {1, "abc", "cd", 0},        // a match lies within s
        {4, "abc", "c", 0},         // start beyond the end
        {1, "abcABC", "AB", 4},     // case-sensitive
        {0, "abc", "a", 1},         // starts below 1 search from the first byte
        {-5, "abc", "", 1},
        {1, std::string("a\0b", 3), std::string("\0", 1), 2},  // any byte may be sought
        {2, "aaaa", "aa", 2},
        {3.9, "aaaa", "aa", 3},
    };
    // Positions count from 1 in the whole string, not from the start of the search, and 0 means
    // not found. A match at the start itself counts: "aa" in "aaaa" from 3.9 searches from 3,
    // where the last two bytes just fit.
    for (const auto& c : cases)
        EXPECT_EQ(instring(c.start, c.s.data(), int32_t(c.s.size()), c.t.data(), int32_t(c.t.size())), c.want)
            << c.s << " / " << c.t << " from " << c.start;
}

TEST(StringOperations, UpperCase) {
    char out[stringbufsize];
    // The backquote and the brace are the ASCII neighbours of a and z, so they catch a range that
    // is one too wide. The last two bytes are above 127 and must pass unchanged.
    std::string s = "abz AZ {`}\xe4\x80";
    int32_t len = upperstring(s.data(), int32_t(s.size()), out);
    EXPECT_EQ(std::string(out, size_t(len)), "ABZ AZ {`}\xe4\x80");
    EXPECT_EQ(upperstring("", 0, out), 0);
}

TEST(StringOperations, NumberText) {
    // The kind of the operand, and not its value, picks the conversion. A number that is not below
    // zero gets a leading space in place of a sign. In the "%f" form trailing zeros and a bare
    // point go: 3.14f is slightly above 3.14, prints as 3.140000 and ends as " 3.14". Negative
    // zero gets both the space and the minus sign, as it does not compare below zero.
    struct {
        int kind;
        double x;
        const char* want;
    } cases[] = {
        {kintvar, -5, "-5"},
        {kintconst, 7, " 7"},
        {kintelem, 0, " 0"},
        {ksinglevar, double(2.5f), " 2.5"},
        {ksinglevar, double(3.14f), " 3.14"},
        {ksinglevar, 100, " 100"},
        {ksinglevar, 1000000, " 1000000"},
        {ksinglevar, -0.5, "-0.5"},
        {ksinglevar, 0.0000004, " 0"},       // below half the last decimal
        {kinttemp, 5, " 5"},                 // integer temporaries take the "%f" form
        {klongvar, -100000, "-100000"},
        {ksinglevar, 0.125, " 0.125"},
        {ksinglevar, 1e20, " 100000000000000000000"},
        {ksinglevar, 999999999999999.0, " 999999999999999"},
        {ksinglevar, -1e15, "-1000000000000000"},
        {kintconst, -32768, "-32768"},
        {ksinglevar, -0.0, " -0"},  // as "%f" writes it
    };
    for (const auto& c : cases) {
        char out[stringbufsize];
        int32_t len = numbertext(c.kind, c.x, out);
        EXPECT_EQ(std::string(out, size_t(len)), c.want) << c.x;
        EXPECT_EQ(out[len], 0);
    }
    char out[stringbufsize];
    // This number has 309 digits before the point, the longest kind of text the conversion must
    // fit into the buffer.
    EXPECT_LT(numbertext(ksinglevar, 1.7e308, out), stringbufsize);
}

TEST(StringOperations, RepeatAndSpaces) {
    char out[stringbufsize];
    EXPECT_EQ(repeatstring(3, 'x', out), 3);
    EXPECT_EQ(std::string(out), "xxx");
    EXPECT_EQ(repeatstring(2.9, 'A', out), 2);
    // 5000 fits in 16 bits, so it is not wrapped but capped at 2048 bytes.
    EXPECT_EQ(repeatstring(5000, 'A', out), 2048);
    EXPECT_EQ(repeatstring(-1, 'A', out), 0);
    // 65540 keeps only its low 16 bits, which leaves 4. The wrap comes before the cap; the other
    // way round the result would be 2048.
    EXPECT_EQ(repeatstring(65536 + 4, 'A', out), 4);  // the count is a 16-bit value
    EXPECT_EQ(spacestring(0, out), 0);
    EXPECT_EQ(spacestring(5000, out), 2048);
    EXPECT_EQ(std::string(out), std::string(2048, ' '));
    EXPECT_EQ(spacestring(-3, out), 0);
    EXPECT_EQ(spacestring(2.7, out), 2);
}

TEST(StringOperations, MidStatement) {
    struct {
        const char* target;
        double start, count;
        const char* value;
        // What replacemid returns. It is false when the start lies outside the target, and true
        // for a valid start even if a count of 0 or less leaves the text as it was.
        bool stored;
        const char* want;
    } cases[] = {
        {"hello", 2, 3, "XYZW", true, "hXYZo"},
        {"hello", 2, 3, "X", true, "hXllo"},        // a shorter value replaces its bytes only
        {"hello", 4, 32001, "XYZ", true, "helXY"},  // the length never changes
        {"hello", 5, 9, "XYZ", true, "hellX"},
        {"hello", 6, 1, "X", false, "hello"},       // start just past the end: nothing
        {"hello", 0, 2, "XY", false, "hello"},      // starts below 1 change nothing
        {"hello", 1, -2, "XY", true, "hello"},
        {"hello", 1, 0, "XY", true, "hello"},
        {"", 1, 1, "X", false, ""},
    };
    for (const auto& c : cases) {
        // The operation writes in place, so the literal is copied, with its zero byte, into a
        // writable buffer.
        char target[stringbufsize];
        int32_t len = int32_t(std::strlen(c.target));
        std::memcpy(target, c.target, size_t(len) + 1);
        // The bytes replaced are the least of the count, the value's length and what is left of
        // the target. Start 4 in "hello" with "XYZ" leaves room for 2, so the result is "helXY".
        EXPECT_EQ(replacemid(target, len, c.start, c.count, c.value, int32_t(std::strlen(c.value))), c.stored)
            << c.target << " " << c.start;
        EXPECT_EQ(std::string(target, size_t(len)), c.want) << c.target << " " << c.start;
    }
}

TEST(DecimalText, Values) {
    // The number is the longest valid decimal prefix after leading white space, and 0 if there is
    // none. An exponent without digits is dropped, so "1e+" is 1. Hexadecimal, inf and nan are not
    // read as numbers, which strtod would do. The literal with the zero byte is split in two
    // because "\03" would be a single octal escape.
    struct {
        std::string s;
        double want;
    } cases[] = {
        {"  12.5e1xyz", 125},
        {"abc", 0},
        {"", 0},
        {"-3", -3},
        {"+.5", 0.5},
        {"5.", 5},
        {".", 0},
        {"1e", 1},
        {"1e+", 1},
        {"1E-2", 0.01},
        {"\t\n\v\f\r 7", 7},
        {"1 2", 1},
        {"0x10", 0},
        {"inf", 0},
        {"nan", 0},
        {"1e99999", HUGE_VAL},
        {"1e-99999", 0},
        {"- 1", 0},
        {std::string("12\0" "3", 4), 12},
    };
    for (const auto& c : cases) EXPECT_EQ(decimalvalue(c.s.data(), int32_t(c.s.size())), c.want) << c.s;
    std::string longtext(maxstringlen, '9');
    EXPECT_GT(decimalvalue(longtext.data(), int32_t(longtext.size())), 1e300);
    // An exponent made up of zeros is still 0 however long it is, so the value stays 1.
    std::string longexp = "1e" + std::string(maxstringlen - 2, '0');
    EXPECT_EQ(decimalvalue(longexp.data(), int32_t(longexp.size())), 1);
}

TEST(DecimalText, Longs) {
    // Digits after the point are cut off, not rounded, so "2.9" gives 2. Too large a number wraps:
    // 4294967297 is 2^32 + 1.
    struct {
        const char* s;
        int32_t want;
    } cases[] = {
        {"1E3", 1},  // the long conversion stops at the E
        {"-42", -42},
        {"  +7x", 7},
        {"2.9", 2},
        {"abc", 0},
        {"2147483647", 2147483647},
        {"4294967297", 1},  // the low 32 bits
    };
    for (const auto& c : cases) EXPECT_EQ(decimallong(c.s, int32_t(std::strlen(c.s))), c.want) << c.s;
}

TEST(NumberOperations, IntAndFix) {
    // Results wrap to signed 16 bits: 32768 becomes -32768, and 65537.2 becomes 65537 - 65536 = 1.
    // INT rounds down and FIX towards zero, so -32768.5 splits them: INT reaches -32769, which
    // wraps to 32767, while FIX stays at -32768.
    struct {
        double x, intwant, fixwant;
    } cases[] = {
        {2.5, 2, 2},
        {-2.5, -3, -2},
        {-3, -3, -3},
        {2.9, 2, 2},
        {-2.9, -3, -2},
        {0.99999994, 1, 1},  // the added 0.0000001 carries it over
        {0, 0, 0},
        {32767.5, 32767, 32767},
        {32768, -32768, -32768},
        {-32768.5, 32767, -32768},
        {65537.2, 1, 1},
        {1e30, 0, 0},
        {NAN, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(intpart(c.x), c.intwant) << c.x;
        EXPECT_EQ(fixpart(c.x), c.fixwant) << c.x;
    }
}

TEST(NumberOperations, RandomSequenceFromSeedOne) {
    expression.randomseed = 1;
    // The seed moves first: 1 * 22695477 + 1 = 22695478. Its bits 16 to 30 hold 346, which is
    // divided by 32767 and narrowed to single precision.
    EXPECT_EQ(randomnext(), double(float(346 / 32767.0)));
    EXPECT_EQ(expression.randomseed, 22695478u);
    // The next seeds follow the same recurrence modulo 2^32.
    uint32_t seed = 22695478u;
    for (int i = 0; i < 5; ++i) {
        // The test steps its own copy of the seed; unsigned 32-bit arithmetic gives the modulo
        // without further work.
        seed = seed * 22695477u + 1u;
        EXPECT_EQ(randomnext(), double(float(((seed >> 16) & 0x7FFF) / 32767.0)));
    }
    // The seed is global, so it goes back to 1 for whatever test draws numbers next.
    expression.randomseed = 1;
}

TEST(Clock, SetClockParsesOnlyWellFormedTimes) {
    // Rejected are missing or trailing characters, wrong separators, fields out of range, days the
    // month does not have (2026 is no leap year) and a year before 1900.
    const char* bad[] = {"",
                         "2026-01-01",
                         "2026-01-01 00:00",
                         "2026-01-01 00:00:00 ",
                         "2026-13-01 00:00:00",
                         "2026-02-29 00:00:00",
                         "2026-04-31 00:00:00",
                         "2026-01-01 24:00:00",
                         "2026-01-01 00:60:00",
                         "2026-01-01 00:00:60",
                         "2026/01/01 00:00:00",
                         "2026-01-01T00:00:00",
                         "20x6-01-01 00:00:00",
                         "1899-12-31 23:59:59"};
    // A known time is set first, so the checks after the loop can tell whether a refused value
    // changed it.
    ASSERT_TRUE(setclock("1992-03-04 05:06:07"));
    for (const char* b : bad) EXPECT_FALSE(setclock(b)) << b;
    EXPECT_FALSE(setclock(nullptr));
    clocklayout c = localclock();  // unchanged by the refused values
    EXPECT_EQ(c.year, 1992);
    // Months count from 1 here, unlike tm_mon in the C library.
    EXPECT_EQ(c.month, 3);
    EXPECT_EQ(c.day, 4);
    EXPECT_TRUE(setclock("2024-02-29 12:00:00"));
    EXPECT_EQ(localclock().day, 29);
    resetclock();
}

TEST(Clock, SetTimeRunsOnFromTheGivenLocalTime) {
    ASSERT_TRUE(setclock("1999-12-31 23:59:58"));
    clocklayout c = localclock();
    EXPECT_EQ(c.year, 1999);
    EXPECT_EQ(c.hour, 23);
    EXPECT_EQ(c.minute, 59);
    // 23:59:58 is 86398 seconds after midnight, which leaves the test just under two seconds
    // before the day would change.
    EXPECT_GE(c.secondsofday, 86398.0);
    EXPECT_LT(c.secondsofday, 86400.0);
    // The calendar time is that local time's, in this process's time zone.
    std::tm local{};
    // Years count from 1900 and months from 0 in std::tm, so 99 and 11 mean December 1999.
    local.tm_year = 99;
    local.tm_mon = 11;
    local.tm_mday = 31;
    local.tm_hour = 23;
    local.tm_min = 59;
    local.tm_sec = 58;
    // A negative value lets mktime work out whether daylight saving time applies.
    local.tm_isdst = -1;
    int64_t want = int64_t(std::mktime(&local));
    EXPECT_GE(c.calendartime, want);
    EXPECT_LE(c.calendartime, want + 1);
    resetclock();
}

TEST(Clock, HostClockByDefault) {
    // Drops a time set earlier in the process, so that the host clock is what gets compared.
    resetclock();
    clocklayout c = localclock();
    int64_t now = int64_t(std::time(nullptr));
    // The two clocks are read one after the other, so a second may turn over between them.
    EXPECT_GE(c.calendartime, now - 1);
    EXPECT_LE(c.calendartime, now + 1);
    EXPECT_GE(c.secondsofday, 0.0);
    EXPECT_LT(c.secondsofday, 86401.0);
}

}  // namespace
