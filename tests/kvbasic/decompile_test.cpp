// kvdis --basic: a decompiled program compiles back, in the exact dialect,
// into a program that behaves as the original does (screen, picture, files,
// printer output, error messages, exit status) for the same input; byte-code
// that no source can say is refused with its offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "basic.h"
#include "decompile/decompile.h"
#include "kvbasic/compiler.h"
#include "listing/kvasm.h"
#include "support/compiled.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

const std::string source = std::string(WKV_SOURCE_DIR);

struct Behaviour {
    RunResult result;
    std::string screen, picture, printer;
    std::map<std::string, std::string> files;  // what the program left in its directory
};

Behaviour behave(const wkvimage::Image& image, const std::string& events, bool picture = false) {
    std::string dir = tempdir("decompiled");
    fs::create_directory(dir + "/run");
    std::string cwd = fs::current_path().string();
    fs::current_path(dir + "/run");
    std::vector<std::string> options = {"--events", writetext(dir + "/events", events), "--dump-screen", dir + "/screen",
                                        "--printer", dir + "/printer", "--clock", "2026-06-01 12:00:00"};
    if (picture) options.insert(options.end(), {"--screenshot", dir + "/shot.png"});
    Behaviour b;
    b.result = runimageargs(image, options);
    fs::current_path(cwd);
    b.screen = readtext(dir + "/screen");
    b.picture = readtext(dir + "/shot.png");
    b.printer = readtext(dir + "/printer");
    for (const auto& e : fs::recursive_directory_iterator(dir + "/run"))
        b.files[fs::relative(e.path(), dir + "/run").string()] = e.is_regular_file() ? readtext(e.path().string()) : "/";
    return b;
}

// Error messages without their run points: a program compiled back into
// other byte-code has its statements at other offsets (the source's comments
// give the original ones).
std::vector<std::string> errors(const RunResult& r) {
    std::vector<std::string> out;
    for (std::string m : r.messages) {
        std::size_t at = m.rfind(" at ");
        if (at != std::string::npos && m.find_first_not_of("0123456789", at + 4) == std::string::npos) m.erase(at);
        out.push_back(m);
    }
    return out;
}

bool same(const Behaviour& a, const Behaviour& b) {
    return a.result.exitcode == b.result.exitcode && errors(a.result) == errors(b.result) && a.screen == b.screen &&
           a.picture == b.picture && a.printer == b.printer && a.files == b.files;
}

void expectsame(const Behaviour& a, const Behaviour& b, const std::string& what) {
    EXPECT_EQ(a.result.exitcode, b.result.exitcode) << what;
    EXPECT_EQ(errors(a.result), errors(b.result)) << what;
    EXPECT_EQ(a.screen, b.screen) << what;
    EXPECT_TRUE(a.picture == b.picture) << what << ": the screenshots differ";
    EXPECT_EQ(a.printer, b.printer) << what;
    EXPECT_EQ(a.files, b.files) << what;
}

// The image's bytes as the loader reads them (what follows the byte-code is
// never read).
std::vector<uint8_t> bytesof(wkvimage::Image im) {
    im.trailing.clear();
    std::vector<uint8_t> out;
    wkvimage::serialize(im, out);
    return out;
}

struct Trip {
    std::string source, err;
    wkvimage::Image back;
    bool identical = false;
};

// Decompiles and compiles back; false with the decompiler's message in err.
bool roundtrip(const wkvimage::Image& im, Trip& t) {
    if (!wkvdecompile::decompile(im, t.source, t.err)) return false;
    kvbasic::Options options;
    kvbasic::Result r = kvbasic::compile(t.source, options);
    for (const kvbasic::Diagnostic& d : r.diags)
        if (!d.warning) ADD_FAILURE() << kvbasic::formatdiagnostic("decompiled.bas", d) << "\n" << t.source;
    if (!r.ok) return false;
    std::string err;
    EXPECT_TRUE(wkvasm::assembleimage(r.listing, t.back, err)) << err;
    t.identical = bytesof(im) == bytesof(t.back);
    return true;
}

