// The loader: first load, the tables it builds, its errors, and CHAIN.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "core/core.h"
#include "load/load.h"
#include "support/emit.h"
#include "support/run.h"
#include "values/values.h"

using namespace emit;

namespace {

// Every program file these tests write or look for goes into the scratch folder, so tests that
// share a name such as bad.exe overwrite one another's file.
std::string programpath(const std::string& name) { return scratchdir() + "/" + name; }

// Reads string variable n back through the runtime's own getdata. The result is built from the
// returned length, so it does not depend on a terminator in buf.
std::string strvar(uint16_t n) {
    char buf[stringbufsize];
    double v = 0;
    int32_t len = 0, e = 0;
    getdata(kstringvar, n, &v, buf, &len, &e);
    return std::string(buf, std::size_t(len));
}

}  // namespace

// Fills each header field with a different value and checks where it lands in the console and
// values globals, which keep their contents after the run.
TEST(Load, HeaderFieldsAndTables) {
    wkvimage::Image im;
    im.charxsize = 9;
    im.charysize = 18;
    im.leftcol = wkvimage::Record::of(2);
    im.toprow = wkvimage::Record{0x1234, 3};  // bytes 0-1 of a record are ignored
    im.rightcol = wkvimage::Record::of(70);
    im.bottomrow = wkvimage::Record::of(20);
    im.settitle("My Program");
    // The variable tables get one entry more than the header says: 5 integers give intvarcount 6,
    // 1 long gives 2, 3 singles give 4 and 4 strings give svindexmax 5.
    im.nint = wkvimage::Record::of(5);
    im.nlong = wkvimage::Record::of(1);
    im.nsingle = wkvimage::Record::of(3);
    im.nstring = wkvimage::Record::of(4);
    im.addint(70000);   // low 16 bits: 4464
    im.addint(-5);
    im.intconsts.push_back("  12abc   ");  // conversion stops at the first non-digit
    im.addlong(-2147483647L - 1);
    im.longconsts.push_back("   4294967297  ");  // low 32 bits: 1
    im.addsingle("1.5e3");
    im.addsingle("  -0.1");
    im.addsingle("abc");
    im.addsingle("0x10");  // no hexadecimal: 0
    im.addliteral("hi");
    im.datastart = wkvimage::Record::of(1234);
    // The loader alone: start-up would replace the cell size by the font's.
    std::string path = programpath("fields.exe");
    writeimage(image(Code{}, im), path);
    // readrt is called directly inside runcall, so an error exit is reported in r instead of
    // ending the test program.
    RunResult r = runcall([&] { readrt(path.c_str(), 0); });
    ASSERT_EQ(r.exitcode, 0);
    EXPECT_EQ(console.charxsize, 9);
    EXPECT_EQ(console.charysize, 18);
    EXPECT_EQ(console.leftcol, 2);
    EXPECT_EQ(console.toprow, 3);
    EXPECT_EQ(console.rightcol, 70);
    EXPECT_EQ(console.bottomrow, 20);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(console.windowname)), "My Program");
    EXPECT_EQ(values.intvarcount, 6u);
    EXPECT_EQ(values.longvarcount, 2u);
    EXPECT_EQ(values.floatvarcount, 4u);
    EXPECT_EQ(values.svindexmax, 5);
    // Five string entries at 8 each make 40, and at 320 each make 1600.
    EXPECT_EQ(values.svindex.size(), 40u);
    EXPECT_EQ(values.ssvindex.size(), 1600u);
    EXPECT_EQ(values.runtimeintc[0], 4464);
    EXPECT_EQ(values.runtimeintc[1], -5);
    EXPECT_EQ(values.runtimeintc[2], 12);
    // Only three integer constants were added; the fourth entry is the extra one that the table
    // has, and it stays zero.
    EXPECT_EQ(values.runtimeintc[3], 0);
    EXPECT_EQ(values.intconstcount, 4u);
    EXPECT_EQ(values.runtimelongc[0], -2147483647 - 1);
    EXPECT_EQ(values.runtimelongc[1], 1);
    EXPECT_EQ(values.runtimefloatc[0], 1500.0f);
    EXPECT_EQ(values.runtimefloatc[1], -0.1f);
    // Text that does not start with a number converts to 0, and "0x10" stops at the x after its
    // leading zero.
    EXPECT_EQ(values.runtimefloatc[2], 0.0f);
    EXPECT_EQ(values.runtimefloatc[3], 0.0f);
    EXPECT_EQ(values.sliteralbufp, 2);
    EXPECT_EQ(values.sliteralpbufmax, 6);
    EXPECT_EQ(values.firstdatapointer, 1234u);
    // Reading of DATA starts at the position given by the header, so both pointers agree right
    // after loading.
    EXPECT_EQ(values.datapointer, 1234u);
    EXPECT_EQ(values.runpointmax, 10u);
    EXPECT_EQ(values.maxfreespace, 1000);
    EXPECT_EQ(values.svdatamax, 1000);
}

