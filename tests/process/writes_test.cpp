// Writes the host refuses (a full device, a printer command that has ended)
// raise the failed-write error 1009: trappable during the run, and shown as
// a stopping error when the end of the run finds a failed flush.
#include "spawn.h"

namespace {

struct Case {
    const char* name;
    const char* listing;
    const char* printer;   // --printer, or null
    int status;            // exit status (1009 is 241)
    const char* screen;    // the first row of the screen dump
    bool message;          // the error's message on standard error
};

const Case cases[] = {
    {"close reports the failed flush",
     "    OPEN lit \"/dev/full\", int 1, int 0, 3, 0, 0\n"
     "    FILE int 1\n"
     "    FPRINT lit \"hello\"\n"
     "    CLOSE int 1\n"
     "    PRINT lit \"not reached\"\n",
     nullptr, 241, "", true},
    {"a trapped close goes on",
     "    TRAPLEVEL int 5\n"
     "    OPEN lit \"/dev/full\", int 1, int 0, 3, 0, 0\n"
     "    FILE int 1\n"
     "    FPRINT lit \"hello\"\n"
     "    CLOSE int 0\n"
     "    PRINT fvar 0\n",
     nullptr, 0, " 1009", false},
    {"the end of the run reports an unflushed file",
     "    TRAPLEVEL int 5\n"
     "    OPEN lit \"/dev/full\", int 1, int 0, 5, 0, 0\n"
     "    FILE int 1\n"
     "    FWRITE lit \"hello\"\n"
     "    PRINT lit \"ended\"\n",
     nullptr, 241, "ended", true},
    {"print # stops where the buffer could not be written",
     "    OPEN lit \"/dev/full\", int 1, int 0, 3, 0, 0\n"
     "    FOR int 1, int 30000, int 1, ivar 0, done\n"
     "    FILE int 1\n"
     "    FPRINT lit \"a line of text\"\n"
     "    NEXT\n"
     "done:\n"
     "    PRINT lit \"not reached\"\n",
     nullptr, 241, "", true},
    {"put of a record is trapped",
     "    TRAPLEVEL int 5\n"
     "    OPEN lit \"/dev/full\", int 1, int 2048, 1, 0, 0\n"
     "    PUT int 1\n"
     "    PUT int 1\n"
     "    PUT int 1\n"
     "    PRINT fvar 0\n",
     nullptr, 0, " 1009", false},
    {"a printer command that exits at once",
     "    TRAPLEVEL int 5\n"
     "    FOR int 1, int 30000, int 1, ivar 0, done\n"
     "    PRINTERON\n"
     "    PRINT lit \"a printed line, long enough to fill a pipe in a few thousand lines\"\n"
     "    PRINTEROFF\n"
     "    IF { = float t0 fvar 0, int 0 } itemp 0, done\n"
     "    NEXT\n"
     "done:\n"
     "    PRINT fvar 0\n",
     "|true", 0, " 1009", false},
    {"a printer command that fails",
     "    PRINTERON\n"
     "    PRINT lit \"one line\"\n"
     "    PRINTEROFF\n"
     "    PRINT lit \"printed\"\n",
     "|cat >/dev/null; exit 3", 241, "printed", true},
};

TEST(Writes, FailuresRaiseTheFailedWriteError) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = tempdir();
        ASSERT_TRUE(proc::compile(std::string(c.listing) + "    END\n", dir));
        std::vector<std::string> options{"--dump-screen", "screen.txt"};
        if (c.printer) options.insert(options.end(), {"--printer", c.printer});
        proc::ended e = proc::run(dir, options);
        EXPECT_TRUE(e.exited);
        EXPECT_EQ(e.status, c.status);
        std::string screen = readtext(dir + "/screen.txt");
        EXPECT_EQ(screen.substr(0, screen.find('\n')), c.screen);
        EXPECT_EQ(e.err.find("runtime error 1009 at ") != std::string::npos, c.message) << e.err;
    }
}

}  // namespace

namespace {

// The interpreter's own output that cannot be written (a full device, a
// trace command that stops reading or fails) is told on standard error and
// the run ends with status 1; the program itself runs to its end.
TEST(Writes, ALostTraceOrScreenDumpIsReported) {
    const char* loop =
        "    FOR int 1, int 20000, int 1, ivar 0, done\n"
        "    LET { + int t0 ivar 1, int 1 } itemp 0, ivar 1\n"
        "    NEXT\n"
        "done:\n"
        "    PRINT lit \"ended\"\n"
        "    END\n";
    const struct {
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {{"--trace", "/dev/full"}, "cannot write the trace \"/dev/full\": No space left on device"},
        {{"--trace", "|head -c 10 >/dev/null"}, "cannot write the trace \"|head -c 10 >/dev/null\": Broken pipe"},
        {{"--trace", "|cat >/dev/null; exit 3"},
         "cannot write the trace \"|cat >/dev/null; exit 3\": the command did not end with status 0"},
        {{"--dump-screen", "/dev/full"}, "cannot write the screen dump \"/dev/full\": No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::string dir = tempdir();
        ASSERT_TRUE(proc::compile(loop, dir));
        proc::ended e = proc::run(dir, c.options);
        EXPECT_TRUE(e.exited);
        EXPECT_EQ(e.status, 1);
        EXPECT_EQ(e.err, "wkvlib12: " + c.message + "\n");
    }
    // Written whole, they leave the status alone.
    std::string dir = tempdir();
    ASSERT_TRUE(proc::compile(loop, dir));
    proc::ended e = proc::run(dir, {"--trace", "|cat >/dev/null", "--dump-screen", "screen.txt"});
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.err, "");
    EXPECT_EQ(readtext(dir + "/screen.txt").substr(0, 6), "ended\n");
}

}  // namespace