wkvimage::Image compiled(const std::string& basic) {
    kvbasic::Options options;
    options.title = "test";
    kvbasic::Result r = kvbasic::compile(basic, options);
    for (const kvbasic::Diagnostic& d : r.diags)
        if (!d.warning) ADD_FAILURE() << kvbasic::formatdiagnostic("test.bas", d);
    wkvimage::Image im;
    std::string err;
    EXPECT_TRUE(wkvasm::assembleimage(r.listing, im, err)) << err;
    return im;
}

wkvimage::Image assembled(const std::string& listing) {
    wkvimage::Image im;
    std::string err;
    EXPECT_TRUE(wkvasm::assembleimage(listing, im, err)) << err << "\n" << listing;
    return im;
}

// The examples, with the input their own test types.
struct Example {
    const char* name;
    const char* events;
};
void PrintTo(const Example& e, std::ostream* os) { *os << e.name; }
const Example examples[] = {
    {"hello", ""},
    {"welcome", "text Ann\nkey Enter\nkey Enter\n"},
    {"console", "text Ann\nkey Enter\nkey x\n"},
    {"notes", ""},
    {"functions", ""},
    {"modes", "key Enter\nkey Enter\nkey Enter\nkey Enter\n"},
    {"shapes", "key Enter\n"},
    {"orderform", "statements 300\nmenu 115\nstatements 100\nbutton 99\nstatements 100\ntext t\nstatements 100\n"
                  "menu 115\nstatements 100\nclick 600 8\n"},
};

// Programs the decompiler cannot yet write back, all through forms that
// kvbasic derives for classic BASIC: the classic RND generator reads TIMER
// once and uses the value twice, and LOG, EXP and MKI$ build blocks whose
// values, written out, need more than 99 temporaries. Each is refused with the offset, never given a wrong
// source; one that decompiles must leave this list.
const std::set<std::string> notyet = {"functions", "logexp", "mkicvi"};

// The round trip of a program of that list: refused with its offset.
void expectnotyet(const std::string& name, bool ok, const Trip& t) {
    EXPECT_FALSE(ok) << name << " decompiles now: take it off the list";
    EXPECT_EQ(t.err.rfind("offset ", 0), 0u) << name << ": " << t.err;
}

class DecompiledExamples : public testing::TestWithParam<Example> {};

// Both forms of each example: the program the build compiles from its
// source, and the one assembled from its listing.
TEST_P(DecompiledExamples, BehaveAsTheOriginals) {
    std::string name = GetParam().name;
    std::vector<uint8_t> file;
    ASSERT_TRUE(wkvimage::readfile(bindir + "/" + name, file));
    wkvimage::Image fromsource;
    std::string err;
    ASSERT_TRUE(wkvimage::parse(file, fromsource, err)) << err;
    for (const wkvimage::Image& im : {fromsource, assembled(readtext(source + "/examples/" + name + ".kvs"))}) {
        Trip t;
        bool ok = roundtrip(im, t);
        if (notyet.count(name) && !ok) {
            expectnotyet(name, ok, t);
            continue;
        }
        ASSERT_TRUE(ok) << name << ": " << t.err;
        expectsame(behave(im, GetParam().events, true), behave(t.back, GetParam().events, true), name + "\n" + t.source);
    }
}
INSTANTIATE_TEST_SUITE_P(All, DecompiledExamples, testing::ValuesIn(examples),
                         [](const testing::TestParamInfo<Example>& i) { return std::string(i.param.name); });

TEST(Decompiled, ExamplesFromTheirSourcesComeBackByteForByte) {
    for (const Example& e : examples) {
        std::vector<uint8_t> file;
        ASSERT_TRUE(wkvimage::readfile(bindir + "/" + e.name, file));
        wkvimage::Image im;
        std::string err;
        ASSERT_TRUE(wkvimage::parse(file, im, err));
        Trip t;
        bool ok = roundtrip(im, t);
        if (notyet.count(e.name)) {
            expectnotyet(e.name, ok, t);
            continue;
        }
        ASSERT_TRUE(ok) << t.err;
        EXPECT_TRUE(t.identical) << e.name << "\n" << t.source;
    }
}

