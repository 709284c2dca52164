// The decompiler. Three passes over the byte-code:
//
// 1. decode: every statement into its operands (expression blocks with their
//    instructions, operand references, address fields, raw bytes);
// 2. render: each expression block back into one expression, by following
//    every temporary a reference reads to the instruction that wrote it, and
//    each statement (or the few statements one source statement compiles
//    into: PRINT items, a file number and its file statement, LPRINT) into
//    its source text;
// 3. structure: FOR/NEXT, WHILE/WEND, DO/LOOP and block IF recovered where
//    the jumps nest, GOTO and labels everywhere else.
//
// Whatever the byte-code holds that the exact dialect cannot say is refused
// with the offset where it stands.
#include "decompile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "listing/pools.h"
#include "listing/tables.h"

namespace wkvdecompile {

using namespace wkvlisting;

namespace {

struct Refusal {
    std::size_t at;
    std::string message;
};
// Being noreturn, it may stand as the last statement of a function that returns a value, as in
// singletext(), single() and filestatement(), without a dummy return after it.
[[noreturn]] void refuse(std::size_t at, const std::string& m) { throw Refusal{at, m}; }

std::string hexbyte(uint8_t b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02x", b);
    return buf;
}

// --- decoding ---------------------------------------------------------------

struct Ref {
    // The kind says how n is to be read: an index into a constant pool, a variable or array
    // number, a function token, or the slot of a temporary.
    uint8_t kind = 0;
    uint16_t n = 0;
    std::vector<Ref> subs;  // subscripts or function arguments
    std::size_t at = 0;
    // An index into the ins of the Arg that holds this reference, so it means nothing in another
    // Arg. It stays -1 until Expressions::link() sets it, and stays -1 for anything but a
    // temporary.
    int ins = -1;  // temporaries: the instruction of the block that wrote it
};

struct Ins {
    // A mode of 1 is integer mode, and other values are taken as not integer. The slot is the
    // number of the temporary that receives the result.
    uint8_t op = 0, mode = 0, slot = 0;
    Ref a, b;
    std::size_t at = 0;
    // A mask of writesint, writesfloat and writesstring, because one instruction can leave its
    // result in temporaries of more than one kind under the same slot number.
    int writes = 0;  // resultkinds()
    // How many references of the block read the result, counted by link(). It becomes -1 when
    // link() leaves the instruction out of the expression.
    int uses = 0;
};

// One expression block: instructions in byte-code order that fill temporaries, then the reference
// that gives the value. A plain constant or variable has an empty ins and stands in result alone.
struct Arg {
    std::vector<Ins> ins;
    Ref result;
    std::size_t at = 0;
};

// One decoded statement, covering the offsets from at up to but not including end. The vectors are
// filled in the order of the opcode's layout string, so single() can pick arguments, flag bytes
// and addresses by position.
struct Stmt {
    std::size_t at = 0, end = 0;
    uint8_t op = 0;
    std::vector<Arg> args;
    std::vector<uint8_t> bytes;
    // Jump targets, except in DATA, where the one entry is the offset of the next DATA statement,
    // and in RESTORE, where it is the offset of the DATA statement to go back to.
    std::vector<uint16_t> addrs;
    Ref var;  // FOR: the loop variable; DIM: kind and array number
    std::string data;
};

// The gate for whatever ref() reads. A kind let in here needs a case in Expressions::render() or
// must be a temporary, because the default there indexes the block's instructions with Ref::ins,
// which is -1 for a reference that resolve() did not link.
bool isvaluekind(uint8_t k) {
    switch (k) {
        case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 10: case 11: case 12:
        case 31: case 32: case 33: case 34: case 253: return true;
    }
    return false;
}

bool istemp(uint8_t k) { return k == kfloattemp || k == kstringtemp || k == kinttemp; }

// Judges by the reference alone, without looking at the instruction behind a temporary, so link()
// can ask it before the instruction's result kinds are known.
bool isstringref(const Ref& r) {
    return r.kind == kstringvar || r.kind == kstringelem || r.kind == kliteral || r.kind == kstringtemp ||
           (r.kind == kfunction && isstringtoken(r.n));
}

class Decoder {
public:
    // Only a reference to the byte-code is kept, so the vector must outlive the decoder.
    explicit Decoder(const std::vector<uint8_t>& c) : code(c) {}
    const std::vector<uint8_t>& code;
    std::size_t pos = 0, start = 0;

    // Every read of the decoder ends up here, which makes this the one bounds check. It reports
    // the start of the statement rather than pos, since at the end of the code pos no longer
    // points at anything useful.
    uint8_t byte() {
        if (pos >= code.size()) refuse(start, "the statement runs past the end of the byte-code");
        return code[pos++];
    }
    // Words are stored high byte first: 0x01 0x2c gives 300. The high byte is read in a statement
    // of its own because C++ does not fix which operand of | is evaluated first, and two byte()
    // calls in one expression could be swapped.
    uint16_t word() {
        uint16_t hi = byte();
        return uint16_t(hi << 8 | byte());
    }
    // Reads a kind byte and a number word, then whatever references the kind brings with it.
    // Subscripts and function arguments are references themselves, so the method recurses; the
    // depth limit keeps damaged byte-code from exhausting the stack.
    Ref ref(int depth = 0) {
        if (depth > 64) refuse(pos, "operands nested too deeply");
        Ref r;
        r.at = pos;
        r.kind = byte();
        r.n = word();
        if (!isvaluekind(r.kind)) refuse(r.at, "no value kind " + std::to_string(r.kind));
        if (isarraykind(r.kind)) {
            // An array element carries its own count of subscripts. A count of 0 passes here and
            // is refused in render().
            uint8_t count = byte();
            for (int i = 0; i < count; ++i) r.subs.push_back(ref(depth + 1));
        } else if (r.kind == kfunction) {
            // A function has no argument count in the byte-code; the table's arity says how many
            // references follow. An unknown token must therefore stop the decoding, as the
            // position of the next field could not be found.
            const Function* f = findfunction(r.n);
            if (!f) refuse(r.at, "no built-in function has the token " + std::to_string(r.n));
            for (int i = 0; i < f->arity(); ++i) r.subs.push_back(ref(depth + 1));
        }
        return r;
    }
    // Each instruction is three bytes (operator, mode, slot) and two references. The end mark is
    // recognised only where an operator byte is due, so the same value inside an operand does not
    // end the block. The result reference comes after the mark.
    Arg arg() {
        Arg a;
        a.at = pos;
        byte();  // the lead byte, never interpreted
        for (;;) {
            std::size_t at = pos;
            uint8_t op = byte();
            if (op == kexprend) break;
            Ins i;
            i.at = at;
            i.op = op;
            i.mode = byte();
            i.slot = byte();
            i.a = ref();
            i.b = ref();
            a.ins.push_back(std::move(i));
        }
        a.result = ref();
        return a;
    }
    // The layout string of the opcode table drives the decoding, one letter per field. A wrong
    // layout would shift the fields after it and the start of the next statement, which is why an
    // unknown opcode ends the run instead of being skipped.
    Stmt statement() {
        start = pos;
        Stmt s;
        s.at = pos;
        s.op = byte();
        const Opcode* op = findopcode(s.op);
        if (!op) refuse(s.at, "the byte " + hexbyte(s.op) + " is no opcode");
        for (const char* l = op->layout; *l; ++l) {
            switch (*l) {
                case 'E': s.args.push_back(arg()); break;
                case 'R': s.var = ref(); break;
                case 'A':
                    // An address field is two words long. The first is read past and the second
                    // kept as the offset, so the offsets in addrs are 16 bits wide.
                    word();
                    s.addrs.push_back(word());
                    break;
                case 'B': s.bytes.push_back(byte()); break;
                case 'M': {
                    // The array is read by hand and not with ref(): for an array kind ref() would
                    // take the count and then plain references, while here the count is followed
                    // by full expression blocks, the bounds.
                    s.var.at = pos;
                    s.var.kind = byte();
                    s.var.n = word();
                    uint8_t count = byte();
                    for (int i = 0; i < count; ++i) s.args.push_back(arg());
                    break;
                }
                case 'T': {
                    // The text runs to a zero byte, which is consumed but not kept. With the text
                    // AB at offset 10 the zero is at 12 and pos ends at 13, so the bytes 10 and 11
                    // are copied. A missing zero ends in the refusal of byte().
                    std::size_t t = pos;
                    while (byte() != 0) {}
                    s.data.assign(code.begin() + std::ptrdiff_t(t), code.begin() + std::ptrdiff_t(pos - 1));
                    word();
                    s.addrs.push_back(word());
                    break;
                }
            }
        }
        // Statements follow each other without gaps, so this is also the offset of the next one.
        // structure() relies on that when it asks whether a loop's exit lies directly behind its
        // closing jump.
        s.end = pos;
        return s;
    }
};

// --- constants --------------------------------------------------------------

// The values the loader makes of the text number fields.
int32_t fieldlong(const std::string& f) {
    // Leading white space and one sign are accepted, and reading stops at the first character that
    // is no digit: "12abc" gives 12, and a field without digits gives 0.
    std::size_t i = 0;
    while (i < f.size() && (f[i] == ' ' || f[i] == '\t' || f[i] == '\n' || f[i] == '\r' || f[i] == '\v' || f[i] == '\f')) ++i;
    bool negative = false;
    if (i < f.size() && (f[i] == '+' || f[i] == '-')) negative = f[i++] == '-';
    // Unsigned arithmetic lets a number too large for 32 bits wrap instead of overflowing, which
    // would be undefined for a signed type: "4294967295" becomes -1.
    uint32_t v = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') v = v * 10u + uint32_t(f[i++] - '0');
    if (negative) v = 0u - v;
    return int32_t(v);
}

// Copies just the part of the field that forms a decimal number and gives that to strtod, which on
// its own would also take hexadecimal numbers, INF and NAN.
float fieldsingle(const std::string& f) {
    std::string t;
    std::size_t i = 0;
    while (i < f.size() && (f[i] == ' ' || f[i] == '\t' || f[i] == '\n' || f[i] == '\r' || f[i] == '\v' || f[i] == '\f')) ++i;
    if (i < f.size() && (f[i] == '+' || f[i] == '-')) t += f[i++];
    int digits = 0;
    while (i < f.size() && std::isdigit(uint8_t(f[i]))) t += f[i++], ++digits;
    if (i < f.size() && f[i] == '.') {
        t += f[i++];
        while (i < f.size() && std::isdigit(uint8_t(f[i]))) t += f[i++], ++digits;
    }
    // A field such as "." or "-" has no digit before or after the point and counts as 0.
    if (digits == 0) return 0;
    if (i < f.size() && (f[i] == 'e' || f[i] == 'E')) {
        // The exponent is gathered apart and added only once a digit has been seen in it, so "2e+"
        // reads as 2 and not as a broken number.
        std::size_t j = i + 1;
        std::string e = "e";
        if (j < f.size() && (f[j] == '+' || f[j] == '-')) e += f[j++];
        if (j < f.size() && std::isdigit(uint8_t(f[j]))) {
            while (j < f.size() && std::isdigit(uint8_t(f[j]))) e += f[j++];
            t += e;
        }
    }
    return float(std::strtod(t.c_str(), nullptr));
}

// A single value as a source number that reads back as the same single.
std::string singletext(float f, std::size_t at) {
    if (!std::isfinite(f)) refuse(at, "a single constant that is not a finite number");
    // Takes the fewest digits that read back to the same single, and nine are enough for any
    // finite one. For the single nearest to 0.1 the first try prints 0.1, which narrows to the
    // same value, so the text is "0.1!".
    for (int digits = 1; digits <= 9; ++digits) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.*G", digits, double(f));
        // The text may have at most 13 characters before the type mark. A value that needs all
        // nine digits and an exponent, as 1.23456789E+10 with its 14 characters, fails this test
        // and is refused below.
        if (float(std::strtod(buf, nullptr)) == f && std::strlen(buf) <= 13) {
            std::string s = buf;
            // The comparison above holds negative zero equal to zero, so the sign is checked by
            // itself.
            if (std::signbit(f) && s[0] != '-') s = "-" + s;
            return s + "!";
        }
    }
    refuse(at, "a single constant with no short decimal form");
}

// --- expressions ------------------------------------------------------------

// Precedence levels of kvbasic, loosest first.
enum Prec { por = 2, pand, prel, padd, pidiv, pmul, pneg, ppow, patom };

// The default covers the relations. It would also take an unknown operator byte, but link() has
// refused those before any rendering starts.
int precedence(uint8_t op) {
    switch (op) {
        case binpow: return ppow;
        case binmul: case bindiv: return pmul;
        case binidiv: return pidiv;
        case binadd: case binsub: return padd;
        case binor: return por;
        case binand: return pand;
        default: return prel;
    }
}

// Functions whose value or effect depends on when they run: the clock, the
// keyboard and mouse, files and ports, the generator, the directory search.
bool isimpure(uint16_t token) {
    // link() uses this to decide what may be dropped, and expression() to decide what may be
    // written twice or reordered. A function with effects that is missing from the list would let
    // such a change pass in silence.
    switch (token) {
        case fnrnd: case fneof: case fnfreemem: case fntimer: case fnloc: case fncomstat: case fnmouseon:
        case fnmousex: case fnmousey: case fnmouseb: case fnsystem: case fninkey: case fntime: case fndate:
        case fndir: case fndirpattern: case fndirattributes: case fninput: case fninputfile: return true;
    }
    return false;
}

// A rendered piece of source with what the surrounding expression must know about it. The
// precedence is that of the outermost operator; the default patom marks text that needs no
// parentheses anywhere.
struct Text {
    std::string s;
    int prec = patom;
    bool str = false;
    int count = 0;  // instructions the compiler writes for it
    bool impure = false;
};

class Expressions {
public:
    explicit Expressions(const wkvimage::Image& im) : im(im) {
        // Integer constants are cut to their low 16 bits and read as signed, so a field "40000"
        // becomes -25536. The steps through unsigned types make the cut a plain wrap.
        for (const std::string& f : im.intconsts) ints.push_back(int16_t(uint16_t(uint32_t(fieldlong(f)))));
        for (const std::string& f : im.longconsts) longs.push_back(fieldlong(f));
        for (const std::string& f : im.singleconsts) singles.push_back(fieldsingle(f));
    }
    const wkvimage::Image& im;
    std::vector<int16_t> ints;
    std::vector<int32_t> longs;
    std::vector<float> singles;
    std::map<uint16_t, uint8_t> arraykinds;  // array number: element kind, from its first use

