// A small byte-code writer for the file tests: operand references,
// arguments with empty expression blocks, and the file statements.
#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "image/image.h"
#include "isa/isa.h"
#include "support/run.h"

namespace filetest {

using operand = std::vector<uint8_t>;

inline operand ref(int kind, int number) { return {uint8_t(kind), uint8_t(number >> 8), uint8_t(number)}; }
inline operand svar(int n) { return ref(isa::kstringvar, n); }
inline operand ivar(int n) { return ref(isa::kintvar, n); }
inline operand fvar(int n) { return ref(isa::ksinglevar, n); }
inline operand lvar(int n) { return ref(isa::klongvar, n); }
// An array element with its subscript references.
inline operand elem(int kind, int array, std::initializer_list<operand> subs) {
    operand o;
    o.reserve(64);
    o = ref(kind, array);
    o.push_back(uint8_t(subs.size()));
    for (const operand& s : subs) o.insert(o.end(), s.begin(), s.end());
    return o;
}
// A built-in function with its argument references.
inline operand fn(int token, std::initializer_list<operand> args = {}) {
    operand o;
    o.reserve(64);
    o = ref(isa::kfunction, token);
    for (const operand& a : args) o.insert(o.end(), a.begin(), a.end());
    return o;
}

struct program {
    wkvimage::Image im;

    program() {
        im.nint = im.nlong = im.nsingle = im.nstring = wkvimage::Record::of(40);
    }

    void b(int x) { im.code.push_back(uint8_t(x)); }
    void put(const operand& o) { im.code.insert(im.code.end(), o.begin(), o.end()); }
    // An argument: an expression block without instructions, then its result.
    void arg(const operand& o) {
        b(0);
        b(isa::kexprend);
        put(o);
    }

    operand lit(const std::string& s) { return ref(isa::kliteral, im.addliteral(s)); }
    operand num(long v) { return ref(isa::kintconst, im.addint(v)); }
    operand sng(const std::string& text) { return ref(isa::ksingleconst, im.addsingle(text)); }

    void trap() {
        b(isa::optraplevel);
        arg(num(5));
    }
    void open(const operand& name, long number, long reclen, int mode, int access = 0) {
        b(isa::opopen);
        arg(name);
        arg(num(number));
        arg(num(reclen));
        b(mode);
        b(access);
        b(0);
    }
    void open(const std::string& name, long number, int mode, long reclen = 0, int access = 0) {
        open(lit(name), number, reclen, mode, access);
    }
    void close(long n) {
        b(isa::opclose);
        arg(num(n));
    }
    void file(long n) {
        b(isa::opfile);
        arg(num(n));
    }
    // PRINT # (isa::opfprint, opfprintsemi, opfprintcomma) and WRITE # (isa::opfwrite,
    // opfwritecomma).
    void item(long f, int op, const operand& o) {
        file(f);
        b(op);
        arg(o);
    }
    void input(long f, const operand& target, int op = isa::opfinput) {
        file(f);
        b(op);
        b(0);
        b(isa::kexprend);
        put(target);
    }
    void lineinput(long f, const operand& target) { input(f, target, isa::opflineinput); }
    void let(const operand& source, const operand& target, int op = isa::oplet) {
        b(op);
        arg(source);
        arg(target);
    }
    void lset(const operand& source, const operand& target) { let(source, target, isa::opflet); }
    // FIELD clause: isa::opfield for the first of a statement, opfieldnext for the others.
    void field(int op, long width, const operand& target) {
        b(op);
        arg(num(width));
        b(0);
        b(isa::kexprend);
        put(target);
    }
    // PUT: isa::opputrecord, opputrecordtext, opputnext. GET: isa::opgetrecord,
    // opgetrecordvar, opgetnext.
    void putrec(int op, long f, const operand& r = {}, const operand& s = {}) {
        b(op);
        arg(num(f));
        if (op != isa::opputnext) arg(r);
        if (op == isa::opputrecordtext) arg(s);
    }
    void getrec(int op, long f, const operand& r = {}, const operand& target = {}) {
        b(op);
        arg(num(f));
        if (op != isa::opgetnext) arg(r);
        if (op == isa::opgetrecordvar) {
            b(0);
            b(isa::kexprend);
            put(target);
        }
    }
    void dim(int kind, int array, std::initializer_list<long> bounds) {
        b(isa::opdim);
        b(kind);
        b(array >> 8);
        b(array);
        b(int(bounds.size()));
        for (long v : bounds) arg(num(v));
    }
    void dirstuff(int op, const std::string& path) {
        b(op);
        arg(lit(path));
    }
    void setcom(long f, const std::string& options) {
        b(isa::opsetcom);
        arg(num(f));
        arg(lit(options));
    }

    // GOTO an offset of the byte-code (a label is im.code.size() where it
    // stands).
    void jump(size_t target) {
        b(isa::opgoto);
        b(0);
        b(0);
        b(int(target >> 8));
        b(int(target));
    }

    // Command-line options of the run (drive and serial port mappings are
    // given as a user gives them).
    std::vector<std::string> options;

    RunResult run() {
        b(0);
        b(0);
        return runimageargs(im, options);
    }
};

inline std::string readall(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeall(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Bytes as hexadecimal pairs, so that a mismatch shows every byte.
inline std::string hex(const std::string& s) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace filetest