// Each case builds the bytes of a damaged file; the loader must stop with the given code and
// exactly one message that names it.
TEST(Load, Errors) {
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> bytes;
        int error;
    } cases[] = {
        {"shorter than the launcher", [] { return std::vector<uint8_t>(100, 0); }, 235},
        {"image cut in the header",
         [] {
             std::vector<uint8_t> b;
             wkvimage::serialize(image(Code{}), b);
             // The launcher is complete here, but only 40 bytes of the image follow it, so reading
             // runs out inside the header.
             b.resize(wkvimage::launcherlength + 40);
             return b;
         }, 235},
        {"image cut in the code",
         [] {
             // Fifty instructions give the image a code part of some length, and dropping the very
             // last byte is enough to make the load fail.
             Code c;
             for (int i = 0; i < 50; ++i) c.beep();
             std::vector<uint8_t> b;
             wkvimage::serialize(image(c), b);
             b.pop_back();
             return b;
         }, 235},
        {"string count 65535",
         [] {
             wkvimage::Image im = image(Code{});
             // With the extra entry that the tables get, this count would need 65536 entries. The
             // file itself is complete, and the code is 236 instead of the 235 of a short file.
             im.nstring = wkvimage::Record::of(65535);
             std::vector<uint8_t> b;
             wkvimage::serialize(im, b);
             return b;
         }, 236},
    };
    for (const Case& k : cases) {
        std::string path = programpath("bad.exe");
        ASSERT_TRUE(wkvimage::writefile(path, k.bytes()));
        RunResult r = runfile(path);
        EXPECT_EQ(r.exitcode, k.error) << k.name;
        // This has to be an ASSERT, because the next line reads messages[0].
        ASSERT_EQ(r.messages.size(), 1u) << k.name;
        EXPECT_EQ(r.messages[0], "Initialization Error: Error #" + std::to_string(k.error)) << k.name;
    }
    RunResult r = runfile(programpath("missing.exe"));
    EXPECT_EQ(r.exitcode, 235);
    // An empty path, a missing file and a directory all end with the same 235 as a file that is
    // too short.
    EXPECT_EQ(runcall([] { readrt("", 0); }).exitcode, 235);
    EXPECT_EQ(runfile(scratchdir()).exitcode, 235);  // a directory
}

TEST(Load, LongPathsAreUsedWhole) {
    // Longer than the 96 bytes the image's own loader had room for.
    std::string dir = scratchdir() + "/" + std::string(60, 'd') + "/" + std::string(60, 'e');
    std::filesystem::create_directories(dir);
    // The two folder names, the file name and the slashes make 146 characters before scratchdir()
    // is counted, so the length check below holds wherever the scratch folder is.
    std::string path = dir + "/program with spaces.exe";
    ASSERT_GT(path.size(), 96u);
    wkvimage::Image im;
    uint16_t seven = im.addint(7);
    Code c;
    // let takes the source first and the target second. Finding 7 in variable 0 afterwards shows
    // that this file was loaded and run.
    c.let(val(ic(seven)), val(iv(0)));
    writeimage(image(c, im), path);
    EXPECT_EQ(runfile(path).exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[0], 7);
    // A cut-off prefix of it names nothing.
    EXPECT_EQ(runfile(path.substr(0, 95)).exitcode, 235);
}

