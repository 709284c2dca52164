// The drawing statements in a real window (the sdl backend; ctest runs this
// under xvfb-run): the client area shows exactly the pixels of a headless run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "listing/kvasm.h"
#include "shot.h"

namespace {

bool required() { return std::getenv("WKV_REQUIRE_DISPLAY") != nullptr; }

TEST(Window, DrawsTheSamePixelsAsHeadless) {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) {
        if (required()) FAIL() << "no DISPLAY";
        GTEST_SKIP() << "no display";
    }
    const std::string listing = R"(
    SCREEN int 12, int 1, int 32001, int 32001
    LINE 0, int 10, int 10, 0, int 300, int 200, int 14, 0, int 32001
    LINE 0, int 20, int 220, 0, int 120, int 300, int 2, 2, int 32001
    CIRCLE 0, int 400, int 200, single 100, int 11, single 32001, single 32001, single 32001
    PAINT 0, int 400, int 200, int 4, int 11, int 32001
    CIRCLE 0, int 400, int 400, single 60, int 13, single -1, single -2, single 32001
    PALETTE int 4, long 16711680
    END
)";
    Shot headless = runshot(listing);
    ASSERT_EQ(headless.result.exitcode, 0);
    wkvimage::Image image;
    std::string err;
    ASSERT_TRUE(wkvasm::assembleimage(listing, image, err)) << err;
    std::string program = scratchdir() + "/window";
    writeimage(image, program);
    std::string path = scratchdir() + "/window.png";
    std::filesystem::remove(path);
    RunResult r = runargs({"--screenshot", path, program});
    ASSERT_EQ(r.exitcode, 0);
    Shot window;
    ASSERT_TRUE(readpng(path, window));
    EXPECT_EQ(window.w, 640);
    EXPECT_EQ(window.h, 480);
    EXPECT_EQ(window.px, headless.px);
    EXPECT_EQ(window.at(400, 200), 0x0000FFu);  // entry 4 animated to blue
}

}  // namespace

namespace {

// The interpreter binary with the example program: the screenshot shows the
// tour's drawing, pixel for pixel what the in-process runs give.
TEST(Binary, ExampleScreenshot) {
    const std::string bin = WKV_BIN_DIR;
    const std::string program = bin + "/shapes";
    if (!std::filesystem::exists(program) || !std::filesystem::exists(bin + "/wkvlib12")) GTEST_SKIP() << "not built";
    std::string path = scratchdir() + "/shapes.png";
    std::filesystem::remove(path);
    std::string command = "'" + bin + "/wkvlib12' --headless --display 1024x768 --screenshot '" + path + "' '" + program +
                          "' </dev/null >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Shot s;
    ASSERT_TRUE(readpng(path, s));
    EXPECT_EQ(s.w, 640);
    EXPECT_EQ(s.h, 480);
    EXPECT_EQ(s.at(460, 200), 0x0000FFu);  // PAINT in entry 1, rotated to full blue
    EXPECT_EQ(s.at(360, 360), 0xFF0000u);  // PAINT in entry 4, rotated to full red
    EXPECT_EQ(s.at(590, 400), 0x00FF00u);  // the ball, moved to the right by PUT
    EXPECT_EQ(s.at(30, 400), 0x000000u);   // and gone from where it was taken
}

}  // namespace
