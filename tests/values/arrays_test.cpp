// Arrays and operand fetch and store through whole programs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/core.h"
#include "support/emit.h"
#include "support/run.h"
#include "values/values.h"

using namespace emit;

namespace {

// Reads a two-byte integer element at a byte offset into the array space. memcpy is used because
// headers are a multiple of three bytes long, which can leave elements at odd addresses. The value
// is in the machine's own byte order, unlike the bounds in the headers, which have the high byte
// first.
int16_t intat(int32_t off) {
    int16_t v;
    std::memcpy(&v, &values.freespace[std::size_t(off)], 2);
    return v;
}

}  // namespace

// An array takes three header bytes for each dimension, then its elements. Bounds are inclusive,
// so a bound of 10 means 11 elements, and bounds 2 and 3 mean 3 x 4 = 12 descriptors of six bytes.
TEST(Arrays, DimSizesAndHeaders) {
    wkvimage::Image im;
    uint16_t ten = im.addint(10), two = im.addint(2), three = im.addint(3);
    Code c;
    c.dim(7, 0, {val(ic(ten))});              // 3 + 11 x 2 = 25 bytes
    c.dim(5, 1, {val(ic(two)), val(ic(three))});  // 6 + 12 x 6 = 78 bytes
    ASSERT_EQ(runimage(image(c, im)).exitcode, 0);
    EXPECT_EQ(values.arrayindex[0].atype, 7);
    EXPECT_EQ(values.arrayindex[0].apointer, 0);
    EXPECT_EQ(values.arrayindex[0].aend, 25);
    EXPECT_EQ(values.arrayindex[0].adimensions, 1);
    EXPECT_EQ(values.freespace[1] << 8 | values.freespace[2], 10);
    // Arrays are laid end to end: the second starts at the first one's end, and freepointer is
    // left at 25 + 78 = 103.
    EXPECT_EQ(values.arrayindex[1].apointer, 25);
    EXPECT_EQ(values.arrayindex[1].aend, 25 + 78);
    EXPECT_EQ(values.freepointer, 103);
}

TEST(Arrays, ElementAddressing) {
    wkvimage::Image im;
    uint16_t zero = im.addint(0), one = im.addint(1), two = im.addint(2), three = im.addint(3), seven = im.addint(7);
    Code c;
    c.dim(5, 1, {val(ic(two)), val(ic(three))});
    // let takes the source first and the destination second.
    c.let(val(lit(im.addliteral("element 1,2"))), val(elem(isa::kstringelem, 1, {ic(one), ic(two)})));
    c.dim(7, 2, {val(ic(two)), val(ic(two)), val(ic(two))});
    c.let(val(ic(seven)), val(elem(isa::kintelem, 2, {ic(one), ic(zero), ic(zero)})));
    c.let(val(ic(three)), val(elem(isa::kintelem, 2, {ic(zero), ic(one), ic(zero)})));
    ASSERT_EQ(runimage(image(c, im)).exitcode, 0);
    int32_t s = values.arrayindex[1].apointer;
    // The last subscript varies fastest: with bounds 2 and 3, element (1,2) is number 1 x 4 + 2 =
    // 6. Its descriptor is behind the 6 header bytes and 6 x 6 = 36 bytes of earlier ones, and
    // byte 2 of it is the low half of the length.
    EXPECT_EQ(values.freespace[std::size_t(s + 6 + 36 + 2)], 11);  // descriptor of element 6 holds length 11
    int32_t a = values.arrayindex[2].apointer + 9;
    // With three elements in each dimension, (1,0,0) is number 9 and (0,1,0) is number 3.
    EXPECT_EQ(intat(a + 9 * 2), 7);
    EXPECT_EQ(intat(a + 3 * 2), 3);
}

TEST(Arrays, SingleSubscriptsAreTruncatedAndBoundsClamped) {
    wkvimage::Image im;
    uint16_t ten = im.addint(10), big = im.addint(500), neg = im.addint(-3);
    uint16_t s29 = im.addsingle("2.9"), sneg = im.addsingle("-0.5");
    uint16_t v1 = im.addint(1), v2 = im.addint(2), v3 = im.addint(3), v4 = im.addint(4);
    Code c;
    c.dim(7, 0, {val(ic(ten))});
    // This array stays unused; it lies right behind the first one, where an unclamped subscript
    // would write.
    c.dim(7, 1, {val(ic(ten))});
    c.let(val(ic(v1)), val(elem(isa::kintelem, 0, {fc(s29)})));  // position 2
    c.let(val(ic(v2)), val(elem(isa::kintelem, 0, {fc(sneg)})));  // position 0
    c.let(val(ic(v3)), val(elem(isa::kintelem, 0, {ic(big)})));   // above the bound: position 10
    c.let(val(ic(v4)), val(elem(isa::kintelem, 0, {ic(neg)})));   // below 0: position 0
    ASSERT_EQ(runimage(image(c, im)).exitcode, 0);
    EXPECT_EQ(intat(3 + 2 * 2), 1);
    // Position 0 is written twice, by the subscript -0.5 and then by -3, so the later value 4
    // remains.
    EXPECT_EQ(intat(3 + 0), 4);
    EXPECT_EQ(intat(3 + 10 * 2), 3);
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(intat(values.arrayindex[1].apointer + 3 + 2 * i), 0);  // untouched
}

