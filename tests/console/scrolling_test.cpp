// Scrolled text gives the same picture whether text and scrolls are drawn
// at once or held back until the pixels are used: text and graphics modes,
// colours, a scroll area, and pixels read while the printing goes on.
#include <gtest/gtest.h>

#include <set>

#include "graphics/shot.h"
#include "platform/platform.h"

namespace {

Shot shotwith(bool defer, const std::string& listing) {
    plat::Settings s = plat::settings();
    s.deferdrawing = defer;
    plat::configure(s);
    Shot shot = runshot(listing);
    s.deferdrawing = true;
    plat::configure(s);
    return shot;
}

// A loop printing numbered lines in changing colours; body goes before each
// line.
std::string lines(const std::string& start, int count, const std::string& colour, const std::string& body = "") {
    return start + "    FOR int 1, int " + std::to_string(count) + ", int 1, ivar 0, done\n" + colour + body +
           "    PRINTSEMI lit \"LINE \"\n"
           "    PRINT ivar 0\n"
           "    NEXT\n"
           "done:\n"
           "    END\n";
}

TEST(Scrolling, HeldBackTextGivesThePictureOfDrawingAtOnce) {
    const std::string cellcolour =
        "    COLOR { AND int t0 ivar 0, int 15 } itemp 0, { AND int t1 ivar 0, int 7 } itemp 1\n";
    const std::string pixelcolour = "    COLOR { AND int t0 ivar 0, int 15 } itemp 0\n";
    // Every 37th line reads a pixel and prints it, so pictures are used in
    // the middle of the scrolling too.
    const std::string read =
        "    IF { \\ int t1 ivar 0, int 37 | * int t2 itemp 1, int 37 | = int t0 itemp 2, ivar 0 } itemp 0, skip\n"
        "    LET fn POINT (int 9, int 40), ivar 1\n"
        "    PRINT ivar 1\n"
        "skip:\n";
    struct Case {
        const char* name;
        std::string listing;
    } cases[] = {
        {"text", lines("", 700, cellcolour)},
        {"text with a scroll area", lines("    SCROLLAREA int 5, int 3, int 70, int 20\n", 300, cellcolour)},
        {"mode 12", lines("    SCREEN int 12, int 1, int 32001, int 32001\n", 200, pixelcolour, read)},
        {"mode 9", lines("    SCREEN int 9, int 1, int 32001, int 32001\n", 90, pixelcolour, read)},
        {"mode 12 with a scroll area",
         lines("    SCREEN int 12, int 1, int 32001, int 32001\n    SCROLLAREA int 5, int 3, int 60, int 20\n", 120,
               pixelcolour, read)},
    };
    for (const Case& c : cases) {
        Shot eager = shotwith(false, c.listing);
        Shot held = shotwith(true, c.listing);
        ASSERT_EQ(eager.result.exitcode, 0) << c.name;
        ASSERT_EQ(held.result.exitcode, 0) << c.name;
        ASSERT_GT(eager.w, 0) << c.name;
        EXPECT_EQ(eager.w, held.w) << c.name;
        EXPECT_EQ(eager.h, held.h) << c.name;
        EXPECT_TRUE(eager.px == held.px) << c.name;
        // The pictures hold text in more than one colour.
        std::set<uint32_t> colours(eager.px.begin(), eager.px.end());
        EXPECT_GT(colours.size(), 3u) << c.name;
    }
}

}  // namespace
