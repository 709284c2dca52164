// Text output through whole runs: number forms, zones, wrapping with the
// pending wrap, scrolling, control characters, TAB, CSRLIN and POS, LOCATE,
// CLS, the scroll area and COLOR in text mode, read back from the buffers.
#include <gtest/gtest.h>

#include "program.h"

using namespace contest;

namespace {

struct NumberCase {
    const char* what;
    std::string expected;  // row 1 as printed, trailing spaces removed
};

TEST(Output, PrintFormsOfNumbers) {
    // row() drops trailing spaces, so the cursor column is what proves that a number was followed
    // by its space.
    auto check = [](program& p, const std::string& expected, int col) {
        ASSERT_EQ(p.run().exitcode, 0);
        EXPECT_EQ(row(1), expected);
        EXPECT_EQ(console.currentcol, col) << expected;
    };
    // Singles show at most seven significant digits, so 12345678 becomes 1.234568e+07 and
    // 0.99999999 rounds to 1. A number that is not negative has a space where the minus sign would
    // stand.
    struct Single {
        const char* text;
        const char* shown;
    } singles[] = {{"5", " 5"},           {"-2.5", "-2.5"},           {"0.3333333", " 0.3333333"},
                   {"1E8", " 1e+08"},     {"1234567", " 1234567"},    {"12345678", " 1.234568e+07"},
                   {"0.0001", " 0.0001"}, {"0.00001", " 1e-05"},      {"0.99999999", " 1"},
                   {"-1E-20", "-1e-20"},  {"123456.78", " 123456.8"}, {"0", " 0"}};
    for (const Single& s : singles) {
        program p;
        p.print(printsemi, p.sng(s.text));
        // The form ends in one space, so the cursor stands after it.
        check(p, s.shown, int(std::string(s.shown).size()) + 2);
    }
    {
        program p;
        p.c.let(val(p.num(-5)), val(iv(0)));
        p.print(printsemi, iv(0)).print(printsemi, iv(0));
        // Two times three characters, -5 and its space, put the cursor in column 7.
        check(p, "-5 -5", 7);
    }
    {
        program p;
        p.c.let(val(p.lng(123456789)), val(lv(0)));
        p.print(printsemi, lv(0));
        check(p, " 123456789", 12);
    }
    {
        // A long constant prints in the single form.
        program p;
        // The same value printed in full from a variable above. Here the leading space, twelve
        // characters and the trailing space take 14 columns, which leaves the cursor in 15.
        p.print(printsemi, p.lng(123456789));
        check(p, " 1.234568e+08", 15);
    }
}

TEST(Output, CommaMovesToTheNextZone) {
    {
        program p;
        // The first number takes columns 1 to 3 and the comma moves to 15. The second has its own
        // leading space there, so its digit stands in column 16.
        p.print(printcomma, p.num(1)).print(printline, p.num(2));
        ASSERT_EQ(p.run().exitcode, 0);
        EXPECT_EQ(row(1), " 1" + std::string(13, ' ') + "2");
        EXPECT_EQ(console.currentrow, 2);
        EXPECT_EQ(console.currentcol, 1);
    }
    // Zones start every 14 columns: 1, 15, 29, 43, 57 and 71. A cursor already on a zone start
    // stays there, as after 14 characters, and past 71 the comma moves nothing, as after 71 or 75.
    struct Case {
        int before;  // characters before the comma
        int next;    // column of the next item
    } cases[] = {{14, 15}, {15, 29}, {13, 15}, {56, 57}, {70, 71}, {71, 72}, {75, 76}};
    for (const Case& k : cases) {
        program p;
        p.print(std::string(size_t(k.before), 'x'), printcomma).print("Y", printsemi);
        ASSERT_EQ(p.run().exitcode, 0);
        EXPECT_EQ(row(1), std::string(size_t(k.before), 'x') + std::string(size_t(k.next - k.before - 1), ' ') + "Y")
            << k.before;
    }
}

TEST(Output, WrapLeavesThePendingStateAndAbsorbsTheNewLine) {
    program p;
    // Filling column 80 already moves the cursor to row 6. The new line that ends this PRINT is
    // then swallowed, or B would land on row 7.
    p.locate(5, 1).print(std::string(80, 'A')).print("B");
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(row(5), std::string(80, 'A'));
    EXPECT_EQ(row(6), "B");
    EXPECT_EQ(row(7), "");

    // A string that ends exactly in column 80 wraps as well.
    program q;
    // 70 characters from column 11 end exactly in column 80, which leaves the cursor on the next
    // row with pendingscroll at 2.
    q.locate(5, 11).print(std::string(70, 'A'), printsemi);
    ASSERT_EQ(q.run().exitcode, 0);
    EXPECT_EQ(console.currentrow, 6);
    EXPECT_EQ(console.currentcol, 1);
    EXPECT_EQ(console.pendingscroll, 2);

    // One character less does not.
    program r;
    r.locate(5, 11).print(std::string(69, 'A'), printsemi);
    ASSERT_EQ(r.run().exitcode, 0);
    EXPECT_EQ(console.currentrow, 5);
    EXPECT_EQ(console.currentcol, 80);
    EXPECT_EQ(console.pendingscroll, 0);
}

TEST(Output, WrapOnTheLastRowScrollsOnlyWithTheNextCharacter) {
    {
        program p;
        // The marker on row 24 shows whether a scroll has happened: it stays there while the wrap
        // is pending and moves to row 23 once B is printed.
        p.locate(24, 1).print("above", printsemi).locate(25, 1).print(std::string(80, 'A'), printsemi);
        p.store(fn(isa::fncsrlin), 0).store(fn(isa::fnpos, {p.num(0)}), 1);
        ASSERT_EQ(p.run().exitcode, 0);
        EXPECT_EQ(row(24), "above");
        EXPECT_EQ(row(25), std::string(80, 'A'));
        // CSRLIN and POS tell the row below the area.
        EXPECT_EQ(values.runtimedvars[0], 26.0f);
        EXPECT_EQ(values.runtimedvars[1], 1.0f);
    }
    {
        program p;
        p.locate(24, 1).print("above", printsemi).locate(25, 1).print(std::string(80, 'A'), printsemi);
        p.print("B", printsemi);
        ASSERT_EQ(p.run().exitcode, 0);
        EXPECT_EQ(row(23), "above");
        EXPECT_EQ(row(24), std::string(80, 'A'));
        EXPECT_EQ(row(25), "B");
    }
    {
        // The new line is absorbed; the scroll comes with the next output.
        program p;
        // Only one scroll may take place. If the new line were not absorbed, the full row would
        // end up on row 23 instead of 24.
        p.locate(25, 1).print(std::string(80, 'A')).print("B", printsemi);
        ASSERT_EQ(p.run().exitcode, 0);
        EXPECT_EQ(row(24), std::string(80, 'A'));
        EXPECT_EQ(row(25), "B");
    }
}

TEST(Output, ScrollingMovesTextAndColoursUpOneRow) {
    program p;
    // Each of the two new lines on row 25 scrolls once, so yellow goes from row 24 to 22 and last
    // from 25 to 23. The cell colours must travel with the text.
    p.locate(24, 1).color(14, 1).print("yellow", printsemi).color(7, 0);
    p.locate(25, 1).print("last").print("new");
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(row(22), "yellow");
    EXPECT_EQ(row(23), "last");
    EXPECT_EQ(row(24), "new");
    EXPECT_EQ(row(25), "");
    EXPECT_EQ(console.backcolor[22][1], 0x040F);
    EXPECT_EQ(console.backcolor[23][1], 0x0007);
    EXPECT_EQ(console.currentrow, 25);
}

TEST(Output, ScrollingInsideTheScrollArea) {
    program p;
    p.locate(4, 1).print("above").locate(11, 1).print("below");
    // The area covers rows 5 to 10. The new line after L2, on row 10, scrolls once and lifts L1
    // from 9 to 8, while rows 4 and 11 just outside keep their text.
    p.area(1, 5, 80, 10).locate(9, 1).print("L1").print("L2").print("L3", printsemi);
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(row(4), "above");
    EXPECT_EQ(row(8), "L1");
    EXPECT_EQ(row(9), "L2");
    EXPECT_EQ(row(10), "L3");
    EXPECT_EQ(row(11), "below");
    EXPECT_EQ(console.currentrow, 10);
}

TEST(Output, NarrowScrollAreaWrapsToColumnOne) {
    std::string text;
    // The running alphabet makes a lost or shifted character show up in the comparison.
    for (int k = 0; k < 70; ++k) text += char('a' + k % 26);
    program p;
    p.area(10, 5, 20, 10).locate(5, 15).print(text, printsemi);
    ASSERT_EQ(p.run().exitcode, 0);
    // Columns 15 to 20 take 6 characters. Later rows start in column 1, not at the area's column
    // 10, and hold 20 each, so rows 6 to 8 take 60 and row 9 the last 4.
    EXPECT_EQ(row(5), std::string(14, ' ') + text.substr(0, 6));
    EXPECT_EQ(row(6), text.substr(6, 20));
    EXPECT_EQ(row(9), text.substr(66, 4));
    // A string that fits the visible line is drawn as one run and does not
    // wrap at the area's edge.
    program q;
    // Eight characters from column 15 reach column 22, past the area's edge at 20 but inside the
    // visible line, so the cursor ends in 23.
    q.area(10, 5, 20, 10).locate(5, 15).print("abcdefgh", printsemi);
    ASSERT_EQ(q.run().exitcode, 0);
    EXPECT_EQ(row(5), std::string(14, ' ') + "abcdefgh");
    EXPECT_EQ(console.currentcol, 23);
}

TEST(Output, ControlCharacters) {
    // The end position is where the cursor stands after the whole text. Some literals are split in
    // two because a letter such as B would otherwise be read as another digit of the hex escape.
    struct Case {
        std::string text;
        int startrow, startcol;
        int endrow, endcol;
        std::string r5, r6;
    } cases[] = {
        {"A\x1C" "B", 5, 1, 5, 4, "A B", ""},
        {"A\x07" "B", 5, 1, 5, 3, "AB", ""},
        {"\x1D\x1DX", 5, 2, 5, 2, "X", ""},        // 29 stops at the area's first column
        {"\x1E\x1E\x1EX", 6, 1, 5, 2, "X", ""},     // 30 stops at the area's first row
        {"\x1FX", 6, 3, 7, 4, "", ""},              // 31 goes down
        {"ab\x0B" "X", 6, 1, 5, 2, "X", "ab"},      // 11 homes to the area's corner
        {"ab\x0D" "cd", 5, 1, 6, 3, "ab", "cd"},    // 13 is a new line
    };
    for (const Case& k : cases) {
        program p;
        // Rows 5 to 7 form the area, so upward moves stop at row 5. In the case of character 31
        // the X lands on row 7, which is why both compared rows are empty.
        p.area(1, 5, 80, 7).locate(k.startrow, k.startcol).print(k.text, printsemi);
        ASSERT_EQ(p.run().exitcode, 0);
        EXPECT_EQ(row(5), k.r5) << k.text;
        EXPECT_EQ(row(6), k.r6) << k.text;
        EXPECT_EQ(console.currentrow, k.endrow) << k.text;
        EXPECT_EQ(console.currentcol, k.endcol) << k.text;
    }
}

TEST(Output, FormFeedClearsOnlyTheScrollArea) {
    program p;
    p.print("row1").locate(5, 1).print("row5").locate(6, 1).print("row6").locate(8, 1).print("row8");
    // The colour is changed before the clear, so cleared cells are recognised by 0x040F, while row
    // 8, outside the area, keeps 0x0007. The cursor goes to the area's corner from wherever it
    // was.
    p.color(14, 1).area(1, 5, 80, 7).locate(6, 3).print("\x0C", printsemi);
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(row(1), "row1");
    EXPECT_EQ(row(5), "");
    EXPECT_EQ(row(6), "");
    EXPECT_EQ(row(8), "row8");
    EXPECT_EQ(console.backcolor[6][80], 0x040F);
    EXPECT_EQ(console.backcolor[8][80], 0x0007);
    EXPECT_EQ(console.currentrow, 5);
    EXPECT_EQ(console.currentcol, 1);
}

TEST(Output, ZeroByteIsStored) {
    program p;
    // The length is given because the literal would otherwise end at the zero byte. The cells are
    // read directly to tell a stored zero from a space.
    p.print(printsemi, p.lit(std::string("A\0B", 3)));
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(console.backdisplay[1][1], 'A');
    EXPECT_EQ(console.backdisplay[1][2], 0);
    EXPECT_EQ(console.backdisplay[1][3], 'B');
    EXPECT_EQ(console.currentcol, 4);
}

TEST(Output, Tab) {
    // A target left of the cursor is reached on the next row: from column 12, TAB(10) goes to row
    // 2, column 10. Zero, a negative value and the current column leave the cursor in place.
    struct Case {
        long startcol, n;
        int xrow, xcol;
    } cases[] = {{1, 10, 1, 10}, {10, 10, 1, 10}, {12, 10, 2, 10}, {5, 0, 1, 5}, {5, -3, 1, 5}, {1, 1, 1, 1}};
    for (const Case& k : cases) {
        program p;
        p.locate(1, k.startcol).print(printsemi, fn(isa::fntab, {p.num(k.n)})).print("X", printsemi);
        ASSERT_EQ(p.run().exitcode, 0);
        EXPECT_EQ(console.backdisplay[k.xrow][k.xcol], 'X') << k.startcol << " " << k.n;
        EXPECT_EQ(console.currentrow, k.xrow);
        EXPECT_EQ(console.currentcol, k.xcol + 1);
    }
}

TEST(Output, EmptyPrintLeavesTheCursorOneColumnIn) {
    program p;
    // After A the cursor is at row 2, column 1. The empty PRINT moves it to row 3 but to column 2,
    // so B is printed there.
    p.print("A").emptyprint().print("B", printsemi);
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(row(1), "A");
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(row(3), " B");
}

TEST(Output, LocateClampsAndKeepsOmittedValues) {
    // 32001 stands for an omitted argument and keeps the value set by the first LOCATE, row 4 or
    // column 5. Other values are held within 1 to 25 and 1 to 80.
    struct Case {
        long row, col;
        int xrow, xcol;
    } cases[] = {{3, 7, 3, 7}, {30, 90, 25, 80}, {0, -4, 1, 1}, {32001, 9, 4, 9}, {6, 32001, 6, 5}};
    for (const Case& k : cases) {
        program p;
        p.locate(4, 5).locate(k.row, k.col).print("X", printsemi);
        ASSERT_EQ(p.run().exitcode, 0);
        // The X in row 25, column 80 can still be found in its cell, because the wrap it causes is
        // only pending.
        EXPECT_EQ(console.backdisplay[k.xrow][k.xcol], 'X') << k.row << "," << k.col;
    }
}

TEST(Output, LocateEndsThePendingWrap) {
    program p;
    // The full row sets the pending wrap, and LOCATE must drop it, or text at the new position
    // could be preceded by a stale scroll.
    p.print(std::string(80, 'A'), printsemi).locate(10, 10);
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(console.pendingscroll, 0);
}

TEST(Output, ClsClearsTheWholeScreenInTheCurrentColours) {
    program p;
    // The area is set to rows 5 to 10 on purpose: unlike character 12, CLS ignores it, clears rows
    // outside it and puts the cursor at row 1, column 1.
    p.print("one").locate(20, 5).print("two").area(1, 5, 80, 10).color(14, 1).cls();
    ASSERT_EQ(p.run().exitcode, 0);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r), "");
    EXPECT_EQ(console.backcolor[1][1], 0x040F);
    EXPECT_EQ(console.backcolor[25][80], 0x040F);
    EXPECT_EQ(console.currentrow, 1);
    EXPECT_EQ(console.currentcol, 1);
}

