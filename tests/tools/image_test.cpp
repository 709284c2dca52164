// The image library: serialize and parse give back every byte.
#include <gtest/gtest.h>

#include "image/image.h"

TEST(Image, SerializeThenParseRoundTrips) {
    wkvimage::Image im;
    im.charxsize = 8;
    im.charysize = 16;
    im.settitle("Round trip");
    im.nint = wkvimage::Record{0x0001, 5};  // bytes 0-1 are kept as they are
    im.addint(-7);
    im.addlong(100000);
    im.addsingle("2.5");
    im.addliteral("hello");
    im.code = {0xD3, 0x00};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(wkvimage::serialize(im, bytes));
    // After the 90 header bytes come five tables, each a four-byte count and its contents: one
    // 10-character integer, one 15-character long, one 13-character single, the 5 bytes of hello
    // and one 6-byte directory entry. Two more four-byte records stand before the 2 code bytes.
    EXPECT_EQ(bytes.size(), wkvimage::launcherlength + 90 + 4 + 10 + 4 + 15 + 4 + 13 + 4 + 5 + 4 + 6 + 4 + 4 + 2);

    wkvimage::Image back;
    std::string err;
    ASSERT_TRUE(wkvimage::parse(bytes, back, err)) << err;
    std::vector<uint8_t> again;
    ASSERT_TRUE(wkvimage::serialize(back, again));
    EXPECT_EQ(bytes, again);
    EXPECT_EQ(back.titletext(), "Round trip");
    EXPECT_EQ(back.intconsts[0], "        -7");
    EXPECT_EQ(back.nint.high, 1);
}

TEST(Image, ParseReportsATruncatedImage) {
    wkvimage::Image im;
    im.code = {1, 2, 3, 4};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(wkvimage::serialize(im, bytes));
    // The stored code length still says 4 while 2 code bytes remain, so parse has to notice the
    // shortage itself.
    bytes.resize(bytes.size() - 2);
    wkvimage::Image back;
    std::string err;
    EXPECT_FALSE(wkvimage::parse(bytes, back, err));
    EXPECT_NE(err.find("ends early"), std::string::npos);
}
