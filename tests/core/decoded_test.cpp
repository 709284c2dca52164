// The decoded form of LET and IF gives what the byte-code path gives: every
// instruction, operand kind, store and condition is run once decoded and
// once through the general evaluator (a leading instruction with a function
// operand, which the decoder leaves to it), and the results must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/decoded.h"
#include "files/files.h"
#include "shell/shell.h"
#include "support/emit.h"
#include "support/files.h"
#include "support/run.h"
#include "values/values.h"

using namespace emit;

namespace {

int16_t intat(int32_t off) { return int16_t(values.freespace[std::size_t(off)] | values.freespace[std::size_t(off) + 1] << 8); }

// A program whose statements set the operand values first.
struct Program {
    wkvimage::Image im;
    Code c;
    std::vector<uint16_t> cases;  // offsets of the statements under test

    Program() {
        c.trap(val(ic(im.addint(5))));  // errors are recorded, the run goes on
        setint(0, 7);
        setint(1, -3);
        setint(2, 0);
        setsingle(3, "2.5");
        setsingle(4, "-0.75");
        setsingle(5, "0");
        c.let(val(lc(im.addlong(100000))), val(lv(0)));
        c.let(val(lc(im.addlong(-7))), val(lv(1)));
        c.let(expr({{add, intmode, 1, ic(im.addint(5)), ic(im.addint(0))}}, it(1)), val(iv(40)));
        c.let(expr({{add, floatmode, 1, fc(im.addsingle("1.25")), fc(im.addsingle("0"))}}, ft(1)), val(fv(40)));
    }
    void setint(uint16_t v, int16_t x) { c.let(val(ic(im.addint(x))), val(iv(v))); }
    void setsingle(uint16_t v, const char* x) { c.let(val(fc(im.addsingle(x))), val(fv(v))); }
    // The leading instruction that sends the rest of a block to the
    // general evaluator.
    Instr general() { return {add, intmode, 50, fn(isa::fnlen, {lit(im.addliteral("ab"))}), ic(im.addint(0))}; }
};

// The plain operands, of every kind the decoder takes.
std::vector<Ref> operands(Program& p, bool intonly) {
    std::vector<Ref> v = {iv(0), iv(1), iv(2), ic(p.im.addint(7)), it(1)};
    if (intonly) return v;
    for (Ref r : {fv(3), fv(4), fv(5), fc(p.im.addsingle("2.5")), ft(1), lv(0), lv(1), lc(p.im.addlong(70000))})
        v.push_back(r);
    return v;
}

// Singles as their bit patterns, so that NaN results compare too.
struct Captured {
    std::vector<int16_t> ints;
    std::vector<uint32_t> singles, errors;
    std::vector<int32_t> longs;
    bool operator==(const Captured&) const = default;
};

// Every instruction op mode a, b into slot 5, its two cells and any error
// captured after it; decoded or through the general evaluator. Chained:
// two more instructions that read the results of the ones before them (the
// decoded form passes them on in a register) and a store of the last one.
Captured instructions(uint8_t op, uint8_t mode, bool decoded, bool* alldecoded, bool chained = false) {
    Program p;
    std::vector<Ref> v = operands(p, mode == intmode);
    if (chained) v = {v[0], v[2], v[3], v.back()};  // 7, 0, the constant 7, the last kind
    uint16_t marki = p.im.addint(1111), zero = p.im.addint(0);
    uint16_t markf = p.im.addsingle("2222"), fzero = p.im.addsingle("0");
    int n = 0;
    for (const Ref& a : v) {
        for (const Ref& b : v) {
            p.c.let(expr({{add, intmode, 5, ic(marki), ic(zero)}}, it(5)), val(iv(41)));
            p.c.let(expr({{add, floatmode, 5, fc(markf), fc(fzero)}}, ft(5)), val(fv(41)));
            p.cases.push_back(p.c.here());
            std::vector<Instr> ins = {{op, mode, 5, a, b}};
            // Chained, a value in the register first, so that an error of
            // the instruction under test leaves something to tell apart.
            if (chained && mode == intmode) ins.insert(ins.begin(), {add, mode, 5, ic(marki), ic(marki)});
            if (chained && mode == floatmode) ins.insert(ins.begin(), {add, mode, 5, fc(markf), fc(markf)});
            if (chained && mode == intmode) {
                ins.push_back({sub, intmode, 6, it(5), a});
                ins.push_back({add, intmode, 6, b, it(6)});
            } else if (chained) {
                ins.push_back({sub, floatmode, 6, ft(5), it(5)});
                ins.push_back({add, floatmode, 6, it(5), ft(6)});
                ins.push_back({mul, floatmode, 7, ft(6), ft(6)});
            }
            if (!decoded) ins.insert(ins.begin(), p.general());
            Ref result = chained ? (mode == intmode ? it(6) : ft(7)) : it(5);
            p.c.let(Arg{ins, result}, val(chained ? fv(uint16_t(2000 + n)) : iv(42)));
            p.c.let(Arg{{}, chained && mode == intmode ? it(6) : ft(6)}, val(iv(uint16_t(3000 + n))));
            p.c.let(val(it(5)), val(iv(uint16_t(100 + n))));
            p.c.let(val(ft(5)), val(fv(uint16_t(100 + n))));
            p.c.let(val(fv(0)), val(fv(uint16_t(1000 + n))));
            p.c.let(val(fc(fzero)), val(fv(0)));
            ++n;
        }
    }
    EXPECT_EQ(runimage(image(p.c, p.im)).exitcode, 0);
    *alldecoded = true;
    for (uint16_t at : p.cases) {
        uint32_t d = decodedat[at];
        if (d < decodedfirst || decodedops[d - decodedfirst].code >= mfinal) *alldecoded = false;
    }
    Captured r;
    for (int i = 0; i < n; ++i) {
        r.ints.push_back(values.runtimeintvars[100 + i]);
        r.singles.push_back(std::bit_cast<uint32_t>(values.runtimedvars[100 + i]));
        r.errors.push_back(std::bit_cast<uint32_t>(values.runtimedvars[1000 + i]));
        r.singles.push_back(std::bit_cast<uint32_t>(values.runtimedvars[2000 + i]));
        r.ints.push_back(values.runtimeintvars[3000 + i]);
    }
    return r;
}

}  // namespace

