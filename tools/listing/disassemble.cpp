// The disassembler: decodes the byte-code statement by statement with the
// shared opcode table, twice: the first walk finds where statements start
// (falling back to raw bytes where the code does not decode), the second
// prints them, naming every jump target that starts a statement with a label.
#include <algorithm>
#include <memory>
#include <set>
#include <unordered_map>

#include "image/image.h"
#include "kvdis.h"
#include "pools.h"
#include "tables.h"

namespace wkvdis {

using namespace wkvlisting;

namespace {

struct RanOff {};    // the statement runs past the end of the code
struct Undecodable {};  // unknown opcode, or operands nested too deeply

std::string bytestext(const uint8_t* p, std::size_t n) {
    static const char hex[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        if (i) s += ' ';
        s += "0x";
        s += hex[p[i] >> 4];
        s += hex[p[i] & 15];
    }
    return s;
}

// A label carries its own byte-code offset in decimal, so the statement at 120 is L120 and the
// reader can find it without a lookup.
std::string label(std::size_t offset) {
    std::string s = "L";
    s += std::to_string(offset);
    return s;
}

// One stretch of the code found by the first walk: either a decoded statement, or, when raw is
// set, a run of up to 16 bytes that is shown as numbers.
struct Item {
    std::size_t offset, length;
    bool raw;
    bool data;
};

// Both walks call the same statement() and share the cursor pos. While boundaries is null,
// addresses come out as plain numbers and targets stays empty, so the text made in the first walk
// is not fit for printing.
class Decoder {
public:
    // The decoder keeps references to the image and its code, so the image must outlive it. Since
    // emplace leaves an existing key alone, a text found at entries 2 and 5 stays mapped to 2.
    Decoder(const wkvimage::Image& image) : im(image), code(image.code) {
        // First entry of every distinct text, so that naming a pooled value
        // costs one lookup whatever the size of the pools.
        auto index = [](const std::vector<std::string>& pool, std::unordered_map<std::string, int>& first) {
            for (std::size_t i = 0; i < pool.size(); ++i) first.emplace(pool[i], int(i));
        };
        index(im.intconsts, firstint);
        index(im.longconsts, firstlong);
        index(im.singleconsts, firstsingle);
        for (std::size_t n = 0; n < literalcount(im); ++n)
            if (auto t = literaltext(im, n)) firstliteral.emplace(*t, int(n));
    }

    const wkvimage::Image& im;
    const std::vector<uint8_t>& code;
    std::size_t pos = 0;
    // Second walk only: where statements start, and the DATA statements in order.
    const std::set<std::size_t>* boundaries = nullptr;
    const std::vector<std::size_t>* datastatements = nullptr;
    std::set<std::size_t> targets;  // labels the printed listing needs
    std::unordered_map<std::string, int> firstint, firstlong, firstsingle, firstliteral;

    // The operand readers all take their bytes through here, so a statement cut off by the end of
    // the code surfaces as RanOff wherever in it that happens.
    uint8_t byte() {
        if (pos >= code.size()) throw RanOff{};
        return code[pos++];
    }
    // High byte first: 0x01 0x02 gives 258. Reading the first byte in its own statement fixes the
    // order of the two reads.
    uint16_t word() {
        uint16_t hi = byte();
        return uint16_t(hi << 8 | byte());
    }

    // Records the target as a side effect, which is what later makes the listing print the label
    // line. A value that is not the start of an item stays a number, because no line would carry
    // its label.
    std::string address(uint16_t value) {
        if (boundaries && boundaries->count(value)) {
            targets.insert(value);
            return label(value);
        }
        return std::to_string(value);
    }

    // Reads four bytes, high word first. With isdefault given, a field that equals fallback and
    // has a zero high word returns empty text before address() is reached, so an omitted link
    // creates no label.
    std::string addressfield(bool* isdefault = nullptr, uint16_t fallback = 0) {
        uint16_t high = word();
        uint16_t value = word();
        if (isdefault) {
            *isdefault = high == 0 && value == fallback;
            if (*isdefault) return {};
        }
        // An explicit zero link is written as 0; through address() it would become L0 whenever the
        // code has a first item.
        std::string s = (isdefault && value == 0) ? "0" : address(value);
        if (high) s += " high " + std::to_string(high);
        return s;
    }