    // The value of an integer constant reference; false for any other.
    bool intvalue(const Ref& r, int& v) const {
        // An index beyond the pool answers false here without a refusal; render() is where such a
        // reference is refused.
        if (r.kind != kintconst || r.n >= ints.size()) return false;
        v = ints[r.n];
        return true;
    }

    // The map gives, for a temporary's kind and slot, the latest instruction so far that wrote it.
    // Besides linking the reference it counts the use, and it goes down into subscripts and
    // arguments, where temporaries can stand as well.
    void resolve(Arg& a, Ref& r, const std::map<std::pair<uint8_t, uint8_t>, int>& writer) {
        if (istemp(r.kind)) {
            // The slot in the map is one byte while the reference holds a word. Without the range
            // test a reference to temporary 256 would be narrowed to 0 and linked to the wrong
            // instruction.
            auto it = r.n < 256 ? writer.find({r.kind, uint8_t(r.n)}) : writer.end();
            if (it == writer.end())
                refuse(r.at, "reads the " + std::string(kindname(r.kind)) + " " + std::to_string(r.n) +
                                 ", which its expression block does not compute");
            r.ins = it->second;
            ++a.ins[std::size_t(it->second)].uses;
        }
        for (Ref& s : r.subs) resolve(a, s, writer);
    }

    // Links every temporary an argument reads to its instruction.
    void link(Arg& a) {
        // The counts start afresh because one argument can be linked more than once: condition()
        // renders an IF again, and a PRINT tried as part of an LPRINT is rendered again when the
        // LPRINT OFF is missing.
        for (Ins& in : a.ins) in.uses = 0;
        std::map<std::pair<uint8_t, uint8_t>, int> writer;
        for (std::size_t i = 0; i < a.ins.size(); ++i) {
            Ins& in = a.ins[i];
            // Operands are resolved before the instruction's own result is entered in the map. An
            // instruction that reads slot 1 and writes slot 1 thus links to the earlier writer and
            // not to itself, which would make rendering endless.
            resolve(a, in.a, writer);
            resolve(a, in.b, writer);
            in.writes = resultkinds(in.op, in.mode == 1, in.a.kind, in.b.kind, isstringref(in.a));
            if (!in.writes) refuse(in.at, "the operator byte " + std::to_string(in.op) + " is none the compiler writes");
            if (in.slot > 98) refuse(in.at, "the temporary " + std::to_string(in.slot) + " is beyond the 99 of a block");
            // A later writer replaces the earlier one under the same kind and slot, so slots can
            // be reused within a block. The kinds are separate entries: integer temporary 3 and
            // string temporary 3 do not disturb each other.
            if (in.writes & writesint) writer[{kinttemp, in.slot}] = int(i);
            if (in.writes & writesfloat) writer[{kfloattemp, in.slot}] = int(i);
            if (in.writes & writesstring) writer[{kstringtemp, in.slot}] = int(i);
        }
        resolve(a, a.result, writer);
        // An instruction whose value nothing uses is left out, when leaving
        // it out changes nothing: no function with effects, no error it could
        // raise (a division, a power, a string join).
        for (std::size_t i = a.ins.size(); i-- > 0;) {
            // The walk goes backwards because operands come from earlier instructions. If
            // instruction 1 is unused and alone reads instruction 0, dropping 1 brings the count
            // of 0 down to 0 just before the loop reaches it, so one pass clears whole chains.
            Ins& in = a.ins[i];
            if (in.uses > 0) continue;
            bool risky = in.op == bindiv || in.op == binidiv || in.op == binpow || (in.op == binadd && isstringref(in.a)) ||
                         impure(in.a) || impure(in.b);
            // Such an instruction can be neither dropped, as it might raise an error or have an
            // effect, nor written, as the expression has no place for it.
            if (risky) refuse(in.at, "the instruction computes a value that nothing uses");
            in.uses = -1;
            release(a, in.a);
            release(a, in.b);
        }
    }
    // Looks through subscripts and arguments but does not follow temporaries. It need not: the
    // instruction behind a temporary gets its own check if its uses fall to 0.
    static bool impure(const Ref& r) {
        if (r.kind == kfunction && isimpure(r.n)) return true;
        for (const Ref& s : r.subs)
            if (impure(s)) return true;
        return false;
    }
    // The reverse of the counting in resolve(), over the same tree of references.
    static void release(Arg& a, const Ref& r) {
        if (r.ins >= 0) --a.ins[std::size_t(r.ins)].uses;
        for (const Ref& s : r.subs) release(a, s);
    }

    // Lists the instructions in the order in which the rendered expression would run them,
    // operands before the operator and each once. For (A + B) * (C + D) computed in that order the
    // list is 0, 1, 2; had the block computed C + D first, it would be 1, 0, 2.
    void order(const Arg& a, const Ref& r, std::vector<int>& seen) const {
        if (r.ins >= 0) {
            const Ins& in = a.ins[std::size_t(r.ins)];
            order(a, in.a, seen);
            order(a, in.b, seen);
            if (std::find(seen.begin(), seen.end(), r.ins) == seen.end()) seen.push_back(r.ins);
        }
        for (const Ref& s : r.subs) order(a, s, seen);
    }

    // Puts parentheses around a piece that binds more loosely than its place requires.
    static std::string sub(const Text& t, int need) { return t.prec < need ? "(" + t.s + ")" : t.s; }

