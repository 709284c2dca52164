// Compile errors: each is reported at its line and column, every error of
// the source in one run, and a program with errors gives no listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "basic.h"
#include "kvbasic/compiler.h"
#include "listing/kvasm.h"
#include "support/files.h"

namespace {

// One row of the table: a whole BASIC source and one message it must give. The message is held
// exactly as the tool words it, so the place, the "warning: " mark and the text are all part of
// what is tested.
struct Case {
    const char* source;
    const char* diagnostic;  // one of its diagnostics, "LINE:COLUMN: message"
};

// GoogleTest finds this overload through the namespace of Case and uses it to show the parameter.
// Without it the struct would be printed as raw bytes, which are two pointers and say nothing
// about the row.
void PrintTo(const Case& c, std::ostream* os) { *os << shortname(c.source); }

class Errors : public testing::TestWithParam<Case> {};

// The diagnostic is searched as a whole string in the list, so a wrong column or an error turned
// into a warning fails. Further diagnostics of the same source are not looked at; a row that must
// prove there are no others belongs in a test that compares the full list.
TEST_P(Errors, AreReportedWhereTheyAre) {
    std::vector<std::string> d = diagnosticsof(GetParam().source);
    EXPECT_NE(std::find(d.begin(), d.end(), GetParam().diagnostic), d.end())
        << GetParam().source << "\n" << testing::PrintToString(d);
}

// Columns count from 1, and a missing operand is placed one past the text: "PRINT 1 +" has 9
// characters, so its error stands at 1:10. Several mistakes are errors in an unnumbered line but
// warnings in a numbered one, hence pairs such as "GOTO 20" at 1:6 and "10 GOTO 20" at 1:9. A line
// number does not soften everything: SOUND stays an error. Names come back in capitals, so "there"
// is reported as THERE.
const Case errors[] = {
    {"GOTO 20", "1:6: line 20 does not exist"},
    {"10 GOTO 20", "1:9: warning: line 20 does not exist (the jump stops the program with the classic error Undefined line number)"},
    {"10 A$ = 1", "1:9: warning: type mismatch in the assignment (compiled as a stop with the classic error Type mismatch)"},
    {"10 PRINT (", "1:11: warning: expected an expression at the end of the line (compiled as a stop with the classic error Missing operand)"},
    {"10 SOUND 440, 2", "1:4: the statement SOUND is not available in this runtime"},
    {"GOSUB there", "1:7: label THERE is not defined"},
    {"PRINT 1 +", "1:10: expected an expression at the end of the line"},
    {"A$ = 1", "1:6: type mismatch in the assignment"},
    {"A = \"X\" * 2", "1:9: type mismatch: a string and a number in one operation"},
    {"A$ = \"X\" - \"Y\"", "1:10: type mismatch: - does not work on strings"},
    {"A = LEN(5)", "1:9: type mismatch: a string is needed here, not a number"},
    {"A = LEFT$(\"X\")", "1:5: LEFT$ takes 2 arguments, not 1"},
    {"A = PEEK(255)", "1:5: the function PEEK is not available in this runtime"},
    {"'$RND: RUNTIME\nA = RND(-1)", "2:5: RND takes no argument or a positive constant (the next number)"},
    {"'$RND: OTHER", "1:1: $RND takes RUNTIME or CLASSIC"},
    {"A = TAB(3)", "1:5: TAB can only be used in PRINT"},
    {"NEXT", "1:5: NEXT without FOR"},
    {"FOR I = 1 TO 2: NEXT J", "1:22: NEXT J does not match its FOR"},
    {"FOR I = 1 TO 2", "1:5: FOR without NEXT"},
    {"WHILE 1", "1:1: WHILE without WEND"},
    {"WEND", "1:1: WEND without WHILE"},
    {"DO", "1:3: DO without LOOP"},
    {"LOOP", "1:5: LOOP without DO"},
    {"IF 1 THEN\nPRINT", "1:4: block IF without END IF"},
    {"END IF", "1:5: END IF without IF"},
    {"ELSE", "1:1: ELSE without a block IF"},
    {"CASE 1", "1:1: CASE without SELECT CASE"},
    {"SELECT CASE 1\nCASE ELSE\nCASE 2", "3:1: CASE after CASE ELSE"},
    {"EXIT FOR", "1:1: EXIT outside such a loop"},
    {"A = B(1) + B(1, 2)", "1:12: wrong number of subscripts for B (1 expected)"},
    {"10 PRINT\n10 PRINT", "2:1: warning: line number 10 used twice: this line replaces line 1, as in classic BASIC"},
    {"PRINT FREEFILE", "1:7: the function FREEFILE is not available in this runtime"},
    {"DIM A(5): PRINT ENVIRON$(\"PATH\")", "1:17: the function ENVIRON$ is not available in this runtime"},
    {"PRINT COMMAND$", "1:7: the function COMMAND$ is not available in this runtime"},
    {"X = LPOS(0) + VARPTR(A)", "1:5: the function LPOS is not available in this runtime"},
    {"CALLS X", "1:1: the statement CALLS is not available in this runtime"},
    // Procedures and declarations.
    {"CALL Nope", "1:1: SUB NOPE is not defined"},
    {"SUB A\nPRINT", "1:1: SUB A without END SUB"},
    {"SUB A\nEND FUNCTION", "2:5: END FUNCTION ends the SUB A"},
    {"SUB S\nSUB T\nEND SUB", "2:1: a SUB or FUNCTION cannot stand inside another"},
    {"END SUB", "1:1: END SUB without SUB"},
    {"EXIT FUNCTION", "1:1: EXIT FUNCTION outside a FUNCTION"},
    {"DECLARE SUB A (x)\nSUB A (x, y)\nEND SUB",
     "1:1: DECLARE SUB A does not match its definition on line 2 (parameter count or types differ)"},
    {"DECLARE FUNCTION F ()", "1:1: DECLARE FUNCTION F has no FUNCTION F"},
    {"SUB A (x%)\nEND SUB\nA 1, 2", "3:1: SUB A takes 1 argument, not 2"},
    {"SUB A (x%)\nEND SUB\ny! = 1\nA y!",
     "4:3: parameter type mismatch: ! variable passed to X% (put it in parentheses to pass a copy)"},
    {"SUB A (t())\nEND SUB\nA 5", "3:3: parameter T of A needs an array, written NAME()"},
    {"FUNCTION F\nEND FUNCTION\nF = 1", "3:1: F is a FUNCTION: only its own body assigns its value"},
    {"SUB S\nGOTO 10\nEND SUB\n10 PRINT", "2:6: line 10 does not exist"},
    {"STATIC A", "1:1: STATIC belongs inside a SUB or FUNCTION"},
    {"SHARED A", "1:1: SHARED belongs inside a SUB or FUNCTION; use DIM SHARED here"},
    {"CONST X = A + 1", "1:11: CONST needs a constant value: numbers, strings, operators and other constants"},
    {"CONST X = 1\nX = 2", "2:1: X is a constant"},
    {"CONST N% = 40000", "1:7: the constant N is out of the integer range"},
    {"TYPE Point\nx AS INTEGER\nEND TYPE",
     "1:1: user-defined TYPE records are not available: keep each field in an array of its own"},
    {"DIM p AS Point",
     "1:10: unknown type POINT: user-defined TYPE records are not available (keep each field in an array of its own)"},
    {"DIM s AS STRING * 10", "1:17: fixed-length strings (STRING * n) are not available; use a plain STRING"},
    {"DIM A(5): DIM A(-1 TO 5)", "1:15: the lower bound of A must be set by its first DIM, before any use"},
    {"DIM A(5): PRINT UBOUND(A, 2)", "1:24: A has only 1 dimensions"},
    {"SCREEN 13", "1:8: SCREEN 13 is not available: the screen modes are 0, 2, 8, 9, 12 and 1000"},
    {"SCREEN 1E20", "1:8: SCREEN 1E20 is not available: the screen modes are 0, 2, 8, 9, 12 and 1000"},
    {"10 GOTO 1E20", "1:9: warning: expected a line number or a label, found 1E20 (compiled as a stop with the classic error Syntax error)"},
    {"WIDTH 40", "1:1: warning: WIDTH 40 has no effect: the screen has 80 columns"},
    {"X:\nX:", "2:1: label X defined twice"},
    {"ON ERROR GOTO 100", "1:15: line 100 does not exist"},
    {"RETURN 10", "1:8: RETURN to a line is not available; use GOTO after RETURN"},
    {"A = 1E40", "1:5: number out of the single-precision range"},
    {"A% = 40000%", "1:6: integer constant 40000 out of range"},
    {"A = FNX(1)", "1:7: FNX is not defined"},
    {"IF A THEN 1111111111111111111111", "1:11: line number 1111111111111111111111 is out of range (0 to 65529)"},
    {"RESTORE 70000", "1:9: line number 70000 is out of range (0 to 65529)"},
    {"DEF FNX(A) = A\nB = FNX(1, 2)", "2:7: FNX takes 1 arguments"},
    {"DEF FNR(A) = FNR(A)", "1:16: FNR calls itself (directly or through other FN functions)"},
    {"DEF FNA(X) = FNB(X) + 1\nDEF FNB(X) = FNA(X) * 2", "1:16: FNA calls itself (directly or through other FN functions)"},
    {"PRINT 1 2 @", "1:11: unexpected character '@'"},
    {"WRITE 1 2", "1:9: expected ',' or the end of the statement, found 2"},
    {"PRINT 1.5#", "1:7: warning: double precision is not available: 1.5# is single precision"},
    {"SWAP A, B$", "1:1: type mismatch: SWAP needs two variables of one type"},
    {"INPUT \"X\" A", "1:11: expected ';' or ',' after the prompt, found A"},
    {"LINE INPUT A", "1:13: LINE INPUT needs a string variable"},
    {"DEFINT Z-A", "1:8: letter range runs backwards"},
    {"OPEN \"F\" FOR UPDATE AS 1", "1:14: unknown file mode UPDATE"},
    {"70000 PRINT", "1:1: line number 70000 is out of range (0 to 65529)"},
    {"FORMAT = 1", "1:11: expected TO at the end of the line"},
    {"POKE 1, 2", "1:1: the statement POKE is not available in this runtime"},
    {"WIDTH \"LPT1:\", 40", "1:1: the statement WIDTH is not available in this runtime"},
    {"KEY OFF: WIDTH 80", "1:1: warning: KEY ON and KEY OFF have no effect: there is no function-key line"},
    {"GOTO", "1:5: expected a line number or a label at the end of the line"},
    {"PRINT 1: 2", "1:10: expected a statement, found 2"},
    {"PRINT 1 ELSE", "1:9: expected an expression, found ELSE"},
    {"A = B()", "1:5: subscripts expected after B"},
    {"A = FN 3", "1:8: expected a function name after FN"},
    {"MID$(A, 1) = \"X\"", "1:1: MID$ needs a string variable"},
    {"READ 5", "1:6: expected a variable, found 5"},
    {"FOR A(1) = 1 TO 2", "1:5: FOR needs a simple numeric variable, found A"},
    {"FOR A$ = 1 TO 2", "1:5: FOR needs a numeric variable"},
    {"CHAIN \"A\", 1", "1:12: CHAIN with a line number is not available: the chained program starts at its beginning"},
    {"CHAIN \"A\", , ALL", "1:14: CHAIN ... ALL is not available: name the variables the programs share in COMMON"},
    {"CHAIN \"A\", , X", "1:14: CHAIN takes only the program's file name"},
    {"EXIT SUB", "1:1: EXIT SUB outside a SUB"},
    {"ON A PRINT", "1:6: expected GOTO or GOSUB, found PRINT"},
    {"REDIM A", "1:7: REDIM needs the array's bounds in parentheses"},
    {"DEFINT 1", "1:8: expected a letter, found 1"},
    {"DEF A = 1", "1:5: expected FN after DEF, found A"},
    {"DEF FNA(1) = 1", "1:9: expected a parameter name, found 1"},
    {"OPEN \"F\" FOR INPUT ACCESS WRITE AS 1", "1:27: warning: ACCESS WRITE is not enforced: the file mode decides what the program may do"},
    {"OPEN \"F\" FOR INPUT ACCESS APPEND AS 1", "1:27: expected READ, WRITE or READ WRITE after ACCESS, found APPEND"},
    {"OPEN \"F\" FOR INPUT LOCK READ WRITE AS 1", "1:20: warning: LOCK has no effect: this runtime does not lock files"},
    {"PSET STEP (1, 2)", "1:1: PSET STEP is not available"},
    {"LINE (1, 2)-(3, 4), 1, X", "1:24: expected B or BF, found X"},
    {"DIM A$(5): GET (1, 1)-(2, 2), A$", "1:31: GET and PUT need an integer or single array"},
    {"PUT (1, 1), Q%", "1:13: the array Q needs its DIM first"},
    {"DIM Q%(9): PUT (1, 1), Q%, FLIP", "1:28: expected PSET, PRESET, AND, OR or XOR"},
    {"GET #1, 2, A", "1:13: GET needs a string variable"},
    {"FIELD #1, 5 AS A", "1:17: FIELD needs string variables"},
    {"LSET A = \"X\"", "1:8: LSET needs a string variable"},
    {"BUTTON 1, \"X\"", "1:1: BUTTON takes 7 to 9 values: code, label, type, x, y, width, height [, foreground, background]"},
    {"MENU", "1:1: MENU takes 1 to 6 titles"},
    {"MOUSE OFF", "1:7: expected MOUSE ON, found OFF"},
    {"LOCATE 1, 2, 3, 4", "1:17: LOCATE takes a row, a column and the cursor switch"},
    {"'$TEXTAREA: 1, 2", "1:1: $TEXTAREA needs four numbers: first column, first row, last column, last row"},
    {"'$TEXTAREA: 1, 1, 90, 25", "1:1: $TEXTAREA outside columns 1 to 80 and rows 1 to 25"},
    {"'$TEXTAREA: 10, 1, 5, 25", "1:1: $TEXTAREA with a first column or row after the last"},
    {"'$TITLE: \"A title of more than thirty letters\"", "1:1: warning: title longer than 30 characters is cut"},
    {"'$FROB", "1:1: warning: unknown metacommand $FROB ignored"},
    {"A = &H", "1:5: digits expected after &H"},
    {"A = &H12345", "1:5: hexadecimal or octal number out of the integer range"},
    {"PRINT # 1, USING \"#\"; 1", "1:18: PRINT # USING is not available"},
    {"PRINT #1, TAB(3)", "1:17: TAB is not available in PRINT #"},
    {"PRINT USING \"#\"; 1 2", "1:20: expected ';' or ',', found 2"},
    {"LINE INPUT #1, A", "1:17: LINE INPUT # needs a string variable"},
    {"A& = 3000000000&", "1:6: long constant 3000000000 out of range"},
    {"DEF FNA$(X) = X\nB$ = FNA$(1)", "2:6: type mismatch in the FN function's value"},
    {"RESTORE X", "1:9: expected a line number after RESTORE"},
    {"10 DATA 1\nRESTORE 20", "2:9: line 20 does not exist"},
    {"DIM 5", "1:5: expected an array name, found 5"},
    {"SELECT CASE 1\nCASE IS 3\nEND SELECT", "2:9: expected a relation after IS"},
    {"IF 1 THEN\nELSE\nELSE\nEND IF", "3:1: ELSE after ELSE"},
    {"END SELECT", "1:5: END SELECT without SELECT"},
    {"IF 1 PRINT", "1:6: expected THEN or GOTO, found PRINT"},
    {"A = 1 + \"X\" + (((1)", "1:20: expected ')' at the end of the line"},
    {"PRINT 1 ; 2 : A$ = \"X\" + 1", "1:24: type mismatch: a string and a number in one operation"},
    {"A = ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
     "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1",
     "1:205: expression nested too deeply"},
};
// The rows are numbered by their position, so inserting one in the middle renames the tests after
// it. The instantiated suite is called Table/Errors, which keeps it apart from the plain Errors
// tests below.
INSTANTIATE_TEST_SUITE_P(Table, Errors, testing::ValuesIn(errors));

TEST(Errors, EveryErrorOfTheSourceInOneRun) {
    std::vector<std::string> d = diagnosticsof("PRINT 1 +\nA$ = 2\nGOTO 99\nFOR I = 1 TO 2\n");
    EXPECT_EQ(d, (std::vector<std::string>{"1:10: expected an expression at the end of the line",
                                           "2:6: type mismatch in the assignment", "3:6: line 99 does not exist",
                                           "4:5: FOR without NEXT"}));
}

// The tool: FILE:LINE:COLUMN messages and exit status 1; a listing that
// kvasm assembles into the same file; the usual options.
std::string shell(const std::string& command, int* status) {
    std::string out;
    // The tools write messages to standard error, which popen does not catch, so it is joined to
    // standard output. The redirection is added at the end and so covers only the last command of
    // a chain with &&. The shell splits the text itself: paths put into a command must hold no
    // blanks.
    FILE* f = popen((command + " 2>&1").c_str(), "r");
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // The output has to be read to its end before this call: pclose waits for the command, and a
    // command blocked on a full pipe would never finish. The result is a wait status, not an exit
    // code, so it is unpacked next; anything but a normal exit becomes -1, which no test here
    // expects.
    int s = pclose(f);
    *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return out;
}

// The build passes the folder as a macro. Held as a std::string it can be joined with + to the
// tool names, which two bare literals could not.
const std::string bin = WKV_BIN_DIR;

// The same two mistakes are compiled twice, first without and then with line numbers. The numbers
// move each column by three, from 1:10 to 1:13 and from 2:6 to 2:9, and turn the failure into a
// success with warnings.
TEST(Tool, ReportsErrorsWithFileLineAndColumn) {
    std::string dir = tempdir("kvbasictool");
    writetext(dir + "/BAD.BAS", "PRINT 1 +\nGOTO 30\n");
    int status;
    std::string out = shell(bin + "/kvbasic " + dir + "/BAD.BAS", &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, dir + "/BAD.BAS:1:10: expected an expression at the end of the line\n" + dir +
                       "/BAD.BAS:2:6: line 30 does not exist\n");
    // A failed compile must leave no program behind that could be run by mistake.
    EXPECT_EQ(readtext(dir + "/BAD.EXE"), "");
    // In numbered lines classic BASIC fails only when they run: warnings.
    writetext(dir + "/LATE.BAS", "10 PRINT 1 +\n20 GOTO 30\n");
    out = shell(bin + "/kvbasic " + dir + "/LATE.BAS", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, dir + "/LATE.BAS:1:13: warning: expected an expression at the end of the line (compiled as a stop "
                         "with the classic error Missing operand)\n" +
                       dir + "/LATE.BAS:2:9: warning: line 30 does not exist (the jump stops the program with the "
                             "classic error Undefined line number)\n");
}

TEST(Tool, AProgramTooLargeNamesTheSourceLineWhereTheLimitIsCrossed) {
    std::string dir = tempdir("kvbasictool");
    std::string source;
    for (int i = 1; i < 6000; ++i)
        source += std::to_string(i * 10) + " PRINT \"LINE " + std::to_string(i) + "\"; A$; B$; C$; " + std::to_string(i) +
                  " * 2 + Q\n";
    writetext(dir + "/BIG.BAS", source);
    int status;
    std::string out = shell(bin + "/kvbasic " + dir + "/BIG.BAS", &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, dir + "/BIG.BAS:1366:7: the program does not fit a program image: the byte-code grows beyond 65535 "
                         "bytes here\n");
}

// The run point 28 has to be traced back to the source through guess.map, by both the runtime and
// kvdis. The map lies beside the program, and the later steps spoil and then remove it to see that
// the message still comes, without a source line.
TEST(Tool, TheLineMapNamesTheSourceLineOfARuntimeError) {
    std::string dir = tempdir("kvbasictool");
    writetext(dir + "/guess.bas", "10 PRINT \"HI\"\n20 A = 5\n\n30 B = A / 0\n40 PRINT B\n");
    int status;
    shell(bin + "/kvbasic " + dir + "/guess.bas", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(readtext(dir + "/guess.map"), "kvbasic line map\nsource guess.bas\ncode 44\n0 1\n6 2\n17 4\n37 5\n");
    std::string run = bin + "/wkvlib12 --headless " + dir + "/guess.exe";
    EXPECT_NE(shell(run, &status).find("runtime error 1005 at 28 (line 4 of guess.bas)"), std::string::npos);
    // An exit status keeps only its low eight bits, so 1005 arrives as 237.
    EXPECT_EQ(status, 1005 % 256);
    EXPECT_NE(shell(bin + "/kvdis --at 28 " + dir + "/guess.exe", &status).find("; run point 28 (line 4 of guess.bas)\n"),
              std::string::npos);
    // A map made for other byte-code, or none: the run point alone.
    writetext(dir + "/guess.map", "kvbasic line map\nsource guess.bas\ncode 45\n0 1\n");
    // The newline right after 28 in the searched text is what proves that no source line was
    // added.
    std::string out = shell(run, &status);
    EXPECT_NE(out.find("runtime error 1005 at 28\n"), std::string::npos) << out;
    std::filesystem::remove(dir + "/guess.map");
    out = shell(run, &status);
    EXPECT_NE(out.find("runtime error 1005 at 28\n"), std::string::npos) << out;
}

// Two ways to one file: kvbasic directly, and kvbasic's listing put through kvasm with the same
// launcher. They must agree in every byte, so a setting that the listing fails to carry shows up
// here.
TEST(Tool, ListingAssemblesToTheSameFile) {
    std::string dir = tempdir("kvbasictool");
    writetext(dir + "/hi.bas", "'$TITLE: \"Greeting\"\nINPUT \"Name\"; N$\nPRINT \"Hi \"; N$\n");
    int status;
    shell(bin + "/kvbasic --listing " + dir + "/hi.bas", &status);
    ASSERT_EQ(status, 0);
    std::string program = readtext(dir + "/hi.exe");
    // The launcher fills the first 19995 bytes, with zero bytes after kvstub up to that length.
    // The stub must not be longer than this, because the pad count is an unsigned difference.
    EXPECT_EQ(program.substr(0, 19995), readtext(bin + "/kvstub").append(19995 - readtext(bin + "/kvstub").size(), '\0'));
    std::string listing = readtext(dir + "/hi.kvs");
    EXPECT_NE(listing.find("title \"Greeting\""), std::string::npos);
    shell(bin + "/kvasm --launcher " + bin + "/kvstub -o " + dir + "/again " + dir + "/hi.kvs", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(readtext(dir + "/again"), program);
    // The options are given for a source that has its own $TITLE, and the title from the command
    // line must reach the program. The four numbers are first column, first row, last column and
    // last row, as the listing lines below show. The listing takes its name from the -o file:
    // other gives other.kvs.
    shell(bin + "/kvbasic --title Other --textarea 11,3,50,14 --listing -o " + dir + "/other " + dir + "/hi.bas", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(readtext(dir + "/other").find("Other"), std::string::npos);
    EXPECT_NE(readtext(dir + "/other.kvs").find("leftcol 11\ntoprow 3\nrightcol 50\nbottomrow 14\n"), std::string::npos);
}

// Sources far beyond what a program needs (chains of many thousand
// operators, deep nesting) are refused with a message at their place or
// compiled; the compiler never runs out of stack.
TEST(Tool, NeverOverflowsItsStack) {
    std::string dir = tempdir("kvbasictool");
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Deep {
        std::string source;
        const char* message;  // "" when it compiles
    };
    // The columns show which repeat is refused. In the first row the plus signs stand at 7, 11, 15
    // and so on, so 2003 is the 500th. The 201st IF begins at 2001 and its condition at 2004. The
    // 200th minus is at 204, the 200th NOT at 801 and the 201st parenthesis at 205. A run of unary
    // plus signs has no such limit, and 190 minus signs stay below theirs.
    const Deep cases[] = {
        {"X = 1" + repeat(" + 1", 30000) + "\n", "1:2003: expression too complex (more than 500 operations deep)"},
        {"X = 2" + repeat("*2", 30000) + "\n", "1:1004: expression too complex (more than 500 operations deep)"},
        {"A$ = \"a\"" + repeat("+\"a\"", 30000) + "\n", "1:2005: expression too complex (more than 500 operations deep)"},
        {"X = 1" + repeat(" AND 1", 30000) + "\n", "1:3001: expression too complex (more than 500 operations deep)"},
        {repeat("IF 1 THEN ", 30000) + "PRINT 1\n", "1:2004: IF statements nested too deeply (more than 200)"},
        {"X = " + repeat("+", 200000) + "1\nPRINT X\n", ""},
        {"X = " + repeat("-", 200000) + "1\n", "1:204: expression nested too deeply"},
        {"X = " + repeat("NOT ", 200000) + "1\n", "1:801: expression nested too deeply"},
        {"X = " + repeat("(", 200000) + "1\n", "1:205: expression nested too deeply"},
        {"X = " + repeat("-", 190) + "1\n", ""},
    };
    for (const Deep& c : cases) {
        // A source here can be 800,000 characters long, so only its start labels a failure.
        SCOPED_TRACE(c.source.substr(0, 40));
        writetext(dir + "/DEEP.BAS", c.source);
        int status;
        std::string out = shell(bin + "/kvbasic -o " + dir + "/DEEP.EXE " + dir + "/DEEP.BAS", &status);
        if (*c.message) {
            EXPECT_EQ(status, 1);
            // Only the first line is compared, since more messages may follow it. With no newline
            // at all, npos + 1 wraps to 0 and the text is empty, so the comparison fails as it
            // should.
            EXPECT_EQ(out.substr(0, out.find('\n') + 1), dir + "/DEEP.BAS:" + c.message + "\n");
        } else {
            EXPECT_EQ(status, 0) << out;
        }
    }
}

// What is not a source file is an error, never an abort or an endless read.
TEST(Tool, RefusesWhatIsNoSourceFile) {
    // The end of this message is the system's own text for the error, so it depends on the C
    // library and on an English locale.
    std::string dir = tempdir("kvbasictool");
    int status;
    EXPECT_EQ(shell(bin + "/kvbasic " + dir, &status), "kvbasic: " + dir + ": cannot read: Is a directory\n");
    EXPECT_EQ(status, 1);
    // This device never ends, so the compiler must stop at its size limit while reading; asking
    // for the file's length beforehand would not help.
    EXPECT_EQ(shell(bin + "/kvbasic -o " + dir + "/z.exe /dev/zero", &status),
              "kvbasic: /dev/zero: longer than 16 MiB, which no BASIC source is\n");
    EXPECT_EQ(status, 1);
}

// Classic files end their lines with a lone CR; control bytes in a message
// are shown escaped, never raw.
TEST(Tool, ReadsCarriageReturnLinesAndEscapesControlBytes) {
    std::string dir = tempdir("kvbasictool");
    // Lone CRs and one CR LF pair are mixed on purpose. The empty output shows that the lines were
    // separated: GOTO 40 would give a warning if 40 were not found as a line of its own.
    writetext(dir + "/CR.BAS", "10 PRINT 1\r20 GOTO 40\r30 PRINT 2\r\n40 END\r");
    int status;
    EXPECT_EQ(shell(bin + "/kvbasic " + dir + "/CR.BAS", &status), "");
    EXPECT_EQ(status, 0);
    // ('[' is a parenthesis, as classic BASIC reads A[1]; '{' stays unexpected.)
    writetext(dir + "/CTL.BAS", std::string("10 PRINT 1\n20 PRINT \x01\x1b{2J\n"));
    // The text "20 PRINT " takes nine columns, so the three bytes are at 10, 11 and 12, each with
    // its own message. They are errors although the line is numbered, unlike the missing operand
    // in LATE.BAS, and "2J" after them adds nothing.
    EXPECT_EQ(shell(bin + "/kvbasic " + dir + "/CTL.BAS", &status),
              dir + "/CTL.BAS:2:10: unexpected character '\\x01'\n" + dir + "/CTL.BAS:2:11: unexpected character '\\x1B'\n" +
                  dir + "/CTL.BAS:2:12: unexpected character '{'\n");
    EXPECT_EQ(status, 1);
}

// The man page's example, kvbasic hello.bas && ./hello.exe: a program
// compiled in the build tree runs from another folder with a minimal PATH
// (its launcher knows the build's bin/).
TEST(Tool, ACompiledProgramRunsCopiedOutOfTheBuildTree) {
    std::string dir = tempdir("kvbasictool");
    writetext(dir + "/hello.bas", "PRINT \"Hello from\"; 1 + 1\n");
    int status;
    shell(bin + "/kvbasic " + dir + "/hello.bas", &status);
    ASSERT_EQ(status, 0);
    std::string elsewhere = tempdir("kvbasicrun");
    shell("cp " + dir + "/hello.exe " + elsewhere + "/hello.exe", &status);
    ASSERT_EQ(status, 0);
    // The environment is emptied, so nothing set by the build can help the launcher find the
    // runtime. The program is started by its own name without arguments, and the runtime's options
    // reach it through WKVLIB_OPTIONS. The relative screen.txt lands in the folder entered by cd.
    shell("cd " + elsewhere + " && env -i PATH=/usr/bin:/bin WKVLIB_OPTIONS='--headless --dump-screen screen.txt' ./hello.exe",
          &status);
    EXPECT_EQ(status, 0);
    // The first 13 characters are the first row and its newline. The blank before 2 comes from the
    // number, as PRINT keeps a place for the sign.
    EXPECT_EQ(readtext(elsewhere + "/screen.txt").substr(0, 13), "Hello from 2\n");
}

// Two kinds of failure are kept apart: status 2 for a command line that makes no sense, 1 for a
// source that cannot be read. The file x.bas need not exist, because the wrong option is reported
// first.
TEST(Tool, HelpVersionAndUsageErrors) {
    int status;
    EXPECT_NE(shell(bin + "/kvbasic --help", &status).find("Usage: kvbasic"), std::string::npos);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(shell(bin + "/kvbasic --version", &status).rfind("kvbasic ", 0), 0u);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(shell(bin + "/kvbasic", &status), "kvbasic: no source file given (try --help)\n");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(shell(bin + "/kvbasic --frobnicate x.bas", &status), "kvbasic: unknown option --frobnicate (try --help)\n");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(shell(bin + "/kvbasic --textarea 1,1,81,25 x.bas", &status),
              "kvbasic: --textarea: outside columns 1 to 80 and rows 1 to 25\n");
    EXPECT_EQ(status, 2);
    shell(bin + "/kvbasic /nonexistent/x.bas", &status);
    EXPECT_EQ(status, 1);
}

}  // namespace

namespace {

// Sources cut short or with bytes changed compile or report errors, and
// whatever compiles assembles: the compiler never fails inside.
TEST(Errors, DamagedSourcesAreReportedNeverMisread) {
    // Every fifth position of four corpus programs gives two damaged sources, one cut off there
    // and one with that byte replaced. Position 0 gives the empty source. The compiler is called
    // inside the test process, so a crash ends the whole run.
    const std::string dir = std::string(WKV_SOURCE_DIR) + "/tests/kvbasic/corpus/";
    const char* names[] = {"sortnames", "roman", "multab", "numfacts"};
    // A list of characters rather than a string, so that the zero byte can be among them and
    // sizeof counts exactly the 15 entries.
    const char noise[] = {'(', ')', ':', '"', ',', '$', '#', '\'', '-', 'A', '1', '\0', '\n', ' ', '='};
    // A fixed start makes each run damage the same bytes in the same way, so a failure can be
    // repeated. The value runs on from one program to the next, so changing the names or the step
    // changes the later damage.
    unsigned seed = 1;
    for (const char* name : names) {
        std::string source = readtext(dir + name + ".bas");
        for (std::size_t cut = 0; cut < source.size(); cut += 5) {
            std::vector<std::string> variants = {source.substr(0, cut)};
            std::string changed = source;
            seed = seed * 1103515245 + 12345;
            // The higher bits are used because the low ones of such a generator repeat quickly.
            // The first step gives 1103527590, shifted 16838, and 16838 % 15 is 8, so the first
            // byte of sortnames becomes '-'.
            changed[cut] = noise[(seed >> 16) % sizeof noise];
            variants.push_back(changed);
            for (const std::string& v : variants) {
                kvbasic::Options options;
                kvbasic::Result r = kvbasic::compile(v, options);
                // Refusing a damaged source is a good outcome, whatever the messages. Only an
                // accepted one is held to more: its listing must be one that the assembler takes.
                if (!r.ok) continue;
                wkvimage::Image image;
                std::string err;
                EXPECT_TRUE(wkvasm::assembleimage(r.listing, image, err)) << err << "\n" << v;
            }
        }
    }
}

}  // namespace
