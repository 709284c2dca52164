// The assembler: a tokenizer, a recursive parser that writes the byte-code as
// it goes, and a resolution step for labels, pooled constants and the
// defaults (DATA links, DATA start, variable counts).
#include <cctype>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "kvasm.h"
#include "pools.h"
#include "tables.h"

namespace wkvasm {

using namespace wkvlisting;

namespace {

// The one error path of the assembler: fail() throws it from any depth of the parser, and
// assembleimage() and assemble() catch it and turn it into "line N: message". The parsing methods
// therefore return no error codes.
struct Failure {
    int line;
    std::string message;
};

[[noreturn]] void fail(int line, const std::string& message) { throw Failure{line, message}; }

// newline stands for the end of a statement, not for each line end of the source. end is the last
// token of the list, and the parser can't move beyond it.
enum class Tok { ident, number, string, punct, newline, end };

// For a string, text holds the bytes after its escapes are decoded, zero bytes included, so its
// length must come from size().
struct Token {
    Tok type;
    std::string text;  // identifier, number text, punctuation, or string bytes
    int line;
};

std::string describe(const Token& t) {
    switch (t.type) {
        case Tok::ident: return "'" + t.text + "'";
        case Tok::number: return "number " + t.text;
        case Tok::string: return "a string";
        case Tok::punct: return "'" + t.text + "'";
        case Tok::newline: return "end of line";
        case Tok::end: return "end of listing";
    }
    return "?";
}

// Returns -1 for anything but a hexadecimal digit; callers use the sign as their validity test.
int hexdigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits the listing into tokens. A line end ends a statement except inside
// brackets or braces and after a comma, so long statements may continue on
// the next line.
std::vector<Token> tokenize(const std::string& src) {
    std::vector<Token> out;
    // depth counts the open ( and { together. While it is above 0, line ends produce no token.
    int line = 1, depth = 0;
    std::size_t i = 0, n = src.size();
    auto push = [&](Tok type, std::string text) { out.push_back(Token{type, std::move(text), line}); };
    while (i < n) {
        char c = src[i];
        if (c == '\n') {
            // A ; comment is skipped up to its line end but not over it, so a statement followed
            // by a comment still ends here. "DATA-like, lists" that break after a comma go on: the
            // last token is the comma, whatever blanks or comments follow it.
            bool continues = depth > 0 || (!out.empty() && out.back().type == Tok::punct && out.back().text == ",");
            // Blank lines, and line ends before the first token, add nothing. The push comes
            // before ++line so that the token carries the number of the line it closes.
            if (!continues && !out.empty() && out.back().type != Tok::newline) push(Tok::newline, "");
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == ';') {
            while (i < n && src[i] != '\n') ++i;
        } else if (std::isalpha(uint8_t(c)) || c == '_') {
            // $ may appear inside a word but can't start one, so a name like CHR$ is one
            // identifier.
            std::size_t s = i;
            while (i < n && (std::isalnum(uint8_t(src[i])) || src[i] == '_' || src[i] == '$')) ++i;
            push(Tok::ident, src.substr(s, i - s));
        } else if (std::isdigit(uint8_t(c)) ||
                   ((c == '-' || c == '+' || c == '.') && i + 1 < n &&
                    (std::isdigit(uint8_t(src[i + 1])) || (src[i + 1] == '.' && c != '.')))) {
            // A sign directly before a digit becomes part of the number: a+2 gives the identifier
            // a and the number +2, while a + 2 gives three tokens. address() has to accept both
            // forms.
            std::size_t s = i++;
            // In hexadecimal text E is a digit, not an exponent. So 0x1E+2 splits into 0x1E and
            // +2, while 1E+2 stays one number.
            bool hex = c == '0' && i < n && (src[i] == 'x' || src[i] == 'X');
            while (i < n) {
                char d = src[i];
                // Letters are taken whatever they are, so 12ab is one token and integer() refuses
                // it as a whole, rather than reading 12 and leaving ab behind.
                if (std::isalnum(uint8_t(d)) || d == '.') {
                    ++i;
                } else if ((d == '+' || d == '-') && !hex && (src[i - 1] == 'e' || src[i - 1] == 'E')) {
                    ++i;
                } else {
                    break;
                }
            }
            push(Tok::number, src.substr(s, i - s));
        } else if (c == '"') {
            std::string text;
            ++i;
            for (;;) {
                // A raw line end can't be part of a string; it has to be written as \n. This also
                // confines a missing quote to its own line.
                if (i >= n || src[i] == '\n') fail(line, "string not closed on its line");
                char d = src[i++];
                if (d == '"') break;
                if (d != '\\') {
                    text += d;
                    continue;
                }
                if (i >= n) fail(line, "string not closed on its line");
                char e = src[i++];
                switch (e) {
                    case '"': text += '"'; break;
                    case '\\': text += '\\'; break;
                    case 'n': text += '\n'; break;
                    case 'r': text += '\r'; break;
                    case 't': text += '\t'; break;
                    // Just the one digit is read: \012 gives a zero byte followed by the
                    // characters 1 and 2.
                    case '0': text += '\0'; break;
                    case 'x': {
                        // Both digits are required, and -1 also stands for the end of the source.
                        // \x41 gives 4 * 16 + 1 = 65, the letter A.
                        int h = i < n ? hexdigit(src[i]) : -1;
                        int l = i + 1 < n ? hexdigit(src[i + 1]) : -1;
                        if (h < 0 || l < 0) fail(line, "\\x in a string needs two hexadecimal digits");
                        text += char(h * 16 + l);
                        i += 2;
                        break;
                    }
                    default: fail(line, std::string("unknown escape \\") + e + " in a string");
                }
            }
            push(Tok::string, text);
        } else {
            // These pairs win over their first character, so <= reaches the parser as one operator
            // and not as < followed by =.
            static const char* const two[] = {"<=", ">=", "<>"};
            std::string p(1, c);
            for (const char* t : two)
                if (i + 1 < n && src[i] == t[0] && src[i + 1] == t[1]) p = t;
            if (p.size() == 1 && !std::strchr("{}(),:#|+-*/\\^=<>", c))
                fail(line, std::string("unexpected character '") + c + "'");
            if (c == '(' || c == '{') ++depth;
            // The depth stops at 0. If a stray closing bracket made it negative, a later opening
            // one would only bring it back to 0 and its lines would no longer continue.
            if ((c == ')' || c == '}') && depth > 0) --depth;
            i += p.size();
            push(Tok::punct, p);
        }
    }
    // A last line without a line end still gets its statement end. The end token that follows
    // makes the list non-empty, which peek() relies on when it computes size() - 1.
    if (!out.empty() && out.back().type != Tok::newline) push(Tok::newline, "");
    push(Tok::end, "");
    return out;
}

// An integer from a number token: decimal, or hexadecimal with 0x.
std::optional<long long> integer(const std::string& t) {
    std::size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
    int base = 10;
    if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Fifteen digits fit a long long in either base, as 16^15 is 2^60. The sign and the 0x are
    // already skipped and don't count; a bare sign or a bare 0x gives no value.
    if (i >= t.size() || t.size() - i > 15) return std::nullopt;  // no overflow
    long long v = 0;
    for (; i < t.size(); ++i) {
        int d = base == 16 ? hexdigit(t[i]) : (std::isdigit(uint8_t(t[i])) ? t[i] - '0' : -1);
        if (d < 0) return std::nullopt;
        // For 0x1F, v goes 0, 1, 1 * 16 + 15 = 31.
        v = v * base + d;
    }
    return neg ? -v : v;
}

// The values are array indexes in resolve(): the first three select a constant pool there, and all
// four select a table of known texts. Reordering them means changing resolve() as well.
enum Pool { pint, plong, psingle, pliteral };

// A pool index that is still open: pos is the offset of its two bytes in the code, and text is the
// finished field or literal, which serves as the search key and as the entry to append.
struct PoolFixup {
    std::size_t pos;
    Pool pool;
    std::string text;
    int line;
};

// A label may be used before it is defined, so its address is written when the whole listing has
// been read. The addend is kept apart until then.
struct LabelFixup {
    std::size_t pos;  // where the 16-bit value goes (code, or ~0 for DATA start)
    std::string label;
    long long addend;
    int line;
};

// Remembered for each DATA statement in source order, because a link points to the next DATA
// statement, which is not known while this one is written.
struct DataStatement {
    std::size_t opcode;
    std::size_t link;  // position of the link's offset bytes
    bool explicitlink;
};

// Works in two passes over one object. run() reads the tokens once and appends bytes to im.code,
// leaving zeros and a fixup wherever a pool index or a label address is not yet known; resolve()
// then fills these in and sets the defaults. An object serves one listing only.
class Assembler {
public:
    explicit Assembler(const std::string& src) : toks(tokenize(src)) {}