TEST(Arrays, FreshElementsAreZeroAndEmpty) {
    wkvimage::Image im;
    uint16_t five = im.addint(5), two = im.addint(2);
    Code c;
    c.dim(4, 0, {val(ic(five))});
    c.dim(5, 1, {val(ic(five))});
    c.let(val(elem(isa::ksingleelem, 0, {ic(two)})), val(fv(1)));
    // Joining the fresh element with an exclamation mark gives a string of length 1, which shows
    // that the element counted as empty.
    c.let(expr({{add, floatmode, 0, elem(isa::kstringelem, 1, {ic(two)}), lit(im.addliteral("!"))}}, st(0)), val(sv(1)));
    ASSERT_EQ(runimage(image(c, im)).exitcode, 0);
    EXPECT_EQ(values.runtimedvars[1], 0.0f);
    const uint8_t* d = stringvardesc(1);
    EXPECT_EQ(d[1] << 8 | d[2], 1);
    EXPECT_EQ(d[3], '!');
}

TEST(Arrays, AccessErrors) {
    wkvimage::Image im;
    uint16_t one = im.addint(1), two = im.addint(2);
    struct Case {
        const char* name;
        std::function<void(Code&)> body;
    } cases[] = {
        {"never dimensioned", [&](Code& c) { c.let(val(elem(isa::kintelem, 3, {ic(one)})), val(iv(0))); }},
        {"wrong subscript count", [&](Code& c) {
             c.dim(7, 3, {val(ic(two))});
             c.let(val(elem(isa::kintelem, 3, {ic(one), ic(one)})), val(iv(0)));
         }},
        {"array number beyond the table", [&](Code& c) { c.let(val(elem(isa::kintelem, 300, {ic(one)})), val(iv(0))); }},
    };
    // An error ends the run, so each case is a program of its own.
    for (const Case& k : cases) {
        Code c;
        k.body(c);
        RunResult r = runimage(image(c, im));
        EXPECT_EQ(r.exitcode, 523) << k.name;
    }
}

TEST(Arrays, GrowthAndItsLimit) {
    wkvimage::Image im;
    uint16_t b = im.addint(449);  // 3 + 450 x 2 = 903 bytes
    uint16_t b2 = im.addint(99);  // 203 bytes
    Code c;
    c.dim(7, 0, {val(ic(b))});
    c.dim(7, 1, {val(ic(b2))});
    ASSERT_EQ(runimage(image(c, im)).exitcode, 0);
    EXPECT_EQ(values.maxfreespace, 6000);
    // The buffer is allocated at twice the usable size held in maxfreespace.
    EXPECT_EQ(values.freespace.size(), 12000u);
    EXPECT_EQ(values.freepointer, 903 + 203);

    // A DIM that needs more than 60000 bytes of usable size ends with 524.
    wkvimage::Image big;
    Code d;
    uint16_t n = big.addint(30000);  // 60003 bytes
    d.dim(7, 0, {val(ic(n))});
    d.dim(7, 1, {val(ic(n))});
    RunResult r = runimage(image(d, big));
    EXPECT_EQ(r.exitcode, 524);
}

TEST(Arrays, NegativeBoundGivesNoElementsAndNoOverlap) {
    wkvimage::Image im;
    uint16_t five = im.addint(5), neg = im.addint(-7), two = im.addint(2), nine = im.addint(9);
    Code c;
    c.dim(7, 0, {val(ic(five))});
    c.dim(7, 1, {val(ic(neg))});
    // There is no element to receive the 9, so the store is dropped, and the read that follows
    // gives 0 instead of another array's bytes.
    c.let(val(ic(nine)), val(elem(isa::kintelem, 1, {ic(two)})));
    c.let(val(elem(isa::kintelem, 1, {ic(two)})), val(iv(3)));
    ASSERT_EQ(runimage(image(c, im)).exitcode, 0);
    // The first array takes 3 + 6 x 2 = 15 bytes, so a size computed from the negative bound would
    // have moved the end back into it.
    EXPECT_EQ(values.arrayindex[1].apointer, 15);
    EXPECT_EQ(values.arrayindex[1].aend, 18);  // just its header
    EXPECT_EQ(values.runtimeintvars[3], 0);
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(intat(3 + 2 * i), 0);
}

