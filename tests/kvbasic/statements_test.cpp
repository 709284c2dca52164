// The graphics, file, CHAIN and window statements: the byte-code statements
// each gives, and whole runs of files, error trapping and CHAIN.
#include <gtest/gtest.h>

#include <filesystem>

#include "basic.h"
#include "listing/kvasm.h"
#include "support/files.h"

namespace {

// Checks statements in two ways: source text paired with the listing lines it must give, and whole
// programs judged by their screen, exit code and files. Tests that touch files first create an
// InDirectory, so that relative names in the BASIC code and the paths checked in C++ meet in one
// fresh directory. The CHAIN test joins both ways, assembling one compiled listing into a file
// that a second program then starts.
const ListingCase extensions[] = {
    {"SCREEN 12", "SCREEN int 12, int 32001, int 32001, int 32001\n"},
    {"SCREEN 1000, 1", "SCREEN int 1000, int 1, int 32001, int 32001\n"},
    {"PSET (1, 2), 3: PRESET (4, 5)", "PSET 0, int 1, int 2, int 3\nPRESET 0, int 4, int 5, int 32001\n"},
    {"LINE -(5, 6)", "LINE 0, int 32001, int 32001, 0, int 5, int 6, int 32001, 0, int 32001\n"},
    {"LINE (1, 2)-STEP(3, 4), 5, BF", "LINE 0, int 1, int 2, 1, int 3, int 4, int 5, 2, int 32001\n"},
    {"LINE STEP(1, 2)-(3, 4), , B, 7", "LINE 1, int 1, int 2, 0, int 3, int 4, int 32001, 1, int 7\n"},
    {"CIRCLE STEP(1, 2), 3, , , , 2", "CIRCLE 1, int 1, int 2, int 3, int 32001, int 32001, int 32001, int 2\n"},
    {"CIRCLE (1, 2), 3, 4, -.5, -2.5", "CIRCLE 0, int 1, int 2, int 3, int 4, single -0.5, single -2.5, int 32001\n"},
    {"PAINT (1, 2), 3", "PAINT 0, int 1, int 2, int 3, int 32001, int 32001\n"},
    {"DIM B%(10): GET (0, 0)-(9, 9), B%: PUT (5, 5), B%(2), PSET: PUT (1, 1), B%",
     "DIM iarr 0 (int 10)\nGETG 0, int 0, int 0, 0, int 9, int 9, iarr 0 (int 0)\nPUTG 0, int 5, int 5, iarr 0 (int 2), 0\n"
     "PUTG 0, int 1, int 1, iarr 0 (int 0), 4\n"},
    {"PALETTE 1, 65536", "PALETTE int 1, single 65536\n"},
    {"OPEN \"F\" FOR INPUT AS #2", "OPEN lit \"F\", int 2, int 0, 2, 0, 0\n"},
    {"OPEN \"F\" FOR OUTPUT AS 1: OPEN \"G\" FOR APPEND AS 2", "OPEN lit \"F\", int 1, int 0, 3, 0, 0\nOPEN lit \"G\", int 2, int 0, 5, 0, 0\n"},
    {"OPEN \"R\", 1, \"F\", 64", "OPEN lit \"F\", int 1, int 64, 1, 0, 0\n"},
    {"OPEN \"F\" FOR RANDOM ACCESS READ AS 1", "OPEN lit \"F\", int 1, int 128, 1, 1, 0\n"},
    {"OPEN \"F\" FOR BINARY AS #3", "OPEN lit \"F\", int 3, int 0, 4, 0, 0\n"},
    {"FIELD #1, 10 AS A$, 5 AS B$", "FILE int 1\nFIELD int 10, svar 0\nFIELDNEXT int 5, svar 1\n"},
    {"LSET A$ = \"X\"", "FLET lit \"X\", svar 0\n"},
    {"GET #1, 3: PUT 1: GET #2, 5, A$: PUT #2, 9, \"AB\"",
     "GET int 1, int 3\nPUT int 1\nGET int 2, int 5, svar 0\nPUT int 2, int 9, lit \"AB\"\n"},
    {"PRINT #1, A; \"X\"", "FILE int 1\nFPRINTSEMI fvar 1\nFILE int 1\nFPRINT lit \"X\"\n"},
    {"WRITE #1, A, B$", "FILE int 1\nFWRITECOMMA fvar 1\nFILE int 1\nFWRITE svar 0\n"},
    {"INPUT #1, A, B$: LINE INPUT #1, L$", "FILE int 1\nFINPUT fvar 1\nFILE int 1\nFINPUT svar 0\nFILE int 1\nFLINEINPUT svar 1\n"},
    {"CLOSE #1, 2: CLOSE", "CLOSE int 1\nCLOSE int 2\nCLOSE int 0\n"},
    {"KILL \"X\": MKDIR \"D\": RMDIR \"D\"", "KILL lit \"X\"\nMKDIR lit \"D\"\nRMDIR lit \"D\"\n"},
    {"CHAIN \"NEXT.EXE\"", "CHAIN lit \"NEXT.EXE\"\n"},
    {"BUTTON 99, \"OK\", 1, 3, 5, 8, 1, 14, 1",
     "BUTTON lit \"OK\", int 99, int 0, int 1, int 0, int 3, int 5, int 8, int 1, int 14, int 1\n"},
    {"BUTTON CHECK 99: BUTTON UNCHECK 99: BUTTON REMOVE 99", "CHECKBUTTON int 99\nUNCHECKBUTTON int 99\nREMOVEBUTTON int 99\n"},
    {"MENU \"&File\": MENU ITEM 1, \"E&xit\", 120: MENU GRAY 120: MENU ENABLE 120",
     "MENU lit \"&File\", lit \"\", lit \"\", lit \"\", lit \"\", lit \"\"\nSUBMENU int 1, lit \"E&xit\", int 120\n"
     "MENUGRAY int 120\nMENUENABLE int 120\n"},
    {"MOUSE ON", "LET fn MOUSEON, fvar 1\n"},
    {"CREATEFONT 1, \"Arial\", 20: SELECTFONT 1",
     "CREATEFONT int 1, int 20, int 0, int 0, int 0, int 400, int 0, int 0, int 0, int 0, int 0, int 0, int 0, int 0, "
     "lit \"Arial\"\nSELECTFONT int 1\n"},
    {"CREATEFONT 2, F$, 30, 10, 700, 1, 1, 1, 900, 255",
     "CREATEFONT int 2, int 30, int 10, int 900, int 900, int 700, int 1, int 1, int 1, int 255, int 0, int 0, int 0, "
     "int 0, svar 0\n"},
    {"POSITION 10, 20", "POSITION int 10, int 20, int 32001, int 32001, int 32001\n"},
    {"POSITION , , 640, 480", "POSITION int 32001, int 32001, int 640, int 480, int 32001\n"},
    {"SCROLLAREA , 2, , 20: VIEW PRINT 3 TO 10: VIEW PRINT",
     "SCROLLAREA int 32001, int 2, int 32001, int 20\nSCROLLAREA int 32001, int 3, int 32001, int 10\n"
     "SCROLLAREA int 32001, int 32001, int 32001, int 32001\n"},
    {"OPEN \"COM1:9600,N,8,1\" FOR RANDOM AS #1: SETCOM #1, \"2400,E,7,1\"",
     "OPEN lit \"COM1:9600,N,8,1\", int 1, int 128, 1, 0, 0\nSETCOM int 1, lit \"2400,E,7,1\"\n"},
    {"10 ON PAINT GOSUB 10", "L10:\nONPAINT L10\n"},
};
// Omitted graphics and window operands appear as int 32001, while flags are bare numbers. LINE (1,
// 2)-STEP(3, 4), 5, BF gives 0 for the plain start, 1 for the STEP end, colour 5, 2 for BF, and
// 32001 for the missing style. Other statements have their own defaults: RANDOM without LEN gives
// 128, CLOSE without a number gives int 0, and unused MENU texts are empty. PRINT #1 with two
// items selects the file again before each item.
INSTANTIATE_TEST_SUITE_P(Extensions, Listings, testing::ValuesIn(extensions));

TEST(Common, NamesTakeTheFirstNumbersAndSetTheBoundaries) {
    // A is used before the COMMON line, yet C takes fvar 1 and A moves to fvar 2. One name of each
    // kind is common (D%, C, B$ and N%()), so each boundary is 1.
    std::string l = listingof("A = 1: B$ = \"X\"\nCOMMON B$, C, N%(), D%\n");
    EXPECT_NE(l.find("endcomint 1\n"), std::string::npos) << l;
    EXPECT_NE(l.find("endcomfloat 1\n"), std::string::npos) << l;
    EXPECT_NE(l.find("endcomstring 1\n"), std::string::npos) << l;
    EXPECT_NE(l.find("endcomarray 1\n"), std::string::npos) << l;
    EXPECT_NE(l.find("LET int 1, fvar 2\n    LET lit \"X\", svar 0\n"), std::string::npos) << l;
}

// Runs in a fresh current directory, where the programs' files go.
struct InDirectory {
    // Member initialisers run before the constructor body, so this holds the directory that was
    // current before the change.
    std::string cwd = std::filesystem::current_path().string();
    std::string dir = tempdir("kvbasicrun");
    InDirectory() { std::filesystem::current_path(dir); }
    // Runs when the test leaves its scope, also after a failed ASSERT, so the next test starts
    // from the old directory.
    ~InDirectory() { std::filesystem::current_path(cwd); }
};

TEST(Runs, RandomFilesWriteAndReadRecords) {
    InDirectory here;
    // The fields fill the record exactly, 8 + 4 = 12 bytes. After the loop they still hold WASHER
    // and 300, so getting record 2 first shows that GET reloads them.
    BasicRun r = runbasic(
        "OPEN \"PARTS.DAT\" FOR RANDOM AS #1 LEN = 12\n"
        "FIELD #1, 8 AS N$, 4 AS Q$\n"
        "FOR I% = 1 TO 3\n"
        "  READ A$, B$: LSET N$ = A$: LSET Q$ = B$: PUT #1, I%\n"
        "NEXT\n"
        "GET #1, 2: PRINT \"[\"; N$; \"]\"; Q$\n"
        "GET #1, 3: PRINT \"[\"; N$; \"]\"; Q$\n"
        "CLOSE #1\n"
        "DATA BOLT, 12, NUT, 7, WASHER, 300\n");
    EXPECT_EQ(rowsof(r.screen), (std::vector<std::string>{"[NUT     ]7", "[WASHER  ]300"}));
    // LSET pads on the right with blanks and records have no separators, so three records make 36
    // bytes. The padding after 7 and 300 is absent from the expected rows and is checked here.
    EXPECT_EQ(readtext(here.dir + "/PARTS.DAT"), "BOLT    12  NUT     7   WASHER  300 ");
}

TEST(Runs, SequentialFilesRoundTrip) {
    InDirectory here;
    // INPUT must strip the quotes that WRITE puts around A B and use up the line end, or LINE
    // INPUT would not get "line two" whole. EOF gives -1 once that last line is read. The first
    // CLOSE frees number 1 for the second OPEN.
    BasicRun r = runbasic(
        "OPEN \"O\", #1, \"LIST.TXT\"\n"
        "WRITE #1, \"A B\", 42\n"
        "PRINT #1, \"line two\"\n"
        "CLOSE #1\n"
        "OPEN \"LIST.TXT\" FOR INPUT AS #1\n"
        "INPUT #1, S$, N\n"
        "LINE INPUT #1, L$\n"
        "PRINT S$; \"|\"; N; \"|\"; L$; \"|\"; EOF(1)\n"
        "CLOSE\n"
        "KILL \"LIST.TXT\"\n");
    EXPECT_EQ(rowsof(r.screen), (std::vector<std::string>{"A B| 42 |line two|-1"}));
    EXPECT_FALSE(std::filesystem::exists(here.dir + "/LIST.TXT"));
}

TEST(Runs, TrappedErrorsGoOnAndSetErr) {
    // The division sets ERR to 1005 and execution goes on at PRINT. ERR is then cleared, so the
    // 1006 must come from READ finding no DATA. ON ERROR GOTO 0 ends trapping, and the same
    // division now stops the program with 1005 as its exit code.
    BasicRun r = runbasic(
        "ON ERROR RESUME NEXT\n"
        "A = 1 / 0: PRINT \"after\"; ERR\n"
        "ERR = 0: READ X: PRINT ERR\n"
        "ON ERROR GOTO 0\n"
        "A = 1 / 0\n"
        "PRINT \"never\"\n");
    EXPECT_EQ(rowsof(r.screen), (std::vector<std::string>{"after 1005", " 1006"}));
    EXPECT_EQ(r.result.exitcode, 1005);
}

TEST(Runs, ChainKeepsCommonVariables) {
    InDirectory here;
    // Both programs name N$, T and V%() in the same order, since common variables are numbered by
    // their place in COMMON. X is not common, so the second program prints 0 although the first
    // set it to 5.
    std::string second = listingof(
        "COMMON N$, T, V%()\n"
        "PRINT \"second: \"; N$; T; X; V%(2)\n");
    std::vector<uint8_t> file;
    std::string err;
    ASSERT_TRUE(wkvasm::assemble(second, file, err)) << err;
    // Building the string from the iterator range keeps zero bytes in the program file. It must be
    // written before the first program runs, as CHAIN looks for it in the current directory.
    writetext(here.dir + "/SECOND.EXE", std::string(file.begin(), file.end()));
    BasicRun r = runbasic(
        "COMMON N$, T, V%()\n"
        "DIM V%(3): V%(2) = 7\n"
        "X = 5: N$ = \"kept\": T = 42\n"
        "PRINT \"first\"\n"
        "CHAIN \"SECOND.EXE\"\n");
    // The array arrives with its contents: V%(2) is 7 although the second program has no DIM.
    EXPECT_EQ(rowsof(r.screen), (std::vector<std::string>{"first", "second: kept 42  0  7"}));
}

}  // namespace

