// The compiler: reads the tokens of each line, parses expressions into small
// trees and statements straight into listing lines. Control structures keep a
// stack of the labels they still have to place; jump targets, DATA positions
// and the variables are resolved when the whole source has been read.
#include "compiler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "errors.h"
#include "family.h"
#include "isa/isa.h"

namespace kvbasic {

std::string checkarea(const int area[4]) {
    if (area[0] < 1 || area[1] < 1 || area[2] > 80 || area[3] > 25) return "outside columns 1 to 80 and rows 1 to 25";
    if (area[0] > area[2] || area[1] > area[3]) return "with a first column or row after the last";
    return "";
}

Position sourceposition(const Result& r, int n) {
    for (int i = std::min(n, int(r.positions.size())); i >= 1; --i)
        if (r.positions[std::size_t(i - 1)].line > 0) return r.positions[std::size_t(i - 1)];
    return Position{};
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
    return (d.file.empty() ? file : d.file) + ":" + std::to_string(d.line) + ":" + std::to_string(d.col) + ": " +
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
    bool paren = false;  // written in parentheses (a procedure argument passed by value)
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

// The items of a DATA statement as classic BASIC reads them: an unquoted
// item loses the blanks and tabs around it, a quoted one is kept with its
// quotes (what follows the closing quote up to the comma is dropped).
std::string dataitems(const std::string& text) {
    std::string out;
    std::size_t i = 0, n = text.size();
    for (;;) {
        while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i < n && text[i] == '"') {
            std::size_t close = text.find('"', i + 1);
            std::size_t end = close == std::string::npos ? n : close + 1;
            out += text.substr(i, end - i);
            i = end;
            while (i < n && text[i] != ',') ++i;
        } else {
            std::size_t st = i;
            while (i < n && text[i] != ',') ++i;
            std::size_t e = i;
            while (e > st && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
            out += text.substr(st, e - st);
        }
        if (i >= n) return out;
        out += ',';
        ++i;
    }
}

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

// Classic functions compiled from what the runtime has (see derivedfunction).
const std::set<std::string> derived = {"LOG", "EXP", "CSNG", "CDBL", "CLNG", "MKI$", "CVI", "MKL$", "CVL", "MKS$", "CVS"};
// Classic string functions compiled as subroutines behind the program.
const std::set<std::string> routines = {"LCASE$", "LTRIM$", "RTRIM$", "HEX$", "OCT$"};

// Classic functions this runtime has no counterpart for.
const std::set<std::string> unavailable = {
    "FRE", "PEEK", "LOF",
};

struct Control {
    enum Type { forloop, whileloop, doloop, ifblock, select } type;
    std::string top, exit, next;  // labels
    std::string var;              // FOR: the loop variable's key
    int line = 0, col = 0;
    bool sawcase = false;
    Operand selector{};  // SELECT: the hidden variable holding the value
    Operand forlimit{}, forstep{};  // FOR compiled as tests and jumps: its limit and step
};

struct Function {
    std::vector<std::string> params;  // variable keys
    EP body;
    int line = 0, col = 0;  // where the definition stands
};

struct Reference {
    std::string label;
    int number;  // line number, or -1 for a named label
    int line, col;
    int from = 0;           // the numbered line the jump stands in (or the last one before it)
    bool numbered = false;  // the jump stands in a numbered line
    int statement = 0;      // the statement that jumps, in a trapping program
};

class Compiler {
  public:
    Compiler(const std::string& source, const Options& options) : options(options), classic(options.classic) {
        // DOS text files end with a Ctrl-Z; whatever follows it is not source.
        std::size_t eof = classic.eofmark ? source.find('\x1A') : std::string::npos;
        std::string text = eof == std::string::npos ? source : source.substr(0, eof);
        includefiles(text);
        lines = lex(text, diags);
        if (classic.relines) {
            // A line typed again replaces the one with its number, where that one stood.
            std::map<int, std::size_t> at;
            std::vector<Line> kept;
            for (Line& l : lines) {
                auto it = l.number >= 0 ? at.find(l.number) : at.end();
                if (it == at.end()) {
                    if (l.number >= 0) at[l.number] = kept.size();
                    kept.push_back(std::move(l));
                    continue;
                }
                diags.push_back(Diagnostic{l.lineno, 1,
                                           "line number " + std::to_string(l.number) + " used twice: this line replaces line " +
                                               std::to_string(kept[it->second].lineno) + ", as in classic BASIC",
                                           true});
                kept[it->second] = std::move(l);
            }
            lines = std::move(kept);
        }
        for (int i = 0; i < 26; ++i) deftype[i] = VF;
    }
    Result run();

  private:
    const Options& options;
    Classic classic;
    std::vector<Position> positions;  // of the listing's lines, once finished
    std::vector<Line> lines;
    std::vector<Diagnostic> diags;
    std::vector<std::string> code, pending;
    std::vector<Position> codepos;  // where each line of code comes from in the source
    // Adds a line of code from the statement being compiled.
    void add(std::string text) {
        code.push_back(std::move(text));
        codepos.push_back(Position{cur ? cur->lineno : 0, cur ? std::max(stmtcol, 1) : 0});
    }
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
    std::set<std::string> placedlabels;  // the labels of lines and names placed so far
    std::vector<Reference> refs;
    std::vector<Control> stack;
    std::map<std::string, std::vector<Function>> fns;  // every definition of each FN, in source order
    std::vector<std::string> expanding;                 // the FN calls being expanded, innermost last
    int fnvalues = 0;
    std::set<std::string> cyclic;  // FN functions whose definitions lead back to them (reported once)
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
    bool usesrnd = false, usesrndseed = false, usesrndbytes = false;
    // Classic error trapping (ON ERROR GOTO line): each source statement k
    // is bracketed by the labels _rsK and _rnK, and every statement of the
    // byte-code is followed by a check of the runtime's trapped error number.
    bool trapping = false;
    int statementcount = 0, curstatement = 0, checks = 0, lastnumber = 0;
    std::vector<int> trapstatements;   // the numbers k of the statements
    std::vector<std::string> handlers; // the handlers' labels; TRAPON holds the index + 1 of the active one
    bool usesfatal = false;            // the classic error messages are behind the program
    bool tracelines = false;           // the program has TRON: each numbered line may show its number
    int optionbase = 0;  // OPTION BASE: the lower bound of arrays dimensioned without one

    // FOR loops in the dynamic form: those a jump leaves, those without a
    // NEXT, every loop of a trapping program, and every other loop of their
    // variables. Each keeps its own limit and step; NEXT steps the loop of
    // its variable that ran last (FORID) and jumps back to its body.
    struct DynamicFor {
        std::string name;  // the variable as written (name and suffix)
        int closedby = -1; // its own index when a NEXT closes it in the text, -1 when none
    };
    std::vector<DynamicFor> dynfors;                     // every FOR of the program, in source order
    std::map<std::pair<int, int>, int> forsat, nextsat;  // (source line, column) of a FOR's or NEXT's variable: its loop
    std::set<std::string> dynamicvars;                   // variables whose loops are all dynamic
    std::set<int> forbodies, forexits;                   // the dynamic loops whose labels are placed
    int comparisons = 0;
    int rnds = 0;  // classic RND values in the statement being compiled
    int stmtcol = 0;  // where the statement being compiled starts  // string orderings in the statement being compiled
    int labelcount = 0;
    std::string title;
    bool havetitle = false;
    int area[4] = {1, 1, 80, 25};
    bool havearea = false;
    std::vector<std::string> commons[4];
    std::vector<std::string> commonarrays;
    int ifnesting = 0;  // one-line IFs inside one another on the line
    static constexpr int maxifnesting = 200;

#include "procedures.h"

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
        for (const std::string& pre : pending) add(pre.back() == ':' ? pre : "    " + pre);
        pending.clear();
        add("    " + s);
        if (trapping && curstatement && s.rfind("GOTO ", 0) != 0 && s != "RETURN" && s != "END" && s.rfind("DATA ", 0) != 0)
            errorcheck();
    }
    // After a statement of a trapping program: when the runtime has trapped
    // an error (its number in single variable 0), the statement and line are
    // noted and the handler runs.
    void errorcheck() {
        std::string ok = numbered('_', ++labelcount);
        add("    IF { <> float t0 fvar 0, int 0 } itemp 0, " + ok);
        add("    LET int " + std::to_string(curstatement) + ", " + hidden("RESPT", VF).ref);
        add("    LET single " + std::to_string(lastnumber) + ", " + hidden("ERL", VF).ref);
        add("    GOTO _trap");
        add(ok + ":");
    }
    void place(const std::string& label) { add(label + ":"); }
    std::string linelabel(int n) { return numbered('L', n); }
    std::string jumptarget() {
        const Token& t = peek();
        if (t.type == Tok::number && !t.hex && !t.suffix && t.text.find_first_not_of("0123456789") == std::string::npos) {
            next();
            if (t.value > 65529) fail(t.col, "line number " + t.text + " is out of range (0 to 65529)");
            int n = int(t.value);
            std::string l = labelprefix() + linelabel(n);
            refs.push_back(Reference{l, n, cur->lineno, t.col, lastnumber, cur->number >= 0, curstatement});
            return l;
        }
        if (t.type == Tok::name && !t.suffix) {
            next();
            std::string l = labelprefix() + "N_" + t.text;
            refs.push_back(Reference{l, -1, cur->lineno, t.col});
            return l;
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
        if (scope) {
            auto it = scope->astypes.find(name);
            if (it != scope->astypes.end()) return it->second;
        }
        auto it = astypes.find(name);
        if (it != astypes.end() &&
            (!scope || sharedkeys.count(key(name, it->second)) || sharedkeys.count("()" + key(name, it->second))))
            return it->second;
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
    // A variable of the compiler's own; inside a procedure one of its locals,
    // except those that the subroutines behind the program, the error trap,
    // TRON, the random generator and DEF FN choices share.
    Operand hidden(const std::string& what, VT vt) {
        static const std::set<std::string> shared = {"CMPA", "CMPB", "CMPR", "ERR",  "ERL",  "RESPT",
                                                     "TRAPON", "INH", "TRON", "RNDS", "RNDX", "RNDN"};
        bool global = !scope || shared.count(what) || what.rfind("FNSEL", 0) == 0;
        return variable((global ? std::string() : localprefix(*scope)) + "\x01" + what, vt);
    }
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
            std::string shown = k.substr(k[0] == '\x02' ? k.find('.') + 1 : 0);
            fail(col, "wrong number of subscripts for " + shown.substr(0, shown.size() - 1) + " (" +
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
            e->paren = true;
            return e;
        }
        if (t.type == Tok::name) {
            std::string word = t.text + (t.suffix ? std::string(1, t.suffix) : "");
            if ((word == "MKL$" || word == "CVL") && ispunct("(", 1)) {
                next();
                EP e = node(Expr::func, t.col);
                e->name = word;
                e->args = arglist();
                return e;
            }
            for (const char* f : unavailablefunctions)
                if (word == f) fail(t.col, "the function " + word + " is not available in this runtime");
            next();
            if (EP s = namedatom(t)) return s;
            VT vt = typeofname(t.text, t.suffix, t.col);
            if (ispunct("(")) {
                EP e = node(Expr::elem, t.col);
                e->vt = vt;
                e->name = arraykey(t.text, vt);
                e->args = arglist();  // none: the whole array, as a procedure's argument
                return e;
            }
            EP e = node(Expr::var, t.col);
            e->vt = vt;
            e->name = varkey(t.text, vt);
            return e;
        }
        if (t.type == Tok::keyword) {
            if (t.text == "FN") return fncall();
            if (t.text == "ERR" || (t.text == "ERL" && classic.errortrap)) {
                next();
                EP e = node(Expr::func, t.col);
                e->name = t.text;
                return e;
            }
            bool known = unavailable.count(t.text) || t.text == "SQR" || t.text == "SGN" || t.text == "RND" || t.text == "CINT" ||
                         t.text == "TAB" || t.text == "SPC" || derived.count(t.text) || routines.count(t.text);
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
    // FNname[(args)]: the definition is looked up when the code is made, so
    // that a function may use one defined on a later line.
    EP fncall() {
        const Token& f = next();
        const Token& n = peek();
        if (n.type != Tok::name) fail("expected a function name after FN");
        next();
        VT vt = typeofname(n.text, n.suffix, n.col);
        EP e = node(Expr::func, f.col);
        e->name = "\x01" "FN";
        e->text = "FN" + key(n.text, vt);
        e->value = n.col;
        e->vt = vt;
        if (ispunct("(")) e->args = arglist();
        return e;
    }
    // The body of definition d of an FN with the arguments of the call e put
    // in for its parameters; each argument takes its parameter's type and the
    // value the function's type, as assignments would.
    EP fnbody(const Function& d, const EP& e) {
        std::map<std::string, EP> with;
        for (std::size_t i = 0; i < e->args.size(); ++i) {
            const std::string& param = d.params[i];
            EP conv = node(Expr::unop, e->args[i]->col);
            conv->name = std::string("\x01TO") + param.back();
            conv->args = {e->args[i]};
            with[param] = bounded(conv);
        }
        std::function<EP(const EP&)> subst = [&](const EP& x) -> EP {
            if (x->k == Expr::var && with.count(x->name)) return with[x->name];
            if (x->args.empty()) return x;
            auto c = std::make_shared<Expr>(*x);
            for (EP& a : c->args) a = subst(a);
            return bounded(c);
        };
        return subst(d.body);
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
    // The count of a TAB or SPC in PRINT as classic BASIC takes it: rounded,
    // and for TAB at least 1 (TAB(0) moves to column 1 of the next line
    // once the cursor is past it).
    Operand printcount(Block& b, const Operand& x, bool tab) {
        Operand n = toint(b, x);
        if (!tab) return n;
        if (n.ref.rfind("int ", 0) == 0 && n.kind == 8) return std::stoi(n.ref.substr(4)) < 1 ? intconst(1) : n;
        Operand below = itemp(b, "<", true, n, intconst(1));       // -1 when below 1
        Operand short_ = itemp(b, "-", true, intconst(1), n);     // what it lacks
        return itemp(b, "-", true, n, itemp(b, "*", true, below, short_));
    }
    // INT (floor) and FIX (truncation) of any number: the runtime's own
    // functions give 16-bit results, so a value that is not of an integer
    // kind is rounded to the nearest whole number by adding and taking away
    // 1.5 * 2^52 in the evaluator's double arithmetic, then corrected by one
    // where rounding went past the value.
    Operand wholepart(Block& b, const Operand& x, bool floor) {
        if (iswhole(x)) return x;
        Operand magic{"single 6.7553994e+15", VF, 1};
        Operand t = ftemp(b, "-", false, ftemp(b, "+", false, x, magic), magic);
        Operand above = itemp(b, ">", false, t, x);  // -1 when rounded up
        Operand r;
        if (floor) {
            r = ftemp(b, "+", false, t, above);
        } else {
            Operand down = itemp(b, "AND", true, above, itemp(b, ">", false, x, intconst(0)));
            Operand up = itemp(b, "AND", true, itemp(b, "<", false, t, x), itemp(b, "<", false, x, intconst(0)));
            r = ftemp(b, "+", false, t, itemp(b, "-", true, down, up));
        }
        r.whole = true;
        return r;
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
                if (e->args.empty()) {
                    std::string shown = e->name.substr(e->name[0] == '\x02' ? e->name.find('.') + 1 : 0);
                    fail(e->col, "subscripts expected after " + shown.substr(0, shown.size() - 1));
                }
                Array& a = array(e->name, e->vt, int(e->args.size()), e->col);
                std::string ref = std::string(arrword[e->vt]) + " " + std::to_string(a.number) + " (";
                for (std::size_t i = 0; i < e->args.size(); ++i) {
                    Operand s = gen(e->args[i], b);
                    numeric(s, e->args[i]->col);
                    if (offsetarrays.count(e->name)) {
                        Operand lb = globalhidden("LB" + std::to_string(i + 1) + e->name, VI);
                        s = isintkind(s) ? itemp(b, "-", true, s, lb) : ftemp(b, "-", false, s, lb);
                    }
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
    Operand single(double v) { return Operand{"single " + singletext(v), VF, 1}; }
    // MKI$ and MKL$: the integer's 2 or 4 bytes, least significant first,
    // a negative one as its two's complement (the classic layouts).
    Operand valuebytes(Block& b, const Operand& x, int n) {
        double span = n == 2 ? 65536.0 : 4294967296.0;
        Operand w = n == 2 ? ftemp(b, "+", false, toint(b, x), single(0)) : wholepart(b, rounded(b, x), false);
        Operand negative = itemp(b, "<", false, w, intconst(0));  // -1 when below 0
        Operand u = ftemp(b, "-", false, w, ftemp(b, "*", false, negative, single(span)));
        Operand out;
        for (int i = 0; i < n; ++i) {
            Operand byte = floatmod(b, u, 256);
            Operand c{"fn CHR$ (" + byte.ref + ")", VS, 253};
            out = i == 0 ? c : instr(b, "+", false, out, c, "stemp", VS, 33);
            if (i + 1 < n) u = wholepart(b, ftemp(b, "/", false, u, single(256)), true);
        }
        return out;
    }
    // CVI and CVL: the number whose 2 or 4 bytes the string holds.
    Operand bytesvalue(Block& b, const Operand& s, int n) {
        Operand v = intconst(0);
        double weight = 1;
        for (int i = 1; i <= n; ++i, weight *= 256) {
            Operand c = Operand{"fn ASC (fn MID$ (" + s.ref + ", int " + std::to_string(i) + ", int 1))", VF, 253};
            v = ftemp(b, "+", false, v, ftemp(b, "*", false, c, single(weight)));
        }
        double span = weight;  // 2^16 or 2^32
        Operand high = itemp(b, ">=", false, v, single(span / 2));  // -1 when the sign bit is set
        return ftemp(b, "+", false, v, ftemp(b, "*", false, high, single(span)));
    }
    // A string function compiled as a subroutine: its argument goes into a
    // hidden variable before the statement, and its result into one of its
    // own, which the expression reads.
    std::set<std::string> usedroutines;
    Operand callroutine(const std::string& n, const EP& arg, bool text) {
        usedroutines.insert(n);
        std::string name = n.substr(0, n.size() - 1);
        pending.push_back("LET " + argument(arg) + ", " + (text ? hidden("RIN", VS) : hidden("RINV", VF)).ref);
        if (n == "HEX$" || n == "OCT$") pending.push_back("LET int " + std::string(n == "HEX$" ? "16" : "8") + ", " + hidden("RBASE", VF).ref);
        pending.push_back(std::string("GOSUB _") + (n == "HEX$" || n == "OCT$" ? "radix" : name));
        Operand r = hidden("ROUT" + std::to_string(++rnds), VS);
        pending.push_back("LET " + hidden("ROUT", VS).ref + ", " + r.ref);
        return r;
    }
    std::vector<std::string> routinecode() {
        std::vector<std::string> t;
        Operand in = hidden("RIN", VS), out = hidden("ROUT", VS), i = hidden("RI", VF), c = hidden("RC", VS);
        Operand ch = hidden("RA", VF), v = hidden("RINV", VF), base = hidden("RBASE", VF), d = hidden("RD", VF);
        std::string I = i.ref, IN = in.ref, OUT = out.ref;
        std::string len = "fn LEN (" + IN + ")";
        if (usedroutines.count("LCASE$")) {
            std::vector<std::string> r = {
                "; ROUT = LCASE$(RIN): the letters A to Z in lower case",
                "_LCASE:",
                "    LET lit \"\", " + OUT,
                "    LET int 1, " + I,
                "_LCASE1:",
                "    IF { <= float t0 " + I + ", " + len + " } itemp 0, _LCASE9",
                "    LET fn MID$ (" + IN + ", " + I + ", int 1), " + c.ref,
                "    LET fn ASC (" + c.ref + "), " + ch.ref,
                "    IF { >= float t0 " + ch.ref + ", int 65 | <= float t1 " + ch.ref + ", int 90 | AND int t2 itemp 0, itemp 1 } itemp 2, _LCASE2",
                "    LET { + float t0 " + ch.ref + ", int 32 } fn CHR$ (ftemp 0), " + c.ref,
                "_LCASE2:",
                "    LET { + float t0 " + OUT + ", " + c.ref + " } stemp 0, " + OUT,
                "    LET { + float t0 " + I + ", int 1 } ftemp 0, " + I,
                "    GOTO _LCASE1",
                "_LCASE9:",
                "    RETURN",
            };
            t.insert(t.end(), r.begin(), r.end());
        }
        if (usedroutines.count("LTRIM$")) {
            std::vector<std::string> r = {
                "; ROUT = LTRIM$(RIN): without the blanks at the start",
                "_LTRIM:",
                "    LET int 1, " + I,
                "_LTRIM1:",
                "    IF { <= float t0 " + I + ", " + len + " | = float t1 fn MID$ (" + IN + ", " + I +
                    ", int 1), lit \" \" | AND int t2 itemp 0, itemp 1 } itemp 2, _LTRIM9",
                "    LET { + float t0 " + I + ", int 1 } ftemp 0, " + I,
                "    GOTO _LTRIM1",
                "_LTRIM9:",
                "    LET fn MID$ (" + IN + ", " + I + ", int 32001), " + OUT,
                "    RETURN",
            };
            t.insert(t.end(), r.begin(), r.end());
        }
        if (usedroutines.count("RTRIM$")) {
            std::vector<std::string> r = {
                "; ROUT = RTRIM$(RIN): without the blanks at the end",
                "_RTRIM:",
                "    LET " + len + ", " + I,
                "_RTRIM1:",
                "    IF { > float t0 " + I + ", int 0 | = float t1 " + I + ", int 0 | - float t2 " + I +
                    ", itemp 1 | = float t3 fn MID$ (" + IN + ", ftemp 2, int 1), lit \" \" | AND int t4 itemp 0, itemp 3 } itemp 4, _RTRIM9",
                "    LET { - float t0 " + I + ", int 1 } ftemp 0, " + I,
                "    GOTO _RTRIM1",
                "_RTRIM9:",
                "    LET fn LEFT$ (" + IN + ", " + I + "), " + OUT,
                "    RETURN",
            };
            t.insert(t.end(), r.begin(), r.end());
        }
        if (usedroutines.count("HEX$") || usedroutines.count("OCT$")) {
            // The value rounded to 16 bits, a negative one as its two's complement.
            Block b0, b1, b2;
            Operand iv = toint(b0, v);
            std::string rounded16 = argtext(b0, ftemp(b0, "+", false, iv, single(0)));
            Operand q = wholepart(b1, ftemp(b1, "/", false, v, base), true);
            std::string digit = argtext(b1, ftemp(b1, "-", false, v, ftemp(b1, "*", false, q, base)));
            std::string next = argtext(b2, wholepart(b2, ftemp(b2, "/", false, v, base), true));
            std::vector<std::string> r = {
                "; ROUT = the digits of RINV in base RBASE (HEX$, OCT$)",
                "_radix:",
                "    LET " + rounded16 + ", " + v.ref,
                "    IF { < float t0 " + v.ref + ", int 0 } itemp 0, _radix1",
                "    LET { + float t0 " + v.ref + ", single 65536 } ftemp 0, " + v.ref,
                "_radix1:",
                "    LET lit \"\", " + OUT,
                "_radix2:",
                "    LET " + digit + ", " + d.ref,
                "    LET { + float t1 " + d.ref + ", int 1 | + float t0 fn MID$ (lit \"0123456789ABCDEF\", ftemp 1, int 1), " + OUT +
                    " } stemp 0, " + OUT,
                "    LET " + next + ", " + v.ref,
                "    IF { <= float t0 " + v.ref + ", int 0 } itemp 0, _radix2",
                "    RETURN",
            };
            t.insert(t.end(), r.begin(), r.end());
        }
        return t;
    }
    // The classic functions derived from the evaluator's double arithmetic
    // and its power operator (measured against C's logf and expf in the
    // tests; README gives the figures).
    Operand derivedfunction(Block& b, const std::string& n, const Operand& x) {
        if (n == "CSNG" || n == "CDBL") return x;  // every value is single, or a double on its way to one
        if (n == "CLNG") return wholepart(b, rounded(b, x), false);
        if (n == "EXP") {
            // e^x = 2^(x * log2 e), log2 e split into a single and the rest
            // so that the product keeps double precision.
            const double log2e = 1.4426950408889634;
            float hi = float(log2e);
            Operand y = ftemp(b, "+", false, ftemp(b, "*", false, x, single(hi)), ftemp(b, "*", false, x, single(log2e - double(hi))));
            return ftemp(b, "^", false, intconst(2), y);
        }
        // LOG: with u = x^(2^-20) - 1 (small), ln x = 2^20 * ln(1 + u), and
        // ln(1 + u) = u - u^2/2 + u^3/3 to double precision; near 1, where
        // that loses digits, the series of ln x in v = x - 1 (to v^7) is
        // taken instead.
        Operand u = ftemp(b, "-", false, ftemp(b, "^", false, x, single(1.0 / 1048576)), intconst(1));
        // u * (1 - u * (1/2 - u / 3)), by Horner
        Operand s = ftemp(b, "-", false, single(0.5), ftemp(b, "/", false, u, intconst(3)));
        s = ftemp(b, "-", false, intconst(1), ftemp(b, "*", false, u, s));
        Operand far = ftemp(b, "*", false, ftemp(b, "*", false, u, s), single(1048576));
        Operand v = ftemp(b, "-", false, x, intconst(1));
        // v * (1 - v * (1/2 - v * (1/3 - v * (1/4 - v * (1/5 - v * (1/6 - v / 7))))))
        auto inverse = [&](int d) { return ftemp(b, "/", false, single(1), intconst(d)); };
        Operand h = ftemp(b, "-", false, inverse(6), ftemp(b, "/", false, v, intconst(7)));
        for (int d = 5; d >= 1; --d) h = ftemp(b, "-", false, inverse(d), ftemp(b, "*", false, v, h));
        Operand near = ftemp(b, "*", false, v, h);
        // near when |v| < 1/64, else far: a choice by the relations' -1 and 0
        Operand small = itemp(b, "AND", true, itemp(b, "<", false, v, single(0.015625)),
                              itemp(b, ">", false, v, single(-0.015625)));
        Operand pick = ftemp(b, "*", false, ftemp(b, "-", false, near, far), small);  // -(near - far) when small
        return ftemp(b, "-", false, far, pick);
    }

    // The classic generator: a 24-bit state S, stepped as S = (S * 214013 +
    // 2531011) MOD 2^24, and RND = S / 2^24, as the classic interpreters
    // compute it. The arithmetic runs in the evaluator's doubles, where every
    // step is exact. Each RND of a statement is computed before it, into a
    // hidden variable of its own, so that two in one statement give two
    // numbers in order.
    Operand rndstate() { return hidden("RNDS", VF); }
    // x MOD m for m > 0, never negative, in floating arithmetic.
    Operand floatmod(Block& b, const Operand& x, double m) {
        Operand mm{"single " + singletext(m), VF, 1};
        Operand q = wholepart(b, ftemp(b, "/", false, x, mm), true);
        return ftemp(b, "-", false, x, ftemp(b, "*", false, q, mm));
    }
    std::string rndstep() {
        Block b;
        Operand s = rndstate();
        Operand t = ftemp(b, "+", false, ftemp(b, "*", false, s, Operand{"single 214013", VF, 1}),
                          Operand{"single 2531011", VF, 1});
        return "LET " + argtext(b, floatmod(b, t, 16777216)) + ", " + s.ref;
    }
    Operand classicrnd(const EP& arg, const Operand& x) {
        usesrnd = true;
        Operand s = rndstate();
        if (!arg) {
            pending.push_back(rndstep());
        } else if (arg->k == Expr::num) {
            // A constant: 0 repeats the last number, a negative one restarts
            // the sequence from its mantissa, a positive one steps.
            if (arg->value < 0) pending.push_back("LET single " + singletext(mantissa24(arg->value)) + ", " + s.ref);
            if (arg->value != 0) pending.push_back(rndstep());
        } else {
            usesrndseed = true;
            Operand v = hidden("RNDX", VF);
            std::string notneg = newlabel(), zero = newlabel();
            pending.push_back("LET " + argument(arg) + ", " + v.ref);
            pending.push_back("IF { < float t0 " + v.ref + ", int 0 } itemp 0, " + notneg);
            pending.push_back("LET { - float t0 int 0, " + v.ref + " } ftemp 0, " + v.ref);
            pending.push_back("GOSUB _rndseed");
            pending.push_back(notneg + ":");
            pending.push_back("IF { <> float t0 " + v.ref + ", int 0 } itemp 0, " + zero);
            pending.push_back(rndstep());
            pending.push_back(zero + ":");
        }
        (void)x;
        Operand r = hidden("RND" + std::to_string(++rnds), VF);
        pending.push_back("LET { / float t0 " + s.ref + ", single 16777216 } ftemp 0, " + r.ref);
        return r;
    }
    // The 24 bits of a single's mantissa, its leading 1 included, as a whole
    // number (what RND(negative) seeds the generator with).
    static double mantissa24(double v) {
        float f = std::fabs(float(v));
        if (f == 0) return 0;
        int e;
        double m = std::frexp(double(f), &e);  // 0.5 <= m < 1
        return std::ldexp(m, 24);
    }
    // RANDOMIZE n as the classic interpreters seed: the low byte of the
    // state is kept, the generator steps once, and n (a 16-bit number taken
    // from the value's bytes) times 4455680 is added, MOD 2^24. An integer
    // seed is itself; a single seed (a negative constant is one: its minus
    // is an operation) is read from its bytes in the classic floating
    // format: the two high bytes exclusive-or the two low ones.
    void classicrandomize(const EP& e) {
        usesrnd = true;
        Operand s = rndstate();
        std::string n;
        if (!e) {
            // No argument: a seed from the clock (classic BASIC asks for one).
            Block b;
            Operand t = ftemp(b, "*", false, Operand{"fn TIMER", VF, 253}, intconst(100));
            n = argtext(b, ftemp(b, "-", false, floatmod(b, t, 65536), Operand{"single 32768", VF, 1}));
        } else if (e->k == Expr::num) {
            // A negative constant is a negation, which gives a single.
            n = "int " + std::to_string(e->vt == VI && e->value >= 0 ? int(e->value) : classicseed(e->value));
        } else {
            Operand r;
            n = argument(e, &r);
            numeric(r, e->col);
            if (!isintkind(r)) {
                // The seed's bytes are worked out by a subroutine behind the program.
                usesrndbytes = true;
                emit("LET " + n + ", " + hidden("RNDX", VF).ref);
                emit("GOSUB _rndbytes");
                n.clear();
            }
        }
        Operand h = hidden("RNDN", VF);
        if (!n.empty()) emit("LET " + n + ", " + h.ref);
        {
            Block b;
            emit("LET " + argtext(b, floatmod(b, s, 256)) + ", " + s.ref);
        }
        emit(rndstep());
        Block b;
        Operand t = ftemp(b, "+", false, s, ftemp(b, "*", false, h, Operand{"single 4455680", VF, 1}));
        emit("LET " + argtext(b, floatmod(b, t, 16777216)) + ", " + s.ref);
    }
    static int classicseed(double v) {
        float f = float(v);
        uint32_t u;
        std::memcpy(&u, &f, 4);
        if ((u & 0x7FFFFFFF) == 0) return 0;
        uint8_t b0 = uint8_t(u), b1 = uint8_t(u >> 8), b2 = uint8_t(((u >> 16) & 0x7F) | ((u >> 24) & 0x80));
        uint8_t b3 = uint8_t(((u >> 23) & 0xFF) + 2);
        return int(int16_t(uint16_t((b2 ^ b0) | ((b3 ^ b1) << 8))));
    }

    // Strings are ordered by their bytes from the first, a prefix first, as
    // classic BASIC orders them; the evaluator's own order puts every shorter
    // string first, so the comparison is made by a small subroutine before
    // the statement and its result (-1, 0 or 1) is compared here.
    Operand stringorder(Block& b, const std::string& op, const EP& e) {
        usescompare = true;
        Operand ca = hidden("CMPA", VS), cb = hidden("CMPB", VS), cr = hidden("CMPR", VI);
        Operand keep = hidden("CMP" + std::to_string(++comparisons), VI);
        // Both sides first: a FUNCTION called by the second may compare strings too.
        std::string left = argument(e->args[0]), right = argument(e->args[1]);
        pending.push_back("LET " + left + ", " + ca.ref);
        pending.push_back("LET " + right + ", " + cb.ref);
        pending.push_back("GOSUB _strcompare");
        pending.push_back("LET " + cr.ref + ", " + keep.ref);
        return itemp(b, op, true, keep, intconst(0));
    }
    // The value of an FN call. A function defined once is expanded in place;
    // one defined on several lines takes the definition last carried out,
    // whose number the DEF statements keep in a hidden variable: the value is
    // computed before the statement by the definition chosen.
    Operand fnvalue(const EP& e, Block& b) {
        const std::string& k = e->text;
        std::string shown = k.substr(0, k.size() - 1);
        int ncol = int(e->value);
        auto it = fns.find(k);
        if (it == fns.end() || it->second.empty()) fail(ncol, shown + " is not defined");
        if (cyclic.count(k)) return Operand{"int 0", VI, 8};  // already reported
        const std::vector<Function>& defs = it->second;
        if (e->args.size() != defs[0].params.size())
            fail(ncol, shown + " takes " + std::to_string(defs[0].params.size()) + " arguments");
        // Cycles are refused with the definitions; this bounds the nesting
        // of calls within arguments.
        if (expanding.size() > 40) fail(ncol, "FN functions nested too deeply");
        expanding.push_back(k);
        Operand v;
        if (defs.size() == 1 || !classic.fnanywhere) {
            EP body = fnbody(defs.back(), e);
            v = gen(body, b);
            typecheckfn(v, e);
        } else {
            Operand sel = hidden("FNSEL" + k, VI);
            v = hidden("FNV" + std::to_string(++fnvalues) + k, e->vt);
            for (std::size_t i = 0; i < defs.size(); ++i) {
                if (defs[i].params.size() != defs[0].params.size())
                    fail(ncol, shown + " is defined with different numbers of arguments");
                EP body = fnbody(defs[i], e);
                Operand r;
                std::string value = argument(e->vt == VI ? wrapto(body, VI) : body, &r);
                typecheckfn(r, e);
                std::string skip = newlabel();
                pending.push_back("IF { = int t0 " + sel.ref + ", int " + std::to_string(i + 1) + " } itemp 0, " + skip);
                pending.push_back("LET " + value + ", " + v.ref);
                pending.push_back(skip + ":");
            }
        }
        expanding.pop_back();
        return v;
    }
    void typecheckfn(const Operand& v, const EP& e) {
        if ((v.vt == VS) != (e->vt == VS)) fail(e->col, "type mismatch in the FN function's value");
    }
    EP wrapto(EP x, VT vt) {
        EP conv = node(Expr::unop, x->col);
        conv->name = std::string("\x01TO") + typechar[vt];
        conv->args = {x};
        return conv;
    }
    Operand function(const EP& e, Block& b) {
        const std::string& n = e->name;
        int col = e->col;
        std::vector<Operand> a;
        if (n == "\x01" "FN") return fnvalue(e, b);
        if (n == "\x01" "CALL") return callvalue(e, b);
        if (n == "\x01" "BOUND") return globalhidden(e->text, VI);
        if (n == "ERR") return trapping ? hidden("ERR", VF) : Operand{"fvar 0", VF, 3};
        if (n == "ERL") return hidden("ERL", VF);
        if (n == "\x01SEL") return stack.back().selector;
        if (exact && (n == "CSNG" || n == "CINT" || n == "TAB")) return exactfunction(e, b);
        for (const EP& x : e->args) a.push_back(gen(x, b));
        auto count = [&](std::size_t lo, std::size_t hi) {
            if (a.size() < lo || a.size() > hi)
                fail(col, n + " takes " + std::to_string(lo) + (hi != lo ? " to " + std::to_string(hi) : "") +
                              " argument" + (hi == 1 ? "" : "s"));
        };
        if (routines.count(n)) {
            count(1, 1);
            bool text = n[0] != 'H' && n[0] != 'O';
            if (text) stringy(a[0], col);
            else numeric(a[0], col);
            return callroutine(n, e->args[0], text);
        }
        if (derived.count(n)) {
            count(1, 1);
            if (n == "MKS$") {
                // The bytes in the classic floating format, from the subroutine RANDOMIZE uses.
                usesrndbytes = true;
                pending.push_back("LET " + argument(e->args[0]) + ", " + hidden("RNDX", VF).ref);
                pending.push_back("GOSUB _rndbytes");
                Operand r = hidden("MKS" + std::to_string(++rnds), VS);
                Block bb;
                Operand out;
                for (const char* k : {"RNDB0", "RNDB1", "RNDB2", "RNDEX"}) {
                    Operand c{"fn CHR$ (" + hidden(k, VF).ref + ")", VS, 253};
                    out = out.ref.empty() ? c : instr(bb, "+", false, out, c, "stemp", VS, 33);
                }
                pending.push_back("LET " + argtext(bb, out) + ", " + r.ref);
                return r;
            }
            if (n == "CVS") {
                stringy(a[0], col);
                std::vector<Operand> by;
                for (int i = 1; i <= 4; ++i)
                    by.push_back(Operand{"fn ASC (fn MID$ (" + a[0].ref + ", int " + std::to_string(i) + ", int 1))", VF, 253});
                // (-1)^sign * (1 m2 m1 m0) * 2^(exponent - 152); exponent 0 is zero
                Operand m2 = floatmod(b, by[2], 128);
                Operand mant = ftemp(b, "+", false, ftemp(b, "+", false, ftemp(b, "*", false, ftemp(b, "+", false, m2, intconst(128)), single(65536)),
                                                         ftemp(b, "*", false, by[1], intconst(256))), by[0]);
                Operand scale = ftemp(b, "^", false, intconst(2), ftemp(b, "-", false, by[3], intconst(152)));
                Operand sign = itemp(b, ">=", false, by[2], intconst(128));  // -1 when negative
                Operand factor = ftemp(b, "+", false, intconst(1), ftemp(b, "*", false, sign, intconst(2)));
                Operand nonzero = itemp(b, "-", true, intconst(0), itemp(b, "<>", false, by[3], intconst(0)));
                return ftemp(b, "*", false, ftemp(b, "*", false, ftemp(b, "*", false, mant, scale), factor), nonzero);
            }
            if (n == "CVI" || n == "CVL") {
                stringy(a[0], col);
                return bytesvalue(b, a[0], n == "CVI" ? 2 : 4);
            }
            numeric(a[0], col);
            if (n == "MKI$" || n == "MKL$") return valuebytes(b, a[0], n == "MKI$" ? 2 : 4);
            return derivedfunction(b, n, a[0]);
        }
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
        if (n == "RND" && classic.rnd) {
            count(0, 1);
            numeric(a.empty() ? intconst(1) : a[0], col);
            return classicrnd(e->args.empty() ? nullptr : e->args[0], a.empty() ? Operand{} : a[0]);
        }
        if (n == "RND") {
            count(0, 1);
            if (a.size() == 1 && !(e->args[0]->k == Expr::num && e->args[0]->value > 0))
                fail(col, "RND takes no argument or a positive constant (the next number)");
            return Operand{"fn RND", VF, isa::kfunction};
        }
        if ((n == "INT" || n == "FIX") && classic.wideint && a.size() == 1 && a[0].vt != VS) return wholepart(b, a[0], n == "INT");
        if (n == "INPUT$" && a.size() == 1 && classic.inputkeys) {
            // INPUT$(n) from the keyboard waits for n keys (the runtime's
            // form without a file number gives ""): INKEY$ is polled until
            // they are there, before the statement.
            numeric(a[0], col);
            Operand want = hidden("KEYSN", VF), got = hidden("KEYS" + std::to_string(++rnds), VS);
            std::string top = newlabel(), done = newlabel();
            pending.push_back("LET " + argument(e->args[0]) + ", " + want.ref);
            pending.push_back("LET lit \"\", " + got.ref);
            pending.push_back(top + ":");
            pending.push_back("IF { < float t0 fn LEN (" + got.ref + "), " + want.ref + " } itemp 0, " + done);
            pending.push_back("LET { + float t0 " + got.ref + ", fn INKEY$ } stemp 0, " + got.ref);
            pending.push_back("GOTO " + top);
            pending.push_back(done + ":");
            return got;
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
        // Inside a FUNCTION its own name stands for its value.
        if (scope && scope->proc->function && t.text == scope->proc->name && !ispunct("(", 1)) {
            next();
            if (t.suffix && typeofname(t.text, t.suffix, t.col) != scope->proc->vt) fail(t.col, "type mismatch in the FUNCTION's value");
            Operand r = resultvar(*scope);
            return Target{r.ref, r.vt, "", true};
        }
        EP e = parseatom();
        if (e->k == Expr::num || e->k == Expr::str) fail(t.col, t.text + " is a constant");
        if (e->k == Expr::func) fail(t.col, t.text + " is a FUNCTION: only its own body assigns its value");
        Block b;
        Operand r = gen(e, b);
        return Target{argtext(b, r), r.vt, e->k == Expr::var ? e->name : "", e->k == Expr::var};
    }

    // --- statements ------------------------------------------------------
    void compileline();
    void statements();
    void statement();
    void statementbody();
    void writescreen();
    int latefailure(const std::string& message) const;
    static std::string classicmessage(int number);
    void errorstatement();
    void resumestatement();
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
    void defstatement(bool collecting = false);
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
    void checkfncycles();
    void findloops();
    void dynamicfor(int id, const Target& tg, const std::string& start, const std::string& limit, const std::string& step);
    void dynamicnext(const std::string& name, const std::string& k, int closing);
    void fatal(int number);
    std::string finish();
    std::string filenumber();
    void graphics(const std::string& kw);
    void record(const std::string& kw);
    int point(std::string& x, std::string& y);
    std::string twopoints(bool firstoptional);
    std::vector<std::string> optionals(std::size_t most);
};

Result Compiler::run() {
    // The exact dialect turns the classic adaptations off before anything
    // reads them: the pre-pass already decides error trapping, DEF FN order
    // and the loops' form.
    for (const Line& l : lines)
        if (!l.tokens.empty() && l.tokens.back().type == Tok::rest) {
            std::string t = l.tokens.back().text;
            std::size_t i = t.find_first_not_of(" \t");
            if (i == std::string::npos || t[i] != '$') continue;
            std::string w;
            for (char c : t.substr(i + 1)) w += char(std::toupper(uint8_t(c)));
            w.erase(std::remove(w.begin(), w.end(), ' '), w.end());
            if (w == "DIALECT:EXACT" || w == "DIALECTEXACT") classic.off();
        }
    prepass();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!inproc.empty() && inproc[i]) continue;
        const Line& l = lines[i];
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
    if (!procs.empty()) {
        add("    END");
        compileinstances();
    }
    Result r;
    std::string listing = finish();
    std::stable_sort(diags.begin(), diags.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    // A procedure compiled for several array arguments reports its errors once.
    std::set<std::tuple<int, int, std::string>> seen;
    diags.erase(std::remove_if(diags.begin(), diags.end(),
                               [&](const Diagnostic& d) { return !seen.insert({d.line, d.col, d.message}).second; }),
                diags.end());
    for (Diagnostic& d : diags)
        if (d.line >= 1 && std::size_t(d.line) <= origins.size()) {
            d.file = origins[std::size_t(d.line - 1)].file;
            d.line = origins[std::size_t(d.line - 1)].line;
        }
    r.diags = diags;
    r.ok = std::none_of(diags.begin(), diags.end(), [](const Diagnostic& d) { return !d.warning; });
    if (r.ok) {
        r.listing = listing;
        r.positions = positions;
    }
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
        prepassline(std::size_t(&l - lines.data()));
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
            } else if (t.text == "DEF" && classic.fnanywhere && p + 1 < l.tokens.size() &&
                       l.tokens[p + 1].type == Tok::keyword && l.tokens[p + 1].text == "FN") {
                std::size_t at = p++;
                try {
                    defstatement(true);
                } catch (const Failure&) {
                }
                p = at;
            } else if (classic.errortrap && ((t.text == "RESUME" && !(p > 0 && l.tokens[p - 1].text == "ERROR")) ||
                                             t.text == "ERL" ||
                                             (t.text == "ERROR" && !(p > 0 && l.tokens[p - 1].text == "ON")) ||
                                             (t.text == "GOTO" && p > 0 && l.tokens[p - 1].text == "ERROR" &&
                                              p + 1 < l.tokens.size() && !(l.tokens[p + 1].type == Tok::number &&
                                                                           l.tokens[p + 1].value == 0)))) {
                trapping = true;
            } else if (t.text == "TRON") {
                tracelines = true;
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
    prepassprocs();
    checkfncycles();
    findloops();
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

// A definition that leads back to its own function can never be used: the
// error stands at the call in that definition that starts the cycle.
void Compiler::checkfncycles() {
    std::set<std::pair<int, int>> reported;
    for (const auto& entry : fns)
        for (const Function& f : entry.second) {
            const std::string& k = entry.first;
            std::set<std::string> seen;
            bool found = false;
            std::function<void(const EP&, int)> visit = [&](const EP& x, int at) {
                if (found) return;
                if (x->k == Expr::func && x->name == "\x01" "FN") {
                    if (!at) at = int(x->value);
                    if (x->text == k) {
                        found = true;
                        if (reported.insert({f.line, at}).second)
                            error(f.line, at, k.substr(0, k.size() - 1) + " calls itself (directly or through other FN functions)");
                        return;
                    }
                    auto it = fns.find(x->text);
                    if (it != fns.end() && seen.insert(x->text).second)
                        for (const Function& d : it->second) visit(d.body, at);
                }
                for (const EP& a : x->args) visit(a, at);
            };
            visit(f.body, 0);
            if (found) cyclic.insert(k);
        }
}

// Pairs each FOR with the NEXT that closes it in the text, and marks the
// variables whose loops need the dynamic form: a loop whose body holds a
// jump to a line outside it, a FOR that no NEXT closes, or any loop of a
// program that traps errors (the handler is outside every loop).
void Compiler::findloops() {
    std::map<int, int> lineat;  // line number: index in lines
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].number >= 0) lineat[lines[i].number] = int(i);
    struct Open {
        int id, line;
    };
    std::vector<Open> open;
    std::vector<std::pair<int, int>> jumps;  // (from line index, to line index)
    std::vector<std::pair<int, int>> spans;  // a loop's first and last line index, by id
    std::set<std::string> nextnames;         // the variables NEXT names somewhere
    auto word = [](const Token& t) { return t.type == Tok::keyword ? t.text : std::string(); };
    auto nameof = [](const Token& t) { return t.text + (t.suffix ? std::string(1, t.suffix) : ""); };
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const std::vector<Token>& tk = lines[li].tokens;
        for (std::size_t i = 0; i < tk.size(); ++i) {
            std::string w = word(tk[i]);
            bool jumpword = w == "GOTO" || w == "THEN" || w == "ELSE" || w == "GOSUB";
            if (jumpword && w != "GOSUB") {
                for (std::size_t j = i + 1; j < tk.size() && tk[j].type == Tok::number; j += 2) {
                    if (!(tk[j].value >= 0 && tk[j].value <= 65529)) break;  // not a line number (an error later)
                    auto at = lineat.find(int(tk[j].value));
                    if (at != lineat.end()) jumps.push_back({int(li), at->second});
                    if (j + 1 >= tk.size() || tk[j + 1].text != ",") break;
                }
            } else if (w == "FOR" && !(i > 0 && word(tk[i - 1]) == "EXIT") && i + 1 < tk.size() &&
                       tk[i + 1].type == Tok::name) {
                int id = int(dynfors.size());
                dynfors.push_back(DynamicFor{nameof(tk[i + 1]), -1});
                forsat[{lines[li].lineno, tk[i + 1].col}] = id;
                spans.push_back({int(li), -1});
                open.push_back(Open{id, int(li)});
            } else if (w == "NEXT") {
                auto close = [&](const std::string& name, int col) {
                    if (!name.empty()) nextnames.insert(name);
                    // The innermost open loop of the variable (of any when none is named).
                    for (std::size_t o = open.size(); o-- > 0;) {
                        if (!name.empty() && dynfors[open[o].id].name != name) continue;
                        int id = open[o].id;
                        dynfors[id].closedby = id;
                        spans[id].second = int(li);
                        nextsat[{lines[li].lineno, col}] = id;
                        open.erase(open.begin() + long(o), open.end());
                        return;
                    }
                };
                if (i + 1 >= tk.size() || tk[i + 1].type != Tok::name) {
                    close("", tk[i].col);
                } else {
                    for (std::size_t j = i + 1; j < tk.size() && tk[j].type == Tok::name; j += 2) {
                        close(nameof(tk[j]), tk[j].col);
                        if (j + 1 >= tk.size() || tk[j + 1].text != ",") break;
                    }
                }
            }
        }
    }
    for (std::size_t id = 0; id < dynfors.size(); ++id) {
        // A FOR that no NEXT closes in the text is dynamic when a NEXT of its
        // variable stands elsewhere; without one it stays an error.
        if (dynfors[id].closedby < 0 && !nextnames.count(dynfors[id].name)) continue;
        bool dynamic = trapping || dynfors[id].closedby < 0;
        for (const auto& [from, to] : jumps)
            if (!dynamic && from >= spans[id].first && from <= spans[id].second &&
                (to < spans[id].first || to > spans[id].second))
                dynamic = true;
        if (dynamic) dynamicvars.insert(dynfors[id].name);
    }
}

// Stops the program with a classic error and its message, as an untrapped
// error would.
void Compiler::fatal(int number) {
    usesfatal = true;
    int k = curstatement;
    curstatement = 0;
    emit("LET int " + std::to_string(number) + ", " + hidden("ERR", VF).ref);
    emit("LET single " + std::to_string(lastnumber) + ", " + hidden("ERL", VF).ref);
    if (trapping) emit("LET int " + std::to_string(k) + ", " + hidden("RESPT", VF).ref);
    emit(trapping ? "GOTO _trapraised" : "GOTO _fatal");
    curstatement = k;
}

void Compiler::dynamicfor(int id, const Target& tg, const std::string& start, const std::string& limit,
                          const std::string& step) {
    std::string n = std::to_string(id);
    Operand lim = hidden("FORLIM" + n, VF), stp = hidden("FORSTEP" + n, VF);
    emit("LET " + start + ", " + tg.text);
    emit("LET " + limit + ", " + lim.ref);
    emit("LET " + step + ", " + stp.ref);
    emit("LET int " + std::to_string(id + 1) + ", " + hidden("FORID" + dynfors[id].name, VF).ref);
    // The body runs while (variable - limit) * step <= 0.
    std::string run = newlabel();
    emit("IF { - float t0 " + tg.text + ", " + lim.ref + " | * float t1 ftemp 0, " + stp.ref +
         " | <= float t2 ftemp 1, int 0 } itemp 2, " + (dynfors[id].closedby >= 0 ? "_forexit" + n : run));
    if (dynfors[id].closedby < 0) {
        // No NEXT in the text to go on after.
        std::string body = "_forbody" + n;
        emit("GOTO " + body);
        place(run);
        fatal(26);
    }
    place("_forbody" + n);
    forbodies.insert(id);
}

// NEXT of a dynamic loop's variable: the loop of the variable that ran last
// steps; when it is done the program goes on after this NEXT.
void Compiler::dynamicnext(const std::string& name, const std::string& k, int closing) {
    Operand forid = hidden("FORID" + name, VF);
    std::string done = newlabel();
    for (std::size_t id = 0; id < dynfors.size(); ++id) {
        if (dynfors[id].name != name) continue;
        std::string n = std::to_string(id), skip = newlabel();
        Operand lim = hidden("FORLIM" + n, VF), stp = hidden("FORSTEP" + n, VF);
        Operand v = variable(k, k.back() == '%' ? VI : k.back() == '&' ? VL : VF);
        emit("IF { = float t0 " + forid.ref + ", int " + std::to_string(id + 1) + " } itemp 0, " + skip);
        emit("LET { + float t0 " + v.ref + ", " + stp.ref + " } ftemp 0, " + v.ref);
        emit("IF { - float t0 " + v.ref + ", " + lim.ref + " | * float t1 ftemp 0, " + stp.ref +
             " | > float t2 ftemp 1, int 0 } itemp 2, _forbody" + n);
        emit("GOTO " + done);
        place(skip);
    }
    fatal(1);  // NEXT without FOR
    place(done);
    if (closing >= 0) place("_forexit" + std::to_string(closing));
    if (closing >= 0) forexits.insert(closing);
}

void Compiler::compileline() {
    curstatement = 0;
    if (cur->number >= 0) lastnumber = cur->number;
    if (cur->number >= 0) {
        std::string l = labelprefix() + linelabel(cur->number);
        if (!placedlabels.insert(l).second) fail(1, "line number " + std::to_string(cur->number) + " used twice");
        if (!scope) linenumbers.insert(cur->number);
        place(l);
        if (tracelines) {
            // TRON shows each numbered line as it runs: [10][20]...
            std::string skip = newlabel();
            int k = curstatement;
            curstatement = 0;
            emit("IF { <> float t0 " + hidden("TRON", VF).ref + ", int 0 } itemp 0, " + skip);
            emit("PRINTSEMI lit \"[" + std::to_string(cur->number) + "]\"");
            place(skip);
            curstatement = k;
        }
    }
    if (peek().type == Tok::name && !peek().suffix && ispunct(":", 1)) {
        const Token& t = next();
        next();
        std::string l = labelprefix() + "N_" + t.text;
        if (!placedlabels.insert(l).second) fail(t.col, "label " + t.text + " defined twice");
        place(l);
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
    } else if (word == "RND") {
        // $RND: RUNTIME uses the runtime's own generator from here on,
        // $RND: CLASSIC the classic one compiled into the program.
        std::string w;
        for (char c : rest) if (std::isalpha(uint8_t(c))) w += char(std::toupper(uint8_t(c)));
        if (w == "RUNTIME") classic.rnd = false;
        else if (w == "CLASSIC") classic.rnd = true;
        else fail(col, "$RND takes RUNTIME or CLASSIC");
    } else if (!exactmetacommand(word, rest, col)) {
        warn(col, "unknown metacommand $" + word + " ignored");
    }
}

void Compiler::statement() {
    std::size_t codeat = code.size(), refsat = refs.size(), datasat = datas.size(), restoresat = restores.size();
    std::size_t stackat = stack.size();
    int k = 0, outer = curstatement;
    if (trapping) {
        k = ++statementcount;
        trapstatements.push_back(k);
        place("_rs" + std::to_string(k));
        curstatement = k;
    }
    try {
        statementbody();
    } catch (const Failure& f) {
        // In a numbered line, what classic BASIC rejects only when the line
        // runs compiles as a stop with its classic error.
        int number = latefailure(f.message);
        if (!number) throw;
        code.resize(codeat);
        codepos.resize(codeat);
        refs.resize(refsat);
        datas.resize(datasat);
        restores.resize(restoresat);
        if (stack.size() > stackat) stack.resize(stackat);
        pending.clear();
        warn(f.col ? f.col : stmtcol, f.message + " (compiled as a stop with the classic error " + classicmessage(number) + ")");
        if (trapping) place("_rs" + std::to_string(k));
        fatal(number);
        p = cur->tokens.size() - 1;  // the rest of the line is not read
    }
    if (trapping) place("_rn" + std::to_string(k));
    curstatement = outer;
}

// The classic error number for a failure that classic BASIC reports only
// when the statement runs, 0 for those that stay compile errors.
int Compiler::latefailure(const std::string& m) const {
    if (!classic.latefail || cur->number < 0) return 0;
    if (m.rfind("type mismatch", 0) == 0) return 13;
    if (m.rfind("expected an expression", 0) == 0) return 22;
    if (m.rfind("expected", 0) == 0) return 2;
    return 0;
}

std::string Compiler::classicmessage(int number) {
    for (const ClassicError& c : classicerrors)
        if (c.number == number) return c.message;
    return "Unprintable error";
}

void Compiler::statementbody() {
    comparisons = 0;
    rnds = 0;
    const Token& t = peek();
    stmtcol = t.col;
    if (exact && exactstatement()) return;
    if (structured(t)) return;
    if (t.type == Tok::name && !t.suffix && !ispunct("=", 1) && !ispunct("(", 1))
        for (const char* w : unavailablestatements)
            if (t.text == w) fail(t.col, "the statement " + t.text + " is not available in this runtime");
    if (t.type == Tok::name) return assignment();
    if (t.type == Tok::punct && t.text == "?") {
        next();
        // ?#1, ... is PRINT #1, ... as everywhere else
        if (classic.printfile && acceptpunct("#")) return printstatement(2);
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
    if (kw == "TRON" || kw == "TROFF") {
        emit("LET int " + std::string(kw == "TRON" ? "1" : "0") + ", " + hidden("TRON", VF).ref);
        return;
    }
    if (kw == "ERROR" && trapping) return errorstatement();
    if (kw == "RESUME" && trapping) return resumestatement();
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
    if (kw == "DATA") {
        const Token& d = next();
        if (d.text.find('\0') != std::string::npos) fail(d.col, "DATA cannot hold a zero byte");
        std::string label = newlabel();
        place(label);
        datas.push_back(DataPoint{cur->number, label});
        emit("DATA " + quote(classic.datablanks ? dataitems(d.text) : d.text));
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
            if (l.value > 65529 || l.value < 0) fail(l.col, "line number " + l.text + " is out of range (0 to 65529)");
            n = int(l.value);
        }
        restores.push_back(Restore{code.size(), n, cur->lineno, col});
        emit("RESTORE ?");
        return;
    }
    if (kw == "RANDOMIZE") {
        if (classic.rnd) {
            EP e = atend() ? nullptr : expression();
            classicrandomize(e);
            return;
        }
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
        if (acceptpunct(",")) {
            if (!ispunct(",") && !isname("ALL"))
                fail("CHAIN with a line number is not available: the chained program starts at its beginning");
            acceptpunct(",");
            if (isname("ALL")) fail("CHAIN ... ALL is not available: name the variables the programs share in COMMON");
            fail("CHAIN takes only the program's file name");
        }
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
        if (!acceptpunct("#")) return writescreen();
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
        if (peek().type == Tok::number) {
            static const std::set<int> modes = {0, 2, 8, 9, 12, 1000};
            double v = peek().value;
            if (!(v >= 0 && v <= 1000) || v != std::floor(v) || !modes.count(int(v)))
                fail(peek().col, "SCREEN " + peek().text + " is not available: the screen modes are 0, 2, 8, 9, 12 and 1000");
        }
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
    if (kw == "RSET") {
        // LSET of the value with blanks before it to the field's length.
        Target t = target();
        if (t.vt != VS) fail("RSET needs a string variable");
        expectpunct("=");
        EP e = expression();
        Block b;
        Operand x = gen(e, b);
        stringy(x, e->col);
        if (!t.simple) fail("RSET needs a simple string variable");
        Operand target{t.text, VS, 2};
        Operand d = ftemp(b, "-", false, Operand{"fn LEN (" + target.ref + ")", VF, 253}, Operand{"fn LEN (" + x.ref + ")", VF, 253});
        Operand positive = itemp(b, "-", true, intconst(0), itemp(b, ">", false, d, intconst(0)));
        Operand pad = ftemp(b, "*", false, d, positive);
        Operand r = instr(b, "+", false, Operand{"fn SPACE$ (" + pad.ref + ")", VS, 253}, x, "stemp", VS, 33);
        // A longer value keeps its first characters, as in classic BASIC.
        r = Operand{"fn LEFT$ (" + r.ref + ", fn LEN (" + target.ref + "))", VS, 253};
        emit("FLET " + argtext(b, r) + ", " + t.text);
        return;
    }
    if (kw == "OPTION") {
        expectkw("BASE");
        const Token& n = next();
        if (n.type != Tok::number || (n.value != 0 && n.value != 1)) fail(n.col, "OPTION BASE takes 0 or 1");
        // Subscripts start at 0 in this runtime: with base 1 element 0 is there but unused.
        optionbase = int(n.value);
        return;
    }
    return extension(kw, t.col);
}

// WRITE to the screen: the items separated by commas, strings in quotes and
// numbers without the blank PRINT puts before a positive one; the line ends.
void Compiler::writescreen() {
    std::vector<std::string> out;
    while (!atend()) {
        EP e = expression();
        Block b;
        Operand r = gen(e, b);
        if (r.vt == VS) {
            out.push_back("PRINTSEMI lit \"\\\"\"");
            out.push_back("PRINTSEMI " + argtext(b, r));
            out.push_back("PRINTSEMI lit \"\\\"\"");
        } else {
            // MID$(STR$(x), 1 - (x >= 0)): from the second character when the first is the sign's blank
            Operand from = itemp(b, "-", true, intconst(1), itemp(b, ">=", false, r, intconst(0)));
            out.push_back("PRINTSEMI " + argtext(b, Operand{"fn MID$ (fn STR$ (" + r.ref + "), " + from.ref + ", int 32001)", VS, 253}));
        }
        if (!acceptpunct(",")) break;
        out.push_back("PRINTSEMI lit \",\"");
    }
    if (!atend()) fail("expected ',' or the end of the statement" + describe());
    out.push_back("PRINT lit \"\"");
    for (const std::string& o : out) emit(o);
}

// ERROR n: the classic error n, trapped or stopping the program as one the
// runtime raised.
void Compiler::errorstatement() {
    Block b;
    EP e = expression();
    Operand r = gen(e, b);
    numeric(r, e->col);
    int k = curstatement;
    curstatement = 0;  // the jump below is the error itself
    emit("LET " + argtext(b, toint(b, r)) + ", " + hidden("ERR", VF).ref);
    emit("LET int " + std::to_string(k) + ", " + hidden("RESPT", VF).ref);
    emit("LET single " + std::to_string(lastnumber) + ", " + hidden("ERL", VF).ref);
    emit("GOTO _trapraised");
    curstatement = k;
}

// RESUME [0], RESUME NEXT, RESUME line: the handler ends.
void Compiler::resumestatement() {
    int k = curstatement;
    curstatement = 0;
    emit("LET int 0, " + hidden("INH", VF).ref);
    emit("LET int 0, " + hidden("ERR", VF).ref);
    if (acceptkw("NEXT")) {
        emit("GOTO _resumenext");
    } else if (atend() || (peek().type == Tok::number && peek().value == 0 && (next(), true))) {
        emit("GOTO _resume");
    } else {
        emit("GOTO " + jumptarget());
    }
    curstatement = k;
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
        bool lastmoves = false;          // the last item is a TAB or SPC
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
            lastmoves = false;
            if ((iskw("TAB") || iskw("SPC")) && ispunct("(", 1)) {
                bool tab = next().text == "TAB";
                expectpunct("(");
                EP ne = expression();
                expectpunct(")");
                if (kind == 2 && tab) fail("TAB is not available in PRINT #");
                Block b;
                Operand n = gen(ne, b);
                numeric(n, ne->col);
                if (classic.printtab) n = printcount(b, n, tab);
                last = argtext(b, Operand{std::string(tab ? "fn TAB (" : "fn SPACE$ (") + n.ref + ")", VS, 253});
                lastmoves = classic.printtab;
            } else {
                last = argument(expression());
            }
            open = true;
            any = true;
        }
        // A TAB or SPC that ends the statement keeps the line, as a ';' would.
        if (open) put(std::string(lastmoves ? semi[kind] : plain[kind]) + " " + last);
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
    auto at = forsat.find({cur->lineno, v.col});
    if (at != forsat.end() && dynamicvars.count(dynfors[at->second].name))
        return dynamicfor(at->second, tg, start, limit, step);
    Control c{Control::forloop, "", newlabel(), "", tg.key, cur->lineno, col};
    if (cyclicscope()) explicitfor(c, tg.text, tg.vt, start, limit, step);
    else emit("FOR " + start + ", " + limit + ", " + step + ", " + tg.text + ", " + c.exit);
    stack.push_back(c);
}

void Compiler::nextstatement() {
    // A NEXT that closes a dynamic loop in the text, or names a variable whose loops are dynamic.
    auto dynamic = [&](int col, const std::string& name, const std::string& k) {
        auto at = nextsat.find({cur->lineno, col});
        int closing = at == nextsat.end() ? -1 : at->second;
        std::string n = name;
        if (n.empty() && closing >= 0) n = dynfors[closing].name;
        if (n.empty() || !dynamicvars.count(n)) return false;
        std::string kk = k;
        if (kk.empty()) {
            std::string base = n;
            char suffix = std::strchr("%&!#$", base.back()) ? base.back() : 0;
            if (suffix) base.pop_back();
            kk = key(base, typeofname(base, suffix, col));
        }
        dynamicnext(n, kk, closing);
        return true;
    };
    auto close = [&](int col, const std::string& k) {
        if (stack.empty() || stack.back().type != Control::forloop) fail(col, "NEXT without FOR");
        if (!k.empty() && stack.back().var != k) fail(col, "NEXT " + k.substr(0, k.size() - 1) + " does not match its FOR");
        if (!stack.back().forstep.ref.empty()) {
            explicitnext(stack.back());
        } else {
            emit("NEXT");
            place(stack.back().exit);
        }
        stack.pop_back();
    };
    if (atend()) {
        int col = cur->tokens[p - 1].col;  // the NEXT itself
        if (dynamic(col, "", "")) return;
        return close(peek().col, "");
    }
    do {
        const Token& v = peek();
        if (v.type != Tok::name) fail("expected a variable after NEXT" + describe());
        next();
        std::string k = varkey(v.text, typeofname(v.text, v.suffix, v.col));
        if (dynamic(v.col, v.text + (v.suffix ? std::string(1, v.suffix) : ""), k)) continue;
        close(v.col, k);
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
            if (trapping) emit("LET int -1, " + hidden("TRAPON", VF).ref);  // the trap goes on after the statement
            return;
        }
        expectkw("GOTO");
        const Token& t = peek();
        if (t.type == Tok::number && t.value == 0) {
            next();
            if (trapping) {
                // In a handler it lets the error stop the program.
                std::string skip = newlabel();
                emit("IF { <> float t0 " + hidden("INH", VF).ref + ", int 0 } itemp 0, " + skip);
                emit("GOTO _fatal");
                place(skip);
                emit("LET int 0, " + hidden("TRAPON", VF).ref);
            }
            emit("TRAPLEVEL int 7");
            return;
        }
        if (!trapping)
            fail(t.col, "ON ERROR GOTO a line is not available: a trapped error goes on with the next statement; "
                        "use ON ERROR RESUME NEXT and test ERR");
        std::string target = jumptarget();
        auto at = std::find(handlers.begin(), handlers.end(), target);
        if (at == handlers.end()) at = handlers.insert(handlers.end(), target);
        emit("TRAPLEVEL int 5");
        emit("LET int " + std::to_string(at - handlers.begin() + 1) + ", " + hidden("TRAPON", VF).ref);
        return;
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

// DEF FNname[(params)] = expr. The definitions are gathered before the code
// is made (collecting); where a function has several, the statement records
// which one is in force.
void Compiler::defstatement(bool collecting) {
    int col = peek().col;
    if (!acceptkw("FN")) fail("expected FN after DEF" + describe());
    const Token& n = peek();
    if (n.type != Tok::name) fail("expected a function name after DEF FN");
    next();
    VT vt = typeofname(n.text, n.suffix, n.col);
    Function f;
    f.line = cur->lineno;
    f.col = col;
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
    std::string k = "FN" + key(n.text, vt);
    std::vector<Function>& defs = fns[k];
    if (collecting || !classic.fnanywhere || defs.empty()) {
        if (!classic.fnanywhere) defs.clear();  // each use takes the definition above it
        defs.push_back(f);
        return;
    }
    if (defs.size() < 2) return;
    for (std::size_t i = 0; i < defs.size(); ++i)
        if (defs[i].line == f.line && defs[i].col == f.col)
            emit("LET int " + std::to_string(i + 1) + ", " + hidden("FNSEL" + k, VI).ref);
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
            int at = peek().col;
            if (acceptkw("WRITE")) {
                warn(at, "ACCESS WRITE is not enforced: the file mode decides what the program may do");
            } else if (!acceptkw("READ")) {
                fail("expected READ, WRITE or READ WRITE after ACCESS" + describe());
            } else if (acceptkw("WRITE")) {
                warn(at, "ACCESS READ WRITE is not enforced: the file mode decides what the program may do");
            } else {
                access = 1;
            }
        }
        // Sharing and locking: the runtime cannot lock files.
        int lockcol = peek().col;
        if (acceptkw("SHARED")) {
            warn(lockcol, "SHARED has no effect: this runtime does not lock files");
        } else if (isname("LOCK")) {
            next();
            bool any = acceptkw("READ");
            any = acceptkw("WRITE") || any;
            if (!any && !acceptkw("SHARED")) fail("expected READ, WRITE or READ WRITE after LOCK" + describe());
            warn(lockcol, "LOCK has no effect: this runtime does not lock files");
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
        "POKE", "SOUND", "PLAY", "DRAW", "WIDTH", "KEY", "VIEW", "WINDOW", "SHELL",
        "ERASE", "CLEAR", "RUN", "ERROR", "RESUME",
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
    // Other screen widths cannot be had: the screen stays 80 columns.
    if (kw == "WIDTH" && peek().type == Tok::number) {
        std::size_t at = p;
        next();
        if (atend()) {
            warn(col, "WIDTH " + cur->tokens[at].text + " has no effect: the screen has 80 columns");
            return;
        }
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
        if (d == "EXACT") {
            exact = true;
            classic.off();
        }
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
    try {
        finishprocs();
    } catch (const Failure& f) {
        // The stack arrays of recursive procedures come last.
        error(instances.front()->proc->line, 1, f.message + " with the stack arrays of recursive procedures");
    }
    for (const Control& c : stack) {
        const char* what = c.type == Control::forloop   ? "FOR without NEXT"
                           : c.type == Control::whileloop ? "WHILE without WEND"
                           : c.type == Control::doloop    ? "DO without LOOP"
                           : c.type == Control::ifblock   ? "block IF without END IF"
                                                          : "SELECT CASE without END SELECT";
        error(c.line, c.col, what);
    }
    // A dynamic loop whose FOR or closing NEXT did not compile (a stop in
    // its place): the jumps to it stop too.
    for (std::size_t id = 0; id < dynfors.size(); ++id) {
        if (!dynamicvars.count(dynfors[id].name)) continue;
        curstatement = 0;
        if (!forbodies.count(int(id))) {
            place("_forbody" + std::to_string(id));
            fatal(1);
        }
        if (dynfors[id].closedby >= 0 && !forexits.count(int(id))) {
            place("_forexit" + std::to_string(id));
            fatal(26);
        }
    }
    std::set<int> stubbed;
    for (const Reference& r : refs) {
        if (placedlabels.count(r.label)) continue;
        if (r.number >= 0 && r.numbered && classic.latefail) {
            // Classic BASIC fails only when the jump is made: the missing
            // line becomes a stop with "Undefined line number".
            diags.push_back(Diagnostic{r.line, r.col,
                                       "line " + std::to_string(r.number) +
                                           " does not exist (the jump stops the program with the classic error "
                                           "Undefined line number)",
                                       true});
            if (!stubbed.insert(r.number).second) continue;
            place(r.label);
            lastnumber = r.from;
            curstatement = r.statement;  // RESUME NEXT goes on after the jump (after the first one to this line)
            fatal(8);
            curstatement = 0;
            continue;
        }
        error(r.line, r.col,
              r.number >= 0 ? "line " + std::to_string(r.number) + " does not exist"
                            : "label " + r.label.substr(r.label.find("N_") + 2) + " is not defined");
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
    if (trapping) {
        Operand err = hidden("ERR", VF), erl = hidden("ERL", VF), respt = hidden("RESPT", VF);
        Operand trapon = hidden("TRAPON", VF), inh = hidden("INH", VF);
        auto is = [](const Operand& v, const std::string& n, const std::string& otherwise) {
            return "    IF { = float t0 " + v.ref + ", int " + n + " } itemp 0, " + otherwise;
        };
        int n = 0;
        auto skip = [&]() { return "_trapx" + std::to_string(++n); };
        tail.push_back("; a trapped error: its classic number, then the handler, or the classic message");
        tail.push_back("_trap:");
        tail.push_back("    LET fvar 0, " + err.ref);
        for (const ErrorMapping& m : classicnumbers) {
            std::string next = skip();
            tail.push_back(is(Operand{"fvar 0", VF, 3}, std::to_string(m.runtime), next));
            tail.push_back("    LET int " + std::to_string(m.classic) + ", " + err.ref);
            tail.push_back(next + ":");
        }
        tail.push_back("    LET int 0, fvar 0");
        tail.push_back("_trapraised:");
        tail.push_back("    IF { = float t0 " + inh.ref + ", int 0 } itemp 0, _fatal");  // an error in the handler stops
        tail.push_back("    IF { <> float t0 " + trapon.ref + ", int 0 } itemp 0, _fatal");
        tail.push_back("    IF { < float t0 " + trapon.ref + ", int 0 } itemp 0, _trapgo");
        tail.push_back("    GOTO _resumenext");  // ON ERROR RESUME NEXT
        tail.push_back("_trapgo:");
        tail.push_back("    LET int 1, " + inh.ref);
        for (std::size_t i = 0; i < handlers.size(); ++i) {
            std::string next = skip();
            tail.push_back(is(trapon, std::to_string(i + 1), next));
            tail.push_back("    GOTO " + handlers[i]);
            tail.push_back(next + ":");
        }
    }
    if (trapping || usesfatal) {
        Operand err = hidden("ERR", VF), erl = hidden("ERL", VF);
        auto is = [](const Operand& v, const std::string& n, const std::string& otherwise) {
            return "    IF { = float t0 " + v.ref + ", int " + n + " } itemp 0, " + otherwise;
        };
        int n = 1000;
        auto skip = [&]() { return "_trapx" + std::to_string(++n); };
        tail.push_back("; the classic message of error ERR in line ERL; the program ends");
        tail.push_back("_fatal:");
        for (const ClassicError& c : classicerrors) {
            std::string next = skip();
            tail.push_back(is(err, std::to_string(c.number), next));
            tail.push_back("    PRINTSEMI lit " + quote(c.message));
            tail.push_back("    GOTO _fatal2");
            tail.push_back(next + ":");
        }
        tail.push_back("    PRINTSEMI lit \"Unprintable error\"");
        tail.push_back("_fatal2:");
        tail.push_back("    PRINTSEMI lit \" in \"");
        tail.push_back("    PRINT fn MID$ (fn STR$ (" + erl.ref + "), int 2, int 32001)");
        tail.push_back("    END");
    }
    if (trapping) {
        Operand respt = hidden("RESPT", VF);
        auto is = [](const Operand& v, const std::string& n, const std::string& otherwise) {
            return "    IF { = float t0 " + v.ref + ", int " + n + " } itemp 0, " + otherwise;
        };
        int n = 2000;
        auto skip = [&]() { return "_trapx" + std::to_string(++n); };
        // RESUME and RESUME NEXT: back to the statement, or to the one after it.
        for (bool after : {false, true}) {
            tail.push_back(after ? "_resumenext:" : "_resume:");
            for (int k : trapstatements) {
                std::string next = skip();
                tail.push_back(is(respt, std::to_string(k), next));
                tail.push_back(std::string("    GOTO ") + (after ? "_rn" : "_rs") + std::to_string(k));
                tail.push_back(next + ":");
            }
            tail.push_back("    GOTO _fatal");
        }
    }
    if (usesrndseed) {
        // RND(negative x): the state becomes the 24-bit mantissa of |x|.
        Operand x = hidden("RNDX", VF), st = rndstate();
        Block b;
        std::string whole = argtext(b, wholepart(b, x, true));
        std::vector<std::string> seed = {
            "; the generator restarted from the mantissa of RNDX (positive)",
            "_rndseed:",
            "    IF { < float t0 " + x.ref + ", single 8388608 } itemp 0, _rndseed2",
            "    LET { * float t0 " + x.ref + ", int 2 } ftemp 0, " + x.ref,
            "    GOTO _rndseed",
            "_rndseed2:",
            "    IF { >= float t0 " + x.ref + ", single 16777216 } itemp 0, _rndseed3",
            "    LET { / float t0 " + x.ref + ", int 2 } ftemp 0, " + x.ref,
            "    GOTO _rndseed2",
            "_rndseed3:",
            "    LET " + whole + ", " + st.ref,
            "    RETURN",
        };
        tail.insert(tail.end(), seed.begin(), seed.end());
    }
    if (!usedroutines.empty()) {
        // Only a program that calls one of them gets the subroutines' hidden
        // variables.
        std::vector<std::string> r = routinecode();
        tail.insert(tail.end(), r.begin(), r.end());
    }
    if (usesrndbytes) {
        // RANDOMIZE of a single: RNDN from the bytes of RNDX in the classic
        // floating format (three mantissa bytes, the sign in the top bit of
        // the third, then the exponent, 152 for 2^23 <= x < 2^24).
        Operand x = hidden("RNDX", VF), n = hidden("RNDN", VF), sg = hidden("RNDSG", VF), ex = hidden("RNDEX", VF);
        Operand m = hidden("RNDM", VF), b0 = hidden("RNDB0", VF), b1 = hidden("RNDB1", VF), b2 = hidden("RNDB2", VF);
        auto let = [](const Block& b, const Operand& r, const Operand& to) {
            std::string s = "    LET ";
            if (!b.ins.empty()) {
                s += "{ ";
                for (std::size_t i = 0; i < b.ins.size(); ++i) s += (i ? " | " : "") + b.ins[i];
                s += " } ";
            }
            return s + r.ref + ", " + to.ref;
        };
        auto xorof = [&](Block& b, const Operand& p, const Operand& q) {
            Operand ip = toint(b, p), iq = toint(b, q);
            return itemp(b, "-", true, itemp(b, "OR", true, ip, iq), itemp(b, "AND", true, ip, iq));
        };
        Block bm, b0b, b1b, b2b, bn;
        Operand mv = ftemp(bm, "-", false, wholepart(bm, x, true), Operand{"single 8388608", VF, 1});
        Operand v0 = floatmod(b0b, m, 256);
        Operand v1 = floatmod(b1b, wholepart(b1b, ftemp(b1b, "/", false, m, Operand{"single 256", VF, 1}), true), 256);
        Operand v2 = ftemp(b2b, "+", false, wholepart(b2b, ftemp(b2b, "/", false, m, Operand{"single 65536", VF, 1}), true), sg);
        Operand lo = xorof(bn, b2, b0), hi = xorof(bn, ex, b1);
        Operand nv = ftemp(bn, "+", false, lo, ftemp(bn, "*", false, hi, Operand{"single 256", VF, 1}));
        std::vector<std::string> bytes = {
            "; the bytes of the single RNDX in the classic floating format (RNDB0 to RNDB2, RNDEX),",
            "; and RNDN, the 16-bit seed RANDOMIZE takes from them",
            "_rndbytes:",
            "    LET int 0, " + n.ref,
            "    LET int 0, " + b0.ref,
            "    LET int 0, " + b1.ref,
            "    LET int 0, " + b2.ref,
            "    LET int 0, " + ex.ref,
            "    IF { <> float t0 " + x.ref + ", int 0 } itemp 0, _rndbytes9",
            "    LET int 0, " + sg.ref,
            "    LET int 152, " + ex.ref,
            "    IF { < float t0 " + x.ref + ", int 0 } itemp 0, _rndbytes1",
            "    LET int 128, " + sg.ref,
            "    LET { - float t0 int 0, " + x.ref + " } ftemp 0, " + x.ref,
            "_rndbytes1:",
            "    IF { < float t0 " + x.ref + ", single 8388608 } itemp 0, _rndbytes2",
            "    LET { * float t0 " + x.ref + ", int 2 } ftemp 0, " + x.ref,
            "    LET { - float t0 " + ex.ref + ", int 1 } ftemp 0, " + ex.ref,
            "    GOTO _rndbytes1",
            "_rndbytes2:",
            "    IF { >= float t0 " + x.ref + ", single 16777216 } itemp 0, _rndbytes3",
            "    LET { / float t0 " + x.ref + ", int 2 } ftemp 0, " + x.ref,
            "    LET { + float t0 " + ex.ref + ", int 1 } ftemp 0, " + ex.ref,
            "    GOTO _rndbytes2",
            "_rndbytes3:",
            let(bm, mv, m), let(b0b, v0, b0), let(b1b, v1, b1), let(b2b, v2, b2), let(bn, nv, n),
            "    IF { >= float t0 " + n.ref + ", single 32768 } itemp 0, _rndbytes9",
            "    LET { - float t0 " + n.ref + ", single 65536 } ftemp 0, " + n.ref,
            "_rndbytes9:",
            "    RETURN",
        };
        tail.insert(tail.end(), bytes.begin(), bytes.end());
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
    for (const std::string& l : prologue) out += l + "\n";
    // The classic generator's state at the start.
    if (usesrnd) out += "    LET single 5228370, " + rndstate().ref + "\n";
    positions.assign(std::size_t(std::count(out.begin(), out.end(), '\n')), Position{});
    positions.insert(positions.end(), codepos.begin(), codepos.end());
    for (const std::string& l : code) out += l + "\n";
    out += "    END\n";
    for (const std::string& l : tail) out += l + "\n";
    return out;
}

#include "procedures.cpp"

}  // namespace

Result compile(const std::string& source, const Options& options) {
    Compiler c(source, options);
    return c.run();
}

}  // namespace kvbasic
