// Runs closed while they wait for the user, in every screen mode and in
// every wait, end with everything they made released: in the sanitizer
// build the leak checker's report would show on standard error and change
// the exit status.
#include "spawn.h"

namespace {

TEST(Leaks, RunsClosedInEveryWaitOfEveryModeReleaseAll) {
    const char* modes[] = {"0", "2", "8", "9", "12", "1000"};
    const struct {
        const char* name;
        const char* wait;
        const char* typed;  // events before the close
    } waits[] = {
        {"line input", "    INPUT svar 0\n", "text abc\n"},
        {"input", "    PRINTSEMI lit \"? \"\n    INPUT fvar 1\n", "text 12\n"},
        {"inkey$", "poll:\n    LET fn INKEY$, svar 1\n    IF { <> float t0 svar 1, lit \"\" } itemp 0, poll\n", ""},
    };
    for (const char* mode : modes) {
        for (const auto& w : waits) {
            for (const char* close : {"close\n", "syscommand close\n"}) {
                // SCREEN 2 takes no COLOR.
                for (bool colour : {false, std::string(mode) != "2"}) {
                    SCOPED_TRACE(testing::Message() << "SCREEN " << mode << ", " << w.name << ", " << close
                                                    << (colour ? " after COLOR" : ""));
                    std::string dir = tempdir();
                    std::string listing = std::string("    SCREEN int ") + mode + ", int 32001, int 32001, int 32001\n" +
                                          (colour ? "    COLOR int 4\n" : "") + w.wait + "    END\n";
                    ASSERT_TRUE(proc::compile(listing, dir));
                    writetext(dir + "/events", std::string(w.typed) + close);
                    proc::ended e = proc::run(dir, {"--events", "events"});
                    EXPECT_TRUE(e.exited);
                    EXPECT_EQ(e.status, 0);
                    EXPECT_EQ(e.err, "");
                }
            }
        }
    }
}

}  // namespace