TEST(Decoded, EveryInstructionAndOperandKindAgreesWithTheEvaluator) {
    const uint8_t ops[] = {add, sub, mul, dvd, idiv, emit::power, eq, lt, gt, le, ge, ne, band, bor, 0};
    for (uint8_t mode : {intmode, floatmode}) {
        for (uint8_t op : ops) {
            bool decodedall = false, generalall = true;
            Captured d = instructions(op, mode, true, &decodedall);
            Captured g = instructions(op, mode, false, &generalall);
            EXPECT_TRUE(decodedall) << "op " << int(op) << " mode " << int(mode);
            EXPECT_FALSE(generalall);
            EXPECT_EQ(d.ints, g.ints) << "op " << int(op) << " mode " << int(mode);
            EXPECT_EQ(d.singles, g.singles) << "op " << int(op) << " mode " << int(mode);
            EXPECT_EQ(d.errors, g.errors) << "op " << int(op) << " mode " << int(mode);
        }
    }
}

TEST(Decoded, ChainedInstructionsAgreeWithTheEvaluator) {
    const uint8_t ops[] = {add, sub, mul, dvd, idiv, emit::power, lt, band, 0};
    for (uint8_t mode : {intmode, floatmode}) {
        for (uint8_t op : ops) {
            bool decodedall = false, generalall = true;
            Captured d = instructions(op, mode, true, &decodedall, true);
            Captured g = instructions(op, mode, false, &generalall, true);
            EXPECT_TRUE(decodedall);
            EXPECT_EQ(d, g) << "op " << int(op) << " mode " << int(mode);
        }
    }
}

