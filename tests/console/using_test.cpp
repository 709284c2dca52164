// PRINT USING: fields, rounding on the decimal text, commas, overflow,
// literal text and the once-through use of the format.
#include <gtest/gtest.h>

#include "program.h"

using namespace contest;

namespace {

struct Item {
    bool text;
    std::string value;  // single constant text, or the string
};

std::string printusing(const std::string& format, std::initializer_list<Item> items, int* rows = nullptr) {
    program p;
    p.format(p.lit(format));
    size_t k = 0;
    for (const Item& i : items) {
        ++k;
        p.usingitem(i.text ? p.lit(i.value) : p.sng(i.value), k == items.size());
    }
    p.print("|", printsemi);
    RunResult r = p.run();
    EXPECT_EQ(r.exitcode, 0);
    if (rows) *rows = console.currentrow;
    return row(1) + "/" + row(2);
}

TEST(Using, NumericFields) {
    struct Case {
        const char* format;
        const char* value;
        const char* shown;
    } cases[] = {
        {"##.##", "3.14159", " 3.14"},  {"##.##", "-3.14159", "-3.14"}, {"###", "2.7", "  2"},
        {"###", "12345", "123"},        {"#,###", "1234", "1,234"},     {"#,###", "12", "   12"},
        {"##.#", "9.96", "10.0"},       {"##.#", "-9.96", "-10."},      {"#.########", "0.5", "0.50000000"},
        {"##.##", "0.995", " 1.00"},    {"#", "0", "0"},                {"####.#", "-0.04", "  -0.0"},
        {"#,###,###", "1234567", "1,234,567"}, {"##,###", "-1234", "-1,234"}, {"###.", "2.5", "   2"},
    };
    for (const Case& c : cases) EXPECT_EQ(printusing(c.format, {{false, c.value}}), std::string(c.shown) + "/|") << c.format << " " << c.value;
}

TEST(Using, LiteralTextAroundFields) {
    EXPECT_EQ(printusing("### cm", {{false, "5"}}), "  5 cm/|");
    EXPECT_EQ(printusing("(##:##)", {{false, "1"}, {false, "2"}}), "( 1: 2)/|");
    // A format without fields: its text at once, nothing for numbers,
    // strings whole.
    EXPECT_EQ(printusing("none", {{false, "5"}, {true, "abc"}}), "noneabc/|");
    // The format is used once: an item after the last field meets an empty
    // field.
    EXPECT_EQ(printusing("[##]", {{false, "5"}, {false, "6"}, {true, "s"}}), "[ 5]s/|");
    // A string item replaces its field whole.
    EXPECT_EQ(printusing("<##>", {{true, "hello"}}), "<hello>/|");
    // A point or comma that does not follow a number sign is literal text.
    EXPECT_EQ(printusing(".,#", {{false, "7"}}), ".,7/|");
}

TEST(Using, LastItemEndsTheLine) {
    int rows = 0;
    EXPECT_EQ(printusing("##", {{false, "1"}}, &rows), " 1/|");
    EXPECT_EQ(rows, 2);
}

TEST(Using, NonStringFormatActsAsEmpty) {
    program p;
    p.format(p.num(12)).usingitem(p.sng("5"), false).usingitem(p.lit("x"), true);
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(row(1), "x");
}

TEST(Using, ItemWithoutAFormatPrintsNothingForNumbers) {
    program p;
    p.usingitem(p.sng("5"), false).usingitem(p.lit("x"), true);
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(row(1), "x");
    EXPECT_EQ(console.currentrow, 2);
}

TEST(Using, LongFormatKeepsItsFirstBytes) {
    std::string format = std::string(300, 'a') + "##";
    program p;
    p.format(p.lit(format)).usingitem(p.sng("5"), true);
    ASSERT_EQ(p.run().exitcode, 0);
    // 254 bytes of literal text, wrapped over four rows; the field is lost.
    EXPECT_EQ(row(1), std::string(80, 'a'));
    EXPECT_EQ(row(4), std::string(14, 'a'));
    EXPECT_EQ(row(5), "");
}

TEST(Using, WideFieldsStayInsideTheirBuffers) {
    std::string format(250, '#');
    program p;
    p.format(p.lit(format)).usingitem(p.sng("-3.4E38"), true);
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(row(3).substr(0, 10), std::string(10, ' '));
}

}  // namespace
