// The string store at block level: descriptors, chains, first fit, growth.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/core.h"
#include "listing/kvasm.h"
#include "support/run.h"
#include "values/values.h"

namespace {

// Gives each test a fresh process state with a small variable table. The helpers read links and
// descriptors straight from the tables, so these tests depend on the exact block layout and not
// just on the strings that come back.
class Store : public ::testing::Test {
protected:
    void SetUp() override {
        resetprocess();
        values.svindexmax = 20;
        // The table has 160 bytes and a descriptor takes six, so variables 0 to 25 fit.
        values.svindex.assign(8 * 20, 0);
    }
    // Counts the blocks whose two link bytes are not both zero. A free block has link 0, and the
    // last block of a chain has 0xFFFF, so it counts as used.
    static int usedblocks() {
        int n = 0;
        for (std::size_t b = 0; b < values.svdata.size() / 8; ++b)
            if (values.svdata[8 * b] | values.svdata[8 * b + 1]) ++n;
        return n;
    }
    // A block is eight bytes: a link with the high byte first, then six characters.
    static uint16_t link(uint32_t b) { return uint16_t(values.svdata[8 * b] << 8 | values.svdata[8 * b + 1]); }
    // Bytes 1 and 2 of a descriptor hold the length; bytes 4 and 5 hold the first block, for
    // strings that are not kept in the descriptor itself.
    static uint16_t firstblock(const uint8_t* d) { return uint16_t(d[4] << 8 | d[5]); }
    static void put(uint16_t var, const std::string& s) { putstring(var, s.data(), int32_t(s.size())); }
    // Reads a string through getdata and also checks the zero byte after its last character. The
    // result is cut at 2048 characters.
    static std::string get(int kind, uint16_t number) {
        char buf[stringbufsize];
        double v = 0;
        int32_t len = -1, e = 0;
        getdata(kind, number, &v, buf, &len, &e);
        EXPECT_EQ(buf[len], 0);
        return std::string(buf, std::size_t(len));
    }
    // The source kind kfunction makes stringtosv take its text from the pointer and length. addnew
    // 0 replaces the temporary and 1 appends to it.
    static void temp(uint16_t slot, const std::string& s, int addnew = 0) {
        stringtosv(addnew, kfunction, 0, kstringtemp, slot, 0, s.data(), int32_t(s.size()));
    }
};

}  // namespace

TEST_F(Store, BlocksPerLength) {
    // Up to three characters fit into the descriptor and need no block. From four on, the length
    // is divided by six and rounded up, so 12 takes two blocks and 13 takes three.
    const std::pair<int, int> cases[] = {{0, 0}, {3, 0}, {4, 1}, {6, 1}, {7, 2}, {12, 2}, {13, 3}};
    for (auto [len, blocks] : cases) {
        // Each length starts with an empty heap, since blocks of the previous string would be
        // counted too.
        SetUp();
        std::string s(std::size_t(len), 'x');
        put(1, s);
        EXPECT_EQ(usedblocks(), blocks) << len;
        EXPECT_EQ(get(kstringvar, 1), s) << len;
        const uint8_t* d = stringvardesc(1);
        EXPECT_EQ(d[1] << 8 | d[2], len);
        if (len <= 3) {
            EXPECT_EQ(std::memcmp(d + 3, s.data(), std::size_t(len)), 0);
        }
    }
}

TEST_F(Store, ChainLayout) {
    put(0, "ABCDEFGHIJKLM");  // 13 characters: blocks 0, 1, 2
    const uint8_t* d = stringvardesc(0);
    EXPECT_EQ(d[3], 0);
    EXPECT_EQ(firstblock(d), 0);
    EXPECT_EQ(link(0), 1);
    EXPECT_EQ(link(1), 2);
    EXPECT_EQ(link(2), 0xFFFF);
    EXPECT_EQ(std::memcmp(&values.svdata[2], "ABCDEF", 6), 0);
    EXPECT_EQ(values.svdata[8 * 2 + 2], 'M');
    // The search for a free block starts at this hint, which now stands just past the chain.
    EXPECT_EQ(values.firstemptyblock, 3u);
}

TEST_F(Store, ReplacingFreesBlocksAndMovesTheHintDown) {
    put(0, "0123");                    // block 0
    put(1, std::string(20, 'a'));      // blocks 1-4
    put(2, "4567");                    // block 5
    EXPECT_EQ(values.firstemptyblock, 6u);
    put(1, "ab");
    EXPECT_EQ(usedblocks(), 2);
    // Two characters fit into the descriptor, so blocks 1 to 4 are freed and the hint drops to the
    // lowest of them. The blocks of variables 0 and 2 remain in use.
    EXPECT_EQ(values.firstemptyblock, 1u);
    for (uint32_t b = 1; b <= 4; ++b) EXPECT_EQ(link(b), 0);
}