// Stores of LET from every plain source kind into integer, single and long
// variables, with values that need the conversion rules.
TEST(Decoded, StoresAgreeWithTheGeneralAssignment) {
    auto run = [](bool decoded) {
        Program p;
        std::vector<Ref> sources = operands(p, false);
        const char* big[] = {"1E10", "-2.9", "40000.5", "16777217", "-32768.5"};
        for (uint16_t i = 0; i < 5; ++i)
            p.c.let(expr({{add, floatmode, uint8_t(10 + i), fc(p.im.addsingle(big[i])), fc(p.im.addsingle("0"))}},
                         ft(uint16_t(10 + i))),
                    val(fv(uint16_t(60 + i))));
        for (uint16_t i = 0; i < 5; ++i) sources.push_back(ft(uint16_t(10 + i)));
        sources.push_back(lc(p.im.addlong(-2147483647)));
        int n = 0;
        for (const Ref& s : sources) {
            for (Ref t : {iv(uint16_t(100 + n)), fv(uint16_t(100 + n)), lv(uint16_t(100 + n))}) {
                // The general store: a target block with an instruction.
                Arg target = decoded ? val(t) : expr({{add, intmode, 51, ic(p.im.addint(0)), ic(p.im.addint(0))}}, t);
                p.cases.push_back(p.c.here());
                p.c.let(val(s), target);
            }
            ++n;
        }
        EXPECT_EQ(runimage(image(p.c, p.im)).exitcode, 0);
        for (uint16_t at : p.cases) {
            uint32_t d = decodedat[at];
            EXPECT_TRUE(d >= decodedfirst && (decodedops[d - decodedfirst].code <= mletdone) == decoded) << at;
        }
        Captured r;
        for (int i = 0; i < n; ++i) {
            r.ints.push_back(values.runtimeintvars[100 + i]);
            r.singles.push_back(std::bit_cast<uint32_t>(values.runtimedvars[100 + i]));
            r.longs.push_back(values.runtimelongvars[100 + i]);
        }
        return r;
    };
    Captured d = run(true), g = run(false);
    EXPECT_EQ(d.ints, g.ints);
    EXPECT_EQ(d.singles, g.singles);
    EXPECT_EQ(d.longs, g.longs);
    EXPECT_EQ(d.ints[0], 7);
}

TEST(Decoded, IfOnEveryConditionKind) {
    // Each IF jumps over the store of a marker unless its condition is -1.
    auto run = [](bool decoded) {
        Program p;
        p.setint(10, -1);
        p.setint(11, 1);
        std::vector<Ref> conds = {iv(10), iv(11), iv(2), ic(p.im.addint(-1)), ic(p.im.addint(0)), it(1), fv(3)};
        int n = 0;
        for (const Ref& cond : conds) {
            std::string skip = "skip" + std::to_string(n);
            Arg c = decoded ? val(cond) : expr({p.general()}, cond);
            p.c.ifnot(c, skip);
            p.c.let(val(ic(p.im.addint(1))), val(iv(uint16_t(100 + n))));
            p.c.label(skip);
            ++n;
        }
        EXPECT_EQ(runimage(image(p.c, p.im)).exitcode, 0);
        std::vector<int16_t> r;
        for (int i = 0; i < n; ++i) r.push_back(values.runtimeintvars[100 + i]);
        return r;
    };
    std::vector<int16_t> d = run(true);
    EXPECT_EQ(d, run(false));
    EXPECT_EQ(d, (std::vector<int16_t>{1, 0, 0, 1, 0, 0, 0}));
}

TEST(Decoded, ErrorsReportTheRunPointOfTheirInstruction) {
    struct Case {
        const char* name;
        bool inif;
        uint8_t op, mode;
        int error;
    } cases[] = {
        {"integer division", false, dvd, intmode, 1005},
        {"floating \\", false, idiv, floatmode, 1005},
        {"floating power", false, emit::power, floatmode, 2002},  // 0 ^ -1
        {"in an IF", true, dvd, floatmode, 1005},
    };
    for (const Case& k : cases) {
        wkvimage::Image im;
        Code c;
        c.let(val(fc(im.addsingle("1"))), val(fv(1)));
        uint16_t zero = im.addint(0), minus = im.addint(-1);
        // A first instruction that runs fine, then the failing one.
        std::vector<Instr> ins = {{add, intmode, 3, ic(zero), ic(zero)},
                                  {k.op, k.mode, 4, k.op == emit::power ? ic(zero) : fv(1), k.op == emit::power ? ic(minus) : ic(zero)}};
        uint16_t start = c.here();
        if (k.inif) c.ifnot(Arg{ins, it(4)}, "end");
        else c.let(Arg{ins, it(4)}, val(iv(0)));
        c.label("end");
        c.end();
        RunResult r = runimage(image(c, im));
        EXPECT_EQ(r.exitcode, k.error) << k.name;
        // opcode, lead byte, two instructions of 9 bytes
        char want[80];
        std::snprintf(want, sizeof want, "Runtime Error:  runtime error %d at %d", k.error, start + 2 + 18);
        ASSERT_EQ(r.messages.size(), 1u) << k.name;
        EXPECT_EQ(r.messages[0], want) << k.name;
    }
}