namespace {

// The later dialects' array bounds, OPTION BASE, and INPUT$(n) from the
// keyboard (classic BASIC waits for the n keys).
TEST(Runs, BoundsAndKeys) {
    // C has no DIM, so its first use gives it the upper bound 10, and D takes its bound 12 from N
    // at run time. INPUT$(3) returns after abc, leaving the typed d unread, and the keys are not
    // echoed to the screen.
    BasicRun r = runbasic(
        "OPTION BASE 1\n"
        "DIM A(5), B$(3, 7): N = 12: DIM D(N)\n"
        "C(2) = 1\n"
        "PRINT LBOUND(A); UBOUND(A); UBOUND(B$, 2); UBOUND(C); UBOUND(D)\n"
        "K$ = INPUT$(3): PRINT \"[\"; K$; \"]\"\n",
        {}, "text abcd\n");
    EXPECT_EQ(rowsof(r.screen), (std::vector<std::string>{" 1  5  7  10  12", "[abc]"}));
}

// MKL$ and CVL (a later dialect's, not in PC-BASIC): four bytes, the least
// significant first, two's complement.
TEST(Runs, LongsAsFourBytes) {
    // -100000 is FFFE7960 in hexadecimal, so the first byte is 60, or 96, and the fourth is FF, or
    // 255. 65537 needs more than 16 bits and gives the bytes 1, 0, 1, 0, so strings must carry
    // zero bytes intact.
    BasicRun r = runbasic("B$ = MKL$(-100000): PRINT LEN(B$); ASC(B$); ASC(MID$(B$, 4)); CVL(B$); CVL(MKL$(65537))\n");
    EXPECT_EQ(rowsof(r.screen), (std::vector<std::string>{" 4  96  255 -100000  65537"}));
}

// LCASE$, LTRIM$ and RTRIM$ (later dialects' functions, not in PC-BASIC),
// compiled as subroutines; several in one statement each keep their value.
TEST(Runs, StringRoutines) {
    // The first PRINT holds three different results from one source string, so a result
    // overwritten by a later call would show. The second covers a nested call, trimming an empty
    // string and one of blanks alone, and an argument that is itself an expression.
    BasicRun r = runbasic(
        "A$ = \"  Hello, World!  \"\n"
        "PRINT \"[\"; LCASE$(A$); \"][\"; LTRIM$(A$); \"][\"; RTRIM$(A$); \"]\"\n"
        "PRINT \"[\"; LTRIM$(RTRIM$(A$)); \"][\"; RTRIM$(\"\"); \"][\"; LTRIM$(\"   \"); \"][\"; LCASE$(\"ABC\" + \"xyZ\"); \"]\"\n");
    EXPECT_EQ(rowsof(r.screen), (std::vector<std::string>{"[  hello, world!  ][Hello, World!  ][  Hello, World!]",
                                                          "[Hello, World!][][][abcxyz]"}));
}

}  // namespace
