// The compiler: reads the tokens of each line, parses expressions into small
// trees and statements straight into listing lines. Control structures keep a
// stack of the labels they still have to place; jump targets, DATA positions
// and the variables are resolved when the whole source has been read.
#include "compiler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "isa/isa.h"

namespace kvbasic {

std::string checkarea(const int area[4]) {
    if (area[0] < 1 || area[1] < 1 || area[2] > 80 || area[3] > 25) return "outside columns 1 to 80 and rows 1 to 25";
    if (area[0] > area[2] || area[1] > area[3]) return "with a first column or row after the last";
    return "";
}

std::string formatdiagnostic(const std::string& file, const Diagnostic& d) {
    // A message may quote the source; its control bytes are shown as \xNN,
    // never sent raw to the terminal.
    std::string message;
    for (char c : d.message) {
        if (uint8_t(c) < 32 || c == 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(uint8_t(c)));
            message += hex;
        } else {
            message += c;
        }
    }
    return file + ":" + std::to_string(d.line) + ":" + std::to_string(d.col) + ": " +
           (d.warning ? "warning: " : "") + message;
}

namespace {

// Value types of the language.
enum VT { VI, VL, VF, VS };
// The value kinds of each type's variables and array elements, and their
// listing spellings.
const uint8_t varkind[4] = {isa::kintvar, isa::klongvar, isa::ksinglevar, isa::kstringvar};
const uint8_t arrkind[4] = {isa::kintelem, isa::klongelem, isa::ksingleelem, isa::kstringelem};
const char* spelling(uint8_t kind) { return isa::findkind(kind)->name; }
const char* varword[4] = {spelling(varkind[0]), spelling(varkind[1]), spelling(varkind[2]), spelling(varkind[3])};
const char* arrword[4] = {spelling(arrkind[0]), spelling(arrkind[1]), spelling(arrkind[2]), spelling(arrkind[3])};
const char typechar[4] = {'%', '&', '!', '$'};

// The PRINT statements of the screen, the printer and a file: an item ending
// the line, followed by ";" and followed by ",".
const char* plain[3] = {"PRINT", "PRINT", "FPRINT"};
const char* semi[3] = {"PRINTSEMI", "PRINTSEMI", "FPRINTSEMI"};
const char* comma[3] = {"PRINTCOMMA", "PRINTCOMMA", "FPRINTCOMMA"};

// The value that stands for an argument left out.
const char* omitted = "int 32001";

struct Failure {
    int col;
    std::string message;
};

struct Expr;
using EP = std::shared_ptr<Expr>;
struct Expr {
    enum K { num, str, var, elem, func, unop, binop } k = num;
    std::string name;  // variable or array key, function name, operator
    VT vt = VF;        // literals, variables, elements
    double value = 0;
    std::string text;  // string literal characters
    std::vector<EP> args;
    int col = 0;
    int depth = 1;  // levels of the tree below and including this node
};

// A value the byte-code can name: its operand reference text, its type and
// its value kind byte.
struct Operand {
    std::string ref;
    VT vt = VF;
    int kind = 0;
    bool whole = false;  // a floating value known to be a whole number
};

bool isintkind(const Operand& o) { return isa::isintegerkind(o.kind); }
// Whole numbers need no rounding where an integer is needed.
bool iswhole(const Operand& o) { return o.whole || isa::iswholekind(o.kind); }

// The instructions of one expression block.
struct Block {
    std::vector<std::string> ins;
    int slot = 0;
};

std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char ch : s) {
        uint8_t c = uint8_t(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 32 || c >= 127) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// A single-precision constant as a text of at most 13 characters that reads
// back as the same single value.
std::string singletext(double v) {
    float f = float(v);
    for (int digits = 1; digits <= 9; ++digits) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(f));
        if (float(std::strtod(buf, nullptr)) == f && std::strlen(buf) <= 13) return buf;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", double(f));
    return buf;
}

// The built-in functions with their argument kinds (s string, n number, x
// either) and result kinds are the instruction set's (isa::functiontable).

// Classic functions this runtime has no counterpart for.
const std::set<std::string> unavailable = {
    "LOG", "EXP", "CSNG", "CDBL", "CLNG", "HEX$", "OCT$", "FRE", "PEEK", "LOF",
    "MKI$", "MKS$", "CVI", "CVS", "LCASE$", "LTRIM$", "RTRIM$", "ERL",
};

struct Control {
    enum Type { forloop, whileloop, doloop, ifblock, select } type;
    std::string top, exit, next;  // labels
    std::string var;              // FOR: the loop variable's key
    int line = 0, col = 0;
    bool sawcase = false;
    Operand selector{};  // SELECT: the hidden variable holding the value
};

struct Function {
    std::vector<std::string> params;  // variable keys
    EP body;
    int line = 0;
};

struct Reference {
    std::string label;
    int number;  // line number, or -1 for a named label
    int line, col;
};

class Compiler {
  public:
    Compiler(const std::string& source, const Options& options) : options(options) {
        lines = lex(source, diags);
        for (int i = 0; i < 26; ++i) deftype[i] = VF;
    }
    Result run();

  private:
    const Options& options;
    std::vector<Line> lines;
    std::vector<Diagnostic> diags;
    std::vector<std::string> code, pending;
    VT deftype[26];
    std::map<std::string, int> vars[4];
    int nextvar[4] = {0, 0, 1, 0};  // single variable 0 receives trapped error numbers
    struct Array {
        int number;
        int dims;
        bool dimmed;
        VT vt;
    };
    std::map<std::string, Array> arrays;
    std::vector<std::string> arrayorder;
    std::set<int> linenumbers;
    std::set<std::string> namedlabels;
    std::vector<Reference> refs;
    std::vector<Control> stack;
    std::map<std::string, Function> fns;
    struct DataPoint {
        int number;  // the source line number of the DATA, or -1
        std::string label;
    };
    std::vector<DataPoint> datas;
    struct Restore {
        std::size_t at;
        int number;
        int line, col;
    };
    std::vector<Restore> restores;
    std::set<std::string> warned;
    bool usescompare = false;
    // The exact dialect ('$DIALECT: EXACT): every construct is compiled to
    // exactly the byte-code it names, without the classic adaptations.
    bool exact = false;
    int declared[4] = {-1, -1, -1, -1};  // '$VARIABLES: the highest number of each kind
    int cell[2] = {0, 0};                // '$CELLSIZE
    bool havecell = false;
    int comparisons = 0;
    int stmtcol = 0;  // where the statement being compiled starts  // string orderings in the statement being compiled
    int labelcount = 0;
    std::string title;
    bool havetitle = false;
    int area[4] = {1, 1, 80, 25};
    bool havearea = false;
    std::vector<std::string> commons[4];
    std::vector<std::string> commonarrays;
    int fndepth = 0;
    int ifnesting = 0;  // one-line IFs inside one another on the line
    static constexpr int maxifnesting = 200;

    // The line being compiled.
    const Line* cur = nullptr;
    std::size_t p = 0;
    bool inlineif = false;  // inside the statements of a one-line IF

    // --- diagnostics -------------------------------------------------------
    [[noreturn]] void fail(int col, const std::string& m) { throw Failure{col, m}; }
    [[noreturn]] void fail(const std::string& m) { fail(peek().col, m); }
    void error(int line, int col, const std::string& m) { diags.push_back(Diagnostic{line, col, m}); }
    void warn(int col, const std::string& m) {
        if (warned.insert(m).second) diags.push_back(Diagnostic{cur->lineno, col, m, true});
    }

    // --- tokens ------------------------------------------------------------
    const Token& peek(std::size_t ahead = 0) const {
        std::size_t i = std::min(p + ahead, cur->tokens.size() - 1);
        return cur->tokens[i];
    }
    const Token& next() {
        const Token& t = peek();
        if (p < cur->tokens.size() - 1) ++p;
        return t;
    }
    bool iskw(const char* k, std::size_t ahead = 0) const {
        return peek(ahead).type == Tok::keyword && peek(ahead).text == k;
    }
    bool ispunct(const char* s, std::size_t ahead = 0) const {
        return peek(ahead).type == Tok::punct && peek(ahead).text == s;
    }
    bool isname(const char* s) const { return peek().type == Tok::name && peek().text == s && !peek().suffix; }
    bool acceptkw(const char* k) {
        if (!iskw(k)) return false;
        next();
        return true;
    }
    bool acceptpunct(const char* s) {
        if (!ispunct(s)) return false;
        next();
        return true;
    }
    void expectkw(const char* k) {
        if (!acceptkw(k)) fail(std::string("expected ") + k + describe());
    }
    void expectpunct(const char* s) {
        if (!acceptpunct(s)) fail(std::string("expected '") + s + "'" + describe());
    }
    std::string describe() const {
        const Token& t = peek();
        switch (t.type) {
            case Tok::end: return " at the end of the line";
            case Tok::rest: return " before the comment";
            case Tok::string: return ", found a string";
            case Tok::number: return ", found " + t.text;
            default: return ", found " + t.text + (t.suffix ? std::string(1, t.suffix) : "");
        }
    }
    // The end of a statement: the line's end, a colon, a comment, or the ELSE
    // of a one-line IF.
    bool atend() const {
        const Token& t = peek();
        return t.type == Tok::end || t.type == Tok::rest || (t.type == Tok::punct && t.text == ":") ||
               (inlineif && t.type == Tok::keyword && t.text == "ELSE");
    }

