// The code generator through the listings it makes: each expression gives
// the instructions, modes and temporaries the evaluator expects, and each
// statement the byte-code statements that carry it out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "basic.h"
#include "support/files.h"

namespace {

TEST_P(Listings, GiveTheExpectedStatements) { EXPECT_EQ(statementlines(GetParam().source), GetParam().listing); }

// A% is ivar 0, B% ivar 1, C% ivar 2 (numbered as they appear); A is fvar 1
// (fvar 0 receives trapped error numbers), B fvar 2.
const ListingCase expressions[] = {
    // Integer mode exactly when both operands are of integer kinds.
    {"A% = B% + 1", "LET { + int t0 ivar 1, int 1 } itemp 0, ivar 0\n"},
    {"A% = B% * C% - 3", "LET { * int t0 ivar 1, ivar 2 | - int t1 itemp 0, int 3 } itemp 1, ivar 0\n"},
    {"A = B + 1", "LET { + float t0 fvar 2, int 1 } ftemp 0, fvar 1\n"},
    {"A = B% + 2.5", "LET { + float t0 ivar 0, single 2.5 } ftemp 0, fvar 1\n"},
    {"A = L& + 1", "LET { + float t0 lvar 0, int 1 } ftemp 0, fvar 1\n"},
    // Division is in floating point even for two integers.
    {"A = B% / C%", "LET { * float t0 ivar 0, single 1 | / float t1 ftemp 0, ivar 1 } ftemp 1, fvar 1\n"},
    {"A = B / 4", "LET { / float t0 fvar 2, int 4 } ftemp 0, fvar 1\n"},
    {"A% = B% \\ C%", "LET { \\ int t0 ivar 1, ivar 2 } itemp 0, ivar 0\n"},
    {"A = B ^ 2", "LET { ^ float t0 fvar 2, int 2 } ftemp 0, fvar 1\n"},
    {"A = 2 ^ 3", "LET { ^ int t0 int 2, int 3 } ftemp 0, fvar 1\n"},
    // Precedence: ^ before unary minus before * before \ before MOD before +.
    {"A = 1 + 2 * 3 ^ 2", "LET { ^ int t0 int 3, int 2 | * float t1 int 2, ftemp 0 | + float t2 int 1, ftemp 1 } ftemp 2, fvar 1\n"},
    {"A = -B ^ 2", "LET { ^ float t0 fvar 2, int 2 | - float t1 int 0, ftemp 0 } ftemp 1, fvar 1\n"},
    {"A% = -B%", "LET { - int t0 int 0, ivar 1 } itemp 0, ivar 0\n"},
    {"A% = -5", "LET int -5, ivar 0\n"},
    {"A% = B% MOD 3 + 1",
     "LET { \\ int t0 ivar 1, int 3 | * int t1 itemp 0, int 3 | - int t2 ivar 1, itemp 1 | + int t3 itemp 2, int 1 } itemp 3, ivar 0\n"},
    // Relations and logic: -1 or 0 in integer temporaries.
    {"A% = B% < 3", "LET { < int t0 ivar 1, int 3 } itemp 0, ivar 0\n"},
    {"A% = B >= 3", "LET { >= float t0 fvar 1, int 3 } itemp 0, ivar 0\n"},
    {"A% = B% AND C% OR 1", "LET { AND int t0 ivar 1, ivar 2 | OR int t1 itemp 0, int 1 } itemp 1, ivar 0\n"},
    {"A% = NOT B%", "LET { - int t0 int -1, ivar 1 } itemp 0, ivar 0\n"},
    {"A% = B% XOR C%",
     "LET { OR int t0 ivar 1, ivar 2 | AND int t1 ivar 1, ivar 2 | - int t2 int -1, itemp 1 | AND int t3 itemp 0, itemp 2 } itemp 3, ivar 0\n"},
    {"A% = B% IMP C%", "LET { - int t0 int -1, ivar 1 | OR int t1 itemp 0, ivar 2 } itemp 1, ivar 0\n"},
    {"A% = B% EQV C%",
     "LET { OR int t0 ivar 1, ivar 2 | AND int t1 ivar 1, ivar 2 | - int t2 int -1, itemp 1 | AND int t3 itemp 0, itemp 2 | - int t4 int -1, itemp 3 } itemp 4, ivar 0\n"},
    // Non-integers are rounded, halves away from zero, where an integer is needed.
    {"A% = B",
     "LET { < float t0 fvar 1, int 0 | > float t1 fvar 1, int 0 | - int t2 itemp 0, itemp 1 | * float t3 itemp 2, single 0.5 | + float t4 fvar 1, ftemp 3 } ftemp 4, ivar 0\n"},
    // Strings: concatenation into string temporaries, equality directly.
    {"A$ = B$ + \"X\" + C$", "LET { + float t0 svar 1, lit \"X\" | + float t1 stemp 0, svar 2 } stemp 1, svar 0\n"},
    {"A% = B$ = \"X\"", "LET { = float t0 svar 0, lit \"X\" } itemp 0, ivar 0\n"},
    // Functions are operands; classic ones made from the runtime's own.
    {"A = LEN(B$) + 1", "LET { + float t0 fn LEN (svar 0), int 1 } ftemp 0, fvar 1\n"},
    {"A$ = MID$(B$, 2)", "LET fn MID$ (svar 1, int 2, int 32001), svar 0\n"},
    {"A$ = LEFT$(B$, N - 1)", "LET { - float t0 fvar 1, int 1 } fn LEFT$ (svar 1, ftemp 0), svar 0\n"},
    {"A% = CINT(B%) + CINT(2.5)",
     "LET { < float t0 single 2.5, int 0 | > float t1 single 2.5, int 0 | - int t2 itemp 0, itemp 1 | * float t3 itemp 2, single 0.5 | "
     "+ float t4 single 2.5, ftemp 3 | \\ float t5 ftemp 4, int 1 | + int t6 ivar 1, itemp 5 } itemp 6, ivar 0\n"},
    {"A = SQR(B)", "LET { ^ float t0 fvar 2, single 0.5 } ftemp 0, fvar 1\n"},
    {"A% = SGN(B%)", "LET { < int t0 ivar 1, int 0 | > int t1 ivar 1, int 0 | - int t2 itemp 0, itemp 1 } itemp 2, ivar 0\n"},
    {"DEF FNT(X) = X * 3\nA = FNT(B + 1)", "LET { + float t0 fvar 2, int 1 | * float t1 ftemp 0, int 3 } ftemp 1, fvar 1\n"},
    // An integer argument of a single-precision parameter is widened first.
    {"DEF FNT(X) = X * 2\nA = FNT(20000)", "LET { + float t0 int 20000, single 0 | * float t1 ftemp 0, int 2 } ftemp 1, fvar 1\n"},
    {"A = ERR", "LET fvar 0, fvar 1\n"},
    // Every kind of operand: constants of the three pools, literals, arrays.
    {"A& = 100000& + L&(2) * 1.5",
     "DIM larr 0 (int 10)\nLET { * float t0 larr 0 (int 2), single 1.5 | + float t1 long 100000, ftemp 0 | < float t2 ftemp 1, int 0 | "
     "> float t3 ftemp 1, int 0 | - int t4 itemp 2, itemp 3 | * float t5 itemp 4, single 0.5 | + float t6 ftemp 1, ftemp 5 } ftemp 6, "
     "lvar 0\n"},
    // Whole numbers are stored without rounding.
    {"A& = B& * 2 + LEN(S$)", "LET { * float t0 lvar 1, int 2 | + float t1 ftemp 0, fn LEN (svar 0) } ftemp 1, lvar 0\n"},
    // INT and FIX of a non-integer go past 16 bits: rounded to a whole number
    // through 1.5 * 2^52, then corrected where that went past the value.
    {"A% = INT(B / 2)", "LET { / float t0 fvar 1, int 2 | + float t1 ftemp 0, single 6.7553994e+15 | - float t2 ftemp 1, "
                        "single 6.7553994e+15 | > float t3 ftemp 2, ftemp 0 | + float t4 ftemp 2, itemp 3 } ftemp 4, ivar 0\n"},
    {"A% = INT(B%) + FIX(7)", "LET { + int t0 ivar 1, int 7 } itemp 0, ivar 0\n"},
    {"A& = 7%", "LET int 7, lvar 0\n"},
    {"DIM S$(3): S$(I%) = S$(I% + 1) + \"!\"",
     "DIM sarr 0 (int 3)\nLET { + int t0 ivar 0, int 1 | + float t1 sarr 0 (itemp 0), lit \"!\" } stemp 1, sarr 0 (ivar 0)\n"},
    {"DIM N%(5): A% = N%(1) + N%(2)", "DIM iarr 0 (int 5)\nLET { + int t0 iarr 0 (int 1), iarr 0 (int 2) } itemp 0, ivar 0\n"},
    {"A% = \"X\" <> B$", "LET { <> float t0 lit \"X\", svar 0 } itemp 0, ivar 0\n"},
    {"A = 1E-5 + .5", "LET { + float t0 single 1e-05, single 0.5 } ftemp 0, fvar 1\n"},
    {"A(I%, 2) = 1", "DIM farr 0 (int 10, int 10)\nLET int 1, farr 0 (ivar 0, int 2)\n"},
};
INSTANTIATE_TEST_SUITE_P(Expressions, Listings, testing::ValuesIn(expressions));

const ListingCase statements[] = {
    {"PRINT", "PRINT lit \"\"\n"},
    {"PRINT A; B$, TAB(5); SPC(2); 7", "PRINTSEMI fvar 1\nPRINTCOMMA svar 0\nPRINTSEMI fn TAB (int 5)\nPRINTSEMI fn SPACE$ (int 2)\nPRINT int 7\n"},
    {"? \"X\";", "PRINTSEMI lit \"X\"\n"},
    {"LPRINT \"X\"", "PRINTERON\nPRINT lit \"X\"\nPRINTEROFF\n"},
    {"PRINT USING \"##.#\"; A; B", "USING lit \"##.#\"\nUSINGITEM fvar 1\nUSINGEND fvar 2\n"},
    {"INPUT A, B$", "PRINTSEMI lit \"? \"\nINPUTSEMI fvar 1\nINPUT svar 0\n"},
    {"INPUT \"Age\"; A", "PRINTSEMI lit \"Age? \"\nINPUT fvar 1\n"},
    {"LINE INPUT \"Name: \"; N$", "PRINTSEMI lit \"Name: \"\nINPUT svar 0\n"},
    {"10 IF A THEN 10 ELSE PRINT 1",
     "L10:\nIF { <> float t0 fvar 1, int 0 } itemp 0, _1\nGOTO L10\nGOTO _2\n_1:\nPRINT int 1\n_2:\n"},
    {"FORI=1TO10STEP2:NEXT", "FOR int 1, int 10, int 2, fvar 1, _1\nNEXT\n_1:\n"},
    // Crunched keywords where the classic reading makes sense; names elsewhere.
    {"10 IFA=1THENPRINTA ELSE10",
     "L10:\nIF { = float t0 fvar 1, int 1 } itemp 0, _1\nPRINT fvar 1\nGOTO _2\n_1:\nGOTO L10\n_2:\n"},
    {"IFA$=\"Y\"THENGOSUB20\n20 RETURN", "IF { = float t0 svar 0, lit \"Y\" } itemp 0, _1\nGOSUB L20\n_1:\nL20:\nRETURN\n"},
    {"TOTAL = 1: INTEREST = TOTAL * 2: ORDER = 3: REMAINDER = 4: ENDING = NOTE",
     "LET int 1, fvar 1\nLET { * float t0 fvar 1, int 2 } ftemp 0, fvar 2\nLET int 3, fvar 3\nLET int 4, fvar 4\n"
     "LET fvar 6, fvar 5\n"},
    {"FOR I = 1 TO 2: FOR J = 1 TO 2: NEXT J, I",
     "FOR int 1, int 2, int 1, fvar 1, _1\nFOR int 1, int 2, int 1, fvar 2, _2\nNEXT\n_2:\nNEXT\n_1:\n"},
    {"WHILE A < 3: A = A + 1: WEND",
     "_1:\nIF { < float t0 fvar 1, int 3 } itemp 0, _2\nLET { + float t0 fvar 1, int 1 } ftemp 0, fvar 1\nGOTO _1\n_2:\n"},
    {"DO UNTIL A: LOOP WHILE B",
     "_1:\nIF { <> float t0 fvar 1, int 0 | = int t1 itemp 0, int 0 } itemp 1, _2\nIF { <> float t0 fvar 2, int 0 | = int t1 itemp 0, int 0 } itemp 1, _1\n_2:\n"},
    {"ON N% GOTO 10, 20\n10 END\n20 END",
     "LET ivar 0, ivar 1\nIF { = int t0 ivar 1, int 1 } itemp 0, _2\nGOTO L10\n_2:\nIF { = int t0 ivar 1, int 2 } itemp 0, _3\nGOTO L20\n_3:\n_1:\nL10:\nEND\nL20:\nEND\n"},
    {"SELECT CASE N%\nCASE 1, 3 TO 5\nPRINT 1\nCASE IS > 9\nPRINT 2\nCASE ELSE\nPRINT 3\nEND SELECT",
     "LET ivar 0, ivar 1\n"
     "IF { = int t0 ivar 1, int 1 | >= int t1 ivar 1, int 3 | <= int t2 ivar 1, int 5 | AND int t3 itemp 1, itemp 2 | OR int t4 itemp 0, itemp 3 } itemp 4, _2\n"
     "PRINT int 1\nGOTO _1\n_2:\nIF { > int t0 ivar 1, int 9 } itemp 0, _3\nPRINT int 2\nGOTO _1\n_3:\nPRINT int 3\n_1:\n"},
    {"IF A THEN\nPRINT 1\nELSEIF B THEN\nPRINT 2\nELSE\nPRINT 3\nEND IF",
     "IF { <> float t0 fvar 1, int 0 } itemp 0, _1\nPRINT int 1\nGOTO _2\n_1:\n"
     "IF { <> float t0 fvar 2, int 0 } itemp 0, _3\nPRINT int 2\nGOTO _2\n_3:\nPRINT int 3\n_2:\n"},
    {"DIM A(10), B$(2, 3)", "DIM farr 0 (int 10)\nDIM sarr 1 (int 2, int 3)\n"},
    {"10 DATA 1, \"A,B\"\nREAD X, Y$\nRESTORE 10", "L10:\n_1:\nDATA \"1,\\\"A,B\\\"\"\nREAD fvar 1\nREAD svar 0\nRESTORE _1\n"},
    {"SWAP A, B", "LET fvar 1, fvar 3\nLET fvar 2, fvar 1\nLET fvar 3, fvar 2\n"},
    {"MID$(A$, 2, 1) = \"X\"", "LET lit \"X\", fn MID$ (svar 0, int 2, int 1)\n"},
    {"LOCATE 5, , 0: COLOR 14, 1: CLS: BEEP", "LOCATE int 5, int 32001, int 0\nCOLOR int 14, int 1\nCLS\nBEEP\n"},
    {"ON ERROR RESUME NEXT: ON ERROR GOTO 0", "TRAPLEVEL int 5\nTRAPLEVEL int 7\n"},
    {"DEFINT A-C: A = 1: D = 2", "LET int 1, ivar 0\nLET int 2, fvar 1\n"},
    // A call: the argument into the parameter, GOSUB, the variable written
    // back; in parentheses a copy. The body follows the main program.
    {"SUB Inc (x%)\n  x% = x% + 1\nEND SUB\nInc a%\nInc (a%)",
     "LET ivar 1, ivar 0\nGOSUB _P1\nLET ivar 0, ivar 1\nLET ivar 1, ivar 0\nGOSUB _P1\nEND\n_P1:\n"
     "LET { + int t0 ivar 0, int 1 } itemp 0, ivar 0\n_X1:\nRETURN\n"},
    // A FUNCTION's locals start at 0 at each call; its value is copied out.
    {"FUNCTION F%\n  n% = n% + 1: F% = n%\nEND FUNCTION\nPRINT F%",
     "GOSUB _P1\nLET ivar 0, ivar 1\nPRINT ivar 1\nEND\n_P1:\nLET int 0, ivar 0\nLET int 0, ivar 2\n"
     "LET { + int t0 ivar 2, int 1 } itemp 0, ivar 2\nLET ivar 2, ivar 0\n_X1:\nRETURN\n"},
    {"CONST N = 2 * 3, T$ = \"a\" + \"b\": PRINT N; T$", "PRINTSEMI int 6\nPRINT lit \"ab\"\n"},
    {"DIM A(-2 TO 2) AS INTEGER: A(0) = 1",
     "LET int -2, ivar 0\nLET int 2, ivar 1\nDIM iarr 0 ({ - int t0 int 2, ivar 0 } itemp 0)\n"
     "LET int 1, { - int t0 int 0, ivar 0 } iarr 0 (itemp 0)\n"},
};
INSTANTIATE_TEST_SUITE_P(Statements, Listings, testing::ValuesIn(statements));

TEST(Strings, OrderingComparesBytesThroughTheSubroutine) {
    std::string l = listingof("IF A$ < B$ THEN PRINT 1");
    EXPECT_NE(l.find("LET svar 0, svar 2\n    LET svar 1, svar 3\n    GOSUB _strcompare\n    LET ivar 0, ivar 1\n"
                     "    IF { < int t0 ivar 1, int 0 } itemp 0, _1\n"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("_strcompare:"), std::string::npos);
    // The classic order: a prefix first, then byte by byte, whatever the lengths.
    BasicRun r = runbasic(
        "PRINT \"B\" > \"AA\"; \"AB\" < \"ABC\"; \"ABC\" < \"ABD\"; \"b\" > \"B\"; \"\" < \"A\"; \"X\" <= \"X\"; \"X\" >= \"Y\"");
    EXPECT_EQ(rowsof(r.screen), std::vector<std::string>{"-1 -1 -1 -1 -1 -1  0"});
}

TEST(Runs, CompiledProgramsShowTheirResults) {
    BasicRun r = runbasic(
        "DEFINT I\n"
        "FOR I = 1 TO 3: PRINT I * 100;: NEXT: PRINT\n"
        "A$ = \"hello\": MID$(A$, 1, 1) = \"J\": PRINT A$; LEN(A$); UCASE$(A$)\n"
        "PRINT 200 * 200; 7 / 2; 2 ^ -1; -7 \\ 2; 7 MOD -3; 5 XOR 3\n"
        "INPUT \"X, Y\"; X, Y: PRINT X + Y\n"
        "DO: K = K + 1: LOOP UNTIL K = 4: PRINT K\n",
        {"3,4"});
    EXPECT_EQ(rowsof(r.screen), (std::vector<std::string>{" 100  200  300", "Jello 5 JELLO",
                                                          "-25536  3.5  0.5 -3  1  6", "X, Y? 3,4", " 7", " 4"}));
}

}  // namespace

namespace {

TEST(Runs, ModernProgramsWithLabelsAndBlocks) {
    BasicRun r = runbasic(
        "' lower case, labels, blocks\n"
        "defint a-z\n"
        "total& = 0: n = 0\n"
        "do\n"
        "    input \"score\"; s\n"
        "    if s < 0 then exit do\n"
        "    select case s\n"
        "    case is >= 90: grade$ = \"A\"\n"
        "    case 70 to 89: grade$ = \"B\"\n"
        "    case else: grade$ = \"C\"\n"
        "    end select\n"
        "    n = n + 1: total& = total& + s\n"
        "    gosub report\n"
        "loop\n"
        "if n = 0 then\n"
        "    print \"none\"\n"
        "elseif n = 1 then\n"
        "    print \"one\"\n"
        "else\n"
        "    print n; \"scores, mean\"; total& / n\n"
        "end if\n"
        "end\n"
        "report:\n"
        "    print \"grade \"; grade$\n"
        "    return\n",
        {"95", "72", "40", "-1"});
    EXPECT_EQ(rowsof(r.screen), (std::vector<std::string>{"score? 95", "grade A", "score? 72", "grade B", "score? 40",
                                                          "grade C", "score? -1", " 3 scores, mean 69"}));
}

}  // namespace

namespace {

// LOG and EXP are derived from the power operator in double arithmetic; the
// single-precision values they give agree with C's logf and expf across the
// range to the seven digits PRINT shows (a relative difference of at most
// 1e-6, the printed value's own rounding included).
TEST(Derived, LogAndExpAgreeWithTheCLibrary) {
    std::vector<float> logs, exps;
    for (int e = -30; e <= 30; e += 3)
        for (float m : {1.0f, 1.7f, 3.3f, 7.9f}) logs.push_back(m * std::pow(10.0f, float(e)));
    for (float x : {0.9f, 0.99f, 0.999f, 0.9999f, 1.0001f, 1.001f, 1.01f, 1.1f, 1.5f, 2.0f}) logs.push_back(x);
    for (float x = -80; x <= 80; x += 3.7f) exps.push_back(x);
    for (float x : {-1e-4f, 1e-4f, 0.5f, -0.5f, 1.0f}) exps.push_back(x);
    auto text = [](float x) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.9g", double(x));
        return std::string(buf);
    };
    std::string source;
    for (float x : logs) source += "PRINT LOG(" + text(x) + ")\n";
    for (float x : exps) source += "PRINT EXP(" + text(x) + ")\n";
    // Far more lines than the screen holds: the values go to a file.
    for (std::size_t i = 0; i + 1 < source.size(); ++i)
        if (source.compare(i, 6, "PRINT ") == 0) source.replace(i, 6, "PRINT #1, ");
    source = "OPEN \"OUT.TXT\" FOR OUTPUT AS #1\n" + source + "CLOSE\n";
    std::string dir = tempdir("derived"), cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
    runbasic(source);
    std::filesystem::current_path(cwd);
    std::vector<std::string> got = linesof(readtext(dir + "/OUT.TXT"));
    if (!got.empty() && got.back() == "\x1A") got.pop_back();  // the end-of-file mark CLOSE writes
    ASSERT_EQ(got.size(), logs.size() + exps.size()) << readtext(dir + "/OUT.TXT");
    double worst = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        double want = i < logs.size() ? double(std::log(logs[i])) : double(std::exp(exps[i - logs.size()]));
        double value = std::strtod(got[i].c_str(), nullptr);
        double diff = std::fabs(value - want) / std::max(std::fabs(want), 1e-30);
        if (std::fabs(want) < 1e-6) diff = std::fabs(value - want);  // LOG near 1: absolute
        worst = std::max(worst, diff);
        EXPECT_LE(diff, 1e-6) << (i < logs.size() ? "LOG(" : "EXP(") << (i < logs.size() ? logs[i] : exps[i - logs.size()])
                              << ") printed " << got[i] << ", the C library gives " << want;
    }
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.2g", worst);
    RecordProperty("worst_relative_difference", figure);
}

// A single-precision zero with its sign bit set is not below zero: PRINT,
// PRINT # and STR$ give it the leading space of a value that is not
// negative, as they give every other zero.
TEST(Runs, NegativeZeroPrintsWithTheSpaceOfZero) {
    std::string file = tempdir("negzero") + "/Z.TXT";
    BasicRun r = runbasic(
        "Z! = 0: PRINT Z! * -1; STR$(Z! * -1); -Z!; Z!\n"
        "OPEN \"" + file + "\" FOR OUTPUT AS #1: PRINT #1, Z! * -1: WRITE #1, Z! * -1: CLOSE #1\n"
        "OPEN \"" + file + "\" FOR INPUT AS #1: LINE INPUT #1, A$: LINE INPUT #1, B$: PRINT \"[\"; A$; \"][\"; B$; \"]\"\n");
    EXPECT_EQ(rowsof(r.screen), (std::vector<std::string>{" -0  -0 0  0", "[ -0 ][-0]"}));
}

}  // namespace
