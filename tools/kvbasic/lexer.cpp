/*
 * Turns BASIC text into one token list per physical line, reading left to right with a single
 * cursor. lex takes a leading line number off the line, then picks a branch by the next character.
 * A word is tried whole with iskeyword and then with leadingkeyword, which judges from the token
 * before it whether a keyword is glued to what follows. A glued keyword moves the cursor past
 * itself alone, so the rest of the word is read as the next token. Errors are collected and
 * reading goes on.
 */
#include "lexer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

namespace kvbasic {

namespace {

// The classic keywords, which may also begin a longer word (FORI is FOR I
// at the start of a statement; see leadingkeyword).
const std::vector<std::string>& crunched() {
    static const std::vector<std::string> words = [] {
        std::vector<std::string> w = {
            "PRINT", "LPRINT", "USING", "INPUT", "LINE", "LET", "IF", "THEN", "ELSE", "END",
            "GOTO", "GOSUB", "RETURN", "FOR", "TO", "STEP", "NEXT", "WHILE", "WEND", "ON",
            "STOP", "DIM", "DATA", "READ", "RESTORE", "RANDOMIZE", "SWAP", "CLS", "LOCATE",
            "COLOR", "BEEP", "SCREEN", "CIRCLE", "PSET", "PRESET", "PAINT", "GET", "PUT",
            "PALETTE", "OPEN", "CLOSE", "OUTPUT", "APPEND", "AS", "FIELD", "WRITE", "KILL",
            "MKDIR", "RMDIR", "CHAIN", "COMMON", "ERROR", "RESUME", "ERR", "ERL", "DEFINT",
            "DEFSNG", "DEFSTR", "DEFDBL", "DEF", "REM", "AND", "OR", "XOR", "EQV", "IMP",
            "NOT", "MOD", "FN", "ASC", "INT", "LEN", "VAL", "CSRLIN", "POS", "RND", "EOF",
            "TIMER", "INSTR", "ABS", "FIX", "LOC", "COS", "SIN", "TAN", "ATN", "INKEY$",
            "CHR$", "RIGHT$", "LEFT$", "MID$", "STR$", "STRING$", "SPACE$", "TIME$", "DATE$",
            "TAB", "INPUT$", "SQR", "SGN", "SPC", "POINT", "LOG", "EXP", "CINT", "CSNG",
            "CDBL", "HEX$", "OCT$", "FRE", "PEEK", "POKE", "LOF", "MKI$", "MKS$", "CVI",
            "CVS", "SOUND", "LSET", "RSET", "LCASE$",
        };
        // Longest first, so that INPUT$ wins over INPUT and DEFINT over DEF.
        std::sort(w.begin(), w.end(), [](const std::string& a, const std::string& b) {
            return a.size() != b.size() ? a.size() > b.size() : a < b;
        });
        return w;
    }();
    return words;
}

// Keywords that count only as whole words, so that names such as DONE or
// CASES stay names.
const std::set<std::string>& wholewords() {
    // leadingkeyword never looks in this set, so DOT is not split into DO and T. WEND is in both
    // tables and can also be found glued.
    static const std::set<std::string> words = {
        "DO", "LOOP", "UNTIL", "EXIT", "SELECT", "CASE", "ELSEIF", "ENDIF", "WEND",
        "BINARY", "ACCESS", "SHARED", "FREEMEM", "OSTYPE", "MOUSEON", "MOUSEX", "MOUSEY",
        "MOUSEB", "MOUSE", "FONT", "TEXTWIDTH", "FONTNAME$", "COMSTAT", "UCASE$", "DIR$",
        "BUTTON", "MENU", "SUBMENU", "POSITION", "SCROLLAREA", "CREATEFONT", "SELECTFONT",
        "CHECK", "UNCHECK", "REMOVE", "GRAY", "ENABLE", "ITEM", "SETCOM",
        "LTRIM$", "RTRIM$", "CLNG", "RANDOM", "BASE", "OPTION", "WINDOW", "VIEW", "KEY",
        "WIDTH", "PLAY", "DRAW", "SHELL", "SYSTEM", "TRON", "TROFF", "ERASE", "CLEAR",
        "RUN", "DEFLNG",
    };
    return words;
}

bool isnamechar(char c) { return std::isalnum(uint8_t(c)) || c == '.'; }

// Keywords that start a statement, and those that stand between the parts
// of one.
const std::set<std::string> statementwords = {
    "PRINT", "LPRINT", "INPUT", "LINE", "IF", "GOTO", "GOSUB", "RETURN", "FOR", "NEXT", "WHILE", "WEND",
    "ON", "STOP", "DIM", "DATA", "READ", "RESTORE", "RANDOMIZE", "SWAP", "CLS", "LOCATE", "COLOR", "BEEP",
    "SCREEN", "CIRCLE", "PSET", "PRESET", "PAINT", "GET", "PUT", "PALETTE", "OPEN", "CLOSE", "FIELD",
    "WRITE", "KILL", "MKDIR", "RMDIR", "CHAIN", "COMMON", "END", "REM", "DEFINT", "DEFSNG", "DEFSTR",
    "DEFDBL", "DEF", "LSET",
};
const std::set<std::string> infixwords = {"TO", "THEN", "ELSE", "STEP", "GOTO", "GOSUB", "AND", "OR",
                                          "XOR", "MOD", "EQV", "IMP", "AS"};
// Those that may follow a name directly (ORDER and MODE stay names).
const std::set<std::string> afternamewords = {"TO", "THEN", "ELSE", "STEP", "GOTO", "GOSUB"};

// The keyword a longer word up (upper case, starting at st in the line s)
// begins with, where the classic cruncher's reading of it makes sense: a
// statement keyword at the start of a statement (FORI=1 is FOR I=1, PRINTI
// is PRINT I), unless the word is assigned to (ENDING=1, REMAINDER=5) and
// the keyword is not FOR or IF; an infix keyword after a number, a string
// or a closing parenthesis (1TO10, "Y"THEN), before nothing but digits
// (THEN100), or after a name for the words of afternamewords. Elsewhere the
// word is a name (TOTAL, INTEREST, ORDER). "" when it is a name.
std::string leadingkeyword(const std::string& up, const std::string& s, std::size_t st,
                           const std::vector<Token>& before) {
    // Only the token just before matters. The line number is not a token, so in 10 PRINTI the list
    // is empty at PRINTI and a statement starts there.
    const Token* prev = before.empty() ? nullptr : &before.back();
    bool stmtstart = !prev || (prev->type == Tok::punct && prev->text == ":") ||
                     (prev->type == Tok::keyword && (prev->text == "THEN" || prev->text == "ELSE"));
    bool aftervalue = prev && (prev->type == Tok::number || prev->type == Tok::string ||
                               (prev->type == Tok::punct && prev->text == ")"));
    bool aftername = prev && prev->type == Tok::name;
    // Looks ahead past the word, one type sign and blanks for an equals sign without moving the
    // caller's cursor, so REMAINDER% = 5 is seen as an assignment.
    std::size_t e = st;
    while (e < s.size() && isnamechar(s[e])) ++e;
    if (e < s.size() && std::strchr("%&!#$", s[e]) && s[e]) ++e;
    while (e < s.size() && s[e] == ' ') ++e;
    bool assigned = e < s.size() && s[e] == '=';
    // FN always starts a function's name, as classic BASIC reserves it.
    if (up.compare(0, 2, "FN") == 0) return "FN";
    // A keyword that matches but does not fit its context is passed over and shorter ones are
    // still tried. DEFINTA at the start of a statement gives DEFINT and leaves A.
    for (const std::string& k : crunched()) {
        if (up.compare(0, k.size(), k) != 0) continue;
        bool digits = up.size() > k.size() && up.find_first_not_of("0123456789", k.size()) == std::string::npos;
        // FOR and IF ignore the equals sign, which belongs to them: FORI=1 would otherwise be an
        // assignment to a variable FORI, and IFA=1 one to IFA.
        if (stmtstart && statementwords.count(k) && (!assigned || k == "FOR" || k == "IF")) return k;
        // TOTAL=5 at the start of a statement reaches this test with TO, but no value stands
        // before it and TAL is not all digits, so it stays a name.
        if (infixwords.count(k) && (aftervalue || digits || (aftername && afternamewords.count(k)))) return k;
    }
    return "";
}

}  // namespace

bool iskeyword(const std::string& word) {
    if (wholewords().count(word)) return true;
    const auto& c = crunched();
    return std::find(c.begin(), c.end(), word) != c.end();
}

std::vector<Line> lex(const std::string& source, std::vector<Diagnostic>& diags) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    int lineno = 0;
    while (pos < source.size()) {
        // A line ends at LF, CR LF or a lone CR (as classic files have it).
        std::size_t eol = source.find_first_of("\r\n", pos);
        if (eol == std::string::npos) eol = source.size();
        std::string s = source.substr(pos, eol - pos);
        pos = eol + 1;
        if (eol < source.size() && source[eol] == '\r' && pos < source.size() && source[pos] == '\n') ++pos;
        ++lineno;
        Line line;
        line.lineno = lineno;
        std::size_t i = 0, n = s.size();
        auto error = [&](std::size_t at, const std::string& m) {
            diags.push_back(Diagnostic{lineno, int(at) + 1, m});
        };
        // Returns the new token so that the caller can fill in value and suffix. The pointer holds
        // only until the next push, which may move the vector's storage.
        auto push = [&](Tok t, std::string text, std::size_t at) {
            Token k;
            k.type = t;
            k.text = std::move(text);
            k.col = int(at) + 1;
            line.tokens.push_back(k);
            return &line.tokens.back();
        };
        while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i < n && std::isdigit(uint8_t(s[i]))) {
            std::size_t st = i;
            while (i < n && std::isdigit(uint8_t(s[i]))) ++i;
            std::string digits = s.substr(st, i - st);
            // The length test comes first, so std::stol gets at most five digits and cannot
            // overflow. 65529 is accepted; 65530 is reported and number stays -1, as for a line
            // without one.
            if (digits.size() > 5 || std::stol(digits) > 65529)
                error(st, "line number " + digits + " is out of range (0 to 65529)");
            else
                line.number = int(std::stol(digits));
        }
        // The rest of a DATA statement runs to an unquoted colon.
        auto rawdata = [&](std::size_t at) {
            // DATA "A:B", C : PRINT gives the text "A:B", C, because the first colon is inside
            // quotes. The second stays under the cursor and becomes a token in the main loop. An
            // unclosed quote takes the text to the end of the line.
            std::size_t st = i;
            bool quoted = false;
            while (i < n && (quoted || s[i] != ':')) {
                if (s[i] == '"') quoted = !quoted;
                ++i;
            }
            std::string text = s.substr(st, i - st);
            while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
            std::size_t lead = text.find_first_not_of(" \t");
            push(Tok::rest, lead == std::string::npos ? "" : text.substr(lead), at);
        };
        auto comment = [&](std::size_t at) {
            push(Tok::rest, s.substr(std::min(i, n)), at);
            i = n;
        };
        // Each branch moves i on by at least one character, errors included, which is what ends
        // the loop; a new branch must do the same.
        while (i < n) {
            char c = s[i];
            if (c == ' ' || c == '\t') {
                ++i;
            } else if (c == '"') {
                std::size_t st = i++;
                // There is no escape inside a string: "A""B" gives two string tokens, A and B.
                // Without a closing quote the string runs to the end of the line.
                std::size_t close = s.find('"', i);
                std::string text = s.substr(i, close == std::string::npos ? n - i : close - i);
                i = close == std::string::npos ? n : close + 1;
                push(Tok::string, text, st);
            } else if (c == '\'') {
                ++i;
                comment(i - 1);
            } else if (std::isdigit(uint8_t(c)) || (c == '.' && i + 1 < n && std::isdigit(uint8_t(s[i + 1])))) {
                std::size_t st = i;
                while (i < n && std::isdigit(uint8_t(s[i]))) ++i;
                if (i < n && s[i] == '.') {
                    ++i;
                    while (i < n && std::isdigit(uint8_t(s[i]))) ++i;
                }
                if (i < n && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
                    // The letter is an exponent only when a digit follows it, after a sign if
                    // there is one. In 1ELSE the number ends at 1 and ELSE is read as the next
                    // word.
                    std::size_t e = i + 1;
                    if (e < n && (s[e] == '+' || s[e] == '-')) ++e;
                    if (e < n && std::isdigit(uint8_t(s[e]))) {
                        i = e;
                        while (i < n && std::isdigit(uint8_t(s[i]))) ++i;
                    }
                }
                std::string text = s.substr(st, i - st);
                // strtod does not know the D exponent, so it reads a copy with E: 1D3 becomes 1E3,
                // value 1000, while the token's text keeps the D.
                std::string conv = text;
                for (char& d : conv)
                    if (d == 'D' || d == 'd') d = 'E';
                Token* t = push(Tok::number, text, st);
                t->value = std::strtod(conv.c_str(), nullptr);
                if (i < n && (s[i] == '%' || s[i] == '&' || s[i] == '!' || s[i] == '#')) t->suffix = s[i++];
                // A D exponent marks the number as '#', but a written type sign wins: 1D3 gets
                // '#', 1D3! keeps '!'.
                if (text.find_first_of("Dd") != std::string::npos && !t->suffix) t->suffix = '#';
            } else if (c == '&' && i + 1 < n && std::strchr("HhOo", s[i + 1]) && s[i + 1] != 0) {
                std::size_t st = i;
                bool hexa = s[i + 1] == 'H' || s[i + 1] == 'h';
                i += 2;
                std::size_t ds = i;
                while (i < n && (hexa ? std::isxdigit(uint8_t(s[i])) : (s[i] >= '0' && s[i] <= '7'))) ++i;
                if (i == ds) {
                    error(st, "digits expected after " + s.substr(st, 2));
                    continue;
                }
                unsigned long v = std::strtoul(s.substr(ds, i - ds).c_str(), nullptr, hexa ? 16 : 8);
                Token* t = push(Tok::number, s.substr(st, i - st), st);
                t->hex = true;
                // The trailing sign chooses the width in which the digits are read as a signed
                // value: &HFFFF& is 65535, while &HFFFF is taken in 16 bits and gives -1.
                if (i < n && s[i] == '&') {
                    t->suffix = '&';
                    ++i;
                    t->value = double(int32_t(uint32_t(v)));
                } else if (v > 0xFFFF) {
                    // &H10000 lands here: the token stays in the list with value 0 and no suffix,
                    // beside the reported error.
                    error(st, "hexadecimal or octal number out of the integer range");
                } else {
                    t->suffix = '%';
                    t->value = double(int16_t(uint16_t(v)));
                }
            } else if (std::isalpha(uint8_t(c))) {
                std::size_t st = i;
                std::string up;
                for (std::size_t j = i; j < n && (isnamechar(s[j]) || s[j] == '$'); ++j) {
                    up += char(std::toupper(uint8_t(s[j])));
                    if (s[j] == '$') break;
                }
                // A whole word that is a keyword.
                std::string word = up;
                // A trailing dollar sign is dropped for a second try, so PRINT$ is still looked up
                // as PRINT, whereas LEFT$ keeps it.
                if (!word.empty() && word.back() == '$' && !iskeyword(word)) word.pop_back();
                std::string kw;
                if (iskeyword(up)) {
                    kw = up;
                } else if (up.back() == '$' && iskeyword(word)) {
                    kw = word;
                } else {
                    kw = leadingkeyword(up, s, st, line.tokens);
                }
                if (!kw.empty()) {
                    // FORI=1TO10 passes here twice: FOR moves the cursor by 3 and leaves I, then
                    // TO after the number 1 moves it by 2 and leaves 10.
                    i = st + kw.size();
                    // Split in two so that ENDIF and END IF give the same tokens; the second
                    // column points at the I, three characters on.
                    if (kw == "ENDIF") {
                        push(Tok::keyword, "END", st);
                        push(Tok::keyword, "IF", st + 3);
                        continue;
                    }
                    push(Tok::keyword, kw, st);
                    // What follows these two is not code, so it is taken raw before the loop goes
                    // on. REMARK TEXT becomes REM with the rest ARK TEXT, and DATA1,2 becomes DATA
                    // with 1,2.
                    if (kw == "REM") {
                        comment(st);
                    } else if (kw == "DATA") {
                        rawdata(st);
                    }
                    continue;
                }
                while (i < n && isnamechar(s[i])) ++i;
                std::string name = s.substr(st, i - st);
                for (char& d : name) d = char(std::toupper(uint8_t(d)));
                if (name.size() > 40) error(st, "name longer than 40 characters");
                Token* t = push(Tok::name, name, st);
                if (i < n && std::strchr("%&!#$", s[i])) t->suffix = s[i++];
            } else if (c == '<' || c == '>' || c == '=') {
                std::size_t st = i++;
                std::string op(1, c);
                if (i < n && (s[i] == '=' || s[i] == '<' || s[i] == '>') && s[i] != c) {
                    std::string two = op + s[i];
                    if (two == "<=" || two == ">=" || two == "<>" || two == "=<" || two == "=>" || two == "><") {
                        ++i;
                        // The three reversed spellings are turned round here, so users of the
                        // tokens meet only <=, >= and <>.
                        op = two == "=<" ? "<=" : two == "=>" ? ">=" : two == "><" ? "<>" : two;
                    }
                }
                push(Tok::punct, op, st);
            } else if (std::strchr("(),;:+-*/\\^#?", c)) {
                push(Tok::punct, std::string(1, c), i);
                ++i;
            } else if (c == '[' || c == ']') {
                // Square brackets are parentheses, as classic BASIC reads A[1].
                push(Tok::punct, c == '[' ? "(" : ")", i);
                ++i;
            } else {
                error(i, std::string("unexpected character '") + c + "'");
                ++i;
            }
        }
        // The end token sits one column behind the last character, and code walking the tokens can
        // stop at it without testing the size of the list.
        push(Tok::end, "", n);
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace kvbasic