    // --- labels and emission -----------------------------------------------
    static std::string numbered(char prefix, int n) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%c%d", prefix, n);
        return buf;
    }
    std::string newlabel() { return numbered('_', ++labelcount); }
    void emit(const std::string& s) {
        for (const std::string& pre : pending) code.push_back("    " + pre);
        pending.clear();
        code.push_back("    " + s);
    }
    void place(const std::string& label) { code.push_back(label + ":"); }
    std::string linelabel(int n) { return numbered('L', n); }
    std::string jumptarget() {
        const Token& t = peek();
        if (t.type == Tok::number && !t.hex && !t.suffix && t.text.find_first_not_of("0123456789") == std::string::npos) {
            next();
            int n = int(t.value);
            refs.push_back(Reference{linelabel(n), n, cur->lineno, t.col});
            return linelabel(n);
        }
        if (t.type == Tok::name && !t.suffix) {
            next();
            refs.push_back(Reference{"N_" + t.text, -1, cur->lineno, t.col});
            return "N_" + t.text;
        }
        fail("expected a line number or a label" + describe());
    }

    // --- variables -----------------------------------------------------------
    VT typeofname(const std::string& name, char suffix, int col) {
        switch (suffix) {
            case '%': return VI;
            case '&': return VL;
            case '!': return VF;
            case '$': return VS;
            case '#': warn(col, "double precision is not available: " + name + "# is single precision"); return VF;
        }
        return deftype[name[0] - 'A'];
    }
    std::string key(const std::string& name, VT vt) { return name + typechar[vt]; }
    Operand variable(const std::string& k, VT vt) {
        int numbered = exact ? exactnumber(k) : -1;
        if (numbered >= 0) {
            nextvar[vt] = std::max(nextvar[vt], numbered + 1);
            return Operand{std::string(varword[vt]) + " " + std::to_string(numbered), vt, varkind[vt]};
        }
        auto it = vars[vt].find(k);
        int n;
        if (it == vars[vt].end()) {
            n = nextvar[vt]++;
            if (n > 65535) fail(0, "too many variables");
            vars[vt][k] = n;
        } else {
            n = it->second;
        }
        return Operand{std::string(varword[vt]) + " " + std::to_string(n), vt, varkind[vt]};
    }
    Operand hidden(const std::string& what, VT vt) { return variable(std::string("\x01") + what, vt); }
    Array& array(const std::string& k, VT vt, int dims, int col) {
        if (exact) return exactarray(k, vt, dims, col);
        auto it = arrays.find(k);
        if (it == arrays.end()) {
            if (arrays.size() >= 100) fail(col, "too many arrays (at most 100)");
            it = arrays.emplace(k, Array{int(arrays.size()), dims, false, vt}).first;
            arrayorder.push_back(k);
        } else if (it->second.dims == -1) {
            it->second.dims = dims;  // a COMMON array takes its dimensions from its first use
        } else if (it->second.dims != dims) {
            fail(col, "wrong number of subscripts for " + k.substr(0, k.size() - 1) + " (" +
                          std::to_string(it->second.dims) + " expected)");
        }
        return it->second;
    }

    // --- expressions: parsing ------------------------------------------------
    EP node(Expr::K k, int col) {
        auto e = std::make_shared<Expr>();
        e->k = k;
        e->col = col;
        return e;
    }
    // The passes over an expression recurse once per level of its tree, so
    // a tree deeper than this (a chain of hundreds of operators) is refused
    // rather than left to exhaust the stack.
    static constexpr int maxdepth = 500;
    EP bounded(EP e) {
        e->depth = 1;
        for (const EP& a : e->args) e->depth = std::max(e->depth, a->depth + 1);
        if (e->depth > maxdepth) fail(e->col, "expression too complex (more than " + std::to_string(maxdepth) + " operations deep)");
        return e;
    }
    EP binary(const std::string& op, EP a, EP b, int col) {
        EP e = node(Expr::binop, col);
        e->name = op;
        e->args = {a, b};
        return bounded(e);
    }
    int nesting = 0;
    EP expression() {
        if (++nesting > 200) fail("expression nested too deeply");
        EP e = parseimp();
        --nesting;
        return e;
    }
    // The binary operators of the levels below NOT, loosest first; each
    // level is left-associative over the next.
    static const std::vector<std::vector<std::string>>& levels() {
        static const std::vector<std::vector<std::string>> table = {
            {"IMP"}, {"EQV"}, {"XOR"}, {"OR"}, {"AND"}, {}, {"=", "<>", "<", ">", "<=", ">="},
            {"+", "-"}, {"MOD"}, {"\\"}, {"*", "/"},
        };
        return table;
    }
    // The operator at the current token if it belongs to the level.
    bool atoperator(const std::vector<std::string>& ops) const {
        const Token& t = peek();
        if (t.type != Tok::keyword && t.type != Tok::punct) return false;
        return std::find(ops.begin(), ops.end(), t.text) != ops.end();
    }
    EP parselevel(std::size_t level) {
        if (level == 5) return parsenot();
        if (level == levels().size()) return parseneg();
        EP a = parselevel(level + 1);
        while (atoperator(levels()[level])) {
            std::string op = peek().text;
            int c = next().col;
            a = binary(op, a, parselevel(level + 1), c);
        }
        return a;
    }
    EP parseimp() { return parselevel(0); }
    EP parsenot() {
        if (iskw("NOT")) {
            if (++nesting > 200) fail("expression nested too deeply");
            int c = next().col;
            EP e = node(Expr::unop, c);
            e->name = "NOT";
            e->args = {parsenot()};
            --nesting;
            return bounded(e);
        }
        return parselevel(6);
    }
    EP negate(EP x, int c) {
        if (x->k == Expr::num) {
            x->value = -x->value;
            if (x->vt == VI && x->value > 32767) x->vt = VF;
            if (x->vt == VI && x->value < -32768) x->vt = VF;
            return x;
        }
        EP e = node(Expr::unop, c);
        e->name = "-";
        e->args = {x};
        return bounded(e);
    }
    EP parseneg() {
        if (ispunct("-")) {
            if (++nesting > 200) fail("expression nested too deeply");
            int c = next().col;
            EP e = negate(parseneg(), c);
            --nesting;
            return e;
        }
        // Unary plus changes nothing: a run of them is skipped in a loop.
        if (ispunct("+")) {
            while (acceptpunct("+")) {
            }
            return parseneg();
        }
        return parsepow();
    }
    EP parsepow() {
        EP a = parseatom();
        while (ispunct("^")) {
            int c = next().col;
            EP b;
            if (ispunct("-")) {
                int d = next().col;
                b = negate(parseatom(), d);
            } else {
                acceptpunct("+");
                b = parseatom();
            }
            a = binary("^", a, b, c);
        }
        return a;
    }
    std::vector<EP> arglist() {
        std::vector<EP> args;
        expectpunct("(");
        if (acceptpunct(")")) return args;
        do {
            acceptpunct("#");
            args.push_back(expression());
        } while (acceptpunct(","));
        expectpunct(")");
        return args;
    }
    EP number(const Token& t) {
        EP e = node(Expr::num, t.col);
        e->value = t.value;
        bool integral = t.text.find_first_of(".EeDd") == std::string::npos || t.hex;
        switch (t.suffix) {
            case '%':
                if (t.value > 32767 || !integral) fail(t.col, "integer constant " + t.text + " out of range");
                e->vt = VI;
                break;
            case '&':
                if (t.value > 2147483647.0 || !integral) fail(t.col, "long constant " + t.text + " out of range");
                e->vt = VL;
                break;
            case '#':
                warn(t.col, "double precision is not available: " + t.text + "# is single precision");
                e->vt = VF;
                break;
            case '!': e->vt = VF; break;
            default: e->vt = integral && t.value <= 32767 ? VI : VF;
        }
        return e;
    }
    EP parseatom() {
        const Token& t = peek();
        if (t.type == Tok::number) {
            next();
            return number(t);
        }
        if (t.type == Tok::string) {
            next();
            EP e = node(Expr::str, t.col);
            e->text = t.text;
            e->vt = VS;
            return e;
        }
        if (acceptpunct("(")) {
            EP e = expression();
            expectpunct(")");
            return e;
        }
        if (t.type == Tok::name) {
            next();
            VT vt = typeofname(t.text, t.suffix, t.col);
            if (ispunct("(")) {
                EP e = node(Expr::elem, t.col);
                e->vt = vt;
                e->name = key(t.text, vt);
                e->args = arglist();
                if (e->args.empty()) fail(t.col, "subscripts expected after " + t.text);
                return e;
            }
            EP e = node(Expr::var, t.col);
            e->vt = vt;
            e->name = key(t.text, vt);
            return e;
        }
        if (t.type == Tok::keyword) {
            if (t.text == "FN") return fncall();
            if (t.text == "ERR") {
                next();
                EP e = node(Expr::func, t.col);
                e->name = "ERR";
                return e;
            }
            bool known = unavailable.count(t.text) || t.text == "SQR" || t.text == "SGN" || t.text == "RND" || t.text == "CINT" ||
                         t.text == "TAB" || t.text == "SPC";
            for (const isa::functioninfo& b : isa::functiontable)
                if (t.text == b.name) known = true;
            if (known) {
                next();
                if (unavailable.count(t.text) && !(exact && t.text == "CSNG")) fail(t.col, "the function " + t.text + " is not available in this runtime");
                EP e = node(Expr::func, t.col);
                e->name = t.text;
                if (ispunct("(")) e->args = arglist();
                return bounded(e);
            }
        }
        fail("expected an expression" + describe());
    }
    EP fncall() {
        const Token& f = next();
        const Token& n = peek();
        if (n.type != Tok::name) fail("expected a function name after FN");
        next();
        VT vt = typeofname(n.text, n.suffix, n.col);
        std::string k = "FN" + key(n.text, vt);
        auto it = fns.find(k);
        if (it == fns.end()) fail(n.col, "FN" + n.text + " is not defined (DEF FN must come first)");
        std::vector<EP> args;
        if (ispunct("(")) args = arglist();
        if (args.size() != it->second.params.size())
            fail(n.col, "FN" + n.text + " takes " + std::to_string(it->second.params.size()) + " arguments");
        // Each argument takes its parameter's type, as an assignment would.
        std::map<std::string, EP> with;
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& param = it->second.params[i];
            EP conv = node(Expr::unop, args[i]->col);
            conv->name = std::string("\x01TO") + param.back();
            conv->args = {args[i]};
            with[param] = bounded(conv);
        }
        std::function<EP(const EP&)> subst = [&](const EP& e) -> EP {
            if (e->k == Expr::var && with.count(e->name)) return with[e->name];
            if (e->args.empty()) return e;
            auto c = std::make_shared<Expr>(*e);
            for (EP& a : c->args) a = subst(a);
            return bounded(c);
        };
        EP body = subst(it->second.body);
        // The value takes the function's type, as an assignment would.
        EP e = node(Expr::func, f.col);
        e->name = "\x01" "FN";
        e->vt = vt;
        e->args = {body};
        return bounded(e);
    }

    // --- expressions: code ---------------------------------------------------
    Operand temp(Block& b, const char* kind, VT vt, int code) {
        if (b.slot > 98) fail(0, "expression too complex (more than 99 intermediate values)");
        return Operand{std::string(kind) + " " + std::to_string(b.slot++), vt, code};
    }
    Operand instr(Block& b, const std::string& op, bool intmode, const Operand& x, const Operand& y, const char* kind,
                  VT vt, int code) {
        Operand r = temp(b, kind, vt, code);
        std::string slot = r.ref.substr(r.ref.find(' ') + 1);
        b.ins.push_back(op + (intmode ? " int t" : " float t") + slot + " " + x.ref + ", " + y.ref);
        return r;
    }
    Operand itemp(Block& b, const std::string& op, bool intmode, const Operand& x, const Operand& y) {
        return instr(b, op, intmode, x, y, spelling(isa::kinttemp), VI, isa::kinttemp);
    }
    Operand ftemp(Block& b, const std::string& op, bool intmode, const Operand& x, const Operand& y) {
        return instr(b, op, intmode, x, y, spelling(isa::kfloattemp), VF, isa::kfloattemp);
    }
    static Operand intconst(int v) { return Operand{"int " + std::to_string(v), VI, isa::kintconst}; }
    // The value rounded to an integer, halves away from zero, as classic
    // BASIC converts for the integer operators and integer variables (the
    // evaluator itself truncates).
    Operand rounded(Block& b, const Operand& x) {
        Operand lt = itemp(b, "<", false, x, intconst(0));
        Operand gt = itemp(b, ">", false, x, intconst(0));
        Operand sign = itemp(b, "-", true, lt, gt);
        Operand half = ftemp(b, "*", false, sign, Operand{"single 0.5", VF, isa::ksingleconst});
        return ftemp(b, "+", false, x, half);
    }
    Operand toint(Block& b, const Operand& x) {
        if (isintkind(x)) return x;
        return itemp(b, "\\", false, iswhole(x) ? x : rounded(b, x), intconst(1));
    }
    Operand notof(Block& b, const Operand& x) { return itemp(b, "-", true, intconst(-1), toint(b, x)); }
    // The value as a variable of the type with this suffix would hold it.
    Operand convert(Block& b, const Operand& x, char suffix, int col) {
        if (suffix == '$') {
            stringy(x, col);
            return x;
        }
        numeric(x, col);
        if (suffix == '%') return toint(b, x);
        if (isintkind(x)) return ftemp(b, "+", false, x, Operand{"single 0", VF, isa::ksingleconst});
        return x;
    }
    void numeric(const Operand& x, int col) {
        if (x.vt == VS) fail(col, "type mismatch: a number is needed here, not a string");
    }
    void stringy(const Operand& x, int col) {
        if (x.vt != VS) fail(col, "type mismatch: a string is needed here, not a number");
    }
    Operand gen(const EP& e, Block& b) {
        switch (e->k) {
            case Expr::num:
                if (e->vt == VI) return intconst(int(e->value));
                if (e->vt == VL) return Operand{"long " + std::to_string((long long)e->value), VL, 12};
                if (std::fabs(e->value) > 3.4028234e38) fail(e->col, "number out of the single-precision range");
                return Operand{"single " + singletext(e->value), VF, 1, float(e->value) == std::floor(float(e->value))};
            case Expr::str:
                return Operand{"lit " + quote(e->text), VS, 31};
            case Expr::var:
                return variable(e->name, e->vt);
            case Expr::elem: {
                Array& a = array(e->name, e->vt, int(e->args.size()), e->col);
                std::string ref = std::string(arrword[e->vt]) + " " + std::to_string(a.number) + " (";
                for (std::size_t i = 0; i < e->args.size(); ++i) {
                    Operand s = gen(e->args[i], b);
                    numeric(s, e->args[i]->col);
                    ref += (i ? ", " : "") + s.ref;
                }
                return Operand{ref + ")", e->vt, arrkind[e->vt]};
            }
            case Expr::func:
                return function(e, b);
            case Expr::unop: {
                if (exact && e->name == "-") return exactop(e, b);
                Operand x = gen(e->args[0], b);
                if (e->name[0] == '\x01') return convert(b, x, e->name.back(), e->args[0]->col);
                numeric(x, e->args[0]->col);
                if (e->name == "NOT") return notof(b, x);
                if (isintkind(x)) return itemp(b, "-", true, intconst(0), x);
                return ftemp(b, "-", false, intconst(0), x);
            }
            case Expr::binop:
                return exact ? exactop(e, b) : binop(e, b);
        }
        fail(e->col, "internal error: unknown expression");
    }
    Operand binop(const EP& e, Block& b) {
        const std::string& op = e->name;
        Operand x = gen(e->args[0], b);
        Operand y = gen(e->args[1], b);
        int col = e->col;
        bool relation = op == "=" || op == "<" || op == ">" || op == "<=" || op == ">=" || op == "<>";
        if (x.vt == VS || y.vt == VS) {
            if (x.vt != VS || y.vt != VS) fail(col, "type mismatch: a string and a number in one operation");
            if (op == "+") return instr(b, "+", false, x, y, "stemp", VS, 33);
            if (op == "=" || op == "<>") return itemp(b, op, false, x, y);
            if (relation) return stringorder(b, op, e);
            fail(col, "type mismatch: " + op + " does not work on strings");
        }
        bool intmode = isintkind(x) && isintkind(y);
        if (relation) return itemp(b, op, intmode, x, y);
        if (op == "AND" || op == "OR") return itemp(b, op, true, toint(b, x), toint(b, y));
        if (op == "+" || op == "-" || op == "*") {
            if (intmode) return itemp(b, op, true, x, y);
            Operand r = ftemp(b, op, false, x, y);
            r.whole = iswhole(x) && iswhole(y);
            return r;
        }
        if (op == "/") {
            // Division is always in floating point: an integer pair is widened
            // first, as the evaluator would divide it as integers.
            if (isintkind(x) && isintkind(y)) x = ftemp(b, "*", false, x, Operand{"single 1", VF, isa::ksingleconst});
            return ftemp(b, "/", false, x, y);
        }
        if (op == "\\") return itemp(b, "\\", true, toint(b, x), toint(b, y));
        if (op == "^") return ftemp(b, "^", intmode, x, y);
        if (op == "MOD") {
            Operand ix = toint(b, x), iy = toint(b, y);
            Operand q = itemp(b, "\\", true, ix, iy);
            Operand m = itemp(b, "*", true, q, iy);
            return itemp(b, "-", true, ix, m);
        }
        Operand ix = toint(b, x), iy = toint(b, y);
        if (op == "XOR" || op == "EQV") {
            Operand o = itemp(b, "OR", true, ix, iy);
            Operand a = itemp(b, "AND", true, ix, iy);
            Operand r = itemp(b, "AND", true, o, notof(b, a));
            return op == "XOR" ? r : notof(b, r);
        }
        if (op == "IMP") return itemp(b, "OR", true, notof(b, ix), iy);
        fail(col, "internal error: unknown operator " + op);
    }
    // Strings are ordered by their bytes from the first, a prefix first, as
    // classic BASIC orders them; the evaluator's own order puts every shorter
    // string first, so the comparison is made by a small subroutine before
    // the statement and its result (-1, 0 or 1) is compared here.
    Operand stringorder(Block& b, const std::string& op, const EP& e) {
        usescompare = true;
        Operand ca = hidden("CMPA", VS), cb = hidden("CMPB", VS), cr = hidden("CMPR", VI);
        Operand keep = hidden("CMP" + std::to_string(++comparisons), VI);
        pending.push_back("LET " + argument(e->args[0]) + ", " + ca.ref);
        pending.push_back("LET " + argument(e->args[1]) + ", " + cb.ref);
        pending.push_back("GOSUB _strcompare");
        pending.push_back("LET " + cr.ref + ", " + keep.ref);
        return itemp(b, op, true, keep, intconst(0));
    }
    Operand function(const EP& e, Block& b) {
        const std::string& n = e->name;
        int col = e->col;
        std::vector<Operand> a;
        if (n == "\x01" "FN") {
            if (++fndepth > 20) fail(col, "FN functions nested too deeply (a function calls itself?)");
            Operand v = gen(e->args[0], b);
            --fndepth;
            if ((v.vt == VS) != (e->vt == VS)) fail(col, "type mismatch in the FN function's value");
            return v;
        }
        if (n == "ERR") return Operand{"fvar 0", VF, 3};
        if (n == "\x01SEL") return stack.back().selector;
        if (exact && (n == "CSNG" || n == "CINT" || n == "TAB")) return exactfunction(e, b);
        for (const EP& x : e->args) a.push_back(gen(x, b));
        auto count = [&](std::size_t lo, std::size_t hi) {
            if (a.size() < lo || a.size() > hi)
                fail(col, n + " takes " + std::to_string(lo) + (hi != lo ? " to " + std::to_string(hi) : "") +
                              " argument" + (hi == 1 ? "" : "s"));
        };
        if (n == "SQR") {
            count(1, 1);
            numeric(a[0], col);
            return ftemp(b, "^", false, a[0], Operand{"single 0.5", VF, isa::ksingleconst});
        }
        if (n == "CINT") {
            count(1, 1);
            numeric(a[0], col);
            return toint(b, a[0]);
        }
        if (n == "SGN") {
            count(1, 1);
            numeric(a[0], col);
            bool im = isintkind(a[0]);
            Operand lt = itemp(b, "<", im, a[0], intconst(0));
            Operand gt = itemp(b, ">", im, a[0], intconst(0));
            return itemp(b, "-", true, lt, gt);
        }
        if (n == "RND") {
            count(0, 1);
            if (a.size() == 1 && !(e->args[0]->k == Expr::num && e->args[0]->value > 0))
                fail(col, "RND takes no argument or a positive constant (the next number)");
            return Operand{"fn RND", VF, isa::kfunction};
        }
        if (n == "TAB" || n == "SPC") fail(col, n + " can only be used in PRINT");
        if (n == "MID$" && a.size() == 2) a.push_back(Operand{omitted, VI, isa::kintconst});
        if (n == "POS" && a.empty()) a.push_back(intconst(0));
        const isa::functioninfo* found = nullptr;
        bool named = false;
        for (const isa::functioninfo& f : isa::functiontable)
            if (n == f.name) {
                named = true;
                if (std::strlen(f.args) == a.size()) found = &f;
            }
        if (!named) fail(col, "unknown function " + n);
        if (!found) {
            std::string counts;
            for (const isa::functioninfo& f : isa::functiontable)
                if (n == f.name) counts += (counts.empty() ? "" : " or ") + std::to_string(std::strlen(f.args));
            fail(col, n + " takes " + counts + " arguments, not " + std::to_string(a.size()));
        }
        std::string ref = "fn " + n;
        for (std::size_t i = 0; i < a.size(); ++i) {
            char want = found->args[i];
            int acol = i < e->args.size() ? e->args[i]->col : col;
            if (want == 's') stringy(a[i], acol);
            if (want == 'n') numeric(a[i], acol);
            ref += (i ? ", " : " (") + a[i].ref;
        }
        if (!a.empty()) ref += ")";
        return Operand{ref, found->result == 's' ? VS : VF, isa::kfunction, found->result == 'w'};
    }

    // One statement argument: the expression block and its result reference.
    std::string argtext(const Block& b, const Operand& r) {
        if (b.ins.empty()) return r.ref;
        std::string s = "{ ";
        for (std::size_t i = 0; i < b.ins.size(); ++i) s += (i ? " | " : "") + b.ins[i];
        return s + " } " + r.ref;
    }
    std::string argument(const EP& e, Operand* out = nullptr) {
        Block b;
        Operand r = gen(e, b);
        if (out) *out = r;
        return argtext(b, r);
    }
    std::string numarg(const EP& e) {
        Operand r;
        std::string s = argument(e, &r);
        numeric(r, e->col);
        return s;
    }
    std::string strarg(const EP& e) {
        Operand r;
        std::string s = argument(e, &r);
        stringy(r, e->col);
        return s;
    }
    std::string numexpr() { return numarg(expression()); }
    std::string strexpr() { return strarg(expression()); }
    // A condition as IF needs it: exactly -1 when true. Relations and the
    // logical operators on them give -1 or 0; any other value is compared
    // with 0. With invert the condition is negated.
    static bool isboolean(const EP& e) {
        if (e->k == Expr::binop) {
            const std::string& o = e->name;
            if (o == "=" || o == "<" || o == ">" || o == "<=" || o == ">=" || o == "<>") return true;
            if (o == "AND" || o == "OR" || o == "XOR" || o == "EQV" || o == "IMP")
                return isboolean(e->args[0]) && isboolean(e->args[1]);
        }
        if (e->k == Expr::unop && e->name == "NOT") return isboolean(e->args[0]);
        return false;
    }
    std::string condition(const EP& e, bool invert = false) {
        Block b;
        Operand r = gen(e, b);
        numeric(r, e->col);
        if (!exact && !isboolean(e)) r = itemp(b, "<>", isintkind(r), r, intconst(0));
        if (invert) r = itemp(b, "=", true, r, intconst(0));
        return argtext(b, r);
    }

    // The target of an assignment, READ or INPUT.
    struct Target {
        std::string text;
        VT vt;
        std::string key;  // simple variables
        bool simple;
    };
    Target target() {
        const Token& t = peek();
        if (t.type == Tok::keyword && t.text == "ERR") {
            next();
            return Target{"fvar 0", VF, "", true};
        }
        if (t.type != Tok::name) fail("expected a variable" + describe());
        EP e = parseatom();
        Block b;
        Operand r = gen(e, b);
        return Target{argtext(b, r), r.vt, e->k == Expr::var ? e->name : "", e->k == Expr::var};
    }

    // --- statements ------------------------------------------------------
    void compileline();
    void statements();
    void statement();
    void assignment();
    void printstatement(int kind);  // 0 screen, 1 printer, 2 file
    void inputstatement(bool line);
    void ifstatement();
    void forstatement();
    void nextstatement();
    void dostatement();
    void loopstatement();
    void selectstatement();
    void casestatement();
    void endstatement();
    void onstatement();
    void dimstatement();
    void defstatement();
    void deftypestatement(VT vt);
    void openstatement();
    void extension(const std::string& kw, int col);
    // The exact dialect.
    int exactnumber(const std::string& key) const;
    Array& exactarray(const std::string& k, VT vt, int dims, int col);
    Operand exactop(const EP& e, Block& b, int forced = -1);
    Operand exactfunction(const EP& e, Block& b);
    bool exactmetacommand(const std::string& word, const std::string& rest, int col);
    bool exactstatement();
    void exactprint(int kind);
    void exactfiles(const std::string& kw);
    void exactfor();
    void exactheader();
    std::string exactfile();
    void metacommand(const std::string& text, int col);
    void prepass();
    std::string finish();
    std::string filenumber();
    void graphics(const std::string& kw);
    void record(const std::string& kw);
    int point(std::string& x, std::string& y);
    std::string twopoints(bool firstoptional);
    std::vector<std::string> optionals(std::size_t most);
};