TEST(Load, ZeroLengthCodeEndsAtOnce) {
    RunResult r = runimage(image(Code{}));
    EXPECT_EQ(r.exitcode, 0);
    EXPECT_EQ(values.runtime[0], 0);
    EXPECT_EQ(values.runtime[1], 0);
}

namespace {

// The first program: sets variables of each kind, strings and arrays, opens
// a GOSUB and a FOR, then CHAINs to the second.
struct Chained {
    // Tests may change the images and the code up to run(), which is where the files are written.
    // c2 starts empty, so unless a test fills it the second program ends at once.
    wkvimage::Image first, second;
    Code c1, c2;
    // The constructor copies this path into a literal of the first program, so a later change does
    // not alter where its CHAIN goes.
    std::string secondpath = programpath("second.exe");

    Chained() {
        // addint returns the index of the constant in this image's table, not its value, so these
        // indexes are valid only in code that belongs to first.
        uint16_t seven = first.addint(7), ten = first.addint(10), one = first.addint(1), three = first.addint(3);
        uint16_t half = first.addsingle("2.5");
        first.settitle("First");
        first.leftcol = wkvimage::Record::of(1);
        first.rightcol = wkvimage::Record::of(80);
        // Six variables of each kind reach past every COMMON limit set below, so each kind has
        // both kept and cleared cells.
        for (uint16_t i = 0; i < 6; ++i) {
            c1.let(val(ic(seven)), val(iv(i)));
            c1.let(val(fc(half)), val(fv(i)));
            c1.let(val(ic(ten)), val(lv(i)));
            c1.let(val(lit(first.addliteral("string number " + std::to_string(i)))), val(sv(i)));
        }
        c1.dim(7, 0, {val(ic(three))});                  // array 0: dropped below
        c1.dim(5, 1, {val(ic(one))});                    // array 1: common string array
        c1.dim(7, 2, {val(ic(three))});                  // array 2: common
        c1.let(val(lit(first.addliteral("kept element"))), val(elem(isa::kstringelem, 1, {ic(one)})));
        c1.let(val(ic(seven)), val(elem(isa::kintelem, 2, {ic(three)})));
        c1.dim(5, 5, {val(ic(three))});                  // array 5: not common
        c1.let(val(lit(first.addliteral("dropped element"))), val(elem(isa::kstringelem, 5, {ic(one)})));
        c1.trap(val(ic(first.addint(5))));
        // The CHAIN runs inside the subroutine and inside its FOR loop, so a return address and a
        // loop are still open when the second program is loaded.
        c1.gosub("sub");
        c1.end();
        c1.label("sub");
        c1.forl(val(ic(one)), val(ic(three)), val(ic(one)), iv(9), "x");
        c1.chain(val(lit(first.addliteral(secondpath))));
        c1.label("x");

        second.settitle("Second");
        // Differs from the first program's 80 so that a test can tell whose geometry is in force
        // after the CHAIN.
        second.rightcol = wkvimage::Record::of(40);
        // These limits say how far the variables are kept. Limits of 3 integers, 2 longs and 2
        // strings keep indexes 0 to 2, 0 to 1 and 0 to 1, while the limit of 3 for singles keeps 0
        // to 3.
        second.endcomint = wkvimage::Record::of(3);
        second.endcomlong = wkvimage::Record::of(2);
        second.endcomfloat = wkvimage::Record::of(3);
        second.endcomstring = wkvimage::Record::of(2);
        second.endcomarray = wkvimage::Record::of(3);
    }
    RunResult run() {
        // The second file must be on disk before the first program starts, since its CHAIN opens
        // it during the run.
        writeimage(image(c2, second), secondpath);
        return runimage(image(c1, first));
    }
};

}  // namespace

