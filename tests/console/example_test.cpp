// The console example program, assembled from its listing and run with a
// typed reply.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "listing/kvasm.h"
#include "program.h"

using namespace contest;

TEST(Example, ConsoleProgram) {
    std::ifstream in(WKV_SOURCE_DIR "/examples/console.kvs");
    std::string listing((std::istreambuf_iterator<char>(in)), {});
    wkvimage::Image im;
    std::string err;
    ASSERT_TRUE(wkvasm::assembleimage(listing, im, err)) << err;
    typekeys({'A', 'd', 'a', enter, 'q'});
    RunResult r = runimage(im);
    keyfeedhook = nullptr;
    EXPECT_EQ(r.exitcode, 0);
    EXPECT_EQ(row(1), " Price list");
    EXPECT_EQ(console.backcolor[1][1], 0x040F);  // yellow on blue
    EXPECT_EQ(row(3), "Item          Count         Price");
    EXPECT_EQ(row(4), "Apples         12            1,234.50 EUR");
    EXPECT_EQ(row(5), "Pears          3                 0.50 EUR");
    EXPECT_EQ(row(10), "    Your name? Ada");
    EXPECT_EQ(row(12), "    Hello, Ada!");
    EXPECT_EQ(shell.kbcount, 0);  // the key that ended the program was taken
}