// CHAIN replaces the byte-code: a statement decoded at an offset of the
// first program must not run for the second program's statement there.
TEST(Decoded, ChainForgetsTheDecodedForm) {
    std::string dir = tempdir();
    std::string second = dir + "/SECOND.EXE";
    wkvimage::Image im2;
    Code c2;
    // At offset 0: a LET of another shape and length.
    c2.let(expr({{add, intmode, 0, ic(im2.addint(1)), ic(im2.addint(2))}}, it(0)), val(iv(1)));
    c2.end();
    writeimage(image(c2, im2), second);

    wkvimage::Image im1;
    Code c1;
    c1.let(val(iv(5)), val(iv(0)));  // offset 0, decoded on the first pass
    c1.chain(val(lit(im1.addliteral(second))));
    RunResult r = runimage(image(c1, im1));
    EXPECT_EQ(r.exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[1], 3);
}

// The same for the blocks of other statements (here the file number
// statement, whose block's lead byte is at offset 1 in both programs).
TEST(Decoded, ChainForgetsDecodedBlocks) {
    std::string dir = tempdir();
    std::string second = dir + "/SECOND.EXE";
    wkvimage::Image im2;
    Code c2;
    c2.byte(isa::opfile).arg(expr({{mul, intmode, 0, ic(im2.addint(3)), ic(im2.addint(4))}}, it(0)));
    c2.end();
    writeimage(image(c2, im2), second);

    wkvimage::Image im1;
    Code c1;
    c1.byte(isa::opfile).arg(expr({{add, floatmode, 0, fc(im1.addsingle("1")), fc(im1.addsingle("2"))}}, it(0)));
    c1.chain(val(lit(im1.addliteral(second))));
    RunResult r = runimage(image(c1, im1));
    EXPECT_EQ(r.exitcode, 0);
    EXPECT_EQ(files.currentfile, 12);
}

// The pump is checked once before every statement, whichever path runs it:
// the fast statements counted on the dispatcher's grant, the general forms,
// the handlers and fast statements that report a trapped error or may
// report one count one call each.
TEST(Decoded, ThePumpCountsEveryStatementOnce) {
    struct Case {
        const char* name;
        std::function<void(Program&)> body;  // one statement
    } cases[] = {
        {"decoded LET", [](Program& p) { p.c.let(expr({{add, intmode, 0, iv(0), iv(1)}}, it(0)), val(iv(2))); }},
        {"decoded IF", [](Program& p) { p.c.ifnot(expr({{lt, intmode, 0, iv(0), iv(1)}}, it(0)), "after"); }},
        {"trapped division by zero",
         [](Program& p) { p.c.let(expr({{dvd, intmode, 0, iv(0), iv(2)}}, it(0)), val(iv(3))); }},
        {"power", [](Program& p) { p.c.let(expr({{emit::power, floatmode, 0, fv(3), fv(4)}}, ft(0)), val(fv(6))); }},
        {"general LET", [](Program& p) { p.c.let(Arg{{p.general()}, it(50)}, val(iv(3))); }},
        {"handler", [](Program& p) { p.c.byte(isa::opfile).arg(val(ic(p.im.addint(1)))); }},
        {"decoded element store", [](Program& p) { p.c.let(val(iv(7)), val(elem(isa::kintelem, 0, {iv(7)}))); }},
        {"decoded IF on an element",
         [](Program& p) { p.c.ifnot(expr({{ne, intmode, 0, elem(isa::kintelem, 0, {iv(7)}), iv(2)}}, it(0)), "after"); }},
    };
    for (const Case& k : cases) {
        auto calls = [&](int16_t n) {  // the pump calls of a run of n passes
            Program p;
            uint16_t one = p.im.addint(1), top = p.im.addint(n);
            p.c.dim(isa::kintelem, 0, {val(ic(top))});
            p.c.forl(val(ic(one)), val(ic(top)), val(ic(one)), iv(7), "done");
            k.body(p);
            p.c.label("after");
            p.c.next();
            p.c.label("done");
            p.c.end();
            RunResult r = runimage(image(p.c, p.im));  // from a fresh process's counters
            EXPECT_EQ(r.exitcode, 0) << k.name;
            EXPECT_EQ(core.pumpgrant, 0u) << k.name;
            return int64_t(core.pumpcalls);
        };
        // 2900 more passes of the statement and NEXT: grants run out on
        // both
        EXPECT_EQ(calls(3000) - calls(100), 5800) << k.name;
    }
}

