// Console test programs: the console statements as byte-code, the screen
// buffers read back as text, and a key feeder for the line editor.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "console/console.h"
#include "core/core.h"
#include "shell/shell.h"
#include "support/emit.h"
#include "support/run.h"
#include "values/values.h"

namespace contest {

using namespace emit;

constexpr uint8_t printline = isa::opprint, printsemi = isa::opprintsemi, printcomma = isa::opprintcomma;

struct program {
    wkvimage::Image im;
    Code c;

    Ref lit(const std::string& s) { return emit::lit(im.addliteral(s)); }
    Ref num(long v) { return ic(im.addint(v)); }
    Ref sng(const std::string& text) { return fc(im.addsingle(text)); }
    Ref lng(long v) { return lc(im.addlong(v)); }

    program& print(uint8_t op, const Ref& r) {
        c.byte(op).arg(val(r));
        return *this;
    }
    program& print(const std::string& s, uint8_t op = printline) { return print(op, lit(s)); }
    program& emptyprint() {
        c.byte(isa::opprintnewline);
        return *this;
    }
    program& locate(long row, long col, long cursor = 1) {
        c.byte(isa::oplocate).arg(val(num(row))).arg(val(num(col))).arg(val(num(cursor)));
        return *this;
    }
    program& cls() {
        c.byte(isa::opcls);
        return *this;
    }
    program& area(long c0, long r0, long c1, long r1) {
        c.byte(isa::opscrollarea).arg(val(num(c0))).arg(val(num(r0))).arg(val(num(c1))).arg(val(num(r1)));
        return *this;
    }
    program& color(long f) {
        c.byte(isa::opcolor).arg(val(num(f)));
        return *this;
    }
    program& color(long f, long b) {
        c.byte(isa::opcolorback).arg(val(num(f))).arg(val(num(b)));
        return *this;
    }
    program& format(const Ref& r) {
        c.byte(isa::opusing).arg(val(r));
        return *this;
    }
    program& usingitem(const Ref& r, bool last) {
        c.byte(last ? isa::opusingend : isa::opusingitem).arg(val(r));
        return *this;
    }
    program& printeron() {
        c.byte(isa::opprinteron);
        return *this;
    }
    program& printeroff() {
        c.byte(isa::opprinteroff);
        return *this;
    }
    program& input(const Ref& target, bool last = true) {
        // An empty expression block, then the target's reference.
        c.byte(last ? isa::opinput : isa::opinputsemi).block({}).put(target);
        return *this;
    }
    // Stores a function's value into single variable n.
    program& store(const Ref& source, uint16_t n) {
        c.let(val(source), val(fv(n)));
        return *this;
    }

    RunResult run(const std::vector<std::string>& options = {}) {
        c.end();
        return runimageargs(image(c, im), options);
    }
};

// Row r of the screen buffer, trailing spaces removed.
inline std::string row(int r) {
    std::string s(reinterpret_cast<const char*>(&console.backdisplay[r][1]), 80);
    size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// Keys typed when the key wait finds the ring empty: a character is its
// code, an extended key 1000 + its code. When none are left the window is
// "closed", which ends the run.
inline std::deque<int>& pendingkeys() {
    static std::deque<int> keys;
    return keys;
}

inline void feedkeys() {
    std::deque<int>& keys = pendingkeys();
    if (keys.empty()) {
        core.done = 1;
        return;
    }
    while (!keys.empty()) {
        int k = keys.front();
        if (k >= 1000 ? shell.kbcount >= 18 : shell.kbcount >= 19) break;
        keys.pop_front();
        auto put = [](int v) {
            shell.kbbuf[shell.kbinpos] = uint8_t(v);
            shell.kbinpos = int16_t((shell.kbinpos + 1) % kbbufsize);
            ++shell.kbcount;
        };
        if (k >= 1000) {
            put(0);
            put(k - 1000);
        } else {
            put(k);
        }
    }
}

inline void typekeys(std::initializer_list<int> keys) {
    pendingkeys().assign(keys.begin(), keys.end());
    keyfeedhook = feedkeys;
}

inline void typetext(const std::string& text, bool enter = true) {
    pendingkeys().clear();
    for (unsigned char ch : text) pendingkeys().push_back(ch);
    if (enter) pendingkeys().push_back(13);
    keyfeedhook = feedkeys;
}

constexpr int left = 1075, right = 1077, del = 1083, up = 1072, home = 1071, f1 = 1059, bs = 8, enter = 13;

}  // namespace contest