// Cells below the COMMON limits must hold what the first program stored, and those above must read
// as zero or an empty string.
TEST(Chain, KeepsCommonVariablesAndClearsTheRest) {
    Chained t;
    RunResult r = t.run();
    ASSERT_EQ(r.exitcode, 0) << (r.messages.empty() ? "" : r.messages[0]);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(values.runtimeintvars[i], i < 3 ? 7 : 0) << i;
        EXPECT_EQ(values.runtimelongvars[i], i < 2 ? 10 : 0) << i;
        // The comparison is <= here, unlike for the other kinds: with a limit of 3, single
        // variable 3 is kept too.
        EXPECT_EQ(values.runtimedvars[i], i <= 3 ? 2.5f : 0.0f) << i;
        EXPECT_EQ(strvar(uint16_t(i)), i < 2 ? "string number " + std::to_string(i) : "") << i;
    }
    // The window keeps the first program's geometry and title.
    EXPECT_EQ(console.rightcol, 80);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(console.windowname)), "First");
    EXPECT_EQ(core.debuglevel, 0);
    // The GOSUB that was open at the CHAIN is gone.
    EXPECT_EQ(core.runtimegosubp, 0);
    // An atype of 0 marks an array number as not dimensioned; 5 is the type that array 1 was given
    // by its DIM.
    EXPECT_EQ(values.arrayindex[5].atype, 0);
    EXPECT_EQ(values.arrayindex[1].atype, 5);
    // The COMMON arrays keep their elements.
    char buf[stringbufsize];
    // A one-dimensional array starts with 3 bytes of header and each string element takes a 6-byte
    // descriptor, so element 1 is at apointer + 3 + 6.
    uint32_t len = readdescriptor(stringelemdesc(values.arrayindex[1].apointer + 3 + 6), true,
                                  reinterpret_cast<uint8_t*>(buf), maxstringlen);
    EXPECT_EQ(std::string(buf, std::size_t(len)), "kept element");
    int16_t v;
    // Integer elements take 2 bytes, so element 3 is 6 bytes past the header. The offset need not
    // be even, hence memcpy rather than a cast pointer.
    std::memcpy(&v, &values.freespace[std::size_t(values.arrayindex[2].apointer + 3 + 3 * 2)], 2);
    EXPECT_EQ(v, 7);
}

TEST(Chain, ReleasesStringsOfDroppedVariablesAndArrays) {
    Chained t;
    ASSERT_EQ(t.run().exitcode, 0);
    // Blocks still in use: strings 0 and 1 (3 blocks each) and the common
    // element "kept element" (2 blocks); everything else was released.
    int used = 0;
    // String space is made of 8-byte blocks, and one counts as used when either of its first two
    // bytes is not zero. A leaked string would raise the count above 8.
    for (std::size_t b = 0; b < values.svdata.size() / 8; ++b)
        if (values.svdata[8 * b] | values.svdata[8 * b + 1]) ++used;
    EXPECT_EQ(used, 3 + 3 + 2);
}

TEST(Chain, CompactsCommonArrays) {
    Chained t;
    // A second DIM of array 0 leaves its first area behind as a gap.
    uint16_t two = t.first.addint(2);
    // Replaces the constructor's code but keeps the constants and literals of first, so the index
    // in two stays valid.
    t.c1 = Code{};
    // Each DIM with bound 2 takes 9 bytes: 3 of header and three 2-byte elements.
    t.c1.dim(7, 0, {val(ic(two))});   // 0..8
    t.c1.dim(7, 1, {val(ic(two))});   // 9..17
    t.c1.dim(7, 0, {val(ic(two))});   // array 0 again: 18..26, leaving a gap
    t.c1.let(val(ic(two)), val(elem(isa::kintelem, 0, {ic(two)})));
    t.c1.chain(val(lit(t.first.addliteral(t.secondpath))));
    ASSERT_EQ(t.run().exitcode, 0);
    // The arrays move down in the order of their position, not of their number: array 1 goes from
    // 9 to 0, then array 0 from 18 to 9. aend is the offset just past the array, so freepointer
    // ends at 18.
    EXPECT_EQ(values.arrayindex[1].apointer, 0);
    EXPECT_EQ(values.arrayindex[1].aend, 9);
    EXPECT_EQ(values.arrayindex[0].apointer, 9);
    EXPECT_EQ(values.arrayindex[0].aend, 18);
    EXPECT_EQ(values.freepointer, 18);
    int16_t v;
    // Array 0 now starts at 9; 3 bytes of header and two elements of 2 bytes put element 2 at
    // offset 16.
    std::memcpy(&v, &values.freespace[9 + 3 + 4], 2);
    EXPECT_EQ(v, 2);
}