    std::string literal(const Ref& r, Text& t) {
        auto text = literaltext(im, r.n);
        if (!text) refuse(r.at, "the string literal " + std::to_string(r.n) + " is not in the literal pool");
        // Bytes that cannot stand between quotes are joined in as CHR$.
        std::vector<std::string> parts;
        std::string run;
        bool inrun = false;
        for (char ch : *text) {
            uint8_t c = uint8_t(ch);
            // Control characters, the quote itself and 127 go out as CHR$. The bytes A, 13, B
            // become "A" + CHR$(13) + "B": three parts, so two joins are added to the count and
            // the whole binds like an addition.
            if (c < 32 || c == 34 || c == 127) {
                if (inrun) parts.push_back("\"" + run + "\"");
                run.clear();
                inrun = false;
                parts.push_back("CHR$(" + std::to_string(c) + ")");
            } else {
                run += ch;
                inrun = true;
            }
        }
        // An empty literal yields no part in the loop, and this still gives it a pair of quotes.
        if (inrun || parts.empty()) parts.push_back("\"" + run + "\"");
        std::string s;
        for (std::size_t i = 0; i < parts.size(); ++i) s += (i ? " + " : "") + parts[i];
        t.count += int(parts.size()) - 1;
        if (parts.size() > 1) t.prec = padd;
        return s;
    }

    std::string name(char letter, uint16_t n, char suffix) { return letter + std::to_string(n) + suffix; }

    // An array by its kind and number, as I3% or S1$; one number is one array.
    std::string arrayname(uint8_t kind, uint16_t n, std::size_t at) {
        if (n > 99) refuse(at, "the array number " + std::to_string(n) + " is beyond the 100 arrays");
        // emplace() leaves an existing entry alone, so the first use fixes the kind and later uses
        // are compared with it. The check is needed because the source name carries the kind: I3%
        // and X3! would read as two arrays.
        auto k = arraykinds.emplace(n, kind).first;
        if (k->second != kind) refuse(at, "the array " + std::to_string(n) + " is used as two kinds of array");
        char letter = kind == kintelem ? 'I' : kind == klongelem ? 'N' : kind == ksingleelem ? 'X' : 'S';
        char suffix = kind == kintelem ? '%' : kind == klongelem ? '&' : kind == ksingleelem ? '!' : '$';
        return name(letter, n, suffix);
    }

    // Turns a reference into text, replacing each temporary by the expression of the instruction
    // that wrote it. link() must have run on the argument first. Counts and the impure mark are
    // passed upwards from subscripts, arguments and operands.
    Text render(const Arg& a, const Ref& r) {
        Text t;
        switch (r.kind) {
            case kintconst: {
                if (r.n >= ints.size()) refuse(r.at, "the integer constant " + std::to_string(r.n) + " is not in its pool");
                int v = ints[r.n];
                // -32768 has no positive counterpart in 16 bits, so it is written by its bit
                // pattern. The long constant below is treated likewise for its own smallest value.
                t.s = v == -32768 ? "&H8000" : std::to_string(v);
                // A negative constant binds like a negation, so as the left operand of a power it
                // gets parentheses: (-2) ^ 2, where -2 ^ 2 would negate the result of the power.
                if (v < 0) t.prec = pneg;
                return t;
            }
            case klongconst: {
                if (r.n >= longs.size()) refuse(r.at, "the long constant " + std::to_string(r.n) + " is not in its pool");
                int32_t v = longs[r.n];
                t.s = v == INT32_MIN ? "&H80000000&" : std::to_string(v) + "&";
                if (v < 0) t.prec = pneg;
                return t;
            }
            case ksingleconst: {
                if (r.n >= singles.size()) refuse(r.at, "the single constant " + std::to_string(r.n) + " is not in its pool");
                t.s = singletext(singles[r.n], r.at);
                if (t.s[0] == '-') t.prec = pneg;
                return t;
            }
            case kliteral: t.str = true; t.s = literal(r, t); return t;
            case kintvar: t.s = name('I', r.n, '%'); return t;
            case klongvar: t.s = name('N', r.n, '&'); return t;
            case ksinglevar:
                // Single variable 0 is the error number and goes by the name ERR in expressions.
                // FOR writes it as X0! and COMMON starts its singles at 1 for the same reason.
                t.s = r.n == 0 ? "ERR" : name('X', r.n, '!');
                return t;
            case kstringvar:
                // The bound is inclusive: in a program with 5 string variables S5$ is accepted and
                // S6$ is refused.
                if (r.n > im.nstring.value)
                    refuse(r.at, "the string variable " + std::to_string(r.n) + " is beyond the program's " +
                                     std::to_string(im.nstring.value));
                t.s = name('S', r.n, '$');
                t.str = true;
                return t;
            case kintelem: case klongelem: case ksingleelem: case kstringelem: {
                // ref() lets a count of 0 through, so the check has to be made here.
                if (r.subs.empty()) refuse(r.at, "an array element without subscripts");
                t.s = arrayname(r.kind, r.n, r.at) + "(";
                for (std::size_t i = 0; i < r.subs.size(); ++i) {
                    Text s = render(a, r.subs[i]);
                    if (s.str) refuse(r.subs[i].at, "a string subscript");
                    t.s += (i ? ", " : "") + s.s;
                    t.count += s.count;
                    t.impure = t.impure || s.impure;
                }
                t.s += ")";
                t.str = r.kind == kstringelem;
                return t;
            }
            case kfunction: {
                // The pointer needs no test, as ref() has refused tokens that are not in the
                // table.
                const Function* f = findfunction(r.n);
                const char* types = f->args;
                t.s = f->name;
                t.str = isstringtoken(r.n);
                t.impure = isimpure(r.n);
                for (std::size_t i = 0; i < r.subs.size(); ++i) {
                    Text s = render(a, r.subs[i]);
                    // The letters of the table's argument string run parallel to the arguments: s
                    // demands a string and n a number, and another letter lets both pass.
                    char want = types[i];
                    if ((want == 's' && !s.str) || (want == 'n' && s.str))
                        refuse(r.subs[i].at, std::string("the argument ") + std::to_string(i + 1) + " of " + f->name +
                                                 " is of the wrong type");
                    t.s += (i ? ", " : "(") + s.s;
                    t.count += s.count;
                    t.impure = t.impure || s.impure;
                }
                // A function without arguments is written as its bare name, so there is a closing
                // parenthesis only where the loop opened one.
                if (!r.subs.empty()) t.s += ")";
                return t;
            }
            // What is left are the temporaries. The kind goes along because the same instruction
            // may have filled both an integer and a floating temporary, and which of them is read
            // matters for an integer-mode power.
            default: return instruction(a, a.ins[std::size_t(r.ins)], r.kind);
        }
    }

    // Renders both operands first, then chooses between a string operation, a negation and an
    // ordinary binary operator, and last adds a conversion if the stored mode differs from the one
    // the operands suggest.
    Text instruction(const Arg& a, const Ins& in, uint8_t kind) {
        Text x = render(a, in.a), y = render(a, in.b);
        Text t;
        t.count = x.count + y.count + 1;
        t.impure = x.impure || y.impure;
        bool relation = in.op == bineq || in.op == binlt || in.op == bingt || in.op == binle || in.op == binge || in.op == binne;
        std::string op = std::string(" ") + operatorname(in.op) + " ";
        int p = precedence(in.op);
        if (x.str || y.str) {
            // Strings allow joining and the relations and nothing else. A join gives a string,
            // while a relation between strings gives a number, hence the assignment to t.str
            // below.
            if (!x.str || !y.str) refuse(in.at, "the instruction mixes a string and a number");
            if (in.mode == 1) refuse(in.at, "strings in an integer-mode instruction");
            if (in.op != binadd && !relation) refuse(in.at, "the operator " + std::string(operatorname(in.op)) + " on strings");
            t.s = sub(x, p) + op + sub(y, p + 1);
            t.prec = p;
            t.str = in.op == binadd;
            return t;
        }
        bool intmode = in.mode == 1;
        bool usual = isintegerkind(in.a.kind) && isintegerkind(in.b.kind);
        const char* wrap = nullptr;
        // Integer mode is taken as the usual one when both operands are of integer kinds. Where
        // the byte-code departs from that, the source must ask for it: integer mode on X1! + X2!
        // gives CINT(X1! + X2!), and floating mode on I1% + I2% gives CSNG(I1% + I2%).
        if (intmode != usual) wrap = intmode ? "CINT" : "CSNG";
        // For a power in integer mode the kind of temporary read decides. Read as integer it gets
        // CINT even with integer operands; read as floating with integer operands it stays a plain
        // power; read as floating with other operands it is refused.
        if (intmode && in.op == binpow) {
            if (kind == kinttemp) wrap = "CINT";
            else if (!usual) refuse(in.at, "an integer-mode power of floating operands read as floating");
        }
        int v = 1;
        // A subtraction from the integer constant 0 is written as a negation. Not so in front of a
        // numeric constant, because -5 is how render() writes the constant -5 itself, and the text
        // would no longer show that there was an instruction.
        bool negation = in.op == binsub && intvalue(in.a, v) && v == 0 && in.b.kind != kintconst &&
                        in.b.kind != klongconst && in.b.kind != ksingleconst;
        if (negation) {
            // The operand must bind at least as tightly as a power, so a product appears as -(A *
            // B) and a second negation as -(-A), while -A ^ B needs no parentheses.
            t.s = "-" + sub(y, pneg + 1);
            t.prec = pneg;
        } else {
            // Operators of one level group to the left, so the right operand has to bind one level
            // tighter. With A - B as the left operand of a subtraction no parentheses appear; as
            // the right one its level padd is below padd + 1 and C - (A - B) results.
            t.s = sub(x, p) + op + sub(y, p + 1);
            t.prec = p;
        }
        if (wrap) {
            t.s = std::string(wrap) + "(" + t.s + ")";
            t.prec = patom;
        }
        return t;
    }