    void run();
    wkvimage::Image im;
    std::map<std::string, uint16_t> labels;
    bool raw = false;
    std::vector<uint8_t> rawbytes;

private:
    std::vector<Token> toks;
    std::size_t at = 0;
    // An alias for im.code, so emitted bytes land in the image directly. A copied Assembler would
    // have its alias still bound to the first object's code.
    std::vector<uint8_t>& code = im.code;
    std::vector<PoolFixup> poolfixups;
    std::vector<LabelFixup> labelfixups;
    std::vector<DataStatement> datas;
    // Maps a directive's lower-case name to its line. once() uses it to refuse repeats, and
    // resolve() to see which variable counts were set by hand.
    std::map<std::string, int> given;  // header directives already seen
    // The highest variable number referenced for each type, -1 while there is none; resolve()
    // turns them into the default counts.
    int maxint = -1, maxlong = -1, maxsingle = -1, maxstring = -1;
    bool datastartgiven = false;
    std::optional<LabelFixup> datastartlabel;
    bool contents = false;  // anything besides rawimage

    // Looking beyond the list yields the end token, so lookahead needs no bounds check in the
    // callers.
    const Token& peek(std::size_t k = 0) const { return toks[std::min(at + k, toks.size() - 1)]; }
    // The position stays on the end token once it is reached. The returned reference remains valid
    // after later calls because toks doesn't change after construction; many methods hold a token
    // across next() for its line number.
    const Token& next() {
        const Token& t = peek();
        if (at < toks.size() - 1) ++at;
        return t;
    }
    bool ispunct(const char* p, std::size_t k = 0) const {
        return peek(k).type == Tok::punct && peek(k).text == p;
    }
    bool isword(const char* w, std::size_t k = 0) const {
        return peek(k).type == Tok::ident && sameword(peek(k).text, w);
    }
    bool atend() const { return peek().type == Tok::newline || peek().type == Tok::end; }
    void expectpunct(const char* p, const std::string& where) {
        if (!ispunct(p)) fail(peek().line, where + ": expected '" + p + "', found " + describe(peek()));
        next();
    }
    void expectend(const std::string& where) {
        if (!atend()) fail(peek().line, where + ": unexpected " + describe(peek()) + " at the end of the statement");
    }
    // Both limits are inclusive, and the token is consumed only after it passes. Callers narrow
    // the result to a byte or a word, so the limits they give must fit that type.
    long long number(const std::string& where, long long lo, long long hi) {
        const Token& t = peek();
        if (t.type != Tok::number) fail(t.line, where + ": expected a number, found " + describe(t));
        auto v = integer(t.text);
        if (!v) fail(t.line, where + ": '" + t.text + "' is not an integer");
        if (*v < lo || *v > hi)
            fail(t.line, where + ": " + t.text + " is out of range (" + std::to_string(lo) + " to " +
                             std::to_string(hi) + ")");
        next();
        return *v;
    }
    std::string string(const std::string& where) {
        if (peek().type != Tok::string) fail(peek().line, where + ": expected a quoted string, found " + describe(peek()));
        return next().text;
    }
    // Overwrites two bytes that must already be there, high byte first: 0x1234 is stored as 0x12,
    // 0x34. emit16 uses the same order, so a zero it reserved can be filled in here.
    void word16(std::size_t pos, uint16_t v) {
        code[pos] = uint8_t(v >> 8);
        code[pos + 1] = uint8_t(v);
    }
    void emit16(uint16_t v) {
        code.push_back(uint8_t(v >> 8));
        code.push_back(uint8_t(v));
    }