TEST(Operands, PutdataConversions) {
    resetprocess();
    putdata(kintvar, 0, 40000.0);
    // Integers keep the low 16 bits, so 40000 becomes -25536; fractions are cut towards zero, as
    // -2.9 shows.
    EXPECT_EQ(values.runtimeintvars[0], 40000 - 65536);
    putdata(kintvar, 1, -2.9);
    EXPECT_EQ(values.runtimeintvars[1], -2);
    putdata(klongvar, 0, -2.9);
    EXPECT_EQ(values.runtimelongvars[0], -2);
    putdata(klongvar, 1, 1e10);
    // The low 32 bits of 10000000000 are 1410065408.
    EXPECT_EQ(values.runtimelongvars[1], int32_t(uint32_t(10000000000ULL & 0xFFFFFFFF)));
    putdata(ksinglevar, 0, 16777217.0);
    // 16777217 is 2 to the power 24 plus 1, which a float cannot hold, so it is rounded to the
    // even neighbour.
    EXPECT_EQ(values.runtimedvars[0], 16777216.0f);
    putdata(ksinglevar, 1, 1e300);
    EXPECT_TRUE(std::isinf(values.runtimedvars[1]));
    // putdata leaves these kinds alone; the checks look at slot 2 of the tables, which must still
    // be zero after the reset.
    for (int k : {ksingleconst, kstringvar, kintconst, kliteral, klongconst, kfloattemp}) {
        putdata(k, 2, 5.0);
        EXPECT_EQ(values.runtimefloatc[2], 0.0f);
        EXPECT_EQ(values.runtimeintc[2], 0);
        EXPECT_EQ(values.statementarea[2], 0.0);
    }
    // Numbers beyond a table's count stay inside the table's full span.
    putdata(kintvar, 65535, 7.0);
    // 65535 is the highest number a two-byte reference can carry.
    EXPECT_EQ(values.runtimeintvars[65535], 7);
}

TEST(Operands, PutdataIntoIntegerElementsTruncates) {
    wkvimage::Image im;
    uint16_t three = im.addint(3), one = im.addint(1);
    uint16_t a = im.addsingle("3.99"), b = im.addsingle("-3.99");
    Code c;
    c.dim(7, 0, {val(ic(three))});
    c.let(val(fc(a)), val(elem(isa::kintelem, 0, {ic(one)})));
    c.let(val(fc(b)), val(elem(isa::kintelem, 0, {ic(three)})));
    ASSERT_EQ(runimage(image(c, im)).exitcode, 0);
    // Element 1 is at 3 + 2 and element 3 at 3 + 6; -3.99 becomes -3, not -4.
    EXPECT_EQ(intat(3 + 2), 3);
    EXPECT_EQ(intat(3 + 6), -3);
}

TEST(Operands, TemporariesOfOneSlotAreSeparateCells) {
    wkvimage::Image im;
    uint16_t five = im.addint(5);
    uint16_t half = im.addsingle("0.5");
    Code c;
    // Both expressions use slot 7, one as an integer and one as a float. If the two shared
    // storage, the second would overwrite the 10.
    c.let(expr({{add, intmode, 7, ic(five), ic(five)}}, it(7)), val(iv(0)));
    c.let(expr({{add, floatmode, 7, fc(half), fc(half)}}, ft(7)), val(fv(0)));
    ASSERT_EQ(runimage(image(c, im)).exitcode, 0);
    EXPECT_EQ(values.istatementarea[7], 10);
    EXPECT_EQ(values.statementarea[7], 1.0);
}

TEST(Operands, FunctionTokenOutsideTheTable) {
    resetprocess();
    // v and len start at 9, so the zeros checked below must have been written by getdata.
    double v = 9;
    char buf[stringbufsize];
    int32_t len = 9, e = 0;
    getdata(kfunction, 99, &v, buf, &len, &e);
    EXPECT_EQ(v, 0);
    getdata(kfunction, 250, &v, buf, &len, &e);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(buf[0], 0);
    // rtffreemem answers without arguments.
    getdata(kfunction, 19, &v, buf, &len, &e);
    EXPECT_GT(v, 0);
}