TEST(Output, ScrollAreaClampsAndRefusesInvertedAreas) {
    {
        program p;
        // Each bound is clamped on its own, with the arguments in the order left, top, right,
        // bottom.
        p.area(-5, 0, 200, 99);
        ASSERT_EQ(p.run().exitcode, 0);
        EXPECT_EQ(console.imincol, 1);
        EXPECT_EQ(console.iminrow, 1);
        EXPECT_EQ(console.imaxcol, 80);
        EXPECT_EQ(console.imaxrow, 25);
    }
    {
        program p;
        // The second area has its top row 10 below its bottom row 5, so it is refused as a whole
        // and the first one stays in force.
        p.area(1, 3, 80, 20).area(1, 10, 80, 5);
        ASSERT_EQ(p.run().exitcode, 0);
        EXPECT_EQ(console.iminrow, 3);
        EXPECT_EQ(console.imaxrow, 20);
    }
    {
        // The cursor stays where it was; the next new line enters the area.
        program p;
        // x is printed at row 2, column 40, outside the area. The new line then takes the next
        // row, 3, and the area's first column, 10, without jumping to its top row 5.
        p.locate(2, 40).area(10, 5, 70, 12).store(fn(isa::fncsrlin), 0).store(fn(isa::fnpos, {p.num(0)}), 1).print("x").print("y",
                                                                                                        printsemi);
        ASSERT_EQ(p.run().exitcode, 0);
        EXPECT_EQ(values.runtimedvars[0], 2.0f);
        EXPECT_EQ(values.runtimedvars[1], 40.0f);
        EXPECT_EQ(console.backdisplay[3][10], 'y');
    }
}

