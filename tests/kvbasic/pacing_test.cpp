// Event scripts type like a person: the next key waits while the keyboard
// ring is full, so a script without "wait" lines loses no key, however
// many replies it holds and however busy the program is when they come.
#include <gtest/gtest.h>

#include "basic.h"

namespace {

// A guessing game: a hundred replies, each typed while the program still
// answers the last one.
TEST(ScriptPacing, AHundredRepliesWithoutWaitArriveIntact) {
    const std::string guesses =
        "FOR I = 1 TO 100\n"
        "  INPUT \"Guess\"; G\n"
        "  IF G <> I * 7 + 1000 THEN BAD = BAD + 1: PRINT \"wrong:\"; G\n"
        "  FOR K = 1 TO 30: NEXT K\n"  // thinking, while the next reply is typed
        "  IF G > 1350 THEN PRINT \"Too high\" ELSE PRINT \"Too low\"\n"
        "  T = T + G\n"
        "NEXT\n"
        "PRINT \"bad\"; BAD; \"total\"; T\n";
    std::vector<std::string> replies;
    for (int i = 1; i <= 100; ++i) replies.push_back(std::to_string(i * 7 + 1000));
    BasicRun r = runbasic(guesses, replies);
    EXPECT_EQ(r.result.exitcode, 0);
    EXPECT_NE(r.screen.find("bad 0 total 135350\n"), std::string::npos) << r.screen;
}

TEST(ScriptPacing, KeysTypedAheadOfABusyProgramWaitForRoomInTheRing) {
    // Busy first, then forty keys read one by one with INKEY$: the ring
    // holds 19, the rest wait in the script.
    const std::string typeahead =
        "10 FOR K = 1 TO 20000: NEXT K\n"
        "20 FOR I = 1 TO 40\n"
        "30 K$ = INKEY$: IF K$ = \"\" THEN 30\n"
        "40 A$ = A$ + K$\n"
        "50 NEXT I\n"
        "60 PRINT A$\n";
    const std::string keys = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    BasicRun r = runbasic(typeahead, {}, "text " + keys + "\n");
    EXPECT_EQ(r.result.exitcode, 0);
    EXPECT_EQ(r.screen.substr(0, keys.size() + 1), keys + "\n");
}

}  // namespace