    // A constant is shown by value only if its field has the standard form and n is the first
    // entry with that text. If entries 0 and 2 hold the same text, a reference to 2 is printed as
    // int#2, since the bare value would lead back to entry 0.
    std::string pooledconst(uint8_t kind, uint16_t n) {
        const char* word = findkind(kind)->name;  // "int", "long" or "single"
        const std::vector<std::string>& pool = kind == kintconst ? im.intconsts
                                              : kind == klongconst ? im.longconsts : im.singleconsts;
        const auto& first = kind == kintconst ? firstint : kind == klongconst ? firstlong : firstsingle;
        if (n < pool.size() && first.at(pool[n]) == int(n)) {
            const std::string& f = pool[n];
            if (kind == ksingleconst) {
                if (auto t = singlefieldtext(f)) return std::string(word) + " " + *t;
            } else {
                auto v = kind == kintconst ? intfieldvalue(f) : longfieldvalue(f);
                if (v) return std::string(word) + " " + std::to_string(*v);
            }
        }
        return std::string(word) + "#" + std::to_string(n);
    }

    // Reads a kind byte and a two-byte number, then any subscripts or function arguments by
    // recursion. The depth limit turns endlessly nested operands into Undecodable before they can
    // exhaust the stack.
    std::string reference(int depth = 0) {
        if (depth > 64) throw Undecodable{};
        uint8_t kind = byte();
        uint16_t n = word();
        if (const char* name = kindname(kind)) {
            std::string s = std::string(name) + " " + std::to_string(n);
            if (isarraykind(kind)) {
                uint8_t count = byte();
                s += " (";
                for (int i = 0; i < count; ++i) s += (i ? ", " : "") + reference(depth + 1);
                s += ")";
            }
            return s;
        }
        switch (kind) {
            case kintconst:
            case klongconst:
            case ksingleconst: return pooledconst(kind, n);
            case kliteral: {
                auto t = literaltext(im, n);
                // Same rule as for constants: a text held by several entries is quoted just for
                // the first of them, and the rest are named by number.
                if (t && firstliteral.at(*t) == int(n)) return "lit " + quote(*t);
                return "lit#" + std::to_string(n);
            }
            case kfunction: {
                const Function* f = findfunction(n);
                // Without a table entry the argument count is unknown, so no arguments are read
                // and decoding goes on right after the token.
                if (!f) return "fn " + std::to_string(n);
                std::string s = std::string("fn ") + f->name;
                if (f->arity() > 0) {
                    s += " (";
                    for (int i = 0; i < f->arity(); ++i) s += (i ? ", " : "") + reference(depth + 1);
                    s += ")";
                }
                return s;
            }
            // An unknown kind is kept as two numbers instead of failing, so the rest of the
            // statement can still be decoded.
            default: return "ref " + std::to_string(kind) + " " + std::to_string(n);
        }
    }

    // The operator byte has already been taken by argument(). The two operands are read in
    // separate statements because their order in the code must match their order in the text.
    std::string instruction(uint8_t op) {
        uint8_t mode = byte();
        uint8_t slot = byte();
        std::string s = operatorname(op) ? std::string(operatorname(op)) : "op " + std::to_string(op);
        s += mode == intmode ? " int" : mode == floatmode ? " float" : " mode " + std::to_string(mode);
        s += " t" + std::to_string(slot) + " ";
        s += reference();
        s += ", " + reference();
        return s;
    }

    // Layout in the code: a lead byte, instructions up to kexprend, then the reference that gives
    // the result. With lead 0 and no instructions just the reference is printed; lead 3 alone
    // gives "{lead 3} ivar 1", and one instruction gives "{ + int t0 ivar 1, ivar 2 } itemp 0".
    std::string argument() {
        uint8_t lead = byte();
        std::string block;
        bool empty = true;
        for (uint8_t op = byte(); op != kexprend; op = byte()) {
            block += (empty ? " " : " | ") + instruction(op);
            empty = false;
        }
        std::string s;
        if (!empty || lead != 0) {
            s = "{";
            if (lead != 0) s += "lead " + std::to_string(lead);
            s += block + (empty ? "}" : " }") + " ";
        }
        return s + reference();
    }

