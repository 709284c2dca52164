// Programs appending to one file at once: every record lands whole at the
// end, none is lost, and the file has one end mark, at its end.
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "spawn.h"

namespace {

constexpr int writers = 10, batches = 50, perbatch = 100;

// Appends batches of records "Pn: I -end", a PRINT # of three items each,
// opening and closing the file around every batch.
std::string appender(int n) {
    std::ostringstream l;
    l << "    LET int 0, ivar 0\n"
      << "    FOR int 1, int " << batches << ", int 1, ivar 1, done\n"
      << "    OPEN lit \"shared.txt\", int 1, int 0, 5, 0, 0\n"
      << "    FOR int 1, int " << perbatch << ", int 1, ivar 2, batchdone\n"
      << "    LET { + int t0 ivar 0, int 1 } itemp 0, ivar 0\n"
      << "    FILE int 1\n"
      << "    FPRINTSEMI lit \"P" << n << ":\"\n"
      << "    FILE int 1\n"
      << "    FPRINTSEMI ivar 0\n"
      << "    FILE int 1\n"
      << "    FPRINT lit \"-end\"\n"
      << "    NEXT\n"
      << "batchdone:\n"
      << "    CLOSE int 1\n"
      << "    NEXT\n"
      << "done:\n"
      << "    END\n";
    return l.str();
}

TEST(Append, ConcurrentWritersKeepEveryRecordWhole) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        std::string dir = tempdir();
        std::vector<pid_t> pids;
        for (int n = 0; n < writers; ++n) {
            std::string sub = dir + "/w";
            sub += char('0' + n);
            ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
            ASSERT_TRUE(proc::compile(appender(n), sub));
            ASSERT_EQ(symlink((dir + "/shared.txt").c_str(), (sub + "/shared.txt").c_str()), 0);
        }
        for (int n = 0; n < writers; ++n) pids.push_back(proc::start(dir + "/w" + char('0' + n), {}));
        for (int n = 0; n < writers; ++n) {
            proc::ended e = proc::finish(pids[size_t(n)], dir + "/w" + char('0' + n));
            EXPECT_EQ(e.status, 0) << e.err;
        }
        std::string text = readtext(dir + "/shared.txt");
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\x1A');
        text.pop_back();
        EXPECT_EQ(text.find('\x1A'), std::string::npos) << "an end mark inside the file";
        // Each writer's records, whole and in its order.
        std::map<int, int> last;
        int records = 0, malformed = 0;
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find("\r\n", at);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(at, end - at);
            at = end + 2;
            int n = -1, i = -1;
            char again[64] = "";
            if (std::sscanf(line.c_str(), "P%d: %d", &n, &i) == 2)
                std::snprintf(again, sizeof again, "P%d: %d -end", n, i);
            if (line != again || i != last[n] + 1) {
                if (++malformed < 5) ADD_FAILURE() << "line: " << line;
                continue;
            }
            last[n] = i;
            ++records;
        }
        EXPECT_EQ(records, writers * batches * perbatch);
        EXPECT_EQ(malformed, 0);
    }
}

}  // namespace
