// Malformed programs: random byte-code and damaged images must end in an
// orderly way (a normal end or a reported error), never by reading or
// writing outside the interpreter's memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "core/core.h"
#include "support/emit.h"
#include "support/run.h"

namespace {

// Runs an image, ending programs that loop for ever (random jumps do): an
// event script closes the window after 20000 statements.
const std::string& boundedevents() {
    static const std::string events = [] {
        std::string path = scratchdir() + "/bounded.events";
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs("statements 20000\nclose\n", f);
        std::fclose(f);
        return path;
    }();
    return events;
}

RunResult runbounded(const wkvimage::Image& im) { return runimageargs(im, {"--events", boundedevents()}); }

}  // namespace

TEST(Robustness, RandomByteCode) {
    std::mt19937 rng(12345);
    // Opcodes of the statements this build carries out itself, mixed with
    // operand-like bytes, so that runs get past their first statement.
    const uint8_t ops[] = {isa::oplet, isa::opgoto, isa::opif, isa::opdim, isa::opgosub, isa::opreturn, isa::opdata, isa::oprestore, isa::opfor, isa::opnext, isa::opprinteron, isa::optraplevel, isa::opprinteroff, isa::opfile};
    for (int run = 0; run < 300; ++run) {
        wkvimage::Image im;
        for (int i = 0; i < 8; ++i) im.addint(long(rng() % 70000) - 35000);
        for (int i = 0; i < 4; ++i) im.addsingle(std::to_string(double(rng() % 20000) / 7 - 1000));
        im.addliteral("some literal text");
        im.addliteral("x");
        std::vector<uint8_t> code(1 + rng() % 400);
        for (uint8_t& b : code) {
            uint32_t r = rng() % 10;
            b = r < 3 ? ops[rng() % sizeof ops] : r < 6 ? uint8_t(rng() % 40) : uint8_t(rng());
        }
        emit::Code c;
        c.bytes = code;
        im = emit::image(c, im);
        if (run % 3 == 0) im.nint = im.nstring = wkvimage::Record::of(0);
        RunResult r = runbounded(im);
        EXPECT_GE(r.exitcode, 0) << run;
        EXPECT_LE(r.messages.size(), 1u) << run;
    }
}

TEST(Robustness, DamagedImages) {
    std::mt19937 rng(777);
    wkvimage::Image base;
    base.addint(5);
    base.addliteral("abc");
    emit::Code c;
    c.let(emit::val(emit::ic(0)), emit::val(emit::iv(0)));
    std::vector<uint8_t> good;
    wkvimage::serialize(emit::image(c, base), good);
    std::string path = scratchdir() + "/damaged.exe";
    for (int run = 0; run < 200; ++run) {
        std::vector<uint8_t> bytes = good;
        // Flip bytes of the image part, or cut it short.
        int flips = 1 + int(rng() % 6);
        for (int i = 0; i < flips; ++i) {
            std::size_t at = wkvimage::launcherlength + rng() % (bytes.size() - wkvimage::launcherlength);
            bytes[at] = uint8_t(rng());
        }
        if (run % 4 == 0) bytes.resize(wkvimage::launcherlength + rng() % (bytes.size() - wkvimage::launcherlength));
        ASSERT_TRUE(wkvimage::writefile(path, bytes));
        RunResult r = runargs({"--headless", "--events", boundedevents(), path});
        EXPECT_GE(r.exitcode, 0) << run;
    }
}

TEST(Robustness, DeeplyNestedOperandsStayOnTheStack) {
    // A subscript that is an element whose subscript is an element ... and
    // a function whose argument is a function ..., thousands deep.
    wkvimage::Image im;
    uint16_t three = im.addint(3);
    for (uint8_t kind : {uint8_t(7), uint8_t(253)}) {
        emit::Code c;
        c.dim(7, 0, {emit::val(emit::ic(three))});
        c.byte(isa::oplet).byte(0).byte(isa::kexprend);
        for (int i = 0; i < 15000; ++i) {
            if (kind == 7) c.byte(7).word(0).byte(1);
            else c.byte(253).word(24);  // ABS of ABS of ...
        }
        c.put(emit::ic(three));
        c.byte(0).byte(isa::kexprend).put(emit::iv(0));
        RunResult r = runbounded(emit::image(c, im));
        EXPECT_GE(r.exitcode, 0);
    }
}