    // Decodes the statement at pos; sets data when it is a DATA statement.
    std::string statement(bool& data) {
        // Kept because pos moves on while operands are read, and case 'T' needs the statement's
        // own offset to find its place among the DATA statements.
        std::size_t start = pos;
        uint8_t opcode = byte();
        const Opcode* op = findopcode(opcode);
        if (!op) throw Undecodable{};
        data = opcode == opdata;
        std::string s = op->name;
        std::string layout = op->layout;
        // Each layout letter stands for one operand, read in order; the letters decide how many
        // bytes the statement takes, so a wrong layout would shift all that follows it.
        for (std::size_t i = 0; i < layout.size(); ++i) {
            s += i ? ", " : " ";
            switch (layout[i]) {
                case 'E': s += argument(); break;
                case 'R': s += reference(); break;
                case 'A': s += addressfield(); break;
                case 'B': s += std::to_string(byte()); break;
                // An array operand whose subscripts are full arguments, each with its own
                // instructions, unlike the plain references that reference() reads. A kind that is
                // no array is written as a number.
                case 'M': {
                    uint8_t kind = byte();
                    const char* name = isarraykind(kind) ? kindname(kind) : nullptr;
                    s += name ? std::string(name) : "kind " + std::to_string(kind);
                    s += " " + std::to_string(word());
                    uint8_t count = byte();
                    s += " (";
                    for (int k = 0; k < count; ++k) s += (k ? ", " : "") + argument();
                    s += ")";
                    break;
                }
                case 'T': {
                    std::size_t textstart = pos;
                    // Stops with pos one past the zero byte, hence the "pos - 1" in the length;
                    // the zero itself is not quoted.
                    while (byte() != 0) {}
                    s += quote(code.data() + textstart, pos - 1 - textstart);
                    // The usual link is the offset of the next DATA statement, or 0 for the last.
                    // With DATA at 10, 40 and 90, a link of 40 in the first and of 0 in the last
                    // are left out, while 0 in the second is printed as "link 0".
                    uint16_t fallback = 0;
                    if (datastatements) {
                        for (std::size_t k = 0; k < datastatements->size(); ++k)
                            if ((*datastatements)[k] == start && k + 1 < datastatements->size())
                                fallback = uint16_t((*datastatements)[k + 1]);
                    }
                    bool isdefault = false;
                    // The first walk has no DATA list yet, so it passes null and reads the field
                    // without judging it; the bytes consumed are the same.
                    std::string link = addressfield(datastatements ? &isdefault : nullptr, fallback);
                    if (!isdefault) s += " link " + link;
                    break;
                }
            }
        }
        return s;
    }
};

// Comments start at column 40: a text of 12 characters gets 28 spaces, and one of 40 or more gets
// a single space.
void line(std::string& out, const std::string& text, const std::string& comment = {}) {
    out += text;
    if (!comment.empty()) {
        std::size_t col = 40;
        out += text.size() < col ? std::string(col - text.size(), ' ') : " ";
        out += "; " + comment;
    }
    out += '\n';
}

std::string record(const wkvimage::Record& r) {
    std::string s = std::to_string(r.value);
    if (r.high) s += " high " + std::to_string(r.high);
    return s;
}

// Sixteen bytes to a line; an empty vector writes nothing at all, not even the directive.
void rawlines(std::string& out, const char* directive, const std::vector<uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); i += 16)
        line(out, std::string(directive) + " " + bytestext(bytes.data() + i, std::min<std::size_t>(16, bytes.size() - i)));
}

// Both walks over the byte-code: where statements start (falling back to
// raw bytes where the code does not decode), then the text of each.
struct Walk {
    // items and texts run in parallel: texts[i] is the text of items[i].
    std::vector<Item> items;
    std::set<std::size_t> boundaries;
    std::vector<std::size_t> datas;
    std::vector<std::string> texts;
};

