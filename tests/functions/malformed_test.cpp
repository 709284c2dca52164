// Arbitrary argument references never make a function read or write outside
// its buffers (the sanitizer build checks every access) nor hang.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "program.h"
#include "support/run.h"

namespace {

const int tokens[] = {1, 3, 5, 11, 15, 20, 21, 22, 23, 24, 25, 36, 37, 38, 39, 40,
                      101, 102, 103, 104, 105, 106, 107, 108, 109, 113};

bytes randomref(std::mt19937& rng, Program& p) {
    static const int kinds[] = {1, 2, 3, 5, 6, 8, 10, 12, 31, 32, 33, 34, 253, 0, 99};
    int kind = kinds[rng() % std::size(kinds)];
    switch (rng() % 4) {
        case 0: return p.single(std::to_string(int(rng() % 200001) - 100000) + "." + std::to_string(rng() % 10));
        case 1: return p.literal(std::string(rng() % 40, char('a' + rng() % 26)));
        case 2: return ref(kind, int(rng() % 4));
        default: return ref(kind, int(rng() % 65536));
    }
}

TEST(Malformed, RandomArgumentsStayInsideTheirStrings) {
    std::mt19937 rng(12345);
    std::map<int, int> endings;
    for (int run = 0; run < 300; ++run) {
        Program p;
        p.trap(5);
        for (int s = 0; s < 12; ++s) {
            int token = tokens[rng() % std::size(tokens)];
            bytes f = ref(isa::kfunction, token);
            int args = int(rng() % 4);
            for (int a = 0; a < args; ++a) append(f, randomref(rng, p));
            switch (rng() % 3) {
                case 0: p.assign(f, token >= 100 ? stringvar(int(rng() % 3)) : singlevar(1)); break;
                case 1: p.assign(p.literal("abcdefgh"), f); break;  // as the MID$ statement's target
                default: p.emit(join({{isa::opread, 0x00, isa::kexprend}, randomref(rng, p)})); break;  // READ
            }
        }
        // Random bytes after the END, as DATA items reached from a random start.
        p.emit({isa::opend});
        for (int i = 0; i < 64; ++i) p.image.code.push_back(uint8_t(rng()));
        p.image.datastart = wkvimage::Record::of(uint16_t(rng() % (p.image.code.size() + 8)));
        ++endings[runimage(p.image).exitcode];
    }
    // Enough runs get through all their statements for the cases to count.
    EXPECT_GT(endings[0], 50);
}

}  // namespace