    // An argument as an expression; the block's instructions must all serve it.
    // Instructions the expression needs when each value used twice is
    // written twice (at most 100 counted).
    static int size(const Arg& a, const Ref& r, const std::vector<int>& sizes) {
        // Adds up the sizes of the instructions reached from one reference, its subscripts and
        // arguments included. The sum stops at 100 because sharing can double it at every level,
        // and an int would soon overflow.
        int n = r.ins >= 0 ? sizes[std::size_t(r.ins)] : 0;
        for (const Ref& s : r.subs) n = std::min(100, n + size(a, s, sizes));
        return n;
    }
    Text expression(Arg& a) {
        link(a);
        // The size is worked out before rendering, since the text grows just as fast. If each
        // instruction uses the one before it twice, the sizes run 1, 3, 7, 15, 31, 63 and then 100
        // for 127, so a block of seven such instructions is refused here.
        std::vector<int> sizes(a.ins.size(), 0);
        for (std::size_t i = 0; i < a.ins.size(); ++i)
            sizes[i] = std::min(100, 1 + size(a, a.ins[i].a, sizes) + size(a, a.ins[i].b, sizes));
        if (size(a, a.result, sizes) > 99) refuse(a.at, "the expression needs more than the 99 temporaries of a block");
        Text t = render(a, a.result);
        // Checked again on the finished text, because a literal split up with CHR$ adds joins that
        // the sizes above do not contain.
        if (t.count > 99) refuse(a.at, "the expression needs more than the 99 temporaries of a block");
        std::vector<int> seen;
        // With functions that have effects two things would change the program: an instruction
        // used twice is written twice, so its functions would run twice, and a different order
        // would call them in another sequence. Without such functions both are harmless and
        // allowed.
        order(a, a.result, seen);
        bool inorder = std::is_sorted(seen.begin(), seen.end());
        for (const Ins& in : a.ins)
            if (in.uses > 1 || !inorder) {
                if (t.impure)
                    refuse(a.at, "a block whose instructions use a function with effects out of the order of its expression");
            }
        return t;
    }
    Text number(Arg& a, const char* what = "a number") {
        Text t = expression(a);
        if (t.str) refuse(a.at, std::string("a string where the statement reads ") + what);
        return t;
    }
    Text string(Arg& a) {
        Text t = expression(a);
        if (!t.str) refuse(a.at, "a number where the statement reads a string");
        return t;
    }
    // The target of a store: a variable or an array element.
    Text target(Arg& a, bool string = false, bool any = true) {
        // With any left true the type is not checked, for statements that take either. Otherwise
        // string says which type the target must have.
        uint8_t k = a.result.kind;
        bool variable = k == kintvar || k == klongvar || k == ksinglevar || k == kstringvar || isarraykind(k);
        if (!variable) refuse(a.result.at, "a store into something no source can name as a variable");
        // An element's subscripts may need instructions of their own, so the target passes through
        // the same linking and checks as a value.
        Text t = expression(a);
        if (!any && t.str != string) refuse(a.result.at, string ? "a number where a string variable is read" : "a string variable where a number is read");
        return t;
    }
};

// --- statements ---------------------------------------------------------------

struct Unit {
    // Both ends are inclusive indexes into stmts, so a unit of one statement has first equal to
    // last.
    std::size_t first = 0, last = 0;  // statements
    std::string text;
};

// Indexed by the mode byte of OPEN. Entry 0 is a null pointer, which single() keeps out of reach
// by refusing modes outside 1 to 5.
const char* filemodes[] = {nullptr, "RANDOM", "INPUT", "OUTPUT", "BINARY", "APPEND"};

class Decompiler {
public:
    explicit Decompiler(const wkvimage::Image& image) : im(image), ex(image) {}

    const wkvimage::Image& im;
    Expressions ex;
    std::vector<Stmt> stmts;
    std::map<std::size_t, std::size_t> index;  // statement offset: its index
    std::set<std::size_t> targets;             // offsets that something jumps to
    std::set<std::size_t> numbered;            // DATA statements RESTORE names by line number
    std::vector<Unit> units;

    std::string label(std::size_t offset) { return "L" + std::to_string(offset); }

    bool isdatastmt(std::size_t off) {
        auto it = index.find(off);
        return it != index.end() && stmts[it->second].op == opdata;
    }

    // Jumps can lead forward, so the whole code is decoded and indexed before an address is
    // checked.
    void decode() {
        Decoder d(im.code);
        while (d.pos < im.code.size()) {
            Stmt s = d.statement();
            index[s.at] = stmts.size();
            stmts.push_back(std::move(s));
        }
        std::vector<std::size_t> datas;
        for (const Stmt& s : stmts) {
            if (s.op == opdata) datas.push_back(s.at);
            // The addresses of DATA and RESTORE are not jumps. They are checked further down and
            // must not enter targets, or a label would be expected and units would be split there.
            if (s.op == opdata || s.op == oprestore) continue;
            for (uint16_t a : s.addrs) {
                // An address equal to the size of the code is accepted: it is a jump to just
                // behind the last statement, for which body() can put a label at the end.
                if (a > im.code.size()) refuse(s.at, "a jump to " + std::to_string(a) + ", beyond the end of the byte-code");
                if (a < im.code.size() && !index.count(a))
                    refuse(s.at, "a jump to " + std::to_string(a) + ", into the middle of a statement");
                targets.insert(a);
            }
        }
        // DATA statements are chained in their order, READ starting at the first.
        for (std::size_t i = 0; i < datas.size(); ++i) {
            const Stmt& s = stmts[index[datas[i]]];
            // With DATA statements at 40 and 90 the first must hold 90 and the last must hold 0.
            // The source has no way to express another order, so a different link is refused.
            uint16_t want = i + 1 < datas.size() ? uint16_t(datas[i + 1]) : 0;
            if (s.addrs[0] != want)
                refuse(s.at, "the DATA statement links to " + std::to_string(s.addrs[0]) + ", not to the next DATA statement (" +
                                 std::to_string(want) + ")");
        }
        // READ begins at the text of the first item, one byte behind the DATA opcode: 41 for a
        // statement at 40, and 0 in a program without DATA.
        std::size_t start = datas.empty() ? 0 : datas[0] + 1;
        if (im.datastart.value != start)
            refuse(0, "READ starts at " + std::to_string(im.datastart.value) + ", not at the first DATA item (" +
                          std::to_string(start) + ")");
        for (const Stmt& s : stmts)
            if (s.op == oprestore) {
                if (!isdatastmt(s.addrs[0])) refuse(s.at, "RESTORE to " + std::to_string(s.addrs[0]) + ", which is no DATA statement");
                // RESTORE to the first DATA statement is written without a line number, so that
                // one needs none. Reading datas[0] is in order, as the test above proved that a
                // DATA statement exists.
                if (s.addrs[0] != datas[0]) numbered.insert(s.addrs[0]);
            }
    }

    // True just for an argument that is this constant and nothing else. It is how single()
    // recognises values that a shorter form of a statement leaves out.
    bool bareint(const Arg& a, int value) {
        int v = 0;
        return a.ins.empty() && ex.intvalue(a.result, v) && v == value;
    }
    // The text of argument k of statement i, refused unless it is a number; s() below does the
    // same for strings.
    std::string n(std::size_t i, std::size_t k) { return ex.number(stmts[i].args[k]).s; }
    std::string s(std::size_t i, std::size_t k) { return ex.string(stmts[i].args[k]).s; }
    // Takes the two arguments k and k + 1 as coordinates. The flag byte puts STEP in front, and a
    // value above 1 is refused because the source could not reproduce it.
    std::string point(std::size_t i, uint8_t step, std::size_t k) {
        if (step > 1) refuse(stmts[i].at, "a STEP flag of " + std::to_string(step));
        return std::string(step ? "STEP " : "") + "(" + n(i, k) + ", " + n(i, k + 1) + ")";
    }
    std::string printitem(std::size_t i) {
        Arg& a = stmts[i].args[0];
        Text t = ex.expression(a);
        // A print item that is the TAB function itself goes out bare. A larger expression whose
        // text merely begins with TAB( is put in parentheses, so that it is not taken for a TAB
        // item followed by something else.
        bool tab = a.result.kind == kfunction && a.result.n == fntab;
        if (!tab && t.s.rfind("TAB(", 0) == 0) return "(" + t.s + ")";
        return t.s;
    }
    std::string elementtarget(std::size_t i, std::size_t k) {
        Arg& a = stmts[i].args[k];
        if (a.result.kind != kintelem && a.result.kind != ksingleelem)
            refuse(a.result.at, "an image GET or PUT of something other than an integer or single array");
        return ex.target(a).s;
    }