// Expects a fresh decoder with pos at 0. On return the decoder still points at boundaries and
// datas inside w, so w must stay in place for as long as the decoder is used.
void walk(Decoder& d, Walk& w) {
    std::vector<Item>& items = w.items;
    const std::vector<uint8_t>& code = d.code;
    while (d.pos < code.size()) {
        std::size_t start = d.pos;
        bool data = false;
        try {
            d.statement(data);
            items.push_back(Item{start, d.pos - start, false, data});
            continue;
        } catch (const RanOff&) {
            // Once a statement runs off the end, everything from its start is listed as raw bytes
            // in pieces of up to 16, with no further attempt to decode inside it.
            for (std::size_t p = start; p < code.size(); p += 16)
                items.push_back(Item{p, std::min<std::size_t>(16, code.size() - p), true, false});
            break;
        } catch (const Undecodable&) {
            // One byte is given up and decoding is tried again at the next. Neighbouring failures
            // grow a single raw item up to 16 bytes. With no items yet, a zero-length one is added
            // first so that the same test can extend it to length 1.
            Item& last = items.empty() ? items.emplace_back(Item{start, 0, true, false}) : items.back();
            if (last.raw && last.offset + last.length == start && last.length < 16)
                ++last.length;
            else
                items.push_back(Item{start, 1, true, false});
            // The failed attempt left pos somewhere inside the statement, so it is set back
            // explicitly.
            d.pos = start + 1;
        }
    }
    for (const Item& it : items) {
        w.boundaries.insert(it.offset);
        if (it.data) w.datas.push_back(it.offset);
    }
    // The end of the code counts as a boundary too, so that a jump just past the last statement
    // can have a label.
    w.boundaries.insert(code.size());

    // Set only now that both lists are complete: the second walk needs later offsets to name
    // forward jumps and to know the next DATA statement.
    d.boundaries = &w.boundaries;
    d.datastatements = &w.datas;
    for (const Item& it : items) {
        if (it.raw) {
            w.texts.push_back("bytes " + bytestext(code.data() + it.offset, it.length));
            continue;
        }
        // Raw items are printed without moving the cursor, so each statement is positioned from
        // its item.
        d.pos = it.offset;
        bool data = false;
        w.texts.push_back(d.statement(data));
    }
}