Result Compiler::run() {
    prepass();
    for (const Line& l : lines) {
        cur = &l;
        p = 0;
        inlineif = false;
        try {
            compileline();
        } catch (const Failure& f) {
            error(l.lineno, f.col ? f.col : peek().col, f.message);
        }
        pending.clear();
        nesting = 0;
        ifnesting = 0;
    }
    Result r;
    std::string listing = finish();
    std::stable_sort(diags.begin(), diags.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    r.diags = diags;
    r.ok = std::none_of(diags.begin(), diags.end(), [](const Diagnostic& d) { return !d.warning; });
    if (r.ok) r.listing = listing;
    return r;
}

// COMMON names get the lowest numbers of their kinds, so that a chained
// program finds them in the same places; DEFtype statements before them
// decide their types.
void Compiler::prepass() {
    VT saved[26];
    std::copy(deftype, deftype + 26, saved);
    for (const Line& l : lines) {
        cur = &l;
        for (p = 0; p < l.tokens.size(); ++p) {
            const Token& t = l.tokens[p];
            if (t.type != Tok::keyword) continue;
            if (t.text == "DEFINT" || t.text == "DEFLNG" || t.text == "DEFSNG" || t.text == "DEFDBL" ||
                t.text == "DEFSTR") {
                ++p;
                try {
                    deftypestatement(t.text == "DEFINT" ? VI : t.text == "DEFLNG" ? VL : t.text == "DEFSTR" ? VS : VF);
                } catch (const Failure&) {
                }
                --p;
            } else if (t.text == "COMMON") {
                for (++p; p < l.tokens.size() && l.tokens[p].type == Tok::name; ++p) {
                    const Token& n = l.tokens[p];
                    VT vt = typeofname(n.text, n.suffix, n.col);
                    if (p + 2 < l.tokens.size() && l.tokens[p + 1].text == "(" && l.tokens[p + 2].text == ")") {
                        commonarrays.push_back(key(n.text, vt));
                        p += 2;
                    } else {
                        commons[vt].push_back(key(n.text, vt));
                    }
                    if (p + 1 < l.tokens.size() && l.tokens[p + 1].text == ",") ++p;
                }
            }
        }
    }
    std::copy(saved, saved + 26, deftype);
    warned.clear();
    for (int vt = 0; vt < 4; ++vt)
        for (const std::string& k : commons[vt])
            if (!vars[vt].count(k)) vars[vt][k] = nextvar[vt]++;
    for (const std::string& k : commonarrays) {
        VT vt = k.back() == '%' ? VI : k.back() == '&' ? VL : k.back() == '$' ? VS : VF;
        if (!arrays.count(k)) {
            arrays.emplace(k, Array{int(arrays.size()), -1, true, vt});
            arrayorder.push_back(k);
        }
    }
}

void Compiler::compileline() {
    if (cur->number >= 0) {
        if (!linenumbers.insert(cur->number).second)
            fail(1, "line number " + std::to_string(cur->number) + " used twice");
        place(linelabel(cur->number));
    }
    if (peek().type == Tok::name && !peek().suffix && ispunct(":", 1)) {
        const Token& t = next();
        next();
        if (!namedlabels.insert(t.text).second) fail(t.col, "label " + t.text + " defined twice");
        place("N_" + t.text);
    }
    statements();
    if (peek().type == Tok::rest) {
        const Token& t = next();
        std::string s = t.text;
        std::size_t i = s.find_first_not_of(" \t");
        if (i != std::string::npos && s[i] == '$') metacommand(s.substr(i), t.col);
    }
}

void Compiler::statements() {
    for (;;) {
        while (acceptpunct(":")) {
        }
        if (atend()) return;
        statement();
        if (!atend()) fail("expected the end of the statement" + describe());
    }
}

void Compiler::metacommand(const std::string& text, int col) {
    std::string word;
    std::size_t i = 1;
    while (i < text.size() && std::isalpha(uint8_t(text[i]))) word += char(std::toupper(uint8_t(text[i++])));
    while (i < text.size() && (text[i] == ':' || text[i] == ' ')) ++i;
    std::string rest = text.substr(i);
    if (word == "TITLE") {
        std::size_t a = rest.find('"'), b = rest.rfind('"');
        std::string t = a != std::string::npos && b > a ? rest.substr(a + 1, b - a - 1) : rest;
        while (!t.empty() && t.back() == ' ') t.pop_back();
        if (t.size() > 30) {
            warn(col, "title longer than 30 characters is cut");
            t.resize(30);
        }
        title = t;
        havetitle = true;
    } else if (word == "TEXTAREA") {
        int v[4];
        if (std::sscanf(rest.c_str(), "%d , %d , %d , %d", &v[0], &v[1], &v[2], &v[3]) != 4 &&
            std::sscanf(rest.c_str(), "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]) != 4)
            fail(col, "$TEXTAREA needs four numbers: first column, first row, last column, last row");
        std::string bad = checkarea(v);
        if (!bad.empty() && !exact) fail(col, "$TEXTAREA " + bad);
        std::copy(v, v + 4, area);
        havearea = true;
    } else if (!exactmetacommand(word, rest, col)) {
        warn(col, "unknown metacommand $" + word + " ignored");
    }
}

void Compiler::statement() {
    comparisons = 0;
    const Token& t = peek();
    stmtcol = t.col;
    if (exact && exactstatement()) return;
    if (t.type == Tok::name) return assignment();
    if (t.type == Tok::punct && t.text == "?") {
        next();
        return printstatement(0);
    }
    if (t.type != Tok::keyword) fail("expected a statement" + describe());
    std::string kw = t.text;
    if (kw == "LET") {
        next();
        return assignment();
    }
    if (kw == "ERR" && ispunct("=", 1)) return assignment();
    if (kw == "MID$") return assignment();
    next();
    if (kw == "PRINT") {
        if (acceptpunct("#")) return printstatement(2);
        return printstatement(0);
    }
    if (kw == "LPRINT") return printstatement(1);
    if (kw == "INPUT") return inputstatement(false);
    if (kw == "LINE") {
        if (acceptkw("INPUT")) return inputstatement(true);
        return graphics("LINE");
    }
    if (kw == "IF") return ifstatement();
    if (kw == "ELSEIF" || kw == "ELSE") {
        if (stack.empty() || stack.back().type != Control::ifblock)
            fail(t.col, kw + " without a block IF");
        Control& c = stack.back();
        if (c.next.empty()) fail(t.col, kw + " after ELSE");
        emit("GOTO " + c.exit);
        place(c.next);
        if (kw == "ELSE") {
            c.next.clear();
            return;
        }
        c.next = newlabel();
        std::string cond = condition(expression());
        expectkw("THEN");
        emit("IF " + cond + ", " + c.next);
        return;
    }
    if (kw == "END") return endstatement();
    if (kw == "GOTO") {
        emit("GOTO " + jumptarget());
        return;
    }
    if (kw == "GOSUB") {
        emit("GOSUB " + jumptarget());
        return;
    }
    if (kw == "RETURN") {
        if (!atend()) fail("RETURN to a line is not available; use GOTO after RETURN");
        emit("RETURN");
        return;
    }
    if (kw == "FOR") return forstatement();
    if (kw == "NEXT") return nextstatement();
    if (kw == "WHILE") {
        Control c{Control::whileloop, newlabel(), newlabel(), "", "", cur->lineno, t.col};
        place(c.top);
        emit("IF " + condition(expression()) + ", " + c.exit);
        stack.push_back(c);
        return;
    }
    if (kw == "WEND") {
        if (stack.empty() || stack.back().type != Control::whileloop) fail(t.col, "WEND without WHILE");
        emit("GOTO " + stack.back().top);
        place(stack.back().exit);
        stack.pop_back();
        return;
    }
    if (kw == "DO") return dostatement();
    if (kw == "LOOP") return loopstatement();
    if (kw == "EXIT") {
        Control::Type type;
        if (acceptkw("FOR")) type = Control::forloop;
        else if (acceptkw("DO")) type = Control::doloop;
        else if (acceptkw("WHILE")) type = Control::whileloop;
        else fail("expected FOR, DO or WHILE after EXIT" + describe());
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            if (it->type == type) {
                emit("GOTO " + it->exit);
                return;
            }
        fail(t.col, "EXIT outside such a loop");
    }
    if (kw == "STOP" || kw == "CLS" || kw == "BEEP") {
        emit(kw);
        return;
    }
    if (kw == "SELECT") return selectstatement();
    if (kw == "CASE") return casestatement();
    if (kw == "ON") return onstatement();
    if (kw == "SYSTEM") {
        emit("END");
        return;
    }
    if (kw == "DIM") return dimstatement();
    if (kw == "DATA") {
        const Token& d = next();
        if (d.text.find('\0') != std::string::npos) fail(d.col, "DATA cannot hold a zero byte");
        std::string label = newlabel();
        place(label);
        datas.push_back(DataPoint{cur->number, label});
        emit("DATA " + quote(d.text));
        return;
    }
    if (kw == "READ") {
        do {
            Target tg = target();
            emit("READ " + tg.text);
        } while (acceptpunct(","));
        return;
    }
    if (kw == "RESTORE") {
        int n = -1;
        int col = peek().col;
        if (!atend()) {
            const Token& l = next();
            if (l.type != Tok::number) fail(l.col, "expected a line number after RESTORE");
            n = int(l.value);
        }
        restores.push_back(Restore{code.size(), n, cur->lineno, col});
        emit("RESTORE ?");
        return;
    }
    if (kw == "RANDOMIZE") {
        emit("RANDOMIZE " + (atend() ? std::string("int 0") : numexpr()));
        return;
    }
    if (kw == "SWAP") {
        Target a = target();
        expectpunct(",");
        Target b = target();
        if (a.vt != b.vt) fail(t.col, "type mismatch: SWAP needs two variables of one type");
        Operand h = hidden(std::string("SWAP") + typechar[a.vt], a.vt);
        emit("LET " + a.text + ", " + h.ref);
        emit("LET " + b.text + ", " + a.text);
        emit("LET " + h.ref + ", " + b.text);
        return;
    }
    if (kw == "LOCATE") {
        std::string a[3] = {omitted, omitted, omitted};
        for (int i = 0; i < 3 && !atend(); ++i) {
            if (!ispunct(",")) a[i] = numexpr();
            if (!acceptpunct(",")) break;
        }
        if (!atend()) fail("LOCATE takes a row, a column and the cursor switch");
        emit("LOCATE " + a[0] + ", " + a[1] + ", " + a[2]);
        return;
    }
    if (kw == "COLOR") {
        std::string f = numexpr();
        if (acceptpunct(",")) {
            emit("COLOR " + f + ", " + numexpr());
        } else {
            emit("COLOR " + f);
        }
        return;
    }
    if (kw == "DEF") return defstatement();
    if (kw == "DEFINT") return deftypestatement(VI);
    if (kw == "DEFLNG") return deftypestatement(VL);
    if (kw == "DEFSNG") return deftypestatement(VF);
    if (kw == "DEFDBL") {
        warn(t.col, "double precision is not available: DEFDBL gives single precision");
        return deftypestatement(VF);
    }
    if (kw == "DEFSTR") return deftypestatement(VS);
    if (kw == "REM") return;
    if (kw == "COMMON") {
        while (!atend()) next();
        return;
    }
    if (kw == "CHAIN") {
        emit("CHAIN " + strexpr());
        if (acceptpunct(",")) fail("CHAIN takes only the program's file name");
        return;
    }
    if (kw == "KILL" || kw == "MKDIR" || kw == "RMDIR") {
        emit(kw + " " + strexpr());
        return;
    }
    if (kw == "OPEN") return openstatement();
    if (kw == "CLOSE") {
        if (atend()) {
            emit("CLOSE int 0");
            return;
        }
        do {
            acceptpunct("#");
            emit("CLOSE " + numexpr());
        } while (acceptpunct(","));
        return;
    }
    if (kw == "WRITE") {
        if (!acceptpunct("#")) fail(t.col, "WRITE to the screen is not available; use PRINT");
        std::string f = filenumber();
        expectpunct(",");
        std::vector<std::string> items;
        do items.push_back(argument(expression()));
        while (acceptpunct(","));
        for (std::size_t i = 0; i < items.size(); ++i) {
            emit("FILE " + f);
            emit((i + 1 < items.size() ? "FWRITECOMMA " : "FWRITE ") + items[i]);
        }
        return;
    }
    if (kw == "PSET" || kw == "PRESET" || kw == "CIRCLE" || kw == "PAINT") return graphics(kw);
    if (kw == "GET" || kw == "PUT") {
        if (ispunct("(") || iskw("STEP")) return graphics(kw + "G");
        return record(kw);
    }
    if (kw == "SCREEN") {
        std::string m = numexpr();
        std::vector<std::string> o = optionals(1);
        emit("SCREEN " + m + ", " + (o.empty() ? std::string(omitted) : o[0]) + ", " + omitted + ", " + omitted);
        return;
    }
    if (kw == "PALETTE") {
        std::string a = numexpr();
        expectpunct(",");
        emit("PALETTE " + a + ", " + numexpr());
        return;
    }
    if (kw == "FIELD") {
        acceptpunct("#");
        std::string f = numexpr();
        bool firstclause = true;
        while (acceptpunct(",")) {
            std::string w = numexpr();
            expectkw("AS");
            Target t = target();
            if (t.vt != VS) fail("FIELD needs string variables");
            if (firstclause) emit("FILE " + f);
            emit(std::string(firstclause ? "FIELD " : "FIELDNEXT ") + w + ", " + t.text);
            firstclause = false;
        }
        if (firstclause) fail("FIELD needs at least one width AS variable");
        return;
    }
    if (kw == "LSET") {
        Target t = target();
        if (t.vt != VS) fail("LSET needs a string variable");
        expectpunct("=");
        emit("FLET " + strexpr() + ", " + t.text);
        return;
    }
    return extension(kw, t.col);
}

void Compiler::assignment() {
    if (iskw("MID$")) {
        int col = next().col;
        expectpunct("(");
        if (peek().type != Tok::name) fail("MID$ needs a string variable" + describe());
        EP te = parseatom();
        Block b;
        Operand t = gen(te, b);
        if (t.vt != VS) fail(col, "MID$ needs a string variable");
        expectpunct(",");
        EP se = expression();
        Operand s = gen(se, b);
        numeric(s, se->col);
        Operand n{omitted, VI, isa::kintconst};
        if (acceptpunct(",")) {
            EP ne = expression();
            n = gen(ne, b);
            numeric(n, ne->col);
        }
        expectpunct(")");
        expectpunct("=");
        std::string src = strexpr();
        emit("LET " + src + ", " + argtext(b, Operand{"fn MID$ (" + t.ref + ", " + s.ref + ", " + n.ref + ")", VS, isa::kfunction}));
        return;
    }
    Target tg = target();
    expectpunct("=");
    EP e = expression();
    Block b;
    Operand r = gen(e, b);
    if ((r.vt == VS) != (tg.vt == VS)) fail(e->col, "type mismatch in the assignment");
    if ((tg.vt == VI || tg.vt == VL) && !iswhole(r)) r = rounded(b, r);
    std::string src = argtext(b, r);
    emit("LET " + src + ", " + tg.text);
}

std::string Compiler::filenumber() { return numexpr(); }

// PRINT, LPRINT and PRINT #: one statement per item, each carrying the
// separator that follows it.
void Compiler::printstatement(int kind) {
    std::string file;
    if (kind == 2) {
        file = filenumber();
        expectpunct(",");
    }
    std::vector<std::string> out;
    auto put = [&](const std::string& s) {
        if (kind == 2) out.push_back("FILE " + file);
        out.push_back(s);
    };
    if (acceptkw("USING")) {
        if (kind == 2) fail("PRINT # USING is not available");
        EP fe = expression();
        std::string fmt = strarg(fe);
        expectpunct(";");
        // The fields of a literal format, in order: true for a field with a
        // decimal point. The runtime cuts the fraction off a number in a
        // field without one; classic BASIC rounds it, so such a number is
        // rounded here first.
        std::vector<bool> fields;
        if (fe->k == Expr::str) {
            const std::string& f = fe->text;
            for (std::size_t i = 0; i < f.size();) {
                if (f[i] != '#') {
                    ++i;
                    continue;
                }
                bool point = false;
                for (; i < f.size() && (f[i] == '#' || f[i] == '.' || f[i] == ','); ++i) point = point || f[i] == '.';
                fields.push_back(point);
            }
        }
        std::vector<std::string> items;
        bool trailing = false;
        while (!atend()) {
            Block b;
            Operand r = gen(expression(), b);
            if (r.vt != VS && items.size() < fields.size() && !fields[items.size()] && !iswhole(r)) r = rounded(b, r);
            items.push_back(argtext(b, r));
            trailing = false;
            if (acceptpunct(";") || acceptpunct(",")) trailing = true;
            else if (!atend()) fail("expected ';' or ','" + describe());
        }
        out.push_back("USING " + fmt);
        for (std::size_t i = 0; i < items.size(); ++i)
            out.push_back((i + 1 == items.size() && !trailing ? "USINGEND " : "USINGITEM ") + items[i]);
        if (items.empty()) out.push_back("PRINT lit \"\"");
    } else {
        bool any = false, open = false;  // open: the last item has no separator yet
        std::string last;
        while (!atend()) {
            if (ispunct(";")) {
                next();
                if (open) put(std::string(semi[kind]) + " " + last);
                open = false;
                any = true;
                continue;
            }
            if (ispunct(",")) {
                next();
                put(std::string(comma[kind]) + " " + (open ? last : "lit \"\""));
                open = false;
                any = true;
                continue;
            }
            if (open) put(std::string(semi[kind]) + " " + last);
            if ((iskw("TAB") || iskw("SPC")) && ispunct("(", 1)) {
                bool tab = next().text == "TAB";
                expectpunct("(");
                std::string n = numexpr();
                expectpunct(")");
                if (kind == 2 && tab) fail("TAB is not available in PRINT #");
                last = tab ? "fn TAB (" + n + ")" : "fn SPACE$ (" + n + ")";
                if (n[0] == '{') {
                    std::size_t close = n.find(" } ");
                    last = n.substr(0, close + 3) + (tab ? "fn TAB (" : "fn SPACE$ (") + n.substr(close + 3) + ")";
                }
            } else {
                last = argument(expression());
            }
            open = true;
            any = true;
        }
        if (open) put(std::string(plain[kind]) + " " + last);
        else if (!any) put(std::string(plain[kind]) + " lit \"\"");
    }
    if (kind == 1) emit("PRINTERON");
    for (const std::string& s : out) emit(s);
    if (kind == 1) emit("PRINTEROFF");
}

void Compiler::inputstatement(bool line) {
    if (acceptpunct("#")) {
        std::string f = filenumber();
        expectpunct(",");
        do {
            Target tg = target();
            if (line && tg.vt != VS) fail("LINE INPUT # needs a string variable");
            emit("FILE " + f);
            emit(std::string(line ? "FLINEINPUT " : "FINPUT ") + tg.text);
        } while (!line && acceptpunct(","));
        return;
    }
    bool stay = acceptpunct(";");
    std::string prompt = line ? "" : "? ";
    if (peek().type == Tok::string) {
        std::string text = next().text;
        if (acceptpunct(";")) prompt = line ? text : text + "? ";
        else if (acceptpunct(",")) prompt = text;
        else fail("expected ';' or ',' after the prompt" + describe());
    }
    std::vector<Target> targets;
    do {
        targets.push_back(target());
        if (line && targets.back().vt != VS) fail("LINE INPUT needs a string variable");
    } while (!line && acceptpunct(","));
    if (!prompt.empty()) emit("PRINTSEMI lit " + quote(prompt));
    for (std::size_t i = 0; i < targets.size(); ++i)
        emit((i + 1 < targets.size() || stay ? "INPUTSEMI " : "INPUT ") + targets[i].text);
}

void Compiler::ifstatement() {
    int col = peek().col;
    // A one-line IF compiles its statements inside this call.
    if (++ifnesting > maxifnesting) fail(col, "IF statements nested too deeply (more than " + std::to_string(maxifnesting) + ")");
    EP e = expression();
    bool block = false;
    std::string elselabel = newlabel();
    if (acceptkw("THEN")) {
        if (peek().type == Tok::end || peek().type == Tok::rest) block = true;
    } else if (!iskw("GOTO")) {
        fail("expected THEN or GOTO" + describe());
    }
    emit("IF " + condition(e) + ", " + elselabel);
    if (block) {
        Control c{Control::ifblock, "", newlabel(), elselabel, "", cur->lineno, col};
        stack.push_back(c);
        --ifnesting;
        return;
    }
    bool wasinline = inlineif;
    inlineif = true;
    auto branch = [&]() {
        if (peek().type == Tok::number) {
            emit("GOTO " + jumptarget());
        } else if (acceptkw("GOTO")) {
            emit("GOTO " + jumptarget());
        } else {
            statement();
        }
        for (;;) {
            if (!acceptpunct(":")) break;
            if (atend()) break;
            statement();
        }
    };
    branch();
    if (acceptkw("ELSE")) {
        std::string endlabel = newlabel();
        emit("GOTO " + endlabel);
        place(elselabel);
        branch();
        place(endlabel);
    } else {
        place(elselabel);
    }
    inlineif = wasinline;
    --ifnesting;
}

void Compiler::forstatement() {
    int col = peek().col;
    const Token& v = peek();
    if (v.type != Tok::name || ispunct("(", 1)) fail("FOR needs a simple numeric variable" + describe());
    Target tg = target();
    if (tg.vt == VS) fail(col, "FOR needs a numeric variable");
    expectpunct("=");
    std::string start = numexpr();
    expectkw("TO");
    std::string limit = numexpr();
    std::string step = "int 1";
    if (acceptkw("STEP")) step = numexpr();
    Control c{Control::forloop, "", newlabel(), "", tg.key, cur->lineno, col};
    emit("FOR " + start + ", " + limit + ", " + step + ", " + tg.text + ", " + c.exit);
    stack.push_back(c);
}

void Compiler::nextstatement() {
    auto close = [&](int col, const std::string& k) {
        if (stack.empty() || stack.back().type != Control::forloop) fail(col, "NEXT without FOR");
        if (!k.empty() && stack.back().var != k) fail(col, "NEXT " + k.substr(0, k.size() - 1) + " does not match its FOR");
        emit("NEXT");
        place(stack.back().exit);
        stack.pop_back();
    };
    if (atend()) return close(peek().col, "");
    do {
        const Token& v = peek();
        if (v.type != Tok::name) fail("expected a variable after NEXT" + describe());
        next();
        close(v.col, key(v.text, typeofname(v.text, v.suffix, v.col)));
    } while (acceptpunct(","));
}

void Compiler::dostatement() {
    Control c{Control::doloop, newlabel(), newlabel(), "", "", cur->lineno, peek().col};
    place(c.top);
    if (acceptkw("WHILE")) emit("IF " + condition(expression()) + ", " + c.exit);
    else if (acceptkw("UNTIL")) emit("IF " + condition(expression(), true) + ", " + c.exit);
    stack.push_back(c);
}

void Compiler::loopstatement() {
    if (stack.empty() || stack.back().type != Control::doloop) fail("LOOP without DO");
    Control c = stack.back();
    stack.pop_back();
    // IF goes on when its condition is true and jumps otherwise.
    if (acceptkw("WHILE")) emit("IF " + condition(expression(), true) + ", " + c.top);
    else if (acceptkw("UNTIL")) emit("IF " + condition(expression()) + ", " + c.top);
    else emit("GOTO " + c.top);
    place(c.exit);
}

void Compiler::selectstatement() {
    expectkw("CASE");
    EP e = expression();
    Operand r;
    std::string value = argument(e, &r);
    int depth = 0;
    for (const Control& c : stack)
        if (c.type == Control::select) ++depth;
    Control c{Control::select, "", newlabel(), "", "", cur->lineno, e->col};
    c.selector = hidden("SELECT" + std::to_string(depth) + typechar[r.vt], r.vt);
    emit("LET " + value + ", " + c.selector.ref);
    stack.push_back(c);
}

void Compiler::casestatement() {
    if (stack.empty() || stack.back().type != Control::select) fail(stmtcol, "CASE without SELECT CASE");
    Control& c = stack.back();
    if (c.sawcase) {
        if (c.next.empty()) fail(stmtcol, "CASE after CASE ELSE");
        emit("GOTO " + c.exit);
        place(c.next);
    }
    c.sawcase = true;
    if (acceptkw("ELSE")) {
        c.next.clear();
        return;
    }
    c.next = newlabel();
    // The hidden variable holding the value stands in for it in each test.
    EP any;
    do {
        int col = peek().col;
        EP test;
        auto selector = [&]() {
            EP v = node(Expr::func, col);
            v->name = "\x01SEL";
            return v;
        };
        if (isname("IS")) {
            next();
            const Token& op = next();
            if (op.type != Tok::punct ||
                !(op.text == "=" || op.text == "<" || op.text == ">" || op.text == "<=" || op.text == ">=" ||
                  op.text == "<>"))
                fail(op.col, "expected a relation after IS");
            test = binary(op.text, selector(), expression(), col);
        } else {
            EP a = expression();
            if (acceptkw("TO")) {
                EP b = expression();
                test = binary("AND", binary(">=", selector(), a, col), binary("<=", selector(), b, col), col);
            } else {
                test = binary("=", selector(), a, col);
            }
        }
        any = any ? binary("OR", any, test, col) : test;
    } while (acceptpunct(","));
    emit("IF " + condition(any) + ", " + c.next);
}

void Compiler::endstatement() {
    int col = peek().col;
    auto close = [&](Control::Type type, const char* what) {
        if (stack.empty() || stack.back().type != type) fail(col, std::string("END ") + what + " without " + what);
        Control c = stack.back();
        stack.pop_back();
        if (!c.next.empty()) place(c.next);
        place(c.exit);
    };
    if (acceptkw("IF")) return close(Control::ifblock, "IF");
    if (acceptkw("SELECT")) return close(Control::select, "SELECT");
    emit("END");
}

void Compiler::onstatement() {
    if (acceptkw("ERROR")) {
        if (acceptkw("RESUME")) {
            expectkw("NEXT");
            emit("TRAPLEVEL int 5");
            return;
        }
        expectkw("GOTO");
        const Token& t = peek();
        if (t.type == Tok::number && t.value == 0) {
            next();
            emit("TRAPLEVEL int 7");
            return;
        }
        fail(t.col, "ON ERROR GOTO a line is not available: a trapped error goes on with the next statement; "
                    "use ON ERROR RESUME NEXT and test ERR");
    }
    if (isname("PAINT") || iskw("PAINT")) {
        next();
        expectkw("GOSUB");
        emit("ONPAINT " + jumptarget());
        return;
    }
    EP e = expression();
    Block b;
    Operand r = gen(e, b);
    numeric(r, e->col);
    if (!isintkind(r)) r = Operand{"fn INT (" + ftemp(b, "+", false, r, Operand{"single 0.5", VF, isa::ksingleconst}).ref + ")", VF, isa::kfunction};
    Operand h = hidden("ON", VI);
    bool gosub;
    if (acceptkw("GOTO")) gosub = false;
    else if (acceptkw("GOSUB")) gosub = true;
    else fail("expected GOTO or GOSUB" + describe());
    emit("LET " + argtext(b, r) + ", " + h.ref);
    std::string after = newlabel();
    int i = 1;
    do {
        std::string target = jumptarget();
        std::string skip = newlabel();
        emit("IF { = int t0 " + h.ref + ", int " + std::to_string(i++) + " } itemp 0, " + skip);
        emit((gosub ? "GOSUB " : "GOTO ") + target);
        if (gosub) emit("GOTO " + after);
        place(skip);
    } while (acceptpunct(","));
    place(after);
}

void Compiler::dimstatement() {
    do {
        const Token& n = peek();
        if (n.type != Tok::name) fail("expected an array name" + describe());
        next();
        VT vt = typeofname(n.text, n.suffix, n.col);
        std::string k = key(n.text, vt);
        if (!ispunct("(")) fail("DIM needs the array's bounds in parentheses" + describe());
        std::vector<EP> bounds = arglist();
        if (bounds.empty()) fail(n.col, "DIM needs at least one bound");
        Array& a = array(k, vt, int(bounds.size()), n.col);
        a.dimmed = true;
        std::string s = "DIM " + std::string(arrword[vt]) + " " + std::to_string(a.number) + " (";
        for (std::size_t i = 0; i < bounds.size(); ++i) s += (i ? ", " : "") + numarg(bounds[i]);
        emit(s + ")");
    } while (acceptpunct(","));
}

void Compiler::defstatement() {
    if (!acceptkw("FN")) fail("expected FN after DEF" + describe());
    const Token& n = peek();
    if (n.type != Tok::name) fail("expected a function name after DEF FN");
    next();
    VT vt = typeofname(n.text, n.suffix, n.col);
    Function f;
    f.line = cur->lineno;
    if (acceptpunct("(")) {
        do {
            const Token& a = peek();
            if (a.type != Tok::name) fail("expected a parameter name" + describe());
            next();
            f.params.push_back(key(a.text, typeofname(a.text, a.suffix, a.col)));
        } while (acceptpunct(","));
        expectpunct(")");
    }
    expectpunct("=");
    f.body = expression();
    fns["FN" + key(n.text, vt)] = f;
}

void Compiler::deftypestatement(VT vt) {
    do {
        const Token& a = peek();
        if (a.type != Tok::name || a.text.size() != 1 || a.suffix) fail("expected a letter" + describe());
        next();
        char from = a.text[0], to = from;
        if (acceptpunct("-")) {
            const Token& b = peek();
            if (b.type != Tok::name || b.text.size() != 1 || b.suffix) fail("expected a letter" + describe());
            next();
            to = b.text[0];
        }
        if (to < from) fail(a.col, "letter range runs backwards");
        for (char c = from; c <= to; ++c) deftype[c - 'A'] = vt;
    } while (acceptpunct(","));
}

// OPEN "name" FOR mode AS #n [LEN = l], and OPEN "mode", #n, "name" [, l].
void Compiler::openstatement() {
    // Modes as the file statements number them.
    auto modebyte = [&](const std::string& m, int col) {
        if (m == "O" || m == "OUTPUT") return 3;
        if (m == "I" || m == "INPUT") return 2;
        if (m == "A" || m == "APPEND") return 5;
        if (m == "R" || m == "RANDOM") return 1;
        if (m == "B" || m == "BINARY") return 4;
        fail(col, "unknown file mode " + m);
    };
    EP first = expression();
    std::string name, number, length;
    int mode, access = 0;
    auto forms = [&]() {
        if (acceptkw("ACCESS")) {
            if (!acceptkw("READ")) fail("only ACCESS READ is available" + describe());
            access = 1;
        }
        expectkw("AS");
        acceptpunct("#");
        number = numexpr();
        if (acceptkw("LEN")) {
            expectpunct("=");
            length = numexpr();
        }
    };
    if (acceptkw("FOR")) {
        const Token& m = next();
        mode = modebyte(m.text, m.col);
        name = strarg(first);
        forms();
    } else if (first->k == Expr::str && ispunct(",")) {
        std::string m = first->text;
        for (char& ch : m) ch = char(std::toupper(uint8_t(ch)));
        mode = modebyte(m, first->col);
        expectpunct(",");
        acceptpunct("#");
        number = numexpr();
        expectpunct(",");
        name = strexpr();
        if (acceptpunct(",")) length = numexpr();
    } else {
        name = strarg(first);
        mode = 1;
        forms();
    }
    // Random files have records of 128 bytes unless told otherwise.
    if (length.empty()) length = mode == 1 ? "int 128" : "int 0";
    emit("OPEN " + name + ", " + number + ", " + length + ", " + std::to_string(mode) + ", " + std::to_string(access) +
         ", 0");
}

// A point of the graphics statements: [STEP] (x, y). Gives the STEP flag.
int Compiler::point(std::string& x, std::string& y) {
    int step = acceptkw("STEP") ? 1 : 0;
    expectpunct("(");
    x = numexpr();
    expectpunct(",");
    y = numexpr();
    expectpunct(")");
    return step;
}

// [STEP] (x1, y1) - [STEP] (x2, y2) as the operands STEP flag, x1, y1, STEP
// flag, x2, y2; the first point may be left out where LINE allows it.
std::string Compiler::twopoints(bool firstoptional) {
    std::string x1 = omitted, y1 = omitted, x2, y2;
    int s1 = 0;
    if (!firstoptional || !ispunct("-")) s1 = point(x1, y1);
    expectpunct("-");
    int s2 = point(x2, y2);
    return std::to_string(s1) + ", " + x1 + ", " + y1 + ", " + std::to_string(s2) + ", " + x2 + ", " + y2;
}

// Arguments after a comma that may each be left out; gives how many commas
// were read (the list ends at the statement's end).
std::vector<std::string> Compiler::optionals(std::size_t most) {
    std::vector<std::string> out;
    while (out.size() < most && acceptpunct(",")) {
        if (ispunct(",") || atend()) out.push_back(omitted);
        else out.push_back(numexpr());
    }
    return out;
}

void Compiler::graphics(const std::string& kw) {
    auto arg = [](const std::vector<std::string>& v, std::size_t i, const char* none = omitted) {
        return i < v.size() && v[i] != omitted ? v[i] : std::string(none);
    };
    if (kw == "PSET" || kw == "PRESET") {
        std::string x, y;
        if (point(x, y)) fail(stmtcol, kw + " STEP is not available");
        std::vector<std::string> o = optionals(1);
        emit(kw + " 0, " + x + ", " + y + ", " + arg(o, 0));
        return;
    }
    if (kw == "LINE") {
        std::string corners = twopoints(true);
        std::string colour = omitted, style = omitted;
        int box = 0;
        if (acceptpunct(",")) {
            if (!ispunct(",") && !atend()) colour = numexpr();
            if (acceptpunct(",")) {
                const Token& b = peek();
                if (b.type == Tok::name && (b.text == "B" || b.text == "BF") && !b.suffix) {
                    next();
                    box = b.text == "B" ? 1 : 2;
                } else if (!ispunct(",") && !atend()) {
                    fail("expected B or BF" + describe());
                }
                if (acceptpunct(",")) style = numexpr();
            }
        }
        emit("LINE " + corners + ", " + colour + ", " + std::to_string(box) + ", " + style);
        return;
    }
    if (kw == "CIRCLE") {
        std::string x, y;
        int s = point(x, y);
        expectpunct(",");
        std::string r = numexpr();
        std::vector<std::string> o = optionals(4);
        emit("CIRCLE " + std::to_string(s) + ", " + x + ", " + y + ", " + r + ", " + arg(o, 0) + ", " + arg(o, 1) + ", " +
             arg(o, 2) + ", " + arg(o, 3));
        return;
    }
    if (kw == "PAINT") {
        std::string x, y;
        if (point(x, y)) fail(stmtcol, "PAINT STEP is not available");
        std::vector<std::string> o = optionals(3);
        emit("PAINT 0, " + x + ", " + y + ", " + arg(o, 0) + ", " + arg(o, 1) + ", " + arg(o, 2));
        return;
    }
    // GET and PUT of images: the array element where the image record starts.
    auto element = [&]() {
        const Token& n = peek();
        if (n.type != Tok::name) fail("expected an array" + describe());
        if (ispunct("(", 1)) {
            Target t = target();
            if (t.simple || (t.vt != VI && t.vt != VF)) fail(n.col, "GET and PUT need an integer or single array");
            return t.text;
        }
        next();
        VT vt = typeofname(n.text, n.suffix, n.col);
        if (vt != VI && vt != VF) fail(n.col, "GET and PUT need an integer or single array");
        auto it = arrays.find(key(n.text, vt));
        if (it == arrays.end() || it->second.dims <= 0) fail(n.col, "the array " + n.text + " needs its DIM first");
        std::string ref = std::string(arrword[vt]) + " " + std::to_string(it->second.number) + " (";
        for (int i = 0; i < it->second.dims; ++i) ref += i ? ", int 0" : "int 0";
        return ref + ")";
    };
    if (kw == "GETG") {
        std::string corners = twopoints(false);
        expectpunct(",");
        emit("GETG " + corners + ", " + element());
        return;
    }
    if (kw == "PUTG") {
        std::string x, y;
        int s = point(x, y);
        expectpunct(",");
        std::string e = element();
        int action = 4;
        if (acceptpunct(",")) {
            const Token& a = next();
            if (a.text == "PSET") action = 0;
            else if (a.text == "PRESET") action = 1;
            else if (a.text == "AND") action = 2;
            else if (a.text == "OR") action = 3;
            else if (a.text == "XOR") action = 4;
            else fail(a.col, "expected PSET, PRESET, AND, OR or XOR");
        }
        emit("PUTG " + std::to_string(s) + ", " + x + ", " + y + ", " + e + ", " + std::to_string(action));
        return;
    }
}

// GET and PUT of records: #n [, record [, variable or string]].
void Compiler::record(const std::string& kw) {
    acceptpunct("#");
    std::string f = numexpr();
    if (!acceptpunct(",")) {
        emit(kw + " " + f);
        return;
    }
    std::string r = numexpr();
    if (!acceptpunct(",")) {
        emit(kw + " " + f + ", " + r);
        return;
    }
    if (kw == "GET") {
        Target t = target();
        if (t.vt != VS) fail("GET needs a string variable");
        emit("GET " + f + ", " + r + ", " + t.text);
    } else {
        emit("PUT " + f + ", " + r + ", " + strexpr());
    }
}


// The window statements, each in a classic-looking form.
void Compiler::extension(const std::string& kw, int col) {
    auto list = [&](std::size_t lo, std::size_t hi, const char* what) {
        std::vector<EP> v;
        if (!atend()) {
            do v.push_back(expression());
            while (acceptpunct(","));
        }
        if (v.size() < lo || v.size() > hi)
            fail(col, kw + " takes " + std::to_string(lo) + (hi != lo ? " to " + std::to_string(hi) : "") + " " + what);
        return v;
    };
    if (kw == "BUTTON") {
        if (iskw("REMOVE") || iskw("CHECK") || iskw("UNCHECK")) {
            const std::string w = next().text;
            const char* which = w == "REMOVE" ? "REMOVEBUTTON" : w == "CHECK" ? "CHECKBUTTON" : "UNCHECKBUTTON";
            emit(std::string(which) + " " + numexpr());
            return;
        }
        // BUTTON code, label, type, x, y, width, height [, fore, back]
        std::vector<EP> v = list(7, 9, "values: code, label, type, x, y, width, height [, foreground, background]");
        std::string a = strarg(v[1]) + ", " + numarg(v[0]) + ", int 0, " + numarg(v[2]) + ", int 0";
        for (std::size_t i = 3; i < 7; ++i) a += ", " + numarg(v[i]);
        a += ", " + (v.size() > 7 ? numarg(v[7]) : std::string("int 0"));
        a += ", " + (v.size() > 8 ? numarg(v[8]) : std::string("int 0"));
        emit("BUTTON " + a);
        return;
    }
    if (kw == "MENU") {
        if (acceptkw("ITEM")) {
            std::vector<EP> v = list(3, 3, "values: menu, text, code");
            emit("SUBMENU " + numarg(v[0]) + ", " + strarg(v[1]) + ", " + numarg(v[2]));
            return;
        }
        if (acceptkw("GRAY") || acceptkw("ENABLE")) {
            bool gray = cur->tokens[p - 1].text == "GRAY";
            emit(std::string(gray ? "MENUGRAY " : "MENUENABLE ") + numexpr());
            return;
        }
        std::vector<EP> v = list(1, 6, "titles");
        std::string a;
        for (std::size_t i = 0; i < 6; ++i) a += (i ? ", " : "") + (i < v.size() ? strarg(v[i]) : "lit \"\"");
        emit("MENU " + a);
        return;
    }
    if (kw == "MOUSE") {
        if (!acceptkw("ON")) fail("expected MOUSE ON" + describe());
        emit("LET fn MOUSEON, " + hidden("MOUSE", VF).ref);
        return;
    }
    if (kw == "POSITION") {
        std::string a[5] = {omitted, omitted, omitted, omitted, omitted};
        for (int i = 0; i < 5 && !atend(); ++i) {
            if (!ispunct(",")) a[i] = numexpr();
            if (!acceptpunct(",")) break;
        }
        if (!atend()) fail("POSITION takes x, y, width, height and flags");
        emit("POSITION " + a[0] + ", " + a[1] + ", " + a[2] + ", " + a[3] + ", " + a[4]);
        return;
    }
    if (kw == "CREATEFONT") {
        // CREATEFONT n, face, height [, width [, weight [, italic [, underline
        // [, strikeout [, escapement [, charset]]]]]]]
        std::vector<EP> v = list(3, 10, "values: number, face, height [, width, weight, italic, underline, strikeout, "
                                        "escapement, charset]");
        auto n = [&](std::size_t i, const char* none) { return i < v.size() ? numarg(v[i]) : std::string(none); };
        std::string esc = n(8, "int 0");
        emit("CREATEFONT " + n(0, "") + ", " + n(2, "") + ", " + n(3, "int 0") + ", " + esc + ", " + esc + ", " +
             n(4, "int 400") + ", " + n(5, "int 0") + ", " + n(6, "int 0") + ", " + n(7, "int 0") + ", " +
             n(9, "int 0") + ", int 0, int 0, int 0, int 0, " + strarg(v[1]));
        return;
    }
    if (kw == "SELECTFONT") {
        emit("SELECTFONT " + numexpr());
        return;
    }
    if (kw == "SETCOM") {
        acceptpunct("#");
        std::string f = numexpr();
        expectpunct(",");
        emit("SETCOM " + f + ", " + strexpr());
        return;
    }
    if (kw == "SCROLLAREA") {
        std::string a[4] = {omitted, omitted, omitted, omitted};
        for (int i = 0; i < 4 && !atend(); ++i) {
            if (!ispunct(",")) a[i] = numexpr();
            if (!acceptpunct(",")) break;
        }
        if (!atend()) fail("SCROLLAREA takes first column, first row, last column, last row");
        emit("SCROLLAREA " + a[0] + ", " + a[1] + ", " + a[2] + ", " + a[3]);
        return;
    }
    if (kw == "VIEW" && acceptkw("PRINT")) {
        std::string top = omitted, bottom = omitted;
        if (!atend()) {
            top = numexpr();
            expectkw("TO");
            bottom = numexpr();
        }
        emit("SCROLLAREA " + std::string(omitted) + ", " + top + ", " + omitted + ", " + bottom);
        return;
    }
    static const std::set<std::string> unsupported = {
        "POKE", "SOUND", "PLAY", "DRAW", "WIDTH", "KEY", "VIEW", "WINDOW", "SHELL", "TRON", "TROFF",
        "OPTION", "ERASE", "CLEAR", "RUN", "RSET", "ERROR", "RESUME",
    };
    // Classic programs often start by hiding the function-key line and
    // setting 80 columns, which this runtime's screen already is.
    if (kw == "KEY" && (iskw("ON") || isname("OFF"))) {
        next();
        warn(col, "KEY ON and KEY OFF have no effect: there is no function-key line");
        return;
    }
    if (kw == "WIDTH" && peek().type == Tok::number && peek().value == 80) {
        std::size_t at = p;
        next();
        if (atend()) return;
        p = at;
    }
    if (unsupported.count(kw)) fail(col, "the statement " + kw + " is not available in this runtime");
    fail(col, "expected a statement, found " + kw);
}

// --- the exact dialect ---------------------------------------------------------
// '$DIALECT: EXACT (kvdis --basic writes it first): every construct compiles
// to exactly the byte-code it names, with none of the classic adaptations:
// an operation is one instruction whose mode follows its operands (integer
// when both are of integer kinds, so 7 / 2 divides as integers); CINT(a op b)
// and CSNG(a op b) set the mode of that one operation; string relations are
// the runtime's (shorter strings first); IF is true only for -1; stores
// truncate; PRINT alone and INPUT print nothing of their own; arrays get no
// automatic DIM. Variables and arrays are named by kind and number (I3%,
// N2&, X1!, S0$), and a few forms give operands no classic statement has.

// The number in a name of one letter and digits (I3%, X12!), -1 for others.
int Compiler::exactnumber(const std::string& key) const {
    if (key.size() < 3 || !std::isalpha(uint8_t(key[0]))) return -1;
    long n = 0;
    for (std::size_t i = 1; i + 1 < key.size(); ++i) {
        if (!std::isdigit(uint8_t(key[i]))) return -1;
        n = n * 10 + (key[i] - '0');
        if (n > 65535) return -1;
    }
    return int(n);
}

Compiler::Array& Compiler::exactarray(const std::string& k, VT vt, int dims, int col) {
    int n = exactnumber(k);
    if (n < 0) fail(col, "in the exact dialect arrays are named by kind and number (I1%, N1&, X1!, S1$)");
    auto it = arrays.find(k);
    if (it == arrays.end()) {
        it = arrays.emplace(k, Array{n, dims, false, vt}).first;
        arrayorder.push_back(k);
    } else if (it->second.dims == -1) {
        it->second.dims = dims;
    }
    it->second.number = n;
    return it->second;
}

// One operation as one instruction; forced 1 or 0 sets integer or floating mode.
Operand Compiler::exactop(const EP& e, Block& b, int forced) {
    std::string op = e->name;
    Operand x, y;
    if (e->k == Expr::unop) {  // -x is 0 - x
        x = intconst(0);
        y = gen(e->args[0], b);
        numeric(y, e->args[0]->col);
    } else {
        if (op == "MOD" || op == "XOR" || op == "EQV" || op == "IMP") {
            if (forced >= 0) fail(e->col, op + " is more than one operation: CINT and CSNG cannot set its mode");
            return binop(e, b);
        }
        x = gen(e->args[0], b);
        y = gen(e->args[1], b);
    }
    bool relation = op == "=" || op == "<" || op == ">" || op == "<=" || op == ">=" || op == "<>";
    if (x.vt == VS || y.vt == VS) {
        if (x.vt != VS || y.vt != VS) fail(e->col, "type mismatch: a string and a number in one operation");
        if (forced >= 0) fail(e->col, "CINT and CSNG take an operation on numbers");
        if (op == "+") return instr(b, "+", false, x, y, "stemp", VS, 33);
        if (relation) return itemp(b, op, false, x, y);
        fail(e->col, "type mismatch: " + op + " does not work on strings");
    }
    bool intmode = forced >= 0 ? forced == 1 : isintkind(x) && isintkind(y);
    int w = isa::resultkinds(uint8_t(isa::operatorcode(op)), intmode, uint8_t(x.kind), uint8_t(y.kind), false);
    // An integer-mode power writes both temporaries: CINT reads the integer one.
    bool integer = intmode && op == "^" ? forced == 1 : (w & isa::writesint) != 0;
    return integer ? itemp(b, op, intmode, x, y) : ftemp(b, op, intmode, x, y);
}

Operand Compiler::exactfunction(const EP& e, Block& b) {
    const std::string& n = e->name;
    if (e->args.size() != 1) fail(e->col, n + " takes 1 argument");
    if (n == "TAB") {
        Operand a = gen(e->args[0], b);
        numeric(a, e->args[0]->col);
        return Operand{"fn TAB (" + a.ref + ")", VS, 253};
    }
    const EP& x = e->args[0];
    if (!(x->k == Expr::binop || (x->k == Expr::unop && x->name == "-")))
        fail(e->col, "in the exact dialect " + n + " takes one operation, as in " + n + "(A% - 1), and sets its mode");
    return exactop(x, b, n == "CINT" ? 1 : 0);
}

bool Compiler::exactmetacommand(const std::string& word, const std::string& rest, int col) {
    if (word == "DIALECT") {
        std::string d;
        for (char c : rest)
            if (std::isalpha(uint8_t(c))) d += char(std::toupper(uint8_t(c)));
        if (d == "EXACT") exact = true;
        else if (d == "CLASSIC") exact = false;
        else fail(col, "unknown dialect '" + rest + "' (EXACT or CLASSIC)");
        return true;
    }
    auto numbers = [&](int* v, int count, const char* what) {
        std::string t = rest;
        for (char& c : t)
            if (c == ',') c = ' ';
        const char* q = t.c_str();
        for (int i = 0; i < count; ++i) {
            char* end = nullptr;
            long x = std::strtol(q, &end, 10);
            if (end == q || x < 0 || x > 65535) fail(col, std::string("$") + word + " needs " + what);
            v[i] = int(x);
            q = end;
        }
        while (*q == ' ') ++q;
        if (*q) fail(col, std::string("$") + word + " needs " + what);
    };
    if (word == "CELLSIZE") {
        numbers(cell, 2, "two numbers: the character cell's width and height in pixels");
        havecell = true;
        return true;
    }
    if (word == "VARIABLES") {
        numbers(declared, 4, "four numbers: the highest integer, long, single and string variable numbers");
        return true;
    }
    return false;
}

void Compiler::exactheader() {
    for (int vt = 0; vt < 4; ++vt)
        if (declared[vt] >= 0) nextvar[vt] = std::max(nextvar[vt], declared[vt] + 1);
}

// A file number after '#', or none before the comma (the file of the last
// FILE #n statement).
std::string Compiler::exactfile() { return ispunct(",") ? std::string() : numexpr(); }

// The statements whose exact form differs from the classic one; false for
// the others, which compile as in the classic dialect.
bool Compiler::exactstatement() {
    const Token& t = peek();
    std::size_t start = p;
    auto assign = [&]() {
        Target tg = target();
        expectpunct("=");
        EP e = expression();
        Operand r;
        std::string src = argument(e, &r);
        if ((r.vt == VS) != (tg.vt == VS)) fail(e->col, "type mismatch in the assignment");
        emit("LET " + src + ", " + tg.text);
        return true;
    };
    if (t.type == Tok::name && t.text == "FILE" && !t.suffix && ispunct("#", 1)) {
        next();
        next();
        emit("FILE " + numexpr());
        return true;
    }
    if (t.type == Tok::name || (t.type == Tok::keyword && t.text == "ERR" && ispunct("=", 1))) return assign();
    if (t.type == Tok::punct && t.text == "?") {
        next();
        exactprint(0);
        return true;
    }
    if (t.type != Tok::keyword) return false;
    const std::string kw = t.text;
    next();
    if (kw == "LET") return assign();
    if (kw == "PRINT") {
        exactprint(acceptpunct("#") ? 2 : 0);
        return true;
    }
    if (kw == "LPRINT") {
        if (acceptkw("ON")) emit("PRINTERON");
        else if (isname("OFF") && (next(), true)) emit("PRINTEROFF");
        else exactprint(1);
        return true;
    }
    if (kw == "INPUT" || kw == "WRITE" || kw == "FIELD" || (kw == "LINE" && iskw("INPUT"))) {
        exactfiles(kw == "LINE" ? (next(), "LINE INPUT") : kw);
        return true;
    }
    if (kw == "IF") {
        EP e = expression();
        if (acceptkw("ELSE")) {
            expectkw("GOTO");
            std::string c = condition(e);
            emit("IF " + c + ", " + jumptarget());
            return true;
        }
    } else if (kw == "FOR") {
        exactfor();
        return true;
    } else if (kw == "NEXT" && atend() && (stack.empty() || stack.back().type != Control::forloop)) {
        emit("NEXT");  // the innermost loop running, whichever FOR opened it
        return true;
    } else if ((kw == "BUTTON" && !iskw("REMOVE") && !iskw("CHECK") && !iskw("UNCHECK")) || kw == "CREATEFONT" ||
               kw == "SCREEN") {
        // Every operand of the byte-code in its order: 11 for BUTTON, 15 for
        // CREATEFONT, 4 for SCREEN.
        std::size_t want = kw == "BUTTON" ? 11 : kw == "CREATEFONT" ? 15 : 4;
        std::vector<EP> v;
        do v.push_back(expression());
        while (v.size() < want && acceptpunct(","));
        if (v.size() == want && atend()) {
            std::string a;
            for (std::size_t i = 0; i < want; ++i) {
                bool text = (kw == "BUTTON" && i == 0) || (kw == "CREATEFONT" && i == 14);
                a += (i ? ", " : "") + (text ? strarg(v[i]) : numarg(v[i]));
            }
            emit(kw + " " + a);
            return true;
        }
    }
    p = start;
    return false;
}

void Compiler::exactfor() {
    int col = peek().col;
    if (peek().type != Tok::name) fail("FOR needs a numeric variable" + describe());
    Target tg = target();
    if (tg.vt == VS) fail(col, "FOR needs a numeric variable");
    if (tg.text[0] == '{') fail(col, "the subscripts of a FOR variable must be variables or constants");
    expectpunct("=");
    std::string start = numexpr();
    expectkw("TO");
    std::string limit = numexpr();
    std::string step = "int 1";
    if (acceptkw("STEP")) step = numexpr();
    std::string head = "FOR " + start + ", " + limit + ", " + step + ", " + tg.text + ", ";
    if (acceptkw("ELSE")) {  // a loop whose exit is a label: NEXT finds it at run time
        expectkw("GOTO");
        emit(head + jumptarget());
        return;
    }
    Control c{Control::forloop, "", newlabel(), "", tg.key, cur->lineno, col};
    emit(head + c.exit);
    stack.push_back(c);
}

// PRINT, LPRINT and PRINT #: one statement per item, as in the classic
// dialect; PRINT alone is the runtime's empty PRINT, and PRINT USING prints
// its items as the runtime formats them.
void Compiler::exactprint(int kind) {
    std::string file;
    if (kind == 2) {
        file = exactfile();
        expectpunct(",");
    }
    std::vector<std::string> out;
    auto put = [&](const std::string& s) {
        if (kind == 2 && !file.empty()) out.push_back("FILE " + file);
        out.push_back(s);
    };
    if (acceptkw("USING")) {
        if (kind == 2) fail("PRINT # USING is not available");
        out.push_back("USING " + strexpr());
        std::vector<std::string> items;
        bool trailing = !atend() && ispunct(";");
        acceptpunct(";");
        while (!atend()) {
            items.push_back(argument(expression()));
            trailing = acceptpunct(";") || acceptpunct(",");
            if (!trailing && !atend()) fail("expected ';' or ','" + describe());
        }
        for (std::size_t i = 0; i < items.size(); ++i)
            out.push_back((i + 1 == items.size() && !trailing ? "USINGEND " : "USINGITEM ") + items[i]);
    } else {
        bool open = false;
        std::string last;
        while (!atend()) {
            if (ispunct(";") || ispunct(",")) {
                bool semicolon = next().text == ";";
                put(std::string(semicolon ? semi[kind] : comma[kind]) + " " + (open ? last : "lit \"\""));
                open = false;
                continue;
            }
            if (open) put(std::string(semi[kind]) + " " + last);
            last = argument(expression());
            open = true;
        }
        if (open) put(std::string(plain[kind]) + " " + last);
        else if (out.empty()) put(kind == 2 ? "FPRINT lit \"\"" : "PRINT");
    }
    if (kind == 1) emit("PRINTERON");
    for (const std::string& s : out) emit(s);
    if (kind == 1) emit("PRINTEROFF");
}

// INPUT, LINE INPUT, WRITE # and FIELD, with a file number or '#,' for the
// file of the last FILE #n; INPUT from the keyboard prints a prompt only as
// it is written.
void Compiler::exactfiles(const std::string& kw) {
    bool hash = acceptpunct("#");
    std::string file;
    auto prefix = [&]() {
        if (!file.empty()) emit("FILE " + file);
    };
    if (kw == "FIELD") {
        file = exactfile();
        bool first = true;
        while (acceptpunct(",")) {
            std::string w = numexpr();
            expectkw("AS");
            Target t = target();
            if (t.vt != VS) fail("FIELD needs string variables");
            if (first) prefix();
            emit(std::string(first ? "FIELD " : "FIELDNEXT ") + w + ", " + t.text);
            first = false;
        }
        if (first) fail("FIELD needs at least one width AS variable");
        return;
    }
    bool line = kw == "LINE INPUT";
    if (hash) {
        file = exactfile();
        expectpunct(",");
        if (kw == "WRITE") {
            std::vector<std::string> items;
            bool trailing = false;
            while (!atend()) {
                items.push_back(argument(expression()));
                trailing = acceptpunct(",");
                if (!trailing) break;
            }
            if (items.empty()) fail("WRITE # needs an item");
            for (std::size_t i = 0; i < items.size(); ++i) {
                prefix();
                emit((i + 1 < items.size() || trailing ? "FWRITECOMMA " : "FWRITE ") + items[i]);
            }
            return;
        }
        do {
            Target tg = target();
            if (line && tg.vt != VS) fail("LINE INPUT # needs a string variable");
            prefix();
            emit(std::string(line ? "FLINEINPUT " : "FINPUT ") + tg.text);
        } while (!line && acceptpunct(","));
        return;
    }
    if (kw == "WRITE") fail("WRITE to the screen is not available; use PRINT");
    bool stay = acceptpunct(";");
    if (peek().type == Tok::string) {
        std::string text = next().text;
        if (!acceptpunct(";") && !acceptpunct(",")) fail("expected ';' or ',' after the prompt" + describe());
        emit("PRINTSEMI lit " + quote(text));
    }
    std::vector<Target> targets;
    do {
        targets.push_back(target());
        if (line && targets.back().vt != VS) fail("LINE INPUT needs a string variable");
    } while (!line && acceptpunct(","));
    for (std::size_t i = 0; i < targets.size(); ++i)
        emit((i + 1 < targets.size() || stay ? "INPUTSEMI " : "INPUT ") + targets[i].text);
}

std::string Compiler::finish() {
    for (const Control& c : stack) {
        const char* what = c.type == Control::forloop   ? "FOR without NEXT"
                           : c.type == Control::whileloop ? "WHILE without WEND"
                           : c.type == Control::doloop    ? "DO without LOOP"
                           : c.type == Control::ifblock   ? "block IF without END IF"
                                                          : "SELECT CASE without END SELECT";
        error(c.line, c.col, what);
    }
    for (const Reference& r : refs) {
        if (r.number >= 0 ? !linenumbers.count(r.number) : !namedlabels.count(r.label.substr(2)))
            error(r.line, r.col,
                  r.number >= 0 ? "line " + std::to_string(r.number) + " does not exist"
                                : "label " + r.label.substr(2) + " is not defined");
    }
    for (const Restore& r : restores) {
        std::string label;
        for (const DataPoint& d : datas)
            if (r.number < 0 || d.number >= r.number) {
                label = d.label;
                break;
            }
        if (r.number >= 0 && !linenumbers.count(r.number)) error(r.line, r.col, "line " + std::to_string(r.number) + " does not exist");
        code[r.at] = label.empty() ? "    ; RESTORE without DATA" : "    RESTORE " + label;
    }
    std::vector<std::string> tail;
    if (usescompare) {
        Operand a = hidden("CMPA", VS), b = hidden("CMPB", VS), r = hidden("CMPR", VI);
        Operand i = hidden("CMPI", VI), l1 = hidden("CMPL1", VI), l2 = hidden("CMPL2", VI);
        Operand c1 = hidden("CMPC1", VI), c2 = hidden("CMPC2", VI);
        std::string I = i.ref;
        tail = {
            "; the byte order of two strings: CMPR = -1, 0 or 1",
            "_strcompare:",
            "    LET int 0, " + r.ref,
            "    LET int 1, " + I,
            "    LET fn LEN (" + a.ref + "), " + l1.ref,
            "    LET fn LEN (" + b.ref + "), " + l2.ref,
            "_strcompare1:",
            "    IF { > int t0 " + I + ", " + l1.ref + " } itemp 0, _strcompare2",
            "    IF { <= int t0 " + I + ", " + l2.ref + " } itemp 0, _strcompare5",
            "    LET int -1, " + r.ref,
            "_strcompare5:",
            "    RETURN",
            "_strcompare2:",
            "    IF { > int t0 " + I + ", " + l2.ref + " } itemp 0, _strcompare3",
            "    LET int 1, " + r.ref,
            "    RETURN",
            "_strcompare3:",
            "    LET fn ASC (fn MID$ (" + a.ref + ", " + I + ", int 1)), " + c1.ref,
            "    LET fn ASC (fn MID$ (" + b.ref + ", " + I + ", int 1)), " + c2.ref,
            "    IF { < int t0 " + c1.ref + ", " + c2.ref + " } itemp 0, _strcompare4",
            "    LET int -1, " + r.ref,
            "    RETURN",
            "_strcompare4:",
            "    IF { > int t0 " + c1.ref + ", " + c2.ref + " } itemp 0, _strcompare6",
            "    LET int 1, " + r.ref,
            "    RETURN",
            "_strcompare6:",
            "    LET { + int t0 " + I + ", int 1 } itemp 0, " + I,
            "    GOTO _strcompare1",
        };
    }
    std::string out;
    if (exact) exactheader();
    std::string t = havetitle && !options.havetitle ? title : options.title;
    if (t.size() > 30) t.resize(30);
    out += "; compiled by kvbasic\n";
    out += "title " + quote(t) + "\n";
    if (options.havearea) {
        std::copy(options.area, options.area + 4, area);
        havearea = true;
    }
    if (havecell) out += "charxsize " + std::to_string(cell[0]) + "\ncharysize " + std::to_string(cell[1]) + "\n";
    if (havearea) {
        out += "leftcol " + std::to_string(area[0]) + "\ntoprow " + std::to_string(area[1]) + "\nrightcol " +
               std::to_string(area[2]) + "\nbottomrow " + std::to_string(area[3]) + "\n";
    }
    // COMMON boundaries: the first number of each kind that is not COMMON
    // (for singles the last one that is).
    if (!commons[VI].empty()) out += "endcomint " + std::to_string(commons[VI].size()) + "\n";
    if (!commons[VL].empty()) out += "endcomlong " + std::to_string(commons[VL].size()) + "\n";
    if (!commons[VF].empty()) out += "endcomfloat " + std::to_string(commons[VF].size()) + "\n";
    if (!commons[VS].empty()) out += "endcomstring " + std::to_string(commons[VS].size()) + "\n";
    if (!commonarrays.empty()) out += "endcomarray " + std::to_string(commonarrays.size()) + "\n";
    for (int vt = 0; vt < 4; ++vt)
        if (nextvar[vt] > 1 || (vt != VF && nextvar[vt] > 0))
            out += std::string(vt == VI ? "nint " : vt == VL ? "nlong " : vt == VF ? "nsingle " : "nstring ") +
                   std::to_string(nextvar[vt] - 1) + "\n";
    // Arrays used without DIM get ten positions per dimension, as in
    // classic BASIC, when the program starts.
    for (const std::string& k : arrayorder) {
        const Array& a = arrays.at(k);
        if (a.dimmed || a.dims <= 0 || exact) continue;
        std::string s = "    DIM " + std::string(arrword[a.vt]) + " " + std::to_string(a.number) + " (";
        for (int i = 0; i < a.dims; ++i) s += (i ? ", int 10" : "int 10");
        out += s + ")\n";
    }
    for (const std::string& l : code) out += l + "\n";
    out += "    END\n";
    for (const std::string& l : tail) out += l + "\n";
    return out;
}

}  // namespace

Result compile(const std::string& source, const Options& options) {
    Compiler c(source, options);
    return c.run();
}

}  // namespace kvbasic