// The grant covers exactly the calls of the pump's fast test that would
// find nothing to do (a message pending, the host poll due, a wake-up or a
// stop signal due), up to its cap, and settling it counts the calls used.
TEST(Decoded, ThePumpGrantEndsWhereTheSlowPathIsDue) {
    struct Case {
        unsigned pending;
        int countdown;
        uint64_t next;  // pumpnext - pumpcalls
    } cases[] = {
        {0, 1 << 30, ~0ull >> 1}, {0, 5, ~0ull >> 1}, {0, 1, ~0ull >> 1}, {0, 0, ~0ull >> 1},
        {0, 1 << 30, 3},          {0, 1 << 30, 1},    {0, 1 << 30, 0},    {1, 1 << 30, ~0ull >> 1},
    };
    uint64_t savedcalls = core.pumpcalls, savednext = core.pumpnext;
    unsigned savedpending = plat::detail::pending;
    int savedcountdown = plat::detail::pollcountdown;
    for (const Case& k : cases) {
        core.pumpcalls = 1000;
        core.pumpnext = k.next == 0 ? 0 : core.pumpcalls + k.next;
        plat::detail::pending = k.pending;
        plat::detail::pollcountdown = k.countdown;
        // The fast test's own answer, call by call.
        uint64_t quiet = 0;
        while (quiet < maxpumpgrant + 10 && core.pumpcalls + quiet + 1 < core.pumpnext && k.pending == 0 &&
               k.countdown - int(quiet) - 1 > 0)
            ++quiet;
        uint32_t granted = pumpgrantnext();
        EXPECT_EQ(granted, std::min<uint64_t>(quiet, maxpumpgrant)) << k.countdown << " " << k.next;
        if (granted == 0) continue;
        pumpsettle(1);  // all but one used
        EXPECT_EQ(core.pumpcalls, 1000 + granted - 1);
        EXPECT_EQ(plat::detail::pollcountdown, k.countdown - int(granted) + 1);
        EXPECT_EQ(core.pumpgrant, 0u);
    }
    core.pumpcalls = savedcalls;
    core.pumpnext = savednext;
    plat::detail::pending = savedpending;
    plat::detail::pollcountdown = savedcountdown;
}

