// Programs that allocate without end end with the error of the store they
// exhaust, and the process's resident memory stays under 64 MiB on the
// default display.
#include "spawn.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool measured = false;  // the sanitizers' own memory would count
#else
constexpr bool measured = true;
#endif
// In KiB, the unit of the peak it is compared with: 64 * 1024 = 65536 KiB, which is 64 MiB.
constexpr long boundkib = 64 * 1024;

struct Case {
    const char* name;
    const char* listing;
    const char* events;  // an event script, or null
    // Only the low byte of an exit status survives, so 501 is expected as 245, 524 as 12 and 528
    // as 16, while 236 fits unchanged.
    int status;          // exit status: the error's number modulo 256
};

// Listings leave out the final END, which the test appends; a label closing a listing then has a
// statement after it. In the PAINT case the lines stop at row 1530 of 1536, so the strips between
// them join along the bottom and one fill has to pass through them all.
const Case cases[] = {
    {"strings fill the string store (501)",
     "    DIM sarr 0 (int 5000)\n"
     "    FOR int 0, int 5000, int 1, ivar 0, done\n"
     "    LET fn SPACE$ (int 2000), sarr 0 (ivar 0)\n"
     "    NEXT\n"
     "done:\n",
     nullptr, 501 % 256},
    {"arrays fill the free space (524)",
     "    FOR int 0, int 30000, int 1, ivar 0, done\n"
     "    DIM farr 0 (int 30000, int 30000)\n"
     "    NEXT\n"
     "done:\n",
     nullptr, 524 % 256},
    {"GOSUB without RETURN fills its stack (528)",
     "loop:\n"
     "    GOSUB loop\n",
     nullptr, 528 % 256},
    {"arrays dimensioned again through CHAIN (524: CHAIN without COMMON keeps their space)",
     "    DIM farr 0 (int 100, int 100)\n"
     "    DIM sarr 1 (int 1000)\n"
     "    LET fn SPACE$ (int 2000), sarr 1 (int 999)\n"
     "    CHAIN lit \"prog\"\n",
     "statements 1000000\nclose\n", 524 % 256},
    {"a free-mode area too large for the off-screen bitmap (236)",
     "    SCREEN int 1000, int 1, int 32001, int 32001\n"
     "    POSITION int 0, int 0, int 4096, int 4096, int 32001\n",
     nullptr, 236},
    {"PAINT over the largest free-mode area",
     "    SCREEN int 1000, int 1, int 32001, int 32001\n"
     "    POSITION int 0, int 0, int 2048, int 1536, int 32001\n"
     "    FOR int 0, int 2040, int 4, ivar 0, lines\n"
     "    LINE 0, ivar 0, int 0, 0, ivar 0, int 1530, int 14, 0, int 32001\n"
     "    NEXT\n"
     "lines:\n"
     "    PAINT 0, int 2, int 2, int 1, int 14, int 32001\n"
     "    PAINT 0, int 2045, int 1535, int 2, int 14, int 32001\n",
     nullptr, 0},
};

TEST(Memory, EndlessAllocationEndsWithItsErrorWithinTheBound) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = tempdir();
        ASSERT_TRUE(proc::compile(std::string(c.listing) + "    END\n", dir));
        std::vector<std::string> options;
        // With no script the options stay empty and the program runs without --events.
        if (c.events) options = {"--events", writetext(dir + "/events", c.events)};
        proc::ended e = proc::run(dir, options);
        EXPECT_TRUE(e.exited);
        // Errors 256 apart would look the same here, so the message adds what the run wrote to
        // standard error.
        EXPECT_EQ(e.status, c.status) << e.err;
        // Sanitizer builds still check how each run ends; only the memory bound is left out.
        if (measured) {
            EXPECT_LT(e.peakkib, boundkib);
        }
    }
}

}  // namespace