TEST_F(Store, FirstFitReusesOldBlocksAndSkipsOthers) {
    put(0, std::string(10, 'A'));  // blocks 0, 1
    put(1, std::string(10, 'B'));  // blocks 2, 3
    std::string a30(30, 'a');
    put(0, a30);                   // 5 blocks: 0, 1, then 4, 5, 6
    const uint8_t* d = stringvardesc(0);
    EXPECT_EQ(firstblock(d), 0);
    EXPECT_EQ(link(0), 1);
    // Blocks 2 and 3 belong to variable 1, so the chain has to jump from 1 to 4.
    EXPECT_EQ(link(1), 4);
    EXPECT_EQ(link(4), 5);
    EXPECT_EQ(link(5), 6);
    EXPECT_EQ(link(6), 0xFFFF);
    EXPECT_EQ(get(kstringvar, 0), a30);
    EXPECT_EQ(get(kstringvar, 1), std::string(10, 'B'));
}

TEST_F(Store, TemporariesAlwaysUseBlocks) {
    temp(3, "x");
    const uint8_t* d = stringtempdesc(3);
    EXPECT_EQ(d[1] << 8 | d[2], 1);
    // A variable would keep one character in its descriptor; a temporary puts it in a block, which
    // is also the last of its chain.
    EXPECT_EQ(link(firstblock(d)), 0xFFFF);
    EXPECT_EQ(usedblocks(), 1);
    temp(4, "ab");
    EXPECT_EQ(get(kstringtemp, 4), "ab");
    EXPECT_EQ(usedblocks(), 2);
}

TEST_F(Store, AppendFillsTheLastBlockFirst) {
    temp(0, "0123456789");  // blocks 0 (6) and 1 (4)
    put(5, "zzzz");          // takes block 2 (copy and append do not move the hint)
    temp(0, "ab", 1);        // fills block 1's last two places
    EXPECT_EQ(usedblocks(), 3);
    // The 12 characters now fill blocks 0 and 1 exactly, and block 2 belongs to variable 5.
    temp(0, "XYZ", 1);       // needs a new block: 3
    EXPECT_EQ(get(kstringtemp, 0), "0123456789abXYZ");
    EXPECT_EQ(link(1), 3);
    EXPECT_EQ(link(3), 0xFFFF);
    EXPECT_EQ(get(kstringvar, 5), "zzzz");
}

TEST_F(Store, CopyOntoItselfAndEmptySources) {
    temp(1, "hello world");
    // Source and destination are the same. The copy must not release the text before reading it,
    // and the append must read the old 11 characters without running on into those it adds.
    stringtosv(0, kstringtemp, 1, kstringtemp, 1, 0, nullptr, 0);
    stringtosv(1, kstringtemp, 1, kstringtemp, 1, 0, nullptr, 0);
    EXPECT_EQ(get(kstringtemp, 1), "hello worldhello world");
    temp(2, "");
    EXPECT_EQ(get(kstringtemp, 2), "");
    // The 22 characters of temporary 1 account for all four blocks.
    EXPECT_EQ(usedblocks(), 4);  // the empty copy takes no block
    temp(2, "abc", 1);
    EXPECT_EQ(get(kstringtemp, 2), "abc");
}

TEST_F(Store, LongTemporaryIsReadAsItsFirst2048Characters) {
    std::string part(1000, 'q');
    temp(7, part);
    for (int i = 0; i < 4; ++i) temp(7, part, 1);
    const uint8_t* d = stringtempdesc(7);
    // The descriptor counts all 5 x 1000 characters; the limit applies to reading, not to storing.
    EXPECT_EQ(d[1] << 8 | d[2], 5000);
    EXPECT_EQ(get(kstringtemp, 7), std::string(2048, 'q'));
}

TEST_F(Store, GrowthBeforeBlock124) {
    // 123 blocks are in use; the search reaching block 124 (offset 992 > 984)
    // grows the heap first.
    for (int i = 0; i < 19; ++i) put(uint16_t(i), std::string(36, 'a'));  // 6 blocks each: 0..113
    put(19, std::string(60, 'b'));  // 10 blocks: 114..123
    EXPECT_EQ(values.svdatamax, 1000);
    EXPECT_EQ(values.firstemptyblock, 124u);
    // The ten old blocks from 114 are freed and taken again, and the eleventh is block 124. The
    // search stops 16 bytes short of svdatamax, here at 984, so the heap grows first.
    put(19, std::string(66, 'c'));  // 11 blocks: reaches 124
    EXPECT_EQ(values.svdatamax, 6000);
    EXPECT_EQ(values.svdata.size(), 12000u);
    EXPECT_EQ(get(kstringvar, 19), std::string(66, 'c'));
}