    void once(const std::string& name, int line) {
        if (given.count(name)) fail(line, name + " given twice");
        given[name] = line;
    }
    void directive(const std::string& name, int line);
    void statement(const std::string& name, int line);
    std::vector<uint8_t> bytelist(const std::string& where);
    void element(char e, const std::string& where);
    void argument(const std::string& where);
    void block(const std::string& where);
    void instruction(const std::string& where);
    void reference(const std::string& where, int depth = 0);
    void address(const std::string& where, std::optional<LabelFixup>* holder = nullptr);
    void resolve();
};

void Assembler::run() {
    while (peek().type != Tok::end) {
        const Token& t = peek();
        if (t.type == Tok::newline) {
            next();
            continue;
        }
        // Tested before the statement names, so a word followed by a colon is a label even if it
        // is also a mnemonic. No statement end is asked for, so a statement may follow on the same
        // line.
        if (t.type == Tok::ident && ispunct(":", 1)) {
            if (labels.count(t.text)) fail(t.line, "label " + t.text + " defined twice");
            if (code.size() > 0xFFFF) fail(t.line, "byte-code longer than 65535 bytes");
            // The label gets the offset of the next byte to be emitted. Its spelling is the key as
            // it stands, so upper and lower case make different labels.
            labels[t.text] = uint16_t(code.size());
            contents = true;
            next();
            next();
            continue;
        }
        if (t.type != Tok::ident) fail(t.line, "expected a statement or directive, found " + describe(t));
        std::string name = next().text;
        // Mnemonics are looked up first; a directive that shared its name with one would not be
        // reached.
        if (!findopcodes(name).empty())
            statement(name, t.line);
        else
            directive(name, t.line);
        expectend(name);
        // Checked after each statement so that the message names the one that crossed the limit.
        // Offsets are stored in 16 bits.
        if (code.size() > 0xFFFF) fail(t.line, "the byte-code grows beyond 65535 bytes here");
    }
    // Raw bytes replace the whole image behind the launcher, so they can't be mixed with parts
    // that would build one. A raw listing has no fixups, and resolve() is skipped.
    if (raw && contents) fail(given["rawimage"], "rawimage cannot be combined with other directives or statements");
    if (!raw) resolve();
}

std::vector<uint8_t> Assembler::bytelist(const std::string& where) {
    std::vector<uint8_t> out;
    while (!atend()) {
        if (peek().type == Tok::string) {
            std::string s = next().text;
            out.insert(out.end(), s.begin(), s.end());
        } else {
            // Signed and unsigned spellings are both accepted: -1 and 255 give the same byte. The
            // list 1, "AB", -1 yields 1, 65, 66, 255.
            out.push_back(uint8_t(number(where, -128, 255)));
        }
        // The comma between items is optional, and an empty list gives no bytes.
        if (ispunct(",")) next();
    }
    return out;
}

void Assembler::directive(const std::string& rawname, int line) {
    std::string name;
    // Folding to lower case makes directives match in any case; rawname keeps the user's spelling
    // for the error message.
    for (char c : rawname) name += char(std::tolower(uint8_t(c)));
    if (name != "rawimage") contents = true;

    struct RecordField {
        const char* name;
        wkvimage::Record wkvimage::Image::*field;
    };
    // Pointers to members let one loop handle these directives; a new one of the same form needs
    // only a table row.
    static const RecordField records[] = {
        {"leftcol", &wkvimage::Image::leftcol},         {"toprow", &wkvimage::Image::toprow},
        {"rightcol", &wkvimage::Image::rightcol},       {"bottomrow", &wkvimage::Image::bottomrow},
        {"endcomint", &wkvimage::Image::endcomint},     {"endcomlong", &wkvimage::Image::endcomlong},
        {"endcomfloat", &wkvimage::Image::endcomfloat}, {"endcomarray", &wkvimage::Image::endcomarray},
        {"endcomstring", &wkvimage::Image::endcomstring}, {"nint", &wkvimage::Image::nint},
        {"nlong", &wkvimage::Image::nlong},             {"nsingle", &wkvimage::Image::nsingle},
        {"reserved", &wkvimage::Image::reserved},       {"nstring", &wkvimage::Image::nstring},
    };
    for (const RecordField& r : records) {
        if (name != r.name) continue;
        once(name, line);
        wkvimage::Record rec;
        rec.value = uint16_t(number(name, 0, 0xFFFF));
        if (isword("high")) {
            next();
            rec.high = uint16_t(number(name + " high", 0, 0xFFFF));
        }
        im.*r.field = rec;
        return;
    }
    struct WordField {
        const char* name;
        uint16_t wkvimage::Image::*field;
    };
    static const WordField words[] = {
        {"charxsize", &wkvimage::Image::charxsize},
        {"charysize", &wkvimage::Image::charysize},
        {"intcounthigh", &wkvimage::Image::intcounthigh},
        {"longcounthigh", &wkvimage::Image::longcounthigh},
        {"singlecounthigh", &wkvimage::Image::singlecounthigh},
        {"littexthigh", &wkvimage::Image::literaltexthigh},
        {"litdirhigh", &wkvimage::Image::literaldirhigh},
        {"codelengthhigh", &wkvimage::Image::codelengthhigh},
    };
    for (const WordField& w : words) {
        if (name != w.name) continue;
        once(name, line);
        im.*w.field = uint16_t(number(name, 0, 0xFFFF));
        return;
    }
    if (name == "title") {
        once(name, line);
        std::string t = string(name);
        if (t.size() > im.title.size()) fail(line, "title: longer than 30 bytes");
        im.settitle(t);
        return;
    }
    if (name == "intconst" || name == "longconst") {
        bool isint = name == "intconst";
        std::string field;
        if (peek().type == Tok::string) {
            // Quoted text is stored character for character, padded with blanks to the field
            // width, so a spelling that the number form would not produce can still be written.
            field = next().text;
            std::size_t width = isint ? wkvimage::intfieldwidth : wkvimage::longfieldwidth;
            if (field.size() > width) fail(line, name + ": field text longer than " + std::to_string(width));
            field.resize(width, ' ');
        } else {
            // The limits match the 15 digits that integer() accepts. The field formatter answers
            // with an empty string when the value doesn't fit.
            long long v = number(name, -999999999999999LL, 999999999999999LL);
            field = isint ? intfield(v) : longfield(v);
            if (field.empty()) fail(line, name + ": value does not fit the field");
        }
        (isint ? im.intconsts : im.longconsts).push_back(field);
        return;
    }
    if (name == "singleconst") {
        std::string field;
        if (peek().type == Tok::string) {
            field = next().text;
            if (field.size() > wkvimage::singlefieldwidth) fail(line, name + ": field text longer than 13");
            field.resize(wkvimage::singlefieldwidth, ' ');
        } else {
            if (peek().type != Tok::number || !isnumbertext(peek().text))
                fail(line, name + ": expected a number or a quoted field text, found " + describe(peek()));
            field = singlefield(next().text);
            if (field.empty()) fail(line, name + ": number text longer than 13 characters");
        }
        // A directive appends without looking for an equal entry, so the order in the listing
        // fixes the pool numbers that # references use.
        im.singleconsts.push_back(field);
        return;
    }
    if (name == "literal") {
        std::string t = string(name);
        // Must be taken before the text is appended, as it is where the new literal starts.
        std::size_t offset = im.literaltext.size();
        if (offset > 0xFFFF || t.size() > 0xFFFF) fail(line, "literal: literal pool longer than 65535 bytes");
        im.literaltext += t;
        // Two big-endian words, each behind a pad byte: offset, then length. Two characters added
        // at offset 300 give 0, 1, 44, 0, 0, 2.
        uint8_t e[6] = {0, uint8_t(offset >> 8), uint8_t(offset), 0, uint8_t(t.size() >> 8), uint8_t(t.size())};
        im.literaldir.insert(im.literaldir.end(), e, e + 6);
        return;
    }
    if (name == "littext") {
        // Adds text without a directory entry; litdir below does the opposite. Together they can
        // describe entries that overlap or text that no entry covers.
        im.literaltext += string(name);
        return;
    }
    if (name == "litdir") {
        uint16_t offset = uint16_t(number(name, 0, 0xFFFF));
        // Offset and length are separated by blanks alone; a comma between them is an error.
        uint16_t length = uint16_t(number(name, 0, 0xFFFF));
        uint8_t b0 = 0, b3 = 0;
        if (isword("pad")) {
            next();
            b0 = uint8_t(number(name + " pad", 0, 255));
            b3 = uint8_t(number(name + " pad", 0, 255));
        }
        uint8_t e[6] = {b0, uint8_t(offset >> 8), uint8_t(offset), b3, uint8_t(length >> 8), uint8_t(length)};
        im.literaldir.insert(im.literaldir.end(), e, e + 6);
        return;
    }
    if (name == "litdirbytes") {
        auto b = bytelist(name);
        // May leave the directory at a length that is no multiple of 6. resolve() then refuses to
        // append a new literal, since the entry would start in the middle of another.
        im.literaldir.insert(im.literaldir.end(), b.begin(), b.end());
        return;
    }
    if (name == "datastart") {
        once(name, line);
        datastartgiven = true;
        // The label may be defined further down, so address() puts it in datastartlabel and
        // resolve() computes the value.
        address(name, &datastartlabel);
        return;
    }
    if (name == "bytes") {
        auto b = bytelist(name);
        // The bytes go into the code uninterpreted: variables they mention don't raise the default
        // counts, and DATA statements among them don't join the chain of links.
        code.insert(code.end(), b.begin(), b.end());
        return;
    }
    if (name == "trailing") {
        auto b = bytelist(name);
        im.trailing.insert(im.trailing.end(), b.begin(), b.end());
        return;
    }
    if (name == "rawimage") {
        // rawimage may be repeated and its bytes add up; the line of the first is kept for the
        // error in run().
        if (!raw) given["rawimage"] = line;
        raw = true;
        auto b = bytelist(name);
        rawbytes.insert(rawbytes.end(), b.begin(), b.end());
        return;
    }
    fail(line, "unknown statement or directive '" + rawname + "'");
}

void Assembler::statement(const std::string& name, int line) {
    contents = true;
    std::vector<const Opcode*> cands = findopcodes(name);
    std::string where = cands[0]->name;
    bool overloaded = cands.size() > 1;
    if (!overloaded) {
        const Opcode* op = cands[0];
        code.push_back(op->code);
        std::string layout = op->layout;
        // Each layout letter stands for one operand, and commas are expected between operands
        // only. A layout EE thus reads an argument, a comma and an argument.
        for (std::size_t i = 0; i < layout.size(); ++i) {
            if (i > 0) expectpunct(",", where);
            element(layout[i], where);
        }
        return;
    }
    // Overloaded mnemonic: every form is a list of arguments; their number
    // selects the opcode.
    std::size_t opat = code.size();
    // Holds the place of the opcode, which is known only once the arguments have been counted.
    code.push_back(0);
    std::size_t count = 0;
    while (!atend()) {
        if (count > 0) expectpunct(",", where);
        argument(where);
        ++count;
    }
    std::string counts;
    for (const Opcode* op : cands) {
        // The layout length is the number of arguments of that form: with two arguments, the
        // candidate whose layout has two letters wins.
        if (std::strlen(op->layout) == count) {
            code[opat] = op->code;
            return;
        }
        if (!counts.empty()) counts += " or ";
        counts += std::to_string(std::strlen(op->layout));
    }
    fail(line, where + ": takes " + counts + " arguments, not " + std::to_string(count));
}

void Assembler::element(char e, const std::string& where) {
    switch (e) {
        case 'E': argument(where); break;
        case 'R': reference(where); break;
        case 'A': address(where); break;
        case 'B': code.push_back(uint8_t(number(where, -128, 255))); break;
        case 'M': {
            int kind = -1;
            if (isword("kind")) {
                next();
                kind = int(number(where + " kind", 0, 255));
            } else if (peek().type == Tok::ident) {
                kind = kindcode(peek().text);
                // A scalar variable kind can't be dimensioned. Setting it back to -1 leaves the
                // word unconsumed, so the error below names it.
                if (kind >= 0 && !isarraykind(uint8_t(kind))) kind = -1;
                if (kind >= 0) next();
            }
            if (kind < 0) fail(peek().line, "DIM: expected iarr, farr, sarr, larr or kind N, found " + describe(peek()));
            code.push_back(uint8_t(kind));
            emit16(uint16_t(number("DIM", 0, 0xFFFF)));
            // The count precedes the bounds in the code but is known only after them, so a zero is
            // written and replaced behind the closing bracket.
            std::size_t countat = code.size();
            code.push_back(0);
            expectpunct("(", "DIM");
            int count = 0;
            while (!ispunct(")")) {
                if (count > 0) expectpunct(",", "DIM");
                argument("DIM");
                // The count is stored in one byte, which sets this limit.
                if (++count > 255) fail(peek().line, "DIM: more than 255 bounds");
            }
            next();
            code[countat] = uint8_t(count);
            break;
        }
        case 'T': {
            // statement() has just pushed the opcode, so it is the last byte. This holds only
            // while T is the first letter of the layout.
            std::size_t opcode = code.size() - 1;
            std::string text = string("DATA");
            // The item ends at its first zero byte in the code, so one inside the text would cut
            // it short.
            if (text.find('\0') != std::string::npos) fail(peek().line, "DATA: the item text cannot hold a zero byte");
            code.insert(code.end(), text.begin(), text.end());
            code.push_back(0);
            bool explicitlink = false;
            // A link is four bytes, the high word and then the offset, hence the + 2. With the
            // opcode at 10 and the text AB, the terminator is at 13, the link at 14 and its offset
            // at 16.
            std::size_t linkat = code.size() + 2;
            if (isword("link")) {
                next();
                explicitlink = true;
                address("DATA link");
            } else {
                // Reserves the same four bytes that address() emits, so linkat is right for both
                // branches.
                code.insert(code.end(), 4, 0);
            }
            datas.push_back(DataStatement{opcode, linkat, explicitlink});
            break;
        }
    }
}

void Assembler::argument(const std::string& where) {
    if (ispunct("{")) {
        block(where);
    } else {
        // Without braces an empty block is written, a zero lead byte and the end mark, so an
        // argument has the same shape either way: block, then reference.
        code.push_back(0);
        code.push_back(kexprend);
    }
    reference(where);
}

void Assembler::block(const std::string& where) {
    expectpunct("{", where);
    uint8_t lead = 0;
    if (isword("lead")) {
        next();
        lead = uint8_t(number(where + " lead", 0, 255));
    }
    code.push_back(lead);
    while (!ispunct("}")) {
        // next() doesn't move past the end token, so an unclosed block has to be stopped
        // explicitly. Line ends need no care here, as the tokenizer drops them inside braces.
        if (peek().type == Tok::end) fail(peek().line, where + ": expression block not closed");
        instruction(where);
        if (ispunct("|")) next();
    }
    next();
    code.push_back(kexprend);
}

void Assembler::instruction(const std::string& where) {
    const Token& t = peek();
    int op = -1;
    if (t.type == Tok::ident && sameword(t.text, "op")) {
        next();
        op = int(number(where + " op", 0, 255));
        // As an operator this code would be read as the end of the block, and the rest of the
        // instruction as something else.
        if (op == kexprend) fail(t.line, where + ": op 254 is the end of a block, not an instruction");
    } else if (t.type == Tok::punct || t.type == Tok::ident) {
        op = operatorcode(t.text);
        if (op < 0) fail(t.line, where + ": expected an operator or '}', found " + describe(t));
        next();
    } else {
        fail(t.line, where + ": expected an operator or '}', found " + describe(t));
    }
    // An instruction is written as operator, mode, result slot and then its two operand
    // references, in the order they are read.
    code.push_back(uint8_t(op));
    if (isword("int")) {
        next();
        code.push_back(intmode);
    } else if (isword("float")) {
        next();
        code.push_back(floatmode);
    } else if (isword("mode")) {
        next();
        code.push_back(uint8_t(number(where + " mode", 0, 255)));
    } else {
        fail(peek().line, where + ": expected the mode int, float or mode N, found " + describe(peek()));
    }
    const Token& s = peek();
    std::optional<long long> slot;
    // The slot is one word, t followed by its number: t12 gives 12. A bare t fails the length test
    // and leaves slot empty.
    if (s.type == Tok::ident && s.text.size() > 1 && (s.text[0] == 't' || s.text[0] == 'T'))
        slot = integer(s.text.substr(1));
    if (!slot || *slot < 0 || *slot > 255)
        fail(s.line, where + ": expected the result slot t0 to t98, found " + describe(s));
    next();
    code.push_back(uint8_t(*slot));
    reference(where);
    expectpunct(",", where);
    reference(where);
}

void Assembler::reference(const std::string& where, int depth) {
    const Token& t = peek();
    // Subscripts and function arguments call this method again. The limit keeps a deeply nested
    // listing from exhausting the call stack.
    if (depth > 64) fail(t.line, where + ": operand references nested too deeply");
    if (t.type != Tok::ident) fail(t.line, where + ": expected an operand reference, found " + describe(t));
    std::string w = t.text;
    next();
    int kind = kindcode(w);
    if (kind >= 0) {
        uint16_t n = uint16_t(number(where, 0, 0xFFFF));
        code.push_back(uint8_t(kind));
        emit16(n);
        // Only scalar variables raise a count; for array kinds max is null.
        int* max = kind == kintvar ? &maxint : kind == klongvar ? &maxlong : kind == ksinglevar ? &maxsingle
                 : kind == kstringvar ? &maxstring : nullptr;
        if (max && int(n) > *max) *max = n;
        if (isarraykind(uint8_t(kind))) {
            expectpunct("(", where);
            std::size_t countat = code.size();
            code.push_back(0);
            int count = 0;
            while (!ispunct(")")) {
                if (count > 0) expectpunct(",", where);
                // Subscripts are plain references without a block of their own. A computed
                // subscript has to be worked out in the block of the argument and named here by
                // its result.
                reference(where, depth + 1);
                if (++count > 255) fail(peek().line, where + ": more than 255 subscripts");
            }
            next();
            code[countat] = uint8_t(count);
        }
        return;
    }
    // Writes the kind byte and a 16-bit pool index. #N gives the index directly; a value leaves a
    // zero and a fixup, because directives further down may still add to the pool.
    auto pooled = [&](uint8_t k, Pool pool) {
        code.push_back(k);
        if (ispunct("#")) {
            next();
            emit16(uint16_t(number(where, 0, 0xFFFF)));
            return;
        }
        std::string field;
        const Token& v = peek();
        if (pool == pliteral) {
            field = string(where + ": lit");
        } else if (pool == psingle) {
            if (v.type != Tok::number || !isnumbertext(v.text))
                fail(v.line, where + ": expected a number after single, found " + describe(v));
            field = singlefield(next().text);
            if (field.empty()) fail(v.line, where + ": number text longer than 13 characters");
        } else {
            long long x = number(where, -999999999999999LL, 999999999999999LL);
            field = pool == pint ? intfield(x) : longfield(x);
            if (field.empty()) fail(v.line, where + ": value does not fit the constant field");
        }
        // The position is taken after the kind byte and before the zero, so it points at the index
        // itself.
        poolfixups.push_back(PoolFixup{code.size(), pool, field, v.line});
        emit16(0);
    };
    if (sameword(w, "int")) return pooled(kintconst, pint);
    if (sameword(w, "long")) return pooled(klongconst, plong);
    if (sameword(w, "single")) return pooled(ksingleconst, psingle);
    if (sameword(w, "lit")) return pooled(kliteral, pliteral);
    if (sameword(w, "ref")) {
        code.push_back(uint8_t(number(where + " ref", 0, 255)));
        emit16(uint16_t(number(where + " ref", 0, 0xFFFF)));
        return;
    }
    if (sameword(w, "fn")) {
        const Token& f = peek();
        // The kind byte is pushed next, so the token word starts one byte beyond the current end.
        std::size_t tokenat = code.size() + 1;
        code.push_back(kfunction);
        // The token is filled in after the arguments, since one name can stand for several
        // functions that differ in their number of arguments.
        emit16(0);
        std::string fname = f.text;
        long long token = -1;
        if (f.type == Tok::number) {
            token = number(where + " fn", 0, 0xFFFF);
        } else if (f.type == Tok::ident && isfunctionname(f.text)) {
            next();
        } else {
            fail(f.line, where + ": expected a function name or token after fn, found " + describe(f));
        }
        int count = 0;
        if (ispunct("(")) {
            next();
            while (!ispunct(")")) {
                if (count > 0) expectpunct(",", where);
                reference(where, depth + 1);
                ++count;
            }
            next();
        }
        if (token >= 0) {
            const Function* fn = findfunction(uint16_t(token));
            // No argument count is written for a function, so the number given must agree with the
            // table. A token that the table doesn't hold is accepted only without arguments.
            int want = fn ? fn->arity() : 0;
            if (count != want)
                fail(f.line, where + ": function token " + std::to_string(token) + " takes " + std::to_string(want) +
                                 " arguments, not " + std::to_string(count));
        } else {
            // Here the name and the count together select the function. If none matches, the
            // message collects the counts that this name does allow.
            const Function* fn = findfunction(fname, count);
            if (!fn) {
                std::string counts;
                for (const Function& g : functions())
                    if (sameword(fname, g.name)) counts += (counts.empty() ? "" : " or ") + std::to_string(g.arity());
                fail(f.line, where + ": " + fname + " takes " + counts + " arguments, not " + std::to_string(count));
            }
            token = fn->token;
        }
        word16(tokenat, uint16_t(token));
        return;
    }
    fail(t.line, where + ": expected an operand reference, found " + describe(t));
}

void Assembler::address(const std::string& where, std::optional<LabelFixup>* holder) {
    const Token& t = peek();
    std::optional<LabelFixup> fix;
    long long value = 0;
    // high is reserved for the high word and can't serve as a label here.
    if (t.type == Tok::ident && !sameword(t.text, "high")) {
        next();
        long long addend = 0;
        // The tokenizer makes loop+2 a label and the number +2, but loop + 2 a label, a sign and a
        // number. The two branches give the same addend; loop - 3 gives -3.
        if (peek().type == Tok::number && (peek().text[0] == '+' || peek().text[0] == '-')) {
            addend = number(where, -0xFFFF, 0xFFFF);
        } else if ((ispunct("+") || ispunct("-")) && peek(1).type == Tok::number) {
            bool minus = ispunct("-");
            next();
            addend = number(where, 0, 0xFFFF) * (minus ? -1 : 1);
        }
        fix = LabelFixup{0, t.text, addend, t.line};
    } else if (t.type == Tok::number) {
        value = number(where, 0, 0xFFFF);
    } else {
        fail(t.line, where + ": expected a label or an offset, found " + describe(t));
    }
    uint16_t high = 0;
    if (isword("high")) {
        next();
        high = uint16_t(number(where + " high", 0, 0xFFFF));
    }
    // For datastart nothing goes into the code: the record is set at once, and holder receives the
    // label, or stays empty if a plain offset was given.
    if (holder) {
        im.datastart = wkvimage::Record{high, uint16_t(value)};
        *holder = fix;
        return;
    }
    // The high word is written first although it comes second in the listing.
    emit16(high);
    if (fix) {
        // Set after the high word so that the fixup overwrites the offset alone.
        fix->pos = code.size();
        labelfixups.push_back(*fix);
    }
    emit16(uint16_t(value));
}

void Assembler::resolve() {
    if (code.size() > 0xFFFF) fail(peek().line, "byte-code longer than 65535 bytes");
    // First entry of every distinct text in each pool; values not yet in a
    // pool are appended to it.
    std::unordered_map<std::string, int> first[4];
    std::vector<std::string>* pools[3] = {&im.intconsts, &im.longconsts, &im.singleconsts};
    for (int p = 0; p < 3; ++p)
        for (std::size_t i = 0; i < pools[p]->size(); ++i) first[p].emplace((*pools[p])[i], int(i));
    // Entries for which literaltext() gives no text are passed over and can't be reused, but they
    // keep their index.
    for (std::size_t n = 0; n < literalcount(im); ++n)
        if (auto t = literaltext(im, n)) first[pliteral].emplace(*t, int(n));
    for (const PoolFixup& f : poolfixups) {
        // The key is the finished text, so references to the same value share one entry, whether a
        // directive made it or an earlier fixup did.
        auto it = first[f.pool].find(f.text);
        int n;
        if (it != first[f.pool].end()) {
            n = it->second;
        } else if (f.pool == pliteral) {
            std::size_t offset = im.literaltext.size();
            if (offset > 0xFFFF || f.text.size() > 0xFFFF) fail(f.line, "literal pool longer than 65535 bytes");
            if (im.literaldir.size() % 6)
                fail(f.line, "cannot add the literal " + quote(f.text) +
                                 ": the literal directory ends in a partial entry");
            // Counted before the new entry is appended, as indexes start at 0: with three literals
            // present, the new one is number 3.
            n = int(literalcount(im));
            im.literaltext += f.text;
            uint8_t e[6] = {0, uint8_t(offset >> 8), uint8_t(offset), 0, uint8_t(f.text.size() >> 8),
                            uint8_t(f.text.size())};
            im.literaldir.insert(im.literaldir.end(), e, e + 6);
            first[pliteral].emplace(f.text, n);
        } else {
            n = int(pools[f.pool]->size());
            pools[f.pool]->push_back(f.text);
            first[f.pool].emplace(f.text, n);
        }
        if (n > 0xFFFF) fail(f.line, "more than 65536 pool entries");
        word16(f.pos, uint16_t(n));
    }
    auto labelvalue = [&](const LabelFixup& f) {
        auto it = labels.find(f.label);
        if (it == labels.end()) fail(f.line, "label " + f.label + " is not defined");
        // Added in a wide signed type so that a sum below 0 or above 65535 is seen and not
        // wrapped. A label at 100 with addend -3 gives 97.
        long long v = it->second + f.addend;
        if (v < 0 || v > 0xFFFF) fail(f.line, "address " + f.label + " out of range");
        return uint16_t(v);
    };
    for (const LabelFixup& f : labelfixups) word16(f.pos, labelvalue(f));
    for (std::size_t i = 0; i < datas.size(); ++i) {
        if (datas[i].explicitlink) continue;
        // Links the statement to the opcode of the next DATA statement, and the last one to 0.
        // With DATA at 10 and 40 the links are 40 and 0. Explicit links keep their own address but
        // are still targets for the statement before them.
        word16(datas[i].link, uint16_t(i + 1 < datas.size() ? datas[i + 1].opcode : 0));
    }
    if (datastartlabel) im.datastart.value = labelvalue(*datastartlabel);
    // The default start is the byte after the first DATA opcode, where its text begins: 11 for an
    // opcode at 10, and 0 if there is no DATA.
    if (!datastartgiven) im.datastart = wkvimage::Record::of(uint16_t(datas.empty() ? 0 : datas[0].opcode + 1));
    // The default is the highest number referenced, not how many variables there are: if 7 is the
    // highest, the record holds 7. An unused type and one that uses only number 0 both give 0.
    auto count = [&](const char* name, wkvimage::Record& r, int max) {
        if (!given.count(name)) r = wkvimage::Record::of(uint16_t(max < 0 ? 0 : max));
    };
    count("nint", im.nint, maxint);
    count("nlong", im.nlong, maxlong);
    count("nsingle", im.nsingle, maxsingle);
    count("nstring", im.nstring, maxstring);
    int line = peek().line;
    // These limits are tested last because the fixups above may have lengthened the pools.
    if (im.intconsts.size() > 0xFFFF || im.longconsts.size() > 0xFFFF || im.singleconsts.size() > 0xFFFF)
        fail(line, "more than 65535 constants in a pool");
    if (im.literaltext.size() > 0xFFFF) fail(line, "literal text pool longer than 65535 bytes");
    if (im.literaldir.size() > 0xFFFF) fail(line, "literal directory longer than 65535 bytes");
}

}  // namespace

// image and labels are written only on success; after a failure they hold what the caller put
// there, and err has the reason. A rawimage listing is refused because its bytes were never split
// into the parts of an image.
bool assembleimage(const std::string& listing, wkvimage::Image& image, std::string& err,
                   std::map<std::string, uint16_t>* labels) {
    try {
        Assembler a(listing);
        a.run();
        if (a.raw) {
            err = "a rawimage listing has no image form";
            return false;
        }
        // Moves the image out of the assembler, which is finished; the labels are a separate
        // member and remain readable.
        image = std::move(a.im);
        if (labels) *labels = a.labels;
        return true;
    } catch (const Failure& f) {
        err = "line " + std::to_string(f.line) + ": " + f.message;
        return false;
    }
}

bool assemble(const std::string& listing, std::vector<uint8_t>& file, std::string& err,
              const std::vector<uint8_t>* launcher) {
    // Checked up front because the resize in the raw branch would otherwise cut a longer launcher
    // off.
    if (launcher && launcher->size() > wkvimage::launcherlength) {
        err = "launcher is longer than " + std::to_string(wkvimage::launcherlength) + " bytes";
        return false;
    }
    try {
        Assembler a(listing);
        a.run();
        if (a.raw) {
            file.clear();
            if (launcher) file = *launcher;
            // Fills a short or absent launcher with zeros, so the raw bytes start at
            // launcherlength in each case.
            file.resize(wkvimage::launcherlength, 0);
            file.insert(file.end(), a.rawbytes.begin(), a.rawbytes.end());
            return true;
        }
        if (!wkvimage::serialize(a.im, file, launcher)) {
            err = "image does not fit its size fields";
            return false;
        }
        return true;
    } catch (const Failure& f) {
        err = "line " + std::to_string(f.line) + ": " + f.message;
        return false;
    }
}

}  // namespace wkvasm