// Elements of a one-dimensional integer array with an integer subscript, as
// operands of integer-mode instructions (LET, IF and another statement's
// block) and as the target of a LET, decoded and through the general
// evaluator and store, with subscripts below, inside and beyond the bound
// and sources that need the store's conversions.
TEST(Decoded, IntegerElementsAgreeWithTheGeneralPath) {
    auto run = [](bool decoded) -> Captured {
        Program p;
        uint16_t ten = p.im.addint(10), zero = p.im.addint(0);
        p.c.dim(isa::kintelem, 0, {val(ic(ten))});
        const int16_t subs[] = {-3, 0, 4, 9, 10, 11, 32767, -32768};
        for (uint16_t k = 0; k < 8; ++k) p.setint(uint16_t(20 + k), subs[k]);
        auto e = [](uint16_t k) { return elem(isa::kintelem, 0, {iv(uint16_t(20 + k))}); };
        int n = 0;
        for (uint16_t k = 0; k < 8; ++k) {
            // Stores: a constant, singles that round, an instruction's result.
            uint16_t c = p.im.addint(int16_t(100 * k + 7));
            std::vector<Arg> sources = {val(fv(3)), val(fv(4)), val(lv(0)),
                                        expr({{add, intmode, 2, iv(0), ic(c)}}, it(2)),
                                        expr({{add, floatmode, 2, fv(3), fc(p.im.addsingle("0.3"))}}, ft(2)),
                                        val(ic(c))};
            for (const Arg& s : sources) {
                Arg target = decoded ? val(e(k)) : expr({{add, intmode, 51, ic(zero), ic(zero)}}, e(k));
                p.cases.push_back(p.c.here());
                p.c.let(s, target);
                // Loads: the element first, second, and both.
                std::vector<Instr> loads = {{add, intmode, 5, e(k), ic(c)},
                                            {sub, intmode, 6, ic(c), e(uint16_t(7 - k))},
                                            {mul, intmode, 7, e(k), e(uint16_t((k + 3) % 8))},
                                            {add, intmode, 8, it(7), e(k)}};
                if (!decoded) loads.insert(loads.begin(), p.general());
                p.c.let(Arg{loads, it(8)}, val(iv(uint16_t(100 + n))));
                p.c.let(val(it(5)), val(iv(uint16_t(200 + n))));
                p.c.let(val(it(6)), val(iv(uint16_t(300 + n))));
                // IF on an element, and a file number statement's block.
                std::string skip = "skip" + std::to_string(n);
                std::vector<Instr> cond = {{ne, intmode, 0, e(k), ic(c)}};
                if (!decoded) cond.insert(cond.begin(), p.general());
                p.c.ifnot(Arg{cond, it(0)}, skip);
                p.c.let(val(ic(c)), val(iv(uint16_t(400 + n))));
                p.c.label(skip);
                std::vector<Instr> block = {{add, intmode, 0, e(k), ic(zero)}};
                if (!decoded) block.insert(block.begin(), p.general());
                p.c.byte(isa::opfile).arg(Arg{block, it(0)});
                p.c.let(val(ic(c)), val(iv(uint16_t(500 + n))));  // marks the file number's place
                ++n;
            }
        }
        p.c.end();
        EXPECT_EQ(runimage(image(p.c, p.im)).exitcode, 0);
        for (uint16_t at : p.cases) {  // the stores: their final operations
            uint32_t d = decodedat[at];
            EXPECT_GE(d, decodedfirst);
            if (d < decodedfirst) continue;
            const microop* m = &decodedops[d - decodedfirst];
            while (m->code < mfinal) ++m;
            EXPECT_EQ(m->code >= mletintelem && m->code <= mletintelemlast, decoded) << at;
        }
        Captured r;
        for (int i = 0; i < n; ++i)
            for (int base : {100, 200, 300, 400}) r.ints.push_back(values.runtimeintvars[base + i]);
        for (int i = 0; i <= 10; ++i) r.ints.push_back(intat(values.arrayindex[0].apointer + 3 + 2 * i));
        r.ints.push_back(files.currentfile);
        return r;
    };
    Captured d = run(true), g = run(false);
    EXPECT_EQ(d.ints, g.ints);
    // The last stores: element 0 from subscripts -3, 0 and -32768, 4, 9,
    // and 10 from 10, 11 and 32767; the file number from element 0.
    std::vector<int16_t> last(d.ints.end() - 12, d.ints.end());
    EXPECT_EQ(last, (std::vector<int16_t>{707, 0, 0, 0, 207, 0, 0, 0, 0, 307, 607, 707}));
}

// An element the plain case does not cover (no array, another number of
// dimensions) goes on through the general path: the same error at the same
// run point, also where an instruction before it has run decoded.
TEST(Decoded, ElementErrorsReportTheGeneralPathsRunPoint) {
    struct Case {
        const char* name;
        bool dimensioned2;  // the array has two dimensions, else none
        int form;           // 0 LET load, 1 IF load, 2 LET store
    } cases[] = {
        {"no array, LET", false, 0}, {"no array, IF", false, 1}, {"no array, store", false, 2},
        {"two dimensions, LET", true, 0}, {"two dimensions, store", true, 2},
    };
    for (const Case& k : cases) {
        wkvimage::Image im;
        uint16_t two = im.addint(2), zero = im.addint(0);
        Code c;
        if (k.dimensioned2) c.dim(isa::kintelem, 3, {val(ic(two)), val(ic(two))});
        c.let(val(ic(two)), val(iv(1)));
        Ref e = elem(isa::kintelem, 3, {iv(1)});
        // A first instruction that runs fine, then the element.
        std::vector<Instr> ins = {{add, intmode, 3, ic(zero), ic(zero)}, {add, intmode, 4, it(3), e}};
        uint16_t start = c.here();
        if (k.form == 0) c.let(Arg{ins, it(4)}, val(iv(0)));
        else if (k.form == 1) c.ifnot(Arg{ins, it(4)}, "end");
        else c.let(val(ic(two)), val(e));
        c.label("end");
        c.end();
        RunResult r = runimage(image(c, im));
        EXPECT_EQ(r.exitcode, 523) << k.name;
        // Loads: opcode, lead byte, the first instruction, the second's
        // opcode, mode, slot and first operand, the element's kind, number
        // and subscript count. The store: opcode, lead byte, end marker,
        // source, lead byte, end marker, kind, number, count.
        int at = k.form == 2 ? start + 12 : start + 2 + 9 + 6 + 4;
        char want[80];
        std::snprintf(want, sizeof want, "Runtime Error:  runtime error 523 at %d", at);
        ASSERT_EQ(r.messages.size(), 1u) << k.name;
        EXPECT_EQ(r.messages[0], want) << k.name;
        uint32_t d = decodedat[start];
        ASSERT_GE(d, decodedfirst) << k.name;
        uint16_t first = decodedops[d - decodedfirst].code;
        EXPECT_TRUE(k.form == 2 ? first >= mletintelem && first <= mletintelemlast : first == miadd) << k.name;
    }
}

