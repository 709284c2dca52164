// Graphics GET and PUT: the header, the device bitmap bytes, the raster
// operations and arrays too small for the record.
#include <gtest/gtest.h>

#include "graphics/graphics.h"
#include "shot.h"
#include "values/values.h"

namespace {

std::string screen(int mode) { return "    SCREEN int " + std::to_string(mode) + ", int 1, int 32001, int 32001\n"; }

// Element 0 of the one-dimensional array 0: behind its 3-byte dimension header.
const uint8_t* element0() { return values.freespace.data() + values.arrayindex[0].apointer + 3; }

// The corners are inclusive, so 0 to 15 gives 16 columns. In the third case the flag 1 makes the
// second corner an offset: (20, 20) plus (10, 5) is (30, 25), hence 11 by 6. Mode 2 stores device
// rows, and on this display it draws two of them per logical row, so 16 rows are recorded as 32.
TEST(Get, HeaderHoldsWidthAndHeight) {
    struct {
        int mode;
        const char* display;
        const char* get;
        int w, h;
    } cases[] = {
        {12, "1024x768", "GETG 0, int 0, int 0, 0, int 15, int 15, iarr 0 (int 0)", 16, 16},
        {2, "1024x768", "GETG 0, int 0, int 0, 0, int 15, int 15, iarr 0 (int 0)", 16, 32},
        {12, "1024x768", "GETG 0, int 20, int 20, 1, int 10, int 5, iarr 0 (int 0)", 11, 6},
        {12, "1024x768", "GETG 0, int 0, int 0, 0, int 299, int 0, iarr 0 (int 0)", 300, 1},
    };
    for (const auto& c : cases) {
        Shot s = runshot("    DIM iarr 0 (int 2000)\n" + screen(c.mode) + "    " + c.get + "\n    END\n", c.display);
        ASSERT_EQ(s.result.exitcode, 0) << c.get;
        const uint8_t* p = element0();
        // Width and height are stored high byte first, at bytes 2 and 4 of the record. 300 is
        // 0x012C, so the last case expects 1 and then 44.
        EXPECT_EQ(p[2], c.w >> 8) << c.get;
        EXPECT_EQ(p[3], c.w & 255) << c.get;
        EXPECT_EQ(p[4], c.h >> 8) << c.get;
        EXPECT_EQ(p[5], c.h & 255) << c.get;
    }
}

// With rows of 4 bytes, the pixel at (x, y) lies at 4 * y + x. The dot at (0, 0) is byte 0 and the
// one at (2, 1) is byte 6. Bytes 3 and 7 are padding and are not checked.
TEST(Get, PixelBytesAreRowsOfEvenLength) {
    Shot s = runshot("    DIM iarr 0 (int 100)\n" + screen(12) + R"(
    PSET 0, int 0, int 0, int 14
    PSET 0, int 2, int 1, int 12
    GETG 0, int 0, int 0, 0, int 2, int 1, iarr 0 (int 0)
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    // The pixel bytes start behind the 6-byte header, so p[8] below is the first byte after the
    // two rows.
    const uint8_t* p = element0() + 6;
    // 3 pixels a row padded to 4 bytes; a pixel is its system palette slot.
    const uint8_t background = p[1];
    EXPECT_EQ(p[2], background);
    EXPECT_EQ(p[4], background);
    EXPECT_EQ(p[5], background);
    EXPECT_NE(p[0], background);
    EXPECT_NE(p[6], background);
    EXPECT_NE(p[0], p[6]);
    EXPECT_EQ(p[8], 0);  // nothing past the record
}

// The image is the top left 8 by 8 pixels of a box in colour 14 with a smaller box in colour 12
// inside it. The target at (100, 100) is a green box, so the actions can be tried over a colour as
// well as over background.
TEST(Put, XorTwiceRestoresAndTheOtherActions) {
    const std::string setup = "    DIM iarr 0 (int 1000)\n" + screen(12) + R"(
    LINE 0, int 0, int 0, 0, int 8, int 8, int 14, 2, int 32001
    LINE 0, int 2, int 2, 0, int 6, int 6, int 12, 2, int 32001
    GETG 0, int 0, int 0, 0, int 7, int 7, iarr 0 (int 0)
    LINE 0, int 100, int 100, 0, int 120, int 120, int 2, 2, int 32001
)";
    // The setup alone gives the reference picture. The runs below repeat the same setup, so
    // differences come from their PUTG statements.
    Shot before = runshot(setup + "    END\n");
    Shot twice = runshot(setup + R"(
    PUTG 0, int 105, int 105, iarr 0 (int 0), 4
    PUTG 0, int 105, int 105, iarr 0 (int 0), 4
    PUTG 0, int 205, int 105, iarr 0 (int 0), 7
    PUTG 0, int 205, int 105, iarr 0 (int 0), 7
    END
)");
    ASSERT_EQ(twice.result.exitcode, 0);
    // The whole picture is compared, so a stray pixel outside the two target squares fails as
    // well. Actions 4 and 7 must each cancel themselves when drawn twice, one over green and the
    // other over background.
    EXPECT_EQ(twice.px, before.px);
    Shot actions = runshot(setup + R"(
    PUTG 0, int 300, int 10, iarr 0 (int 0), 0
    PUTG 0, int 320, int 10, iarr 0 (int 0), 1
    PUTG 0, int 0, int 0, iarr 0 (int 0), 2
    PUTG 0, int 0, int 0, iarr 0 (int 0), 3
    PUTG 0, int 102, int 102, iarr 0 (int 0), 2
    END
)");
    ASSERT_EQ(actions.result.exitcode, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(actions.at(300 + x, 10 + y), before.at(x, y));  // PSET copies
            EXPECT_NE(actions.at(320 + x, 10 + y), before.at(x, y));  // PRESET inverts
            EXPECT_EQ(actions.at(x, y), before.at(x, y));             // AND and OR with itself
        }
    // AND onto green keeps only the common bits of the palette slots.
    EXPECT_NE(actions.at(104, 104), before.at(104, 104));
}

// The relative PUT ends at exactly (50, 60), so the current point must have been (0, 0) when it
// ran. POINT(0) and POINT(1) then read the x and y it left behind.
TEST(Put, StepMovesTheCurrentPoint) {
    Shot s = runshot("    DIM iarr 0 (int 100)\n" + screen(12) + R"(
    GETG 0, int 0, int 0, 0, int 3, int 3, iarr 0 (int 0)
    PUTG 1, int 50, int 60, iarr 0 (int 0), 0
    LET fn POINT (int 0), ivar 1
    LET fn POINT (int 1), ivar 2
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[1], 50);
    EXPECT_EQ(values.runtimeintvars[2], 60);
}

// Array 1 holds the marker 1234, which an overrun of array 0 could overwrite. The second GETG
// starts at element 3, where 2 bytes remain, too few even for the header, and must leave the first
// record's header as it was.
TEST(Image, ArraysTooSmallAreNeverReadOrWrittenPastTheirEnd) {
    // GET into a 4-element array (8 bytes): the header and 2 pixel bytes.
    Shot s = runshot("    DIM iarr 0 (int 3)\n    DIM iarr 1 (int 3)\n" + screen(12) + R"(
    LET int 1234, iarr 1 (int 0)
    LINE 0, int 0, int 0, 0, int 40, int 40, int 14, 2, int 32001
    GETG 0, int 0, int 0, 0, int 39, int 39, iarr 0 (int 0)
    GETG 0, int 0, int 0, 0, int 39, int 39, iarr 0 (int 3)
    PUTG 0, int 100, int 100, iarr 0 (int 0), 0
    LET iarr 1 (int 0), ivar 1
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[1], 1234);
    // This is the low byte of the width of the 40 by 40 image: the header is complete although
    // nearly all pixel bytes were dropped.
    EXPECT_EQ(element0()[3], 40);
    EXPECT_EQ(s.count(0xFFFF00, 90, 90, 200, 200), 0);  // the incomplete record is not drawn
}

// Elements 1 and 2 are the width and height fields. Storing -1 fills them with FF bytes, a size
// far beyond the 22 bytes of the array. The second PUTG tries a zero width with that height still
// in place.
TEST(Image, HeaderLargerThanItsArrayDrawsNothing) {
    Shot s = runshot("    DIM iarr 0 (int 10)\n" + screen(12) + R"(
    LET int -1, iarr 0 (int 1)
    LET int -1, iarr 0 (int 2)
    PUTG 0, int 0, int 0, iarr 0 (int 0), 0
    LET int 0, iarr 0 (int 1)
    PUTG 0, int 0, int 0, iarr 0 (int 0), 0
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(s.count(0, 0, 0, 640, 480), 640 * 480);
}

// The first two programs run no SCREEN statement, so the mode check must fail. The others reach a
// graphics mode and pass an operand of an unsuitable kind, for which GET and PUT have different
// error numbers.
TEST(Image, ErrorsForModeZeroAndOtherKinds) {
    struct {
        const char* program;
        int error;
    } cases[] = {
        {"    DIM iarr 0 (int 10)\n    GETG 0, int 0, int 0, 0, int 1, int 1, iarr 0 (int 0)\n", 1028},
        {"    DIM iarr 0 (int 10)\n    PUTG 0, int 0, int 0, iarr 0 (int 0), 0\n", 1028},
        {"    DIM sarr 0 (int 10)\n    SCREEN int 12, int 1, int 0, int 0\n    GETG 0, int 0, int 0, 0, int 1, int 1, sarr 0 (int 0)\n", 1025},
        {"    DIM larr 0 (int 10)\n    SCREEN int 12, int 1, int 0, int 0\n    PUTG 0, int 0, int 0, larr 0 (int 0), 0\n", 1026},
        {"    SCREEN int 12, int 1, int 0, int 0\n    GETG 0, int 0, int 0, 0, int 1, int 1, ivar 3\n", 1025},
    };
    for (const auto& c : cases) {
        Shot s = runshot(std::string(c.program) + "    END\n");
        // With no trap set, the error number becomes the exit code.
        EXPECT_EQ(s.result.exitcode, c.error) << c.program;
    }
}

// The dot is pixel (1, 1) of the image, so putting the image at (10, 10) must bring it out at (11,
// 11).
TEST(Image, SingleArraysHoldImagesToo) {
    Shot s = runshot("    DIM farr 0 (int 100)\n" + screen(12) + R"(
    PSET 0, int 1, int 1, int 14
    GETG 0, int 0, int 0, 0, int 3, int 3, farr 0 (int 0)
    PUTG 0, int 10, int 10, farr 0 (int 0), 0
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    EXPECT_EQ(s.at(11, 11), 0xFFFF00);
}

}  // namespace

namespace {

// The 21 elements are 42 bytes: the header and 36 pixel bytes. The first GETG starts far left of
// the screen and spans 32640 columns. The second must then replace its header with the true size
// and not one cut down to what fits.
TEST(Image, WholeScreenIntoASmallArrayKeepsTheFullHeader) {
    Shot s = runshot("    DIM iarr 0 (int 20)\n" + screen(12) + R"(
    PSET 0, int 0, int 0, int 14
    GETG 0, int -32000, int 0, 0, int 639, int 479, iarr 0 (int 0)
    GETG 0, int 0, int 0, 0, int 639, int 479, iarr 0 (int 0)
    END
)");
    ASSERT_EQ(s.result.exitcode, 0);
    const uint8_t* p = element0();
    // The high byte comes first: 640 is stored as 2 and 128, 480 as 1 and 224.
    EXPECT_EQ(p[2] << 8 | p[3], 640);
    EXPECT_EQ(p[4] << 8 | p[5], 480);
    EXPECT_NE(p[6], p[7]);  // the first row's first pixels: the dot, then the background
}

}  // namespace
