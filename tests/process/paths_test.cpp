// File names the host cannot take as they are: a name with a zero byte in
// it names nothing (never the part before the zero), for OPEN in every mode
// and for KILL, MKDIR and RMDIR.
#include <sys/stat.h>
#include <unistd.h>

#include "spawn.h"

namespace {

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

TEST(Paths, ANameWithAZeroByteIsNoName) {
    const struct {
        const char* statement;  // on the name a, a zero byte, b
        const char* error;  // the trapped error, as PRINT shows it
    } cases[] = {
        {"OPEN lit \"a\\0b\", int 1, int 0, 2, 0, 0", " 1000"},  // input
        {"OPEN lit \"a\\0b\", int 1, int 0, 3, 0, 0", " 1009"},  // output
        {"OPEN lit \"a\\0b\", int 1, int 0, 5, 0, 0", " 1009"},  // append
        {"OPEN lit \"a\\0b\", int 1, int 8, 1, 0, 0", " 1009"},  // random
        {"OPEN lit \"a\\0b\", int 1, int 0, 4, 0, 0", " 1009"},  // binary
        {"OPEN lit \"COM1:\\0\", int 1, int 0, 2, 0, 0", " 1000"},
        {"KILL lit \"a\\0b\"", " 1016"},
        {"RMDIR lit \"d\\0b\"", " 1014"},
        {"MKDIR lit \"n\\0b\"", " 1015"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        std::string dir = tempdir();
        writetext(dir + "/a", "kept\r\n\x1A");
        ASSERT_EQ(mkdir((dir + "/d").c_str(), 0755), 0);
        ASSERT_TRUE(proc::compile(std::string("    TRAPLEVEL int 5\n    ") + c.statement +
                                      "\n    PRINT fvar 0\n    CLOSE int 0\n    END\n",
                                  dir));
        proc::ended e = proc::run(dir, {"--dump-screen", "screen.txt"});
        EXPECT_EQ(e.status, 0);
        std::string screen = readtext(dir + "/screen.txt");
        EXPECT_EQ(screen.substr(0, screen.find('\n')), c.error);
        EXPECT_EQ(readtext(dir + "/a"), "kept\r\n\x1A");
        EXPECT_TRUE(exists(dir + "/d"));
        EXPECT_FALSE(exists(dir + "/n"));
    }
}

}  // namespace