// file serves only for the look at the launcher and must be at least launcherlength bytes long.
// Everything else comes from im.
std::string listing(const wkvimage::Image& im, const std::vector<uint8_t>& file) {
    std::string out;
    line(out, "; compiled program listing (kvdis)");
    bool launcherzero = true;
    for (std::size_t i = 0; i < wkvimage::launcherlength; ++i) launcherzero = launcherzero && file[i] == 0;
    if (!launcherzero) line(out, "; the launcher bytes are not zero: give kvasm --launcher to reproduce them");

    line(out, "charxsize " + std::to_string(im.charxsize));
    line(out, "charysize " + std::to_string(im.charysize));
    line(out, "leftcol " + record(im.leftcol));
    line(out, "toprow " + record(im.toprow));
    line(out, "rightcol " + record(im.rightcol));
    line(out, "bottomrow " + record(im.bottomrow));
    // Zero padding at the end of the title is dropped; zeros before the last other byte are kept
    // and quoted.
    std::size_t tl = im.title.size();
    while (tl > 0 && im.title[tl - 1] == 0) --tl;
    line(out, "title " + quote(im.title.data(), tl));
    line(out, "endcomint " + record(im.endcomint));
    line(out, "endcomlong " + record(im.endcomlong));
    line(out, "endcomfloat " + record(im.endcomfloat));
    line(out, "endcomarray " + record(im.endcomarray));
    line(out, "endcomstring " + record(im.endcomstring));
    line(out, "nint " + record(im.nint));
    line(out, "nlong " + record(im.nlong));
    line(out, "nsingle " + record(im.nsingle));
    line(out, "reserved " + record(im.reserved));
    line(out, "nstring " + record(im.nstring));

    // These fields get a line only when they are not zero, so a missing line means zero.
    auto high = [&](const char* name, uint16_t v) {
        if (v) line(out, std::string(name) + " " + std::to_string(v));
    };
    high("intcounthigh", im.intcounthigh);
    // A field that is not the standard text of a number is quoted byte for byte, keeping its exact
    // spacing. The int# comment is the name operands use for the entry.
    for (std::size_t i = 0; i < im.intconsts.size(); ++i) {
        auto v = intfieldvalue(im.intconsts[i]);
        line(out, "intconst " + (v ? std::to_string(*v) : quote(im.intconsts[i])), "int#" + std::to_string(i));
    }
    high("longcounthigh", im.longcounthigh);
    for (std::size_t i = 0; i < im.longconsts.size(); ++i) {
        auto v = longfieldvalue(im.longconsts[i]);
        line(out, "longconst " + (v ? std::to_string(*v) : quote(im.longconsts[i])), "long#" + std::to_string(i));
    }
    high("singlecounthigh", im.singlecounthigh);
    for (std::size_t i = 0; i < im.singleconsts.size(); ++i) {
        auto t = singlefieldtext(im.singleconsts[i]);
        line(out, "singleconst " + (t ? *t : quote(im.singleconsts[i])), "single#" + std::to_string(i));
    }

    // Literals: entries that continue the pool text in order are written as
    // literal (text and entry at once); the others as litdir with the text
    // they do not cover given by littext at the end.
    high("littexthigh", im.literaltexthigh);
    high("litdirhigh", im.literaldirhigh);
    // Counts the characters of the pool text already given by literal lines. With entries (0, 5),
    // (5, 3) and (2, 4) as offset and length, the first two become literal lines and bring it to
    // 8; the third points back and becomes "litdir 2 4".
    std::size_t consumed = 0;
    for (std::size_t n = 0; n < literalcount(im); ++n) {
        // A directory entry has six bytes: a pad byte and a two-byte offset, then a pad byte and a
        // two-byte length, high bytes first. So 0 1 4 0 0 7 means offset 260, length 7.
        const uint8_t* e = im.literaldir.data() + 6 * n;
        std::size_t offset = std::size_t(e[1] << 8 | e[2]), length = std::size_t(e[4] << 8 | e[5]);
        std::string comment = "lit#" + std::to_string(n);
        // consumed never exceeds the pool size, because it grows only by lengths that passed this
        // test; the unsigned subtraction therefore cannot wrap.
        if (e[0] == 0 && e[3] == 0 && offset == consumed && length <= im.literaltext.size() - consumed) {
            line(out, "literal " + quote(im.literaltext.substr(offset, length)), comment);
            consumed += length;
        } else {
            std::string s = "litdir " + std::to_string(offset) + " " + std::to_string(length);
            if (e[0] || e[3]) s += " pad " + std::to_string(e[0]) + " " + std::to_string(e[3]);
            line(out, s, comment);
        }
    }
    // A directory whose size is no multiple of six ends in up to five bytes that form no entry;
    // they are written out as they are.
    if (im.literaldir.size() % 6) {
        std::vector<uint8_t> rest(im.literaldir.end() - std::ptrdiff_t(im.literaldir.size() % 6), im.literaldir.end());
        rawlines(out, "litdirbytes", rest);
    }
    for (std::size_t i = consumed; i < im.literaltext.size(); i += 64)
        line(out, "littext " + quote(im.literaltext.substr(i, 64)));

    Decoder d(im);
    Walk w;
    // Must come before the datastart line, which needs the boundaries, and before any label is
    // printed, since the second walk collects the targets.
    walk(d, w);
    const std::vector<Item>& items = w.items;
    const std::vector<std::size_t>& datas = w.datas;
    const std::vector<std::string>& texts = w.texts;
    const std::vector<uint8_t>& code = im.code;

    uint16_t ds = im.datastart.value;
    std::string dstext;
    // The start of DATA is held as one past the offset of a DATA statement: 121 with a DATA
    // statement at 120 prints as L120+1. The test for ds >= 1 keeps the subtraction from going
    // below zero.
    if (ds >= 1 && std::find(datas.begin(), datas.end(), std::size_t(ds - 1)) != datas.end()) {
        // label() only forms the name, so the target is recorded by hand; otherwise L120 would be
        // used but not defined.
        d.targets.insert(ds - 1u);
        dstext = label(ds - 1u) + "+1";
    } else {
        dstext = ds == 0 ? "0" : d.address(ds);  // 0: the program has no DATA
    }
    if (im.datastart.high) dstext += " high " + std::to_string(im.datastart.high);
    line(out, "datastart " + dstext);
    high("codelengthhigh", im.codelengthhigh);

    line(out, "; byte-code, " + std::to_string(code.size()) + " bytes");
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Targets are taken from the boundaries, which are the item offsets plus the end of the
        // code, so each label used is defined here or after the loop.
        if (d.targets.count(items[i].offset)) line(out, label(items[i].offset) + ":");
        line(out, "    " + texts[i], std::to_string(items[i].offset));
    }
    if (d.targets.count(code.size())) line(out, label(code.size()) + ":");
    rawlines(out, "trailing", im.trailing);
    return out;
}

}  // namespace