    // The source of the statement at i alone.
    std::string single(std::size_t i) {
        // Jumps come out as GOTO and ELSE GOTO with labels here, whatever structure they may
        // belong to. body() overwrites the texts of those units that structure() turned into loops
        // and IF blocks.
        Stmt& st = stmts[i];
        const auto& b = st.bytes;
        switch (st.op) {
            case opend: return "END";
            case opchain: return "CHAIN " + s(i, 0);
            case opputrecord: return "PUT #" + n(i, 0) + ", " + n(i, 1);
            case opputrecordtext: return "PUT #" + n(i, 0) + ", " + n(i, 1) + ", " + s(i, 2);
            case opgetrecord: return "GET #" + n(i, 0) + ", " + n(i, 1);
            case opgetrecordvar: {
                std::string f = n(i, 0), r = n(i, 1);
                return "GET #" + f + ", " + r + ", " + ex.target(st.args[2], true, false).s;
            }
            case opsetcom: return "SETCOM #" + n(i, 0) + ", " + s(i, 1);
            case opbutton: {
                std::string label = s(i, 0);
                std::vector<std::string> v;
                for (std::size_t k = 1; k < 11; ++k) v.push_back(n(i, k));
                // v starts at argument 1, behind the label, so arguments 2 and 4 are v[1] and
                // v[3]. When both are the plain constant 0 the short form, which has no place for
                // them, is used.
                if (bareint(st.args[2], 0) && bareint(st.args[4], 0))
                    return "BUTTON " + v[0] + ", " + label + ", " + v[2] + ", " + v[4] + ", " + v[5] + ", " + v[6] + ", " +
                           v[7] + ", " + v[8] + ", " + v[9];
                std::string out = "BUTTON " + label;
                for (const std::string& x : v) out += ", " + x;
                return out;
            }
            case opremovebutton: return "BUTTON REMOVE " + n(i, 0);
            case opcheckbutton: return "BUTTON CHECK " + n(i, 0);
            case opuncheckbutton: return "BUTTON UNCHECK " + n(i, 0);
            case opscrollarea: return "SCROLLAREA " + n(i, 0) + ", " + n(i, 1) + ", " + n(i, 2) + ", " + n(i, 3);
            case opmenu: {
                std::string out = "MENU ";
                for (std::size_t k = 0; k < 6; ++k) out += (k ? ", " : "") + s(i, k);
                return out;
            }
            case opsubmenu: {
                std::string m = n(i, 0), t = s(i, 1);
                return "MENU ITEM " + m + ", " + t + ", " + n(i, 2);
            }
            case opmenugray: return "MENU GRAY " + n(i, 0);
            case opmenuenable: return "MENU ENABLE " + n(i, 0);
            case opscreen: return "SCREEN " + n(i, 0) + ", " + n(i, 1) + ", " + n(i, 2) + ", " + n(i, 3);
            case opline: {
                // Flag 0 leaves the field between the commas empty, so that the argument behind it
                // keeps its position.
                if (b[2] > 2) refuse(st.at, "a LINE box flag of " + std::to_string(b[2]));
                std::string p1 = point(i, b[0], 0), p2 = point(i, b[1], 2);
                std::string c = n(i, 4);
                return "LINE " + p1 + "-" + p2 + ", " + c + ", " + (b[2] == 1 ? "B" : b[2] == 2 ? "BF" : "") + ", " + n(i, 5);
            }
            case opcolor: return "COLOR " + n(i, 0);
            case opcolorback: {
                std::string f = n(i, 0);
                return "COLOR " + f + ", " + n(i, 1);
            }
            case opcircle: {
                std::string p = point(i, b[0], 0);
                std::string out = "CIRCLE " + p;
                for (std::size_t k = 2; k < 7; ++k) out += ", " + n(i, k);
                return out;
            }
            case oppaint: {
                if (b[0]) refuse(st.at, "a PAINT with a STEP flag");
                std::string out = "PAINT " + point(i, 0, 0);
                for (std::size_t k = 2; k < 5; ++k) out += ", " + n(i, k);
                return out;
            }
            case oppset:
            case oppreset: {
                if (b[0]) refuse(st.at, "a PSET or PRESET with a STEP flag");
                std::string p = point(i, 0, 0);
                return std::string(st.op == oppset ? "PSET " : "PRESET ") + p + ", " + n(i, 2);
            }
            case opgetg: {
                std::string p1 = point(i, b[0], 0), p2 = point(i, b[1], 2);
                return "GET " + p1 + "-" + p2 + ", " + elementtarget(i, 4);
            }
            case opputg: {
                static const char* actions[] = {"PSET", "PRESET", "AND", "OR", "XOR"};
                // The check keeps the index inside the table of five actions.
                if (b[1] > 4) refuse(st.at, "an image PUT action of " + std::to_string(b[1]));
                std::string p = point(i, b[0], 0);
                return "PUT " + p + ", " + elementtarget(i, 2) + ", " + actions[b[1]];
            }
            case opposition: {
                std::string out = "POSITION ";
                for (std::size_t k = 0; k < 5; ++k) out += (k ? ", " : "") + n(i, k);
                return out;
            }
            case opcreatefont: {
                std::vector<std::string> v;
                for (std::size_t k = 0; k < 14; ++k) v.push_back(n(i, k));
                std::string face = s(i, 14);
                // The short form writes arguments 3 and 4 once and drops arguments 10 to 13. It is
                // used only if the former have the same text and no instructions, and the latter
                // are plain zeros; otherwise the full list of fourteen numbers and the face is
                // written.
                bool usual = st.args[3].ins.empty() && st.args[4].ins.empty() && v[3] == v[4];
                for (std::size_t k = 10; k < 14; ++k) usual = usual && bareint(st.args[k], 0);
                if (usual)
                    return "CREATEFONT " + v[0] + ", " + face + ", " + v[1] + ", " + v[2] + ", " + v[5] + ", " + v[6] +
                           ", " + v[7] + ", " + v[8] + ", " + v[3] + ", " + v[9];
                std::string out = "CREATEFONT ";
                for (const std::string& x : v) out += x + ", ";
                return out + face;
            }
            case oponpaint: return "ON PAINT GOSUB " + label(st.addrs[0]);
            case oppalette: {
                std::string a = n(i, 0);
                return "PALETTE " + a + ", " + n(i, 1);
            }
            case oprandomize: return "RANDOMIZE " + n(i, 0);
            case opselectfont: return "SELECTFONT " + n(i, 0);
            case oplet: {
                Arg& tg = st.args[1];
                // The target of a MID$ assignment is a function reference, which target() would
                // refuse as no variable. Its parts are therefore rendered one by one, after a call
                // of link(), which expression() would otherwise have made.
                if (tg.result.kind == kfunction && tg.result.n == fnmid) {
                    Text src = ex.string(st.args[0]);
                    ex.link(tg);
                    const Ref& mid = tg.result;
                    if (mid.subs[0].kind != kstringvar && mid.subs[0].kind != kstringelem)
                        refuse(mid.at, "the MID$ statement on something other than a string variable");
                    Text v = ex.render(tg, mid.subs[0]), p = ex.render(tg, mid.subs[1]), c = ex.render(tg, mid.subs[2]);
                    if (p.str || c.str) refuse(mid.at, "a string position or length in the MID$ statement");
                    return "MID$(" + v.s + ", " + p.s + ", " + c.s + ") = " + src.s;
                }
                Text src = ex.expression(st.args[0]);
                Text t = ex.target(tg);
                // Only the split between strings and numbers is checked; an assignment between
                // different numeric kinds passes.
                if (t.str != src.str) refuse(st.at, "an assignment of a string to a number or of a number to a string");
                return t.s + " = " + src.s;
            }
            case opflet: {
                Text src = ex.string(st.args[0]);
                return "LSET " + ex.target(st.args[1], true, false).s + " = " + src.s;
            }
            case opprint: return "PRINT " + printitem(i);
            case opprintsemi: return "PRINT " + printitem(i) + ";";
            case opprintcomma: return "PRINT " + printitem(i) + ",";
            case opprintnewline: return "PRINT";
            case opgoto: return "GOTO " + label(st.addrs[0]);
            // The address is where control goes when the condition is false, hence ELSE GOTO. A
            // true condition falls through to the next statement, which is what lets structure()
            // turn this into a block IF.
            case opif: return "IF " + n(i, 0) + " ELSE GOTO " + label(st.addrs[0]);
            case opdim: {
                if (!isarraykind(st.var.kind)) refuse(st.at, "DIM of the kind " + std::to_string(st.var.kind));
                if (st.args.empty()) refuse(st.at, "DIM without bounds");
                std::string out = "DIM " + ex.arrayname(st.var.kind, st.var.n, st.var.at) + "(";
                for (std::size_t k = 0; k < st.args.size(); ++k) out += (k ? ", " : "") + n(i, k);
                return out + ")";
            }
            case opinput: return "INPUT " + ex.target(st.args[0]).s;
            case opinputsemi: return "INPUT ; " + ex.target(st.args[0]).s;
            case opgosub: return "GOSUB " + label(st.addrs[0]);
            case opreturn: return "RETURN";
            case opstop: return "STOP";
            case oplocate: return "LOCATE " + n(i, 0) + ", " + n(i, 1) + ", " + n(i, 2);
            case opcls: return "CLS";
            case opbeep: return "BEEP";
            case opdata: {
                const std::string& d = st.data;
                bool quoted = false;
                for (char c : d) {
                    if (c == '"') quoted = !quoted;
                    // Outside quotes a colon would end the DATA statement in the source, and a
                    // line break would end the line even inside quotes.
                    if ((c == ':' && !quoted) || c == '\n' || c == '\r')
                        refuse(st.at, "DATA items that a source line cannot hold");
                }
                if (!d.empty() && (d.back() == ' ' || d.back() == '\t'))
                    refuse(st.at, "DATA items that end in a space");
                std::size_t lead = d.find_first_not_of(" \t");
                // Leading blanks are cut off. A text of blanks alone was refused just above, so
                // npos can come only from an empty text.
                return "DATA " + (lead == std::string::npos ? std::string() : d.substr(lead));
            }
            // The DATA statement's offset serves as its line number; body() writes the same number
            // in front of that statement.
            case oprestore: return numbered.count(st.addrs[0]) ? "RESTORE " + std::to_string(st.addrs[0]) : "RESTORE";
            case opread: return "READ " + ex.target(st.args[0]).s;
            case opopen: {
                if (b[0] < 1 || b[0] > 5) refuse(st.at, "an OPEN of the file mode " + std::to_string(b[0]));
                if (b[1] > 1 || b[2]) refuse(st.at, "an OPEN with an access byte of " + std::to_string(b[1]) + " and " + std::to_string(b[2]));
                std::string name = s(i, 0), num = n(i, 1), len = n(i, 2);
                return "OPEN " + name + " FOR " + filemodes[b[0]] + (b[1] ? " ACCESS READ" : "") + " AS #" + num + " LEN = " + len;
            }
            case opclose: return "CLOSE #" + n(i, 0);
            case opprinteron: return "LPRINT ON";
            case opprinteroff: return "LPRINT OFF";
            case optraplevel: {
                Arg& a = st.args[0];
                if (!a.ins.empty() || a.result.kind != kintconst) refuse(st.at, "an error-trap level that is not a constant");
                return bareint(a, 5) ? "ON ERROR RESUME NEXT" : "ON ERROR GOTO 0";
            }
            case opgetnext: return "GET #" + n(i, 0);
            case opputnext: return "PUT #" + n(i, 0);
            case opmkdir: return "MKDIR " + s(i, 0);
            case oprmdir: return "RMDIR " + s(i, 0);
            case opkill: return "KILL " + s(i, 0);
            case opfile: return "FILE #" + n(i, 0);
            case opnext: return "NEXT";
            case opfor: {
                // The loop variable is stored as a bare reference. Wrapping it in an argument
                // without instructions lets target() render it, and a temporary in its subscripts
                // is refused there, as nothing computes it.
                Arg v;
                v.result = st.var;
                v.at = st.var.at;
                uint8_t k = st.var.kind;
                if (k != kintvar && k != klongvar && k != ksinglevar && k != kintelem && k != klongelem && k != ksingleelem)
                    refuse(st.var.at, "a FOR loop whose variable is no numeric variable");
                std::string var = k == ksinglevar && st.var.n == 0 ? "X0!" : ex.target(v).s;
                std::string a = n(i, 0), l = n(i, 1);
                // body() cuts the variable out of this text for the NEXT line, so it has to begin
                // with "FOR " and have " = " right behind the variable.
                std::string out = "FOR " + var + " = " + a + " TO " + l;
                if (!bareint(st.args[2], 1)) out += " STEP " + n(i, 2);
                return out;
            }
            case opusing: return "PRINT USING " + s(i, 0) + ";";
            // The items normally disappear into the unit of their PRINT USING. One arrives here if
            // a jump leads to it or no format stands before it, and then it cannot be written.
            case opusingitem:
            case opusingend: refuse(st.at, "a PRINT USING item without its format");
            case opfield:
            case opfieldnext:
            case opfprint: case opfprintsemi: case opfprintcomma: case opfwrite: case opfwritecomma: case opfinput: case opflineinput: return filestatement(i, "");
        }
        refuse(st.at, "a statement the decompiler does not know");
    }