TEST(Chain, WithoutCommonRemovesEveryArray) {
    Chained t;
    // With a limit of 0 no array is common, so even arrays 1 and 2, which the other tests keep,
    // must go.
    t.second.endcomarray = wkvimage::Record::of(0);
    ASSERT_EQ(t.run().exitcode, 0);
    for (int a = 0; a < maxarrays; ++a) EXPECT_EQ(values.arrayindex[a].atype, 0);
    EXPECT_GT(values.freepointer, 0);  // left as it was
}

TEST(Chain, ReturnInTheNewProgramWithoutGosubIs526) {
    Chained t;
    // The first program was inside a GOSUB at its CHAIN. Error 526 shows that the RETURN does not
    // find that old return address.
    t.c2.ret();
    EXPECT_EQ(t.run().exitcode, 526);
}

TEST(Chain, ForLoopsOfTheNewProgramWork) {
    Chained t;
    // The constants go into second, because the code that uses them runs with that image's tables.
    uint16_t one = t.second.addint(1), four = t.second.addint(4);
    t.c2.forl(val(ic(one)), val(ic(four)), val(ic(one)), iv(5), "done");
    t.c2.next();
    t.c2.label("done");
    ASSERT_EQ(t.run().exitcode, 0);
    // The loop counts 1 to 4 and leaves the first value past its limit, 5. The loop left open by
    // the first program must not disturb the NEXT.
    EXPECT_EQ(values.runtimeintvars[5], 5);
}

TEST(Chain, MissingFileIs235) {
    Chained t;
    // Only the path member is used here; t.run() is not called, so nothing is written under this
    // name.
    t.secondpath = programpath("nowhere.exe");
    wkvimage::Image im;
    Code c;
    c.chain(val(lit(im.addliteral(t.secondpath))));
    RunResult r = runimage(image(c, im));
    EXPECT_EQ(r.exitcode, 235);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "Initialization Error: Error #235");
}

TEST(Load, ZeroCountsGiveOneEntryTables) {
    wkvimage::Image im;
    // The one extra entry remains when the count is 0, so index 0 can be used in every table.
    im.nint = im.nlong = im.nsingle = im.nstring = wkvimage::Record::of(0);
    Code c;
    c.let(val(ic(0)), val(iv(0)));  // the integer constant table's one entry: 0
    im.code = c.finish();
    std::string path = programpath("zero.exe");
    writeimage(im, path);
    RunResult r = runcall([&] { readrt(path.c_str(), 0); });
    ASSERT_EQ(r.exitcode, 0);
    EXPECT_EQ(values.intvarcount, 1u);
    EXPECT_EQ(values.longvarcount, 1u);
    EXPECT_EQ(values.floatvarcount, 1u);
    EXPECT_EQ(values.svindexmax, 1);
    EXPECT_EQ(values.intconstcount, 1u);
    EXPECT_EQ(values.runtimeintc[0], 0);
    // The literal directory is the exception: without literals it has no entry at all.
    EXPECT_TRUE(values.sliteralpbuf.empty());
}

TEST(Load, LiteralWithoutDirectoryIs522) {
    Code c;
    // No literal was added, so index 0 is already outside the directory. The file loads, and the
    // error comes when the instruction runs.
    c.let(val(lit(0)), val(sv(0)));
    RunResult r = runimage(image(c));
    EXPECT_EQ(r.exitcode, 522);
}

TEST(Chain, ClearsCellsBeyondTheOldTables) {
    Chained t;
    t.c1 = Code{};
    uint16_t seven = t.first.addint(7);
    t.c1.let(val(ic(seven)), val(iv(500)));   // beyond the 21 entries of its table
    t.c1.let(val(ic(seven)), val(lv(40000)));
    t.c1.chain(val(lit(t.first.addliteral(t.secondpath))));
    // By this limit integer 500 would be common, yet it must be cleared, because it lies beyond
    // the first program's table.
    t.second.endcomint = wkvimage::Record::of(600);
    ASSERT_EQ(t.run().exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[500], 0);
    EXPECT_EQ(values.runtimelongvars[40000], 0);
}