// The last instruction of a LET carries the store into an integer variable
// (integer mode) or a single one (floating + - *): every operand kind and
// form, with division by zero and power errors trapped, decoded and
// through the general evaluator.
TEST(Decoded, InstructionsCarryingTheirStoreAgreeWithTheGeneralPath) {
    auto run = [](bool decoded) -> Captured {
        Program p;
        uint16_t zero = p.im.addsingle("0");
        int n = 0;
        for (uint8_t mode : {intmode, floatmode}) {
            std::vector<Ref> v = operands(p, mode == intmode);
            const std::vector<uint8_t> ops = mode == intmode
                ? std::vector<uint8_t>{add, sub, mul, dvd, idiv, emit::power, eq, lt, ge, ne, band, bor}
                : std::vector<uint8_t>{add, sub, mul};
            for (uint8_t op : ops) {
                for (const Ref& a : v) {
                    for (const Ref& b : v) {
                        // Alone, and (for one second operand) after an
                        // instruction whose result it reads.
                        for (bool chained : {false, true}) {
                            if (chained && &b != &v[0]) continue;
                            std::vector<Instr> ins;
                            if (!decoded) ins.push_back(p.general());
                            Ref first = a;
                            if (chained) {
                                ins.push_back({add, mode, 6, a, b});
                                first = mode == intmode ? it(6) : ft(6);
                            }
                            ins.push_back({op, mode, 5, first, b});
                            Ref target = mode == intmode ? iv(uint16_t(100 + n)) : fv(uint16_t(100 + n));
                            p.cases.push_back(p.c.here());
                            p.c.let(Arg{ins, mode == intmode ? it(5) : ft(5)}, val(target));
                            p.c.let(val(fv(0)), val(fv(uint16_t(3000 + n))));  // the error, if any
                            p.c.let(val(fc(zero)), val(fv(0)));
                            ++n;
                        }
                    }
                }
            }
        }
        EXPECT_EQ(runimage(image(p.c, p.im)).exitcode, 0);
        // Decoded, the store goes with the instruction wherever it reads the
        // instruction's result: not where the floating-mode integer rules
        // give an integer (+ of two integer kinds, - and * of two of the
        // three integer variables).
        auto fused = [](uint16_t c) { return (c >= miadds && c <= miorslast) || (c >= mfadds && c <= mfmulslast); };
        int withstore = 0;
        for (uint16_t at : p.cases) {
            uint32_t d = decodedat[at];
            EXPECT_GE(d, decodedfirst);
            if (d < decodedfirst) continue;
            const microop* m = &decodedops[d - decodedfirst];
            if (fused(m[0].code) || (m[0].code < mfinal && fused(m[1].code))) ++withstore;
            if (!decoded) {
                EXPECT_EQ(m[0].code, mletgeneral);
            }
        }
        EXPECT_EQ(withstore, decoded ? n - (5 * 5 + 3 * 3 + 3 * 3) : 0);
        Captured r;
        for (int i = 0; i < n; ++i) {
            r.ints.push_back(values.runtimeintvars[100 + i]);
            r.singles.push_back(std::bit_cast<uint32_t>(values.runtimedvars[100 + i]));
            r.errors.push_back(std::bit_cast<uint32_t>(values.runtimedvars[3000 + i]));
        }
        return r;
    };
    Captured d = run(true), g = run(false);
    EXPECT_EQ(d.ints, g.ints);
    EXPECT_EQ(d.singles, g.singles);
    EXPECT_EQ(d.errors, g.errors);
}