    // A file statement, with the file number from the FILE statement before it.
    std::string filestatement(std::size_t i, const std::string& file) {
        // The file number comes as finished text, since it belongs to another statement; it is
        // empty when there is no FILE statement to join. A further FIELD clause has no case here
        // and so ends in the refusal below.
        Stmt& st = stmts[i];
        std::string f = "#" + file + ", ";
        switch (st.op) {
            case opfprint: return "PRINT " + f + printitem(i);
            case opfprintsemi: return "PRINT " + f + printitem(i) + ";";
            case opfprintcomma: return "PRINT " + f + printitem(i) + ",";
            case opfwrite: return "WRITE " + f + ex.expression(st.args[0]).s;
            case opfwritecomma: return "WRITE " + f + ex.expression(st.args[0]).s + ",";
            case opfinput: return "INPUT " + f + ex.target(st.args[0]).s;
            case opflineinput: return "LINE INPUT " + f + ex.target(st.args[0], true, false).s;
            case opfield: {
                std::string w = n(i, 0);
                return "FIELD " + f + w + " AS " + ex.target(st.args[1], true, false).s;
            }
        }
        refuse(st.at, "a FIELD clause without the FIELD statement before it");
    }

    // The further clauses of a FIELD statement.
    void fieldclauses(std::size_t& last, std::string& out) {
        // last is both input and output: it enters as the last statement of the unit and moves on
        // with each clause taken in.
        while (joinable(last + 1) && stmts[last + 1].op == opfieldnext) {
            ++last;
            std::string w = n(last, 0);
            out += ", " + w + " AS " + ex.target(stmts[last].args[1], true, false).s;
        }
    }

    // A statement that something jumps to has to begin a unit of its own, because a label can
    // stand before a unit but not inside one.
    bool joinable(std::size_t i) { return i < stmts.size() && !targets.count(stmts[i].at); }

    // Statements that one source statement compiles into, from i on; gives
    // the text and sets last.
    std::string group(std::size_t i, std::size_t& last) {
        // The longer combinations are tried before the plain statement. Whatever branch is taken,
        // last ends at i or later, which makeunits() needs to move forward.
        last = i;
        uint8_t op = stmts[i].op;
        if (op == opfile && joinable(i + 1)) {
            uint8_t nx = stmts[i + 1].op;
            if (nx == opfprint || nx == opfprintsemi || nx == opfprintcomma || nx == opfwrite || nx == opfwritecomma || nx == opfinput || nx == opflineinput || nx == opfield) {
                std::string file = n(i, 0);
                std::string out = filestatement(i + 1, file);
                last = i + 1;
                if (nx == opfield) fieldclauses(last, out);
                return out;
            }
        }
        if (op == opfield) {
            std::string out = filestatement(i, "");
            fieldclauses(last, out);
            return out;
        }
        if (op == opprinteron) {
            // LPRINT is LPRINT ON, one print group and LPRINT OFF, and the text is simply an L
            // before PRINT. The tests must run in this order, as printgroup() sets end. If one
            // fails, LPRINT ON is written alone and the prints get units of their own.
            std::size_t end = 0;
            std::string inner;
            if (joinable(i + 1) && printgroup(i + 1, end, inner) && joinable(end + 1) && stmts[end + 1].op == opprinteroff) {
                last = end + 1;
                return "L" + inner;
            }
        }
        std::string out;
        if (printgroup(i, last, out)) return out;
        return single(i);
    }

    // PRINT items run together (a; b, c) and PRINT USING with its items.
    bool printgroup(std::size_t i, std::size_t& last, std::string& out) {
        // Answers false, with last and out untouched, if the statement begins no print group, so
        // that group() can go on to single().
        uint8_t op = stmts[i].op;
        if (op == opusing) {
            out = "PRINT USING " + s(i, 0) + "; ";
            last = i;
            bool any = false;
            while (joinable(last + 1) && (stmts[last + 1].op == opusingitem || stmts[last + 1].op == opusingend)) {
                ++last;
                out += (any ? "; " : "") + ex.expression(stmts[last].args[0]).s;
                any = true;
                // The closing item finishes the line without a semicolon. If the items stop before
                // it, because of a jump target or another statement, the text has to end in a
                // semicolon.
                if (stmts[last].op == opusingend) return true;
            }
            // The text ends in "; " at this point, so without items removing the blank leaves the
            // semicolon that single() writes too.
            if (!any) out.pop_back();
            else out += ";";
            return true;
        }
        if (op != opprint && op != opprintsemi && op != opprintcomma && op != opprintnewline) return false;
        // An empty PRINT stands alone and is not joined to a list before it, since the loop below
        // accepts only the three kinds that carry an item.
        if (op == opprintnewline) {
            out = "PRINT";
            last = i;
            return true;
        }
        out = "PRINT ";
        last = i;
        for (;;) {
            // The separator is stored with the item before it. A semicolon item, a comma item and
            // a plain one give PRINT A; B, C, and the plain one ends the list.
            uint8_t o = stmts[last].op;
            out += printitem(last);
            if (o == opprint) return true;
            out += o == opprintsemi ? "; " : ", ";
            if (!joinable(last + 1)) break;
            uint8_t nx = stmts[last + 1].op;
            if (nx != opprint && nx != opprintsemi && nx != opprintcomma) break;
            ++last;
        }
        // Reached when the list ends in a separator; the blank after it goes, which leaves PRINT
        // A; or PRINT A, as the text.
        out.pop_back();
        return true;
    }

    // Starting each unit right behind the last one puts every statement into exactly one unit, in
    // byte-code order.
    void makeunits() {
        for (std::size_t i = 0; i < stmts.size();) {
            Unit u;
            u.first = i;
            u.text = group(i, u.last);
            units.push_back(u);
            i = u.last + 1;
        }
    }

    // --- structure ---------------------------------------------------------
    // Intervals in doubled unit coordinates: unit k is 2k + 1, the point just
    // before it 2k (where DO stands).
    struct Block {
        enum Type { forloop, whileloop, doloop, doloopuntil, ifblock, ifelse } type;
        // A FOR in unit 2 with its NEXT in unit 5 covers 5 to 11. A DO before unit 2 with its LOOP
        // in unit 5 covers 4 to 11, so both can begin at the same statement and still nest.
        int from, to;    // doubled, inclusive
        // A plain IF has no closing statement and sets close to its own unit. With an ELSE, close
        // is the GOTO at the end of the THEN part.
        std::size_t open, close;  // units: the opening and the closing (or ELSE) unit
        std::size_t endunit;      // ifblock/ifelse: the unit before which END IF stands
        std::size_t elseunit = 0;
    };
    std::vector<Block> blocks;
    std::map<std::size_t, std::size_t> unitat;  // unit offset: index
    // Marks units whose jump, or whose NEXT, already belongs to a structure, so that later passes
    // do not use them a second time. A DO is no statement, so a DO loop claims its closing unit
    // alone.
    std::vector<bool> claimed;

    std::size_t unitindex(std::size_t offset) {
        // A jump behind the last statement counts as the unit after the last one. An offset where
        // no unit begins gives size_t(-1), the largest value, so callers must test for it before
        // comparing.
        if (offset >= im.code.size()) return units.size();
        auto it = unitat.find(offset);
        return it == unitat.end() ? std::size_t(-1) : it->second;
    }
    const Stmt& first(std::size_t u) { return stmts[units[u].first]; }
    // Used before first() is taken for the whole unit; in a joined unit it would be only the first
    // of several statements.
    bool alone(std::size_t u) { return units[u].first == units[u].last; }