// The compiled corpus: classic programs, with their typed input.
std::vector<std::string> corpus() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(source + "/tests/kvbasic/corpus"))
        if (e.path().extension() == ".bas") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class DecompiledCorpus : public testing::TestWithParam<std::string> {};

TEST_P(DecompiledCorpus, BehavesAsTheOriginal) {
    std::string base = source + "/tests/kvbasic/corpus/" + GetParam();
    wkvimage::Image im = compiled(readtext(base + ".bas"));
    std::string events;
    for (const std::string& line : linesof(readtext(base + ".in")))
        events += (line.empty() ? "" : "text " + line + "\n") + "key Enter\n";
    Trip t;
    bool ok = roundtrip(im, t);
    if (notyet.count(GetParam())) return expectnotyet(GetParam(), ok, t);
    ASSERT_TRUE(ok) << t.err;
    Behaviour a = behave(im, events);
    if (!same(a, behave(im, events))) GTEST_SKIP() << "the program's own runs differ";
    expectsame(a, behave(t.back, events), t.source);
}
INSTANTIATE_TEST_SUITE_P(Programs, DecompiledCorpus, testing::ValuesIn(corpus()),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

// Constructs the compilers write, and forms only hand-made byte-code has: each
// decompiles to the source shown, and behaves the same compiled back.
struct Case {
    const char* listing;
    const char* source;  // lines the decompiled source holds, without their comments
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.listing; }
class Constructs : public testing::TestWithParam<Case> {};

std::string withoutcomments(const std::string& src) {
    std::string out;
    for (std::string line : linesof(src)) {
        if (line.rfind("'$", 0) == 0) continue;
        std::size_t c = line.find(" ' at ");
        if (c != std::string::npos) line.erase(c);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
    return out;
}

TEST_P(Constructs, DecompileAndBehaveTheSame) {
    wkvimage::Image im = assembled(std::string("nint 5\nnsingle 5\nnstring 5\n") + GetParam().listing + "\nEND");
    Trip t;
    ASSERT_TRUE(roundtrip(im, t)) << t.err;
    EXPECT_NE(withoutcomments(t.source).find(GetParam().source), std::string::npos) << t.source;
    const char* events = "text 12\nkey Enter\ntext ab\nkey Enter\nstatements 2000\nclose\n";
    expectsame(behave(im, events), behave(t.back, events), t.source);
    // Only a literal with bytes that need CHR$ compiles into other byte-code.
    EXPECT_EQ(t.identical, std::string(GetParam().source).find("CHR$") == std::string::npos) << t.source;
}

const Case constructs[] = {
    // Modes: the usual one follows the operands; CSNG and CINT say otherwise.
    {"LET { - float t0 ivar 1, int 3 } ftemp 0, fvar 1\nPRINT fvar 1", "X1! = CSNG(I1% - 3)\n"},
    {"LET int 7, ivar 1\nLET { / int t0 ivar 1, int 2 } itemp 0, fvar 1\nPRINT fvar 1", "X1! = I1% / 2\n"},
    {"LET single 7.5, fvar 2\nLET { + int t0 fvar 2, int 2 } itemp 0, ivar 1\nPRINT ivar 1", "I1% = CINT(X2! + 2)\n"},
    {"LET { ^ int t0 int 2, int -1 } itemp 0, ivar 1\nPRINT ivar 1", "I1% = CINT(2 ^ (-1))\n"},
    {"LET { ^ int t0 int 2, int -1 } ftemp 0, fvar 1\nPRINT fvar 1", "X1! = 2 ^ (-1)\n"},
    // Precedence: only the parentheses the order needs.
    {"PRINT { + int t0 ivar 1, int 2 | * int t1 itemp 0, int 3 | - int t2 int 10, itemp 1 } itemp 2",
     "PRINT 10 - (I1% + 2) * 3\n"},
    {"PRINT { - int t0 int 0, ivar 1 | ^ int t1 itemp 0, int 2 } ftemp 1", "PRINT (-I1%) ^ 2\n"},
    {"PRINT { - int t0 int 10, int 3 | - int t1 itemp 0, int 2 } itemp 1", "PRINT 10 - 3 - 2\n"},
    {"PRINT { - int t0 int 3, int 2 | - int t1 int 10, itemp 0 } itemp 1", "PRINT 10 - (3 - 2)\n"},
    // Strings: the runtime's order, literals with CHR$ for what quotes cannot hold.
    {"IF { < float t0 lit \"B\", lit \"AA\" } itemp 0, skip\nPRINT lit \"shorter first\"\nskip:\nEND",
     "IF \"B\" < \"AA\" THEN\n  PRINT \"shorter first\"\nEND IF\n"},
    {"PRINT lit \"say \\\"hi\\\"\\t!\"", "PRINT \"say \" + CHR$(34) + \"hi\" + CHR$(34) + CHR$(9) + \"!\"\n"},
    // IF true only for -1; a jump back is a loop.
    {"LET int 1, ivar 1\nIF ivar 1, no\nPRINT lit \"yes\"\nno:\nPRINT lit \"end\"", "IF I1% THEN\n  PRINT \"yes\"\nEND IF\n"},
    {"top:\nLET { + int t0 ivar 1, int 1 } itemp 0, ivar 1\nPRINT ivar 1\nIF { = int t0 ivar 1, int 3 } itemp 0, top",
     "DO\n  I1% = I1% + 1\n  PRINT I1%\nLOOP UNTIL I1% = 3\n"},
    {"IF { = int t0 ivar 1, int 0 } itemp 0, other\nPRINT lit \"zero\"\nGOTO done\nother:\nPRINT lit \"other\"\ndone:\nEND",
     "IF I1% = 0 THEN\n  PRINT \"zero\"\nELSE\n  PRINT \"other\"\nEND IF\n"},
    {"again:\nIF { < int t0 ivar 1, int 3 } itemp 0, out\nLET { + int t0 ivar 1, int 1 } itemp 0, ivar 1\nGOTO again\nout:\nPRINT ivar 1",
     "WHILE I1% < 3\n  I1% = I1% + 1\nWEND\n"},
    {"IF { = int t0 ivar 1, int 0 } itemp 0, n1\nPRINT lit \"zero\"\nGOTO done\nn1:\nIF { = int t0 ivar 1, int 1 } itemp 0, n2\nPRINT lit \"one\"\nGOTO done\nn2:\nPRINT lit \"more\"\ndone:\nEND",
     "IF I1% = 0 THEN\n  PRINT \"zero\"\nELSEIF I1% = 1 THEN\n  PRINT \"one\"\nELSE\n  PRINT \"more\"\nEND IF\n"},
    // Jumps that nest in no block stay jumps.
    {"IF ivar 1, back\nback:\nLET { + int t0 ivar 2, int 1 } itemp 0, ivar 2\nIF { < int t0 ivar 2, int 3 } itemp 0, out\nGOTO back\nout:\nPRINT ivar 2",
     "IF I2% < 3 ELSE GOTO L"},
    // FOR: a loop whose exit is no NEXT's end keeps its label; an element as loop variable.
    {"FOR int 1, int 3, int 1, ivar 1, out\nPRINT ivar 1\nNEXT\nPRINT lit \"after\"\nout:\nPRINT lit \"out\"",
     "FOR I1% = 1 TO 3 ELSE GOTO L"},
    {"DIM iarr 0 (int 3)\nFOR int 1, int 3, int 1, iarr 0 (int 2), out\nPRINT iarr 0 (int 2)\nNEXT\nout:\nEND",
     "FOR I0%(2) = 1 TO 3\n  PRINT I0%(2)\nNEXT\n"},
    // Files: a file number that stands alone; the printer between its switches.
    {"OPEN lit \"A.TXT\", int 1, int 0, 3, 0, 0\nFILE int 1\nFPRINTSEMI lit \"a\"\nFPRINT lit \"b\"\nCLOSE int 1",
     "PRINT #1, \"a\";\nPRINT #, \"b\"\n"},
    {"PRINTERON\nPRINTSEMI lit \"a\"\nPRINT int 5\nPRINTEROFF\nPRINTERON\nPRINT\nPRINTEROFF", "LPRINT \"a\"; 5\nLPRINT\n"},
    {"USING lit \"##.#\"\nUSINGITEM single 2.25\nUSINGEND int 3", "PRINT USING \"##.#\"; 2.25!; 3\n"},
    // Input as the byte-code reads it: no prompt of its own.
    {"INPUTSEMI ivar 1\nINPUT svar 1\nPRINT { + int t0 ivar 1, int 1 } itemp 0\nPRINT svar 1", "INPUT ; I1%\nINPUT S1$\n"},
    // DATA, READ and RESTORE to a DATA statement that is not the first.
    {"DATA \"1, 2\"\nd2:\nDATA \"3\"\nREAD ivar 1\nRESTORE d2\nREAD ivar 2\nPRINT ivar 1\nPRINT ivar 2",
     "DATA 3 :\n"},
    // The header: title, text area, cell size, table sizes, COMMON.
    {"title \"Head\"\nleftcol 5\nrightcol 60\ncharysize 16\nendcomint 2\nendcomstring 1\nPRINT ivar 1",
     "COMMON I0%, I1%, S0$\nPRINT I1%\n"},
    // The window statements in their source forms.
    {"BUTTON lit \"OK\", int 65, int 0, int 1, int 0, int 2, int 3, int 8, int 1, int 0, int 0\nMENU lit \"&File\", lit \"\", lit \"\", lit \"\", lit \"\", lit \"\"\nSUBMENU int 1, lit \"&Quit\", int 81",
     "BUTTON 65, \"OK\", 1, 2, 3, 8, 1, 0, 0\nMENU \"&File\", \"\", \"\", \"\", \"\", \"\"\nMENU ITEM 1, \"&Quit\", 81\n"},
};
INSTANTIATE_TEST_SUITE_P(Table, Constructs, testing::ValuesIn(constructs));

// Byte-code that no source can say.
struct Refused {
    const char* listing;
    const char* message;
};
void PrintTo(const Refused& c, std::ostream* os) { *os << c.listing; }
class Refusals : public testing::TestWithParam<Refused> {};

TEST_P(Refusals, NameTheOffset) {
    wkvimage::Image im = assembled(GetParam().listing);
    std::string src, err;
    EXPECT_FALSE(wkvdecompile::decompile(im, src, err)) << src;
    EXPECT_EQ(err, GetParam().message);
}

const Refused refusals[] = {
    {"GOTO 7\nPRINT int 5", "offset 0: a jump to 7, into the middle of a statement"},
    {"GOTO 900", "offset 0: a jump to 900, beyond the end of the byte-code"},
    {"PRINT int 1\nbytes 0x01", "offset 6: the byte 0x01 is no opcode"},
    {"PRINT ftemp 3", "offset 3: reads the ftemp 3, which its expression block does not compute"},
    {"PRINT { / int t0 int 1, int 0 } int 5", "offset 2: the instruction computes a value that nothing uses"},
    {"PRINT { - float t0 lit \"a\", int 1 } ftemp 0", "offset 2: the instruction mixes a string and a number"},
    {"DATA \"1\" link 0\nDATA \"2\" link 0", "offset 0: the DATA statement links to 0, not to the next DATA statement (7)"},
    {"LET int 1, int 2", "offset 8: a store into something no source can name as a variable"},
    {"PRINT { + float t0 fn RND, int 1 | * float t1 ftemp 0, ftemp 0 } ftemp 1",
     "offset 1: a block whose instructions use a function with effects out of the order of its expression"},
    {"bytes 0xc8 0x00 0xfe", "offset 0: the statement runs past the end of the byte-code"},
};
INSTANTIATE_TEST_SUITE_P(Table, Refusals, testing::ValuesIn(refusals));

// A value used twice is written twice, but never past the 99 temporaries of
// a block (a chain of doublings would grow without end).
TEST(Decompiled, DoublingsAreRefusedBeforeTheyGrow) {
    std::string listing = "PRINT { + float t0 fvar 1, fvar 2";
    for (int i = 1; i < 60; ++i)
        listing += " | + float t" + std::to_string(i) + " ftemp " + std::to_string(i - 1) + ", ftemp " + std::to_string(i - 1);
    std::string src, err;
    EXPECT_FALSE(wkvdecompile::decompile(assembled(listing + " } ftemp 59"), src, err));
    EXPECT_EQ(err, "offset 1: the expression needs more than the 99 temporaries of a block");
}

// A value used twice in a block (the classic compiler's rounding) is written
// twice when it has no effects.
TEST(Decompiled, ValuesUsedTwiceAreWrittenTwice) {
    wkvimage::Image im = compiled("X = 2.5 * 3\nI% = X * 1.5\nPRINT I%\n");
    Trip t;
    ASSERT_TRUE(roundtrip(im, t)) << t.err;
    EXPECT_FALSE(t.identical);
    expectsame(behave(im, ""), behave(t.back, ""), t.source);
}

// The images of the suite's runtime tests, when a run collected them
// (tests/kvbasic/roundtrip.sh): every one decompiles and behaves the same
// compiled back, or is refused.
TEST(Decompiled, CollectedImages) {
    const char* dir = std::getenv("WKV_DECOMPILE_IMAGES");
    if (!dir) GTEST_SKIP() << "WKV_DECOMPILE_IMAGES is not set (tests/kvbasic/roundtrip.sh sets it)";
    int total = 0, refused = 0, same_ = 0, unsteady = 0, ident = 0;
    std::map<std::string, int> reasons, suites;  // why, and which tests' programs
    std::set<std::string> seen;  // the same program run by several tests counts once
    for (const auto& e : fs::directory_iterator(dir)) {
        // HASH.SUITE.exe: the program's hash and the test suite that ran it
        std::string name = e.path().filename().string();
        std::size_t dot = name.find('.');
        if (dot == std::string::npos || !seen.insert(name.substr(0, dot)).second) continue;
        std::string suite = name.substr(dot + 1, name.size() > dot + 5 ? name.size() - dot - 5 : 0);
        std::vector<uint8_t> file;
        wkvimage::Image im;
        std::string err;
        if (!wkvimage::readfile(e.path().string(), file) || !wkvimage::parse(file, im, err)) continue;
        ++total;
        Trip t;
        if (!roundtrip(im, t)) {
            ++refused;
            // The reason with its numbers as N: "the byte N is no opcode".
            std::string why, word;
            for (char c : t.err.substr(t.err.find(": ") + 2) + " ") {
                if (c != ' ') {
                    word += c;
                    continue;
                }
                bool number = !word.empty() && std::isdigit(uint8_t(word[0]));
                std::size_t tail = word.find_first_of(",)");
                std::string rest = tail == std::string::npos ? "" : word.substr(tail);
                why += (why.empty() ? "" : " ") + (number ? "N" + rest : word);
                word.clear();
            }
            ++reasons[why];
            ++suites[suite];
            continue;
        }
        ident += t.identical;
        const char* events = "text 12\nkey Enter\ntext ab\nkey Enter\nstatements 3000\nclose\n";
        Behaviour a = behave(im, events);
        if (!same(a, behave(im, events))) {  // the program's own runs differ (the clock, RND)
            ++unsteady;
            continue;
        }
        Behaviour b = behave(t.back, events);
        if (same(a, b)) ++same_;
        else expectsame(a, b, e.path().string() + "\n" + t.source);
    }
    std::printf("%d images: %d decompiled (%d byte-identical, %d behave the same, %d vary from run to run), %d refused\n",
                total, total - refused, ident, same_, unsteady, refused);
    for (const auto& [why, n] : reasons) std::printf("  %5d refused: %s\n", n, why.c_str());
    for (const auto& [suite, n] : suites) std::printf("  %5d refused of the tests %s\n", n, suite.c_str());
}

}  // namespace