bool disassemble(const std::vector<uint8_t>& file, std::string& out, std::string& err) {
    // Checked first because listing() reads that many launcher bytes without looking at the size.
    if (file.size() < wkvimage::launcherlength) {
        err = "not a compiled program file: " + std::to_string(file.size()) + " bytes, shorter than the launcher";
        return false;
    }
    wkvimage::Image im;
    if (!wkvimage::parse(file, im, err)) return false;
    out = listing(im, file);
    return true;
}

std::string disassemble(const std::vector<uint8_t>& file) {
    std::string out, err;
    if (disassemble(file, out, err)) return out;
    // Both failures arrive here as false; the size tells them apart. Only a file that reaches past
    // the launcher length has image bytes to show.
    if (file.size() < wkvimage::launcherlength) return "; " + err + "\n";
    out = "; the image is cut short (" + err + "): listed as raw bytes\n";
    std::vector<uint8_t> image(file.begin() + std::ptrdiff_t(wkvimage::launcherlength), file.end());
    rawlines(out, "rawimage", image);
    // rawlines() writes nothing for an empty image, so the bare directive is added to keep the
    // listing a rawimage one.
    if (image.empty()) out += "rawimage\n";
    return out;
}

// Holds its own copy of the image, so the caller's may go away. The member order matters: d binds
// to im and must be built after it, and walk() leaves d pointing into w, so an Impl must not be
// copied or moved.
struct Statements::Impl {
    explicit Impl(const wkvimage::Image& image) : im(image), d(im) { walk(d, w); }
    wkvimage::Image im;
    Decoder d;
    Walk w;
};

Statements::Statements(const wkvimage::Image& image) : impl(std::make_unique<Impl>(image)) {
    for (std::size_t i = 0; i < impl->w.items.size(); ++i) {
        const Item& it = impl->w.items[i];
        list.push_back(Statement{it.offset, it.length, impl->w.texts[i]});
    }
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
Statements::~Statements() = default;

// Finds the first statement that starts after offset and steps back one. With items at 0 (length
// 4) and 4 (length 6), offset 7 gives index 1 and offset 10 gives -1.
std::ptrdiff_t Statements::holding(std::size_t offset) const {
    auto after = std::upper_bound(list.begin(), list.end(), offset,
                                  [](std::size_t o, const Statement& s) { return o < s.offset; });
    if (after == list.begin()) return -1;
    const Statement& s = *(after - 1);
    return offset < s.offset + s.length ? after - 1 - list.begin() : -1;
}

std::string Statements::at(std::size_t offset) const {
    std::ptrdiff_t i = holding(offset);
    if (i >= 0 && list[std::size_t(i)].offset == offset) return list[std::size_t(i)].text;
    // A start the listing did not find (a jump into the middle of a
    // statement): decoded where it is.
    Decoder& d = impl->d;
    // This moves the cursor of the shared decoder even though the method is const; nothing relies
    // on where it was left.
    d.pos = offset;
    bool data = false;
    try {
        return d.statement(data);
    } catch (const RanOff&) {
    } catch (const Undecodable&) {
    }
    // Reached when decoding failed. An offset beyond the code also ends up here, through RanOff,
    // and yields empty text; otherwise the single byte at offset is shown, whatever the attempt
    // had read.
    const std::vector<uint8_t>& code = impl->im.code;
    if (offset >= code.size()) return {};
    return "bytes " + bytestext(code.data() + offset, 1);
}

// Goes through the file form, so an image in memory is listed by the same path as a file read from
// disk.
std::string disassemble(const wkvimage::Image& image) {
    std::vector<uint8_t> file;
    wkvimage::serialize(image, file);
    return disassemble(file);
}

}  // namespace wkvdis