    static bool compatible(const Block& a, const Block& b) {
        auto nests = [](int f1, int t1, int f2, int t2) {  // [f2,t2] inside [f1,t1] or apart
            // Two blocks may lie apart or one inside the other. Crossing ones, such as 3 to 9 and
            // 5 to 11, cannot be written as nested source.
            return t2 < f1 || f2 > t1 || (f2 >= f1 && t2 <= t1) || (f1 >= f2 && t1 <= t2);
        };
        if (!nests(a.from, a.to, b.from, b.to)) return false;
        // Two blocks that end together: the inner one's END IF or NEXT comes
        // first, so the outer one must be an IF (a loop ends in a statement).
        if (a.to == b.to) {
            // Two blocks over the very same stretch have no inner and outer one.
            if (a.from == b.from) return false;
            const Block& outer = a.from < b.from ? a : b;
            if (outer.type != Block::ifblock && outer.type != Block::ifelse) return false;
        }
        // An IF with ELSE: nothing inside it may straddle the ELSE.
        for (const Block* x : {&a, &b}) {
            const Block* y = x == &a ? &b : &a;
            if (x->type != Block::ifelse) continue;
            // With the ELSE in unit 4 this point is 9. An inner block from 5 to 7 lies in the THEN
            // part and one from 11 to 13 in the ELSE part, but one from 5 to 11 would contain the
            // ELSE and is refused.
            int e = int(2 * x->elseunit + 1);
            bool inside = y->from >= x->from && y->to <= x->to && !(y->from == x->from && y->to == x->to);
            if (inside && y->from <= e && y->to >= e) return false;
        }
        return true;
    }
    // The first block found wins: later ones must fit those already accepted. So the order of the
    // passes in structure() decides which reading is preferred, and a rejected block stays as
    // jumps and labels.
    bool accept(const Block& b) {
        for (const Block& o : blocks)
            if (!compatible(o, b)) return false;
        blocks.push_back(b);
        return true;
    }

    void structure() {
        // unitindex() depends on this map, so it is filled before the passes.
        for (std::size_t u = 0; u < units.size(); ++u) unitat[first(u).at] = u;
        claimed.assign(units.size(), false);
        auto claim = [&](std::initializer_list<std::size_t> us) { for (std::size_t u : us) claimed[u] = true; };
        // FOR ... NEXT: the exit is just after a NEXT.
        for (std::size_t u = 0; u < units.size(); ++u) {
            if (!alone(u) || first(u).op != opfor) continue;
            // A FOR holds the offset where the loop goes when it is over, and the unit before that
            // must be its NEXT. A FOR in unit 2 that exits to unit 6 needs the NEXT in unit 5 and
            // gives the block 5 to 11.
            std::size_t x = unitindex(first(u).addrs[0]);
            if (x == std::size_t(-1) || x == 0 || x <= u + 0) continue;
            std::size_t c = x - 1;
            if (c <= u || !alone(c) || first(c).op != opnext || claimed[c]) continue;
            Block b{Block::forloop, int(2 * u + 1), int(2 * c + 1), u, c, 0};
            if (accept(b)) claim({u, c});
        }
        // WHILE ... WEND, DO ... LOOP: a jump back.
        for (std::size_t c = 0; c < units.size(); ++c) {
            if (!alone(c) || claimed[c]) continue;
            const Stmt& s = first(c);
            // Only jumps back are wanted. One that leads to itself counts too and gives a DO with
            // its LOOP directly behind it.
            if ((s.op != opgoto && s.op != opif) || s.addrs[0] > s.at) continue;
            std::size_t t = unitindex(s.addrs[0]);
            if (t == std::size_t(-1) || t > c) continue;
            // A WHILE is an IF at the top whose exit lies directly behind the GOTO that leads back
            // to it. If the block does not fit the others, the same GOTO is tried as a DO loop
            // below.
            if (s.op == opgoto && t < c && alone(t) && !claimed[t] && first(t).op == opif &&
                first(t).addrs[0] == s.end) {
                Block b{Block::whileloop, int(2 * t + 1), int(2 * c + 1), t, c, 0};
                if (accept(b)) {
                    claim({t, c});
                    continue;
                }
            }
            // The DO takes the even point before unit t, as it has no byte-code of its own. A
            // closing IF jumps back while its condition is false, which is what LOOP UNTIL does.
            Block b{s.op == opgoto ? Block::doloop : Block::doloopuntil, int(2 * t), int(2 * c + 1), t, c, 0};
            if (accept(b)) claim({c});
        }
        // Block IF, with ELSE where the THEN part ends in a jump over the rest.
        for (std::size_t u = 0; u < units.size(); ++u) {
            if (!alone(u) || claimed[u] || first(u).op != opif || first(u).addrs[0] <= first(u).at) continue;
            std::size_t l = unitindex(first(u).addrs[0]);
            if (l == std::size_t(-1) || l <= u) continue;
            // With an IF in unit 1 that goes to unit 5 when false, and a GOTO in unit 4 that leads
            // to unit 8, the THEN part is 2 to 3, the ELSE part 5 to 7, the block 3 to 15, and END
            // IF stands before unit 8.
            std::size_t g = l - 1;
            if (g > u && alone(g) && !claimed[g] && first(g).op == opgoto && first(g).addrs[0] > first(g).at) {
                std::size_t m = unitindex(first(g).addrs[0]);
                // If the GOTO merely leads to the unit behind it there would be an empty ELSE
                // part; it is then kept as a GOTO within a plain IF.
                if (m != std::size_t(-1) && m > l) {
                    Block b{Block::ifelse, int(2 * u + 1), int(2 * (m - 1) + 1), u, g, m, g};
                    if (accept(b)) {
                        claim({u, g});
                        continue;
                    }
                }
            }
            Block b{Block::ifblock, int(2 * u + 1), int(2 * (l - 1) + 1), u, u, l};
            if (l - 1 == u) b.to = int(2 * u + 1);
            if (accept(b)) claim({u});
        }
        // A NEXT that closes no FOR of the source must not stand in a FOR's body.
        for (bool changed = true; changed;) {
            // Dropping a FOR turns its NEXT into a stray one, which may lie in the body of another
            // FOR. So the set is built again and the search repeated until nothing more is
            // dropped.
            changed = false;
            std::set<std::size_t> closing;
            for (const Block& b : blocks)
                if (b.type == Block::forloop) closing.insert(b.close);
            for (std::size_t k = 0; k < blocks.size() && !changed; ++k) {
                const Block& b = blocks[k];
                if (b.type != Block::forloop) continue;
                for (std::size_t u = b.open + 1; u < b.close; ++u)
                    if (alone(u) && first(u).op == opnext && !closing.count(u)) {
                        // Erasing leaves the reference b and the index k stale, so both loops end
                        // at once through the break and the test of changed.
                        blocks.erase(blocks.begin() + std::ptrdiff_t(k));
                        changed = true;
                        break;
                    }
            }
        }
    }

    // Labels: the targets some jump of the source still names; the jumps of
    // the structures are implied by them.
    std::map<std::size_t, int> labels;
    void countlabels() {
        // First each jump is counted at its target, then each structure takes off the jumps it
        // stands for. A target left at 0 needs no label. This has to come after structure(), which
        // may still drop a FOR block at its end.
        for (const Stmt& st : stmts)
            if (st.op != opdata && st.op != oprestore)
                for (uint16_t a : st.addrs) ++labels[a];
        for (const Block& b : blocks) {
            // WHILE and an IF with ELSE lose two jumps, the one of the condition and the closing
            // GOTO; FOR and a plain IF lose the one at the top, and the DO loops the one at the
            // bottom.
            bool opens = b.type != Block::doloop && b.type != Block::doloopuntil;  // FOR, IF: a jump of their own
            bool closes = b.type != Block::forloop && b.type != Block::ifblock;   // WEND, LOOP, ELSE
            if (opens) --labels[first(b.open).addrs[0]];
            if (closes) --labels[first(b.close).addrs[0]];
        }
    }
    bool haslabel(std::size_t at) {
        // Looks up without operator[], so asking about an offset does not add an entry.
        auto it = labels.find(at);
        return it != labels.end() && it->second > 0;
    }

    // An IF block that is all of the ELSE part of the block around it, and
    // no jump names its IF: it becomes an ELSEIF.
    bool elseif(const Block& b) {
        if (b.type != Block::ifblock && b.type != Block::ifelse) return false;
        // An ELSEIF has no place for a label between ELSE and IF, so a labelled IF stays nested.
        // Unit 0 cannot follow an ELSE, which needs at least the IF before it.
        if (b.open == 0 || haslabel(first(b.open).at)) return false;
        for (const Block& o : blocks)
            if (o.type == Block::ifelse && o.close + 1 == b.open && o.to == b.to) return true;
        return false;
    }

    // Rendered again from the argument, because the text of the unit already holds the IF with its
    // ELSE GOTO.
    std::string condition(std::size_t u) { return ex.number(stmts[units[u].first].args[0], "a condition").s; }