TEST_F(Store, GrowthStopsAt60000WithError501) {
    values.svdatamax = 60000;
    values.svdata.assign(120000, 0);
    // Moving the hint straight to the end avoids filling the heap. The limit is again svdatamax
    // less 16, and the heap does not grow past 60000.
    values.firstemptyblock = 7499;  // 8 x 7499 = 59992 > 59984
    RunResult r = runcall([] { put(0, "abcdefg"); });
    EXPECT_EQ(r.exitcode, 501);
}

TEST_F(Store, ErrorsOfNumbersOutsideTheTables) {
    const struct {
        std::function<void()> body;
        int error;
    } cases[] = {
        {[] { put(26, "x"); }, 511},  // descriptor 26 ends at 162 > 160
        {[] { temp(266, "x"); }, 513},
        {[] { stringtosv(0, kstringvar, 26, kstringtemp, 0, 0, nullptr, 0); }, 514},
        {[] { stringtosv(0, kstringtemp, 266, kstringtemp, 0, 0, nullptr, 0); }, 514},
        {[] { stringtosv(0, kliteral, 0, kstringtemp, 0, 0, nullptr, 0); }, 522},
        {[] { stringtosv(0, ksingleconst, 0, kstringtemp, 0, 0, nullptr, 0); }, 600},
        {[] { get(kstringtemp, 266); }, 515},
        {[] { get(kstringvar, 26); }, 516},
        {[] { get(kliteral, 0); }, 522},
        {[] { comparestring(kstringtemp, 266, 0, nullptr, 0, kstringvar, 0, 0, nullptr, 0); }, 517},
        {[] { comparestring(kstringvar, 26, 0, nullptr, 0, kstringvar, 0, 0, nullptr, 0); }, 518},
        {[] { comparestring(kstringvar, 0, 0, nullptr, 0, kstringtemp, 266, 0, nullptr, 0); }, 519},
        {[] { comparestring(kstringvar, 0, 0, nullptr, 0, kstringvar, 26, 0, nullptr, 0); }, 520},
    };
    // The codes tell which access failed: the same bad number gives different codes for storing,
    // copying, reading and either side of a comparison. Each call must end with one message that
    // names its code.
    for (const auto& k : cases) {
        RunResult r = runcall(k.body);
        EXPECT_EQ(r.exitcode, k.error);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_NE(r.messages[0].find(" runtime error " + std::to_string(k.error) + " at "), std::string::npos);
    }
    // Descriptors 25 and 265 still lie inside their tables.
    EXPECT_EQ(runcall([] { put(25, "ok"); temp(265, "ok"); }).exitcode, 0);
}

TEST_F(Store, DamagedChainsStayBounded) {
    put(0, std::string(30, 'a'));  // blocks 0..4
    // Link block 2 back to block 1 (a cycle) and block 4 beyond the heap.
    values.svdata[8 * 2] = 0;
    values.svdata[8 * 2 + 1] = 1;
    // Blocks 0, 1 and 2 give 3 x 6 = 18 of the 30 characters that the descriptor still claims.
    EXPECT_EQ(get(kstringvar, 0), std::string(18, 'a'));  // stops at the bad link
    put(0, "xyzw");  // the release stops there too
    EXPECT_EQ(get(kstringvar, 0), "xyzw");
    // A descriptor naming a block beyond the heap reads as empty.
    uint8_t* d = stringvardesc(1);
    // A length of 40 with first block 0xFF00, whose byte offset 65280 x 8 = 522240 is far past the
    // heap.
    d[1] = 0; d[2] = 40; d[4] = 0xFF; d[5] = 0x00;
    EXPECT_EQ(get(kstringvar, 1), "");
    // Replacing the string releases its old chain first, so this too has to cope with the bad
    // block number.
    put(1, "");
    temp(0, "abcdefgh");
    uint8_t* t = stringtempdesc(0);
    t[4] = 0xFF;  // damaged temporary: appending starts afresh
    temp(0, "12", 1);
    EXPECT_EQ(get(kstringtemp, 0), "12");
}