TEST(Output, ColourBufferInTextMode) {
    // A cell holds the background in the high byte and the foreground in the low one. Foreground
    // 30 gives the same byte as 14 and 23 the same as 7. Background 15 gives the same byte as 7,
    // and a negative foreground counts as 0.
    struct Case {
        long f, b;  // b < 0: COLOR with the foreground only
        uint16_t cell;
    } cases[] = {{14, 1, 0x040F}, {30, 0, 0x000F}, {9, 12, 0x0110}, {2, -1, 0x0402},
                 {-3, 1, 0x0400}, {7, 0, 0x0007}, {15, 7, 0x0713}, {23, 15, 0x0707}};
    for (const Case& k : cases) {
        program p;
        // A is printed before any COLOR to show that cells already on the screen keep their
        // colours. The background 1 set here is what the form with a foreground only must
        // preserve.
        p.print("A", printsemi).color(14, 1);
        if (k.b < 0) p.color(k.f);
        else p.color(k.f, k.b);
        p.print("B", printsemi);
        ASSERT_EQ(p.run().exitcode, 0);
        EXPECT_EQ(console.backcolor[1][1], 0x0007) << k.f;
        EXPECT_EQ(console.backcolor[1][2], k.cell) << k.f << "," << k.b;
    }
}

TEST(Output, MalformedGeometryStaysInsideTheBuffers) {
    // A visible window and a cursor far outside the screen: text is drawn
    // (clipped) but no cell outside the buffers is written.
    wkvimage::Image base;
    base.leftcol = wkvimage::Record::of(0);
    base.rightcol = wkvimage::Record::of(30000);
    base.toprow = wkvimage::Record::of(0);
    base.bottomrow = wkvimage::Record::of(30000);
    program p;
    // The image is replaced before any statement is added, because the statements store their
    // literals and numbers in it.
    p.im = base;
    p.area(1, 1, 32767, 32767).locate(32767, 32767).print(std::string(200, 'Z')).emptyprint().print("\x0C").cls();
    // The empty PRINT's extra column past a scroll area ending in column 80.
    p.area(80, 1, 80, 25).locate(1, 80).emptyprint().print("W", printsemi);
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(console.backdisplay[0][0], 0);
    // Screen cells are counted from 1, so row 0 and column 0 must still hold zeros after all this
    // output.
    for (int c = 0; c <= 80; ++c) EXPECT_EQ(console.backdisplay[0][c], 0);
    for (int r = 0; r <= 25; ++r) EXPECT_EQ(console.backdisplay[r][0], 0);
}

}  // namespace