    // --- the source ----------------------------------------------------------
    std::string header() {
        std::string out = std::string(dialectline) + "\n";
        std::string title = im.titletext();
        // The title stands on one source line, so a line break or a zero byte in it cannot be
        // written.
        for (char c : title)
            if (c == '\n' || c == '\r' || c == 0) refuse(0, "a window title that a source line cannot hold");
        out += "'$TITLE: \"" + title + "\"\n";
        // The text area is written only when it differs from 1, 1, 80, 25; the lines below
        // likewise appear only when there is a value to tell.
        if (im.leftcol.value != 1 || im.toprow.value != 1 || im.rightcol.value != 80 || im.bottomrow.value != 25)
            out += "'$TEXTAREA: " + std::to_string(im.leftcol.value) + ", " + std::to_string(im.toprow.value) + ", " +
                   std::to_string(im.rightcol.value) + ", " + std::to_string(im.bottomrow.value) + "\n";
        if (im.charxsize || im.charysize)
            out += "'$CELLSIZE: " + std::to_string(im.charxsize) + ", " + std::to_string(im.charysize) + "\n";
        if (im.nint.value || im.nlong.value || im.nsingle.value || im.nstring.value)
            out += "'$VARIABLES: " + std::to_string(im.nint.value) + ", " + std::to_string(im.nlong.value) + ", " +
                   std::to_string(im.nsingle.value) + ", " + std::to_string(im.nstring.value) + "\n";
        std::vector<std::string> common;
        auto add = [&](unsigned from, unsigned to, char letter, char suffix) {
            // The limit is tested before the loop, so a wild boundary does not produce an endless
            // list of names.
            if (to > 4096) refuse(0, "a COMMON boundary of " + std::to_string(to));
            for (unsigned k = from; k < to; ++k) common.push_back(letter + std::to_string(k) + suffix);
        };
        add(0, im.endcomint.value, 'I', '%');
        add(0, im.endcomlong.value, 'N', '&');
        // Singles start at 1 because number 0 is ERR, so the end moves up by one too: a boundary
        // of 3 lists X1!, X2! and X3!.
        add(1, im.endcomfloat.value + 1u, 'X', '!');
        add(0, im.endcomstring.value, 'S', '$');
        if (im.endcomarray.value > 100) refuse(0, "a COMMON boundary beyond the 100 arrays");
        for (unsigned k = 0; k < im.endcomarray.value; ++k) {
            auto it = ex.arraykinds.find(uint16_t(k));
            // Nothing in the statements rendered so far shows the kind of an array that they do
            // not use, and such an array is listed as single.
            uint8_t kind = it == ex.arraykinds.end() ? uint8_t(ksingleelem) : it->second;
            char letter = kind == kintelem ? 'I' : kind == klongelem ? 'N' : kind == ksingleelem ? 'X' : 'S';
            char suffix = kind == kintelem ? '%' : kind == klongelem ? '&' : kind == ksingleelem ? '!' : '$';
            common.push_back(letter + std::to_string(k) + suffix + "()");
        }
        // Twelve names go on a line, so 25 names make lines of 12, 12 and 1.
        for (std::size_t k = 0; k < common.size(); k += 12) {
            out += "COMMON ";
            for (std::size_t j = k; j < std::min(common.size(), k + 12); ++j) out += (j > k ? ", " : "") + common[j];
            out += "\n";
        }
        return out;
    }

    std::string body() {
        // The text of each unit, and the lines that stand between units (DO,
        // END IF) at their doubled positions.
        std::vector<std::string> text(units.size());
        // Works on a copy, so the structured texts written below leave the units as they were.
        for (std::size_t u = 0; u < units.size(); ++u) text[u] = units[u].text;
        struct Line {
            int pos;       // doubled position
            // For DO lines this is the negated end of the loop, for END IF lines the start of the
            // block; the sort below turns either into the right nesting.
            int order;     // among lines at one position
            std::string text;
            int indent;    // change before (-1) or after (+1) the line
        };
        std::vector<Line> lines;
        for (const Block& b : blocks) {
            switch (b.type) {
                case Block::forloop: {  // NEXT names a simple loop variable
                    const std::string& f = text[b.open];
                    // In "FOR I3% = 1 TO 10" the variable begins at 4 and " = " is found at 7, so
                    // three characters are taken. With an array element the cut contains a
                    // parenthesis and the NEXT stays without a name.
                    std::string var = f.substr(4, f.find(" = ") - 4);
                    if (var.find('(') == std::string::npos) text[b.close] = "NEXT " + var;
                    break;
                }
                case Block::whileloop:
                    text[b.open] = "WHILE " + condition(b.open);
                    text[b.close] = "WEND";
                    break;
                case Block::doloop:
                case Block::doloopuntil:
                    lines.push_back(Line{int(2 * b.open), -b.to, "DO", +1});
                    text[b.close] = b.type == Block::doloop ? "LOOP" : "LOOP UNTIL " + condition(b.close);
                    break;
                case Block::ifblock:
                case Block::ifelse:
                    text[b.open] = "IF " + condition(b.open) + " THEN";
                    if (b.type == Block::ifelse) text[b.close] = "ELSE";
                    // An ELSEIF shares the END IF of the block around it, so it adds none of its
                    // own.
                    if (!elseif(b)) lines.push_back(Line{int(2 * b.endunit), b.from, "END IF", -1});
                    break;
            }
        }
        // ELSE and an IF that fills the rest: ELSEIF (whose jump to the end is
        // the ELSE's own).
        std::set<std::size_t> openers, closers, middles, merged;
        for (const Block& b : blocks)
            if (elseif(b)) {
                // Replaces the IF ... THEN set in the loop above. The ELSE right before it goes
                // into merged and is not printed; the ELSEIF takes over its part as the middle
                // line.
                text[b.open] = "ELSEIF " + condition(b.open) + " THEN";
                merged.insert(b.open - 1);
                middles.insert(b.open);
            }
        for (const Block& b : blocks) {
            // Openers indent what follows, closers step back first, and middles do both. DO and
            // END IF are missing from these sets, because they are no units and carry their change
            // of depth in Line::indent.
            if (b.type == Block::doloop || b.type == Block::doloopuntil) {
                closers.insert(b.close);
            } else if (b.type == Block::ifblock || b.type == Block::ifelse) {
                if (!elseif(b)) openers.insert(b.open);
                if (b.type == Block::ifelse && !merged.count(b.close)) middles.insert(b.close);
            } else {
                openers.insert(b.open);
                closers.insert(b.close);
            }
        }
        // A FOR without a block still has its exit address, and nothing else in the source would
        // show it, so it is written behind the FOR.
        for (std::size_t u = 0; u < units.size(); ++u)
            if (alone(u) && first(u).op == opfor && !openers.count(u))
                text[u] += " ELSE GOTO " + label(first(u).addrs[0]);
        // A last END is the compiler's own, unless something jumps past it.
        bool dropend = !units.empty() && alone(units.size() - 1) && first(units.size() - 1).op == opend &&
                       !targets.count(im.code.size());
        // If a block reaches the last unit, the END is a part of it and has to be written. With 10
        // units the last one lies at 19, so a block that ends there keeps it.
        for (const Block& b : blocks)
            if (b.to >= int(2 * (units.size() - 1) + 1) && dropend) dropend = false;
        // END IF lines: innermost (latest start) first; DO lines: outermost first.
        std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
            // At the same point an END IF comes before a DO, because the block that ends must be
            // closed before the next loop opens.
            if (a.pos != b.pos) return a.pos < b.pos;
            if (a.indent != b.indent) return a.indent < b.indent;  // closers before openers
            return a.indent < 0 ? a.order > b.order : a.order < b.order;
        });
        std::string out;
        int depth = 0;
        bool isdata = false;
        auto put = [&](const std::string& t, int d, const std::string& comment) {
            std::string line = std::string(std::size_t(std::max(d, 0)) * 2, ' ') + t;
            // DATA runs to the end of the line or to a colon outside quotes.
            if (!comment.empty() && isdata) {
                // With an odd number of quotes the last item is still open, and a colon and
                // comment behind it would become part of the data. The comment then goes on a line
                // of its own above.
                if (std::count(t.begin(), t.end(), '"') % 2) {
                    out += std::string(std::size_t(std::max(d, 0)) * 2, ' ') + "' " + comment + "\n";
                    out += line + "\n";
                    return;
                }
                line += " :";
            }
            if (!comment.empty()) {
                // Comments line up at column 44; a longer line gets a single blank before its
                // comment.
                line += line.size() < 44 ? std::string(44 - line.size(), ' ') : " ";
                line += "' " + comment;
            }
            out += line + "\n";
        };
        std::size_t li = 0;
        std::string carried;
        // Runs one step beyond the last unit, so that END IF lines behind it and a label for the
        // end of the code are still written.
        for (std::size_t u = 0; u <= units.size(); ++u) {
            // Unit u lies at 2u + 1, so the lines up to 2u belong in front of it.
            while (li < lines.size() && lines[li].pos <= int(2 * u)) {
                if (lines[li].indent < 0) --depth;
                put(lines[li].text, depth, "");
                if (lines[li].indent > 0) ++depth;
                ++li;
            }
            if (u == units.size()) {
                if (haslabel(im.code.size())) put(label(im.code.size()) + ":", 0, "");
                break;
            }
            std::size_t at = first(u).at;
            if (haslabel(at)) put(label(at) + ":", 0, "");
            // The label and the lines before the END are already out. Leaving early loses nothing,
            // as dropend holds only if no jump leads past the END and no block reaches it.
            if (u + 1 == units.size() && dropend) break;
            std::string comment = "at " + carried + std::to_string(at);
            carried.clear();
            for (std::size_t k = units[u].first + 1; k <= units[u].last; ++k) comment += ", " + std::to_string(stmts[k].at);
            // An ELSE at 200 followed by its IF at 205 gives one ELSEIF line with the comment "at
            // 200, 205". The depth is left alone here, since the ELSEIF is a middle line and
            // changes it itself.
            if (merged.count(u)) {  // the ELSE of an ELSEIF: its offset goes with the ELSEIF
                carried = std::to_string(at) + ", ";
                continue;
            }
            std::string t = text[u];
            if (alone(u) && numbered.count(at)) t = std::to_string(at) + " " + t;
            if (closers.count(u) || middles.count(u)) --depth;
            isdata = alone(u) && first(u).op == opdata;
            put(t, depth, comment);
            // Reset at once, because put() also writes labels and structure lines, which must not
            // be treated as DATA.
            isdata = false;
            if (openers.count(u) || middles.count(u)) ++depth;
        }
        return out;
    }

    std::string run() {
        // The steps build on each other: units need the jump targets, blocks need the units, and
        // the label counts need the final blocks.
        decode();
        makeunits();
        structure();
        countlabels();
        // The body is rendered before the header although it comes after it in the source:
        // header() reads the array kinds for COMMON from ex.arraykinds, which is filled while
        // statements are rendered.
        std::string b = body();
        return header() + b;
    }
};

}  // namespace

bool decompile(const wkvimage::Image& image, std::string& source, std::string& err) {
    try {
        Decompiler d(image);
        // The source is assigned only after run() has returned, so a refusal leaves the caller's
        // string as it was and sets err alone. Other exceptions, such as a failed allocation, are
        // passed on to the caller.
        source = d.run();
        return true;
    } catch (const Refusal& r) {
        err = "offset " + std::to_string(r.at) + ": " + r.message;
        return false;
    }
}

}  // namespace wkvdecompile