TEST_F(Store, CompareOrdersByLengthThenBytes) {
    const struct {
        const char *a, *b;
        int result;
    } cases[] = {{"B", "AA", -1}, {"ABC", "ABD", -1}, {"", "", 0}, {"a", "A", 1}, {"same", "same", 0}, {"\xff", "\x01", 1}};
    for (const auto& k : cases) {
        int c = comparestring(kfunction, 100, 0, k.a, int32_t(std::strlen(k.a)), kfunction, 100, 0, k.b,
                              int32_t(std::strlen(k.b)));
        EXPECT_EQ(c, k.result) << k.a << " vs " << k.b;
    }
    put(0, std::string(3000, 'x'));
    put(1, std::string(3000, 'x') + "y");
    // The strings have 3000 and 3001 characters and agree in their first 2048, so the comparison
    // has to use the stored lengths and not the shortened text that getdata returns.
    EXPECT_EQ(comparestring(kstringvar, 0, 0, nullptr, 0, kstringvar, 1, 0, nullptr, 0), -1);
}

namespace {

// FNV-1a over a byte range.
uint64_t fingerprint(const uint8_t* p, std::size_t n, uint64_t h = 1469598103934665603ull) {
    // The multiplication makes the result depend on the order of the bytes, so equal bytes in
    // other places give a different value. Passing an earlier result as h continues it over a
    // further range.
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

}  // namespace

// A program of concatenations, LEFT$ and string stores leaves the heap block
// for block as it always has: the strings benchmark's loop, a temporary
// appended onto itself and one whose second operand is the destination, a
// string array, and a string beyond 2048 characters built by doubling.
TEST(StoreWorkload, BlocksAndDescriptorsAsBefore) {
    // The first expression turns the counter into a letter by taking 26 off as often as it fits:
    // for 27 it computes 65 + 27 - 1 x 26 = 66, the letter B. The letter goes in front of svar 0,
    // which is cut to 40 characters. Each round thus releases and allocates blocks, which makes
    // the final layout depend on the order of both.
    const char* listing = R"(
    DIM sarr 0 (int 5)
    FOR long 1, long 300, long 1, lvar 0, done
    LET { \ float t0 lvar 0, int 26 | * float t0 itemp 0, int 26 |
          + float t1 int 65, lvar 0 | - float t1 ftemp 1, ftemp 0 |
          + float t2 fn CHR$ (ftemp 1), svar 0 } fn LEFT$ (stemp 2, int 40), svar 0
    LET { + float t3 svar 0, lit "xyz" | + float t3 stemp 3, stemp 3 } stemp 3, sarr 0 (int 2)
    LET { + float t4 lit "ab", svar 1 | + float t5 svar 0, stemp 5 } stemp 5, svar 1
    NEXT
done:
    LET lit "0123456789", svar 2
    FOR int 1, int 9, int 1, ivar 0, grown
    LET { + float t6 svar 2, svar 2 } stemp 6, svar 2
    NEXT
grown:
    LET { + float t7 svar 2, lit "!" } fn LEN (stemp 7), fvar 1
    LET fn RIGHT$ (stemp 7, int 3), svar 3
    END
)";
    wkvimage::Image im;
    std::string err;
    ASSERT_TRUE(wkvasm::assembleimage(listing, im, err)) << err;
    ASSERT_EQ(runimage(im).exitcode, 0);
    EXPECT_EQ(values.runtimedvars[1], 2048.0f);  // 5121 characters, read as their first 2048
    char buf[stringbufsize];
    double v;
    int32_t len = 0, e = 0;
    getdata(kstringvar, 3, &v, buf, &len, &e);
    // The text repeats 0123456789, so its 2048th character is 7 and the last three of the part
    // that is read are 567.
    EXPECT_EQ(std::string(buf, std::size_t(len)), "567");
    // Recorded from the store before its scans were reworked.
    EXPECT_EQ(values.firstemptyblock, 855u);
    EXPECT_EQ(values.svdatamax, 16000);
    EXPECT_EQ(values.svdata.size(), 32000u);
    // The hashes cover the tables in full, free blocks included, so a change in the order of
    // allocation or in what a release leaves behind alters them even when the strings read the
    // same.
    EXPECT_EQ(fingerprint(values.svdata.data(), values.svdata.size()), 6365124288942094768u);
    EXPECT_EQ(fingerprint(values.svindex.data(), values.svindex.size()), 982856038989119403u);
    EXPECT_EQ(fingerprint(values.ssvindex.data(), values.ssvindex.size()), 9193813833535425284u);
    EXPECT_EQ(fingerprint(values.freespace.data(), values.freespace.size()), 18362465675592944135u);
}
