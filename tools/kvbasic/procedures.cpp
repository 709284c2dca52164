// Structured BASIC for kvbasic: the Compiler members declared in
// procedures.h. This file is part of compiler.cpp's translation unit (it is
// included at the end of its anonymous namespace, where the Compiler class
// is complete), so it is not compiled on its own.

// --- $INCLUDE ---------------------------------------------------------------

namespace structured_detail {
// The file named by a '$INCLUDE: 'file' (or REM $INCLUDE) line, or "".
inline std::string includename(const std::string& line) {
    // Walks the line with one cursor: an optional line number, then a comment opener, the word, a
    // colon and a quoted name. For 10 REM $include: 'defs.bi' the result is defs.bi. A mismatch at
    // any step gives "", and so does an empty pair of quotes, so the caller treats both as an
    // ordinary line.
    std::size_t i = 0, n = line.size();
    auto blanks = [&]() {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    };
    blanks();
    while (i < n && std::isdigit(uint8_t(line[i]))) ++i;
    blanks();
    if (i < n && line[i] == '\'') {
        ++i;
    } else if (i + 3 <= n && std::toupper(uint8_t(line[i])) == 'R' && std::toupper(uint8_t(line[i + 1])) == 'E' &&
               std::toupper(uint8_t(line[i + 2])) == 'M') {
        i += 3;
    } else {
        return "";
    }
    blanks();
    const char* word = "$INCLUDE";
    // The k-th letter of the word is compared with the upper-cased letter of the line, so any mix
    // of case matches. The test of i against n comes first because the line may end inside the
    // word.
    for (int k = 0; word[k]; ++k, ++i)
        if (i >= n || std::toupper(uint8_t(line[i])) != word[k]) return "";
    blanks();
    if (i >= n || line[i] != ':') return "";
    ++i;
    blanks();
    if (i >= n || line[i] != '\'') return "";
    std::size_t close = line.find('\'', i + 1);
    if (close == std::string::npos) return "";
    return line.substr(i + 1, close - i - 1);
}
}  // namespace structured_detail

// Splices each included file in place of its $INCLUDE line, remembering
// where every line came from so that diagnostics name the included file.
void Compiler::includefiles(std::string& source) {
    // A quick scan first, so that a program without the word leaves both the source and origins
    // untouched. A hit inside a string also counts here; that only costs the full pass, where
    // includename decides line by line.
    bool any = false;
    for (std::size_t at = source.find('$'); at != std::string::npos; at = source.find('$', at + 1)) {
        std::string w = source.substr(at + 1, 7);
        for (char& c : w) c = char(std::toupper(uint8_t(c)));
        if (w == "INCLUDE") any = true;
    }
    if (!any) return;
    std::string out;
    std::vector<std::pair<int, std::string>> problems;  // spliced line, message
    // A std::function rather than a plain lambda, because it calls itself for an included file
    // that includes others. The rule it keeps is that each line appended to out has one entry in
    // origins: line n of the spliced text came from origins[n - 1].
    std::function<void(const std::string&, const std::string&, int)> splice = [&](const std::string& text,
                                                                                  const std::string& file, int depth) {
        int n = 0;
        for (std::size_t i = 0; i <= text.size();) {
            std::size_t e = text.find('\n', i);
            std::string line = text.substr(i, e == std::string::npos ? std::string::npos : e - i);
            ++n;
            // Text that ends in a newline leaves an empty rest after it, and the loop bound lets i
            // reach text.size() to see it. Stopping here keeps that rest from counting as one more
            // line, while a last line without a newline is still taken.
            if (e == std::string::npos && line.empty()) break;
            std::string name = structured_detail::includename(line);
            if (name.empty()) {
                out += line + "\n";
                origins.push_back(LineOrigin{file, n});
            } else {
                // The $INCLUDE line itself stays as a blank line, so that it keeps its own origin
                // and an error about the file has a line to point at. The included text follows
                // it.
                out += "\n";
                origins.push_back(LineOrigin{file, n});
                // A relative name is looked up in includedir, also when the $INCLUDE stands in an
                // included file: the folder of the including file plays no part. With no
                // includedir the name is used as written.
                std::string path = name[0] == '/' || options.includedir.empty() ? name : options.includedir + "/" + name;
                std::ifstream in(path, std::ios::binary);
                // The main program is depth 0, so files may nest eight deep, and an $INCLUDE line
                // in the eighth is refused. This is also what ends the recursion when a file
                // includes itself.
                if (depth >= 8) {
                    problems.push_back({int(origins.size()), "$INCLUDE files nested too deeply"});
                } else if (!in) {
                    problems.push_back({int(origins.size()), "cannot read the $INCLUDE file " + name});
                } else {
                    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                    // Old DOS editors close a text file with Ctrl-Z (1A hex); that character and
                    // what follows it are dropped.
                    std::size_t eof = content.find('\x1A');
                    if (eof != std::string::npos) content.resize(eof);
                    splice(content, name, depth + 1);
                }
            }
            if (e == std::string::npos) break;
            i = e + 1;
        }
    };
    splice(source, "", 0);
    source = out;
    // The problems carry line numbers of the spliced text, taken from the size of origins when the
    // line was met, so they can be traced back through origins as other diagnostics are.
    for (const auto& pr : problems) diags.push_back(Diagnostic{pr.first, 1, pr.second});
}

// --- the procedures, found before the code is made --------------------------

// A keyword and the name or digits right behind it, as the line's crunching
// split a longer word (PRINTLIST, SWAP2).
bool Compiler::runtogether(const Token& k, const Token& n) {
    // SWAP at column 5 and 2 at column 9 belong together, since 5 + 4 = 9; with a blank between
    // them the columns no longer meet. A second part with a type suffix, a hex number or a number
    // with a point or exponent is refused, as it could not be the tail of a name.
    if (n.col != k.col + int(k.text.size()) || n.suffix) return false;
    if (n.type == Tok::number) return !n.hex && n.text.find_first_not_of("0123456789") == std::string::npos;
    return n.type == Tok::name;
}

// Reads the type word after AS, which the caller has already accepted. The column given is that of
// the variable and serves the warning for DOUBLE, which compiles on as single; errors in the type
// word point at the word itself. The end of the function is reached only through fail, which
// throws.
VT Compiler::astype(int col) {
    const Token& t = peek();
    if (t.type != Tok::name && t.type != Tok::keyword) fail("expected a type after AS" + describe());
    next();
    if (t.text == "INTEGER") return VI;
    if (t.text == "LONG") return VL;
    if (t.text == "SINGLE") return VF;
    if (t.text == "DOUBLE") {
        warn(col, "double precision is not available: AS DOUBLE is single precision");
        return VF;
    }
    if (t.text == "STRING") {
        if (ispunct("*")) fail("fixed-length strings (STRING * n) are not available; use a plain STRING");
        return VS;
    }
    fail(t.col, "unknown type " + t.text + ": user-defined TYPE records are not available (keep each field in an array of its own)");
}

// A procedure name: a name, or a keyword run together with a name as the
// line's crunching split it (PRINTLIST read as PRINT LIST).
std::string Compiler::procname() {
    const Token& t = peek();
    // The keyword case is tried first. Both tokens are consumed, so on return the last token read
    // is the last piece of the name, which header relies on when it looks for a suffix.
    if (t.type == Tok::keyword && runtogether(t, peek(1))) {
        next();
        return t.text + next().text;
    }
    if (t.type != Tok::name) fail("expected a procedure name" + describe());
    next();
    return t.text;
}

// No parentheses and an empty pair both mean no parameters. DECLARE lines and definitions both
// come through here by way of header, so their lists can be compared item by item in prepassprocs.
std::vector<Compiler::Param> Compiler::paramlist() {
    std::vector<Param> ps;
    if (!acceptpunct("(")) return ps;
    if (acceptpunct(")")) return ps;
    do {
        const Token& n = peek();
        if (n.type != Tok::name) fail("expected a parameter name" + describe());
        next();
        Param q;
        q.name = n.text;
        if (acceptpunct("(")) {
            expectpunct(")");
            q.array = true;
        }
        if (acceptkw("AS")) {
            if (n.suffix) fail(n.col, "a name with a type suffix cannot also have AS");
            q.vt = astype(n.col);
            // Kept beside the type because a name typed with AS has no suffix to show it:
            // instancefor copies these into the astypes of the procedure's copy, so that the plain
            // name in the body finds the same type.
            q.astype = true;
        } else {
            q.vt = typeofname(n.text, n.suffix, n.col);
        }
        // The suffix is not part of the comparison, so X% and X$ in one list clash, but a scalar X
        // and an array X() may stand together.
        for (const Param& o : ps)
            if (o.name == q.name && o.array == q.array) fail(n.col, "parameter " + n.text + " given twice");
        ps.push_back(q);
    } while (acceptpunct(","));
    expectpunct(")");
    return ps;
}

// Expects p at the name, just after SUB or FUNCTION, and fills in the name, type, parameters and
// STATIC mark. The lines of the body are the business of prepassline.
void Compiler::header(Proc& pr) {
    const Token& n = peek();
    pr.name = procname();
    pr.col = n.col;
    // The suffix sits on the token procname has just consumed, hence p - 1. For a FUNCTION it
    // decides the type of the value, and without one the typing rules for plain names do.
    char suffix = cur->tokens[p - 1].suffix;
    if (pr.function) pr.vt = typeofname(pr.name, suffix, n.col);
    else if (suffix) fail(n.col, "a SUB has no type suffix");
    pr.params = paramlist();
    if (peek().type == Tok::name && peek().text == "STATIC" && !peek().suffix) {
        next();
        pr.isstatic = true;
    }
    if (!atend()) fail("expected the end of the statement" + describe());
}

// One line of the prepass (with the DEFtype letters in force there): SUB and
// FUNCTION headers with the lines up to their END, and DECLAREs.
void Compiler::prepassline(std::size_t index) {
    // Sized on the first call, one flag for each line. The flags mark lines that belong to a
    // procedure or a TYPE block; a change in the number of lines during the prepass would clear
    // them all.
    if (inproc.size() != lines.size()) inproc.assign(lines.size(), false);
    const Line& l = lines[index];
    // A single use anywhere in the program makes dimlist keep run-time copies of the bounds of the
    // arrays it dimensions, because an array can be reached under a parameter's name.
    for (const Token& t : l.tokens)
        if (t.type == Tok::name && (t.text == "LBOUND" || t.text == "UBOUND")) usesbounds = true;
    std::size_t f = 0;
    // A label in front, as in START: SUB DRAW, takes two tokens, so the statement begins at token
    // 2.
    if (l.tokens.size() > 2 && l.tokens[0].type == Tok::name && l.tokens[1].type == Tok::punct && l.tokens[1].text == ":") f = 2;
    const Token& t = l.tokens[f];
    if (t.type != Tok::name || t.suffix) return;
    if (t.text == "TYPE" && (l.tokens[f + 1].type == Tok::name || l.tokens[f + 1].type == Tok::keyword) &&
        !(l.tokens[f + 2].type == Tok::punct && l.tokens[f + 2].text == "=")) {
        // The record's lines up to END TYPE are passed over: one error.
        error(l.lineno, t.col, "user-defined TYPE records are not available: keep each field in an array of its own");
        // Marks the lines from TYPE through END TYPE. If END TYPE is absent the marks run to the
        // last line of the program.
        for (std::size_t i = index; i < lines.size(); ++i) {
            inproc[i] = true;
            const std::vector<Token>& tk = lines[i].tokens;
            if (i > index && tk.size() > 1 && tk[0].type == Tok::keyword && tk[0].text == "END" && tk[1].text == "TYPE") break;
        }
        return;
    }
    bool isdeclare = t.text == "DECLARE";
    std::size_t w = isdeclare ? f + 1 : f;
    // SUB and FUNCTION are names, not keywords, in this token stream. Followed by punctuation, as
    // in SUB = 5, they are ordinary variables and the line is left alone.
    if (w >= l.tokens.size() || l.tokens[w].type != Tok::name ||
        (l.tokens[w].text != "SUB" && l.tokens[w].text != "FUNCTION") || l.tokens[w + 1].type == Tok::punct)
        return;
    // The parsing helpers read from cur and p, so both must be set before header is called. The
    // handler below reports on cur as well, since an error about the wrong END moves it to that
    // line.
    cur = &l;
    p = w + 1;
    try {
        if (!isdeclare && inproc[index]) fail(t.col, "a SUB or FUNCTION cannot stand inside another");
        Proc pr;
        pr.function = l.tokens[w].text == "FUNCTION";
        // The DEFtype letters are copied as they stand at the header. The body is compiled later,
        // when the letters may have changed, and compileinstance puts these back for it.
        std::copy(deftype, deftype + 26, pr.deftype);
        header(pr);
        if (isdeclare) {
            declares.push_back(Declared{pr.name, pr.function, pr.params, l.lineno, t.col});
            return;
        }
        pr.header = index;
        pr.line = l.lineno;
        const char* kind = pr.function ? "FUNCTION" : "SUB";
        // The search stops at the first line that begins with END SUB or END FUNCTION, whichever
        // kind it is. A SUB closed by END FUNCTION is therefore reported at that END, instead of
        // running on into the next procedure.
        std::size_t end = index + 1;
        for (; end < lines.size(); ++end) {
            const std::vector<Token>& tk = lines[end].tokens;
            if (tk.size() > 1 && tk[0].type == Tok::keyword && tk[0].text == "END" && tk[1].type == Tok::name &&
                (tk[1].text == "SUB" || tk[1].text == "FUNCTION"))
                break;
        }
        if (end == lines.size()) fail(t.col, std::string(kind) + " " + pr.name + " without END " + kind);
        if (lines[end].tokens[1].text != kind) {
            cur = &lines[end];
            fail(lines[end].tokens[1].col, "END " + lines[end].tokens[1].text + " ends the " + kind + " " + pr.name);
        }
        pr.end = end;
        // The lines are claimed before the checks for a second definition, so the body of a
        // rejected duplicate does not pass for main program code. Errors found earlier leave the
        // lines unclaimed.
        for (std::size_t i = index; i <= end; ++i) inproc[i] = true;
        if (procs.count(pr.name)) fail(t.col, pr.name + " is defined twice");
        if (fns.count("FN" + pr.name)) fail(t.col, pr.name + " is also a DEF FN function");
        procs[pr.name] = pr;
    } catch (const Failure& e) {
        error(cur->lineno, e.col ? e.col : t.col, e.message);
    }
}

// The call graph from the names in each body, what each procedure can lead
// to, and the DECLAREs checked against the definitions.
void Compiler::prepassprocs() {
    // The edges come from names alone, before anything is parsed, so a variable that shares a
    // procedure's name adds an edge too. An edge too many only costs extra saving code; a missing
    // one would let a recursive call overwrite live variables.
    for (auto& [name, pr] : procs) {
        for (std::size_t i = pr.header + 1; i < pr.end; ++i) {
            const std::vector<Token>& tk = lines[i].tokens;
            for (std::size_t j = 0; j < tk.size(); ++j) {
                if (tk[j].type == Tok::name && procs.count(tk[j].text)) pr.calls.insert(tk[j].text);
                if (tk[j].type == Tok::keyword && j + 1 < tk.size() && runtogether(tk[j], tk[j + 1]) &&
                    procs.count(tk[j].text + tk[j + 1].text))
                    pr.calls.insert(tk[j].text + tk[j + 1].text);
            }
        }
        // A FUNCTION's own name in its body is its value only where it is
        // assigned; elsewhere it calls itself. Keep the edge when any use
        // is not an assignment.
        if (pr.function && pr.calls.count(name)) {
            // In FACT = N * FACT(N - 1) the first FACT starts the statement and is followed by =,
            // so it is the value being set; the second is not, so the edge stays. In IF FACT = 3
            // the word before is IF, which also makes it a call.
            bool call = false;
            for (std::size_t i = pr.header + 1; i < pr.end && !call; ++i) {
                const std::vector<Token>& tk = lines[i].tokens;
                for (std::size_t j = 0; j < tk.size(); ++j)
                    if (tk[j].type == Tok::name && tk[j].text == name && !(j + 1 < tk.size() && tk[j + 1].text == "=" &&
                                                                          (j == 0 || tk[j - 1].text == ":" || tk[j - 1].text == "THEN" ||
                                                                           tk[j - 1].text == "ELSE" || tk[j - 1].text == "LET")))
                        call = true;
            }
            if (!call) pr.calls.erase(name);
        }
    }
    // Follows the edges to everything that can be reached. A name already in reach is not expanded
    // again, which ends the walk on cycles. The start is not put in by itself: with A calling B
    // and B calling A, A enters its own reach only through B.
    for (auto& [name, pr] : procs) {
        std::vector<std::string> todo(pr.calls.begin(), pr.calls.end());
        while (!todo.empty()) {
            std::string q = todo.back();
            todo.pop_back();
            if (!pr.reach.insert(q).second) continue;
            for (const std::string& r : procs.at(q).calls) todo.push_back(r);
        }
    }
    for (const Declared& d : declares) {
        auto it = procs.find(d.name);
        const char* kind = d.function ? "FUNCTION" : "SUB";
        if (it == procs.end() || it->second.function != d.function) {
            error(d.line, d.col, std::string("DECLARE ") + kind + " " + d.name + " has no " + kind + " " + d.name);
            continue;
        }
        const Proc& pr = it->second;
        // Parameter names may differ between the two; the count, each type and whether each is an
        // array must agree.
        bool same = pr.params.size() == d.params.size();
        for (std::size_t i = 0; same && i < d.params.size(); ++i)
            same = d.params[i].vt == pr.params[i].vt && d.params[i].array == pr.params[i].array;
        if (!same)
            error(d.line, d.col, "DECLARE " + std::string(kind) + " " + d.name + " does not match its definition on line " +
                                     std::to_string(pr.line) + " (parameter count or types differ)");
    }
}

// --- statements -------------------------------------------------------------

// The structured statements, called at the start of every statement; true
// when the statement was one of them.
bool Compiler::structured(const Token& t) {
    int col = t.col;
    auto word = [&](std::size_t ahead, const char* w) {
        return peek(ahead).type == Tok::name && !peek(ahead).suffix && peek(ahead).text == w;
    };
    if (t.type == Tok::keyword) {
        // The END that closes a procedure is outside the range compileinstance walks, so one that
        // arrives here closes nothing.
        if (t.text == "END" && (word(1, "SUB") || word(1, "FUNCTION")))
            fail(col, "END " + peek(1).text + " without " + peek(1).text);
        if (t.text == "EXIT" && (word(1, "SUB") || word(1, "FUNCTION"))) {
            next();
            std::string w = next().text;
            // The kind must match the procedure being compiled, so EXIT SUB inside a FUNCTION is
            // an error too. The jump goes to the label placed at the end of the body, so that
            // every way out passes the same return code.
            if (!scope || scope->proc->function != (w == "FUNCTION")) fail(col, "EXIT " + w + " outside a " + w);
            emit("GOTO " + scope->exit);
            return true;
        }
        if (t.text == "SHARED") {
            next();
            sharedstatement(false);
            return true;
        }
        if (t.text == "DIM") {
            next();
            dimlist(false);
            return true;
        }
        // A SUB whose name begins with a keyword, called without CALL.
        if (runtogether(t, peek(1)) && procs.count(t.text + peek(1).text) &&
            !ispunct("=", 2)) {
            std::string name = t.text + peek(1).text;
            next();
            next();
            callstatement(name, col, false);
            return true;
        }
        return false;
    }
    // A name followed by = is an assignment, even for words such as CALL or CONST. This also
    // covers a FUNCTION setting its own value, which must not be taken for a call.
    if (t.type != Tok::name || ispunct("=", 1)) return false;
    const std::string w = t.text;
    if (!t.suffix) {
        if (w == "SUB" || w == "FUNCTION") fail(col, "a SUB or FUNCTION cannot stand inside another");
        if (w == "CALL") {
            next();
            std::string name = procname();
            callstatement(name, col, true);
            return true;
        }
        // The prepass has parsed and checked the line, so only its tokens are consumed here.
        if (w == "DECLARE") {
            while (!atend()) next();
            return true;
        }
        if (w == "CONST") {
            next();
            constant();
            return true;
        }
        if (w == "STATIC" && peek(1).type == Tok::name) {
            next();
            sharedstatement(true);
            return true;
        }
        if (w == "REDIM") {
            next();
            dimlist(true);
            return true;
        }
        if (w == "SLEEP") {
            next();
            sleepstatement();
            return true;
        }
    }
    // A SUB named without CALL. A FUNCTION name at the start of a statement is not taken here and
    // is left to the caller.
    auto it = procs.find(w);
    if (it != procs.end() && !it->second.function) {
        next();
        callstatement(w, col, false);
        return true;
    }
    return false;
}

// With CALL the parentheses enclose the list, as in CALL P(A, B). Without it the list is bare, so
// in P (A), B the parentheses belong to the first argument and make it an expression, which invoke
// passes as a copy.
void Compiler::callstatement(const std::string& name, int col, bool parens) {
    auto it = procs.find(name);
    if (it == procs.end()) fail(col, "SUB " + name + " is not defined");
    if (it->second.function) fail(col, name + " is a FUNCTION: use it in an expression");
    std::vector<EP> args;
    if (parens) {
        if (acceptpunct("(") && !acceptpunct(")")) {
            do args.push_back(expression());
            while (acceptpunct(","));
            expectpunct(")");
        }
    } else if (!atend()) {
        do args.push_back(expression());
        while (acceptpunct(","));
    }
    invoke(it->second, args, col);
    // A call is the whole statement, so the lines invoke left in pending are the statement's code.
    // Labels go to the margin and the rest is indented, marker lines included, which is why
    // finishprocs searches a line for its marker instead of testing the first character. Pending
    // must then be emptied, or the next statement would repeat the call.
    for (const std::string& pre : pending) add(pre.back() == ':' ? pre : "    " + pre);
    pending.clear();
}

// CONST name = value [, ...]: folded now; each use of the name is the value.
void Compiler::constant() {
    // Works from the leaves up: operands are folded to number or string nodes before their
    // operator is applied. Anything that does not reduce, such as a variable or a function call,
    // ends in the error at the bottom.
    std::function<EP(const EP&)> fold = [&](const EP& x) -> EP {
        auto number = [&](double v, VT vt) {
            // Written as a negated comparison so that NaN fails as well: the root of a negative
            // number, (-1) ^ 0.5, is rejected together with infinities.
            if (!(std::fabs(v) <= 3.4028234e38)) fail(x->col, "the constant is out of the single-precision range");
            EP r = node(Expr::num, x->col);
            // A result that does not fit its type moves to a wider one instead of overflowing:
            // 32767 + 1 becomes the long 32768, and 30000 * 100000, at 3E9 beyond a long, becomes
            // single. Singles are then rounded to float, so that the folded value is one the
            // program could hold.
            if (vt == VI && (v > 32767 || v < -32768 || v != std::floor(v))) vt = v == std::floor(v) && std::fabs(v) < 2147483648.0 ? VL : VF;
            if (vt == VL && (v != std::floor(v) || std::fabs(v) >= 2147483648.0)) vt = VF;
            r->vt = vt;
            r->value = vt == VF ? double(float(v)) : v;
            return r;
        };
        if (x->k == Expr::num || x->k == Expr::str) return x;
        if (x->k == Expr::unop && (x->name == "-" || x->name == "NOT")) {
            EP a = fold(x->args[0]);
            if (a->k != Expr::num) fail(x->col, "type mismatch in the constant");
            // NOT works on the rounded value as a 32-bit pattern: NOT 0 is -1 and NOT 5 is -6.
            if (x->name == "NOT") return number(double(~int32_t(std::lround(a->value))), VI);
            return number(-a->value, a->vt);
        }
        if (x->k == Expr::binop) {
            EP a = fold(x->args[0]), b = fold(x->args[1]);
            const std::string& o = x->name;
            bool rel = o == "=" || o == "<>" || o == "<" || o == ">" || o == "<=" || o == ">=";
            if ((a->k == Expr::str) != (b->k == Expr::str)) fail(x->col, "type mismatch in the constant");
            // Truth is -1 and falsehood 0, so that AND, OR and NOT on the bits also work as logic.
            auto truth = [&](bool v) { return number(v ? -1 : 0, VI); };
            if (a->k == Expr::str) {
                if (o == "+") {
                    EP r = node(Expr::str, x->col);
                    r->vt = VS;
                    r->text = a->text + b->text;
                    return r;
                }
                int c = a->text.compare(b->text);
                if (o == "=") return truth(c == 0);
                if (o == "<>") return truth(c != 0);
                if (o == "<") return truth(c < 0);
                if (o == ">") return truth(c > 0);
                if (o == "<=") return truth(c <= 0);
                if (o == ">=") return truth(c >= 0);
                fail(x->col, o + " does not work on strings");
            }
            double u = a->value, v = b->value;
            // The wider operand decides: single over long over integer. Division with / and powers
            // ignore this and give a single.
            VT vt = a->vt == VF || b->vt == VF ? VF : a->vt == VL || b->vt == VL ? VL : VI;
            auto whole = [&](double d) { return double(std::lround(d)); };
            if (o == "+") return number(u + v, vt);
            if (o == "-") return number(u - v, vt);
            if (o == "*") return number(u * v, vt);
            if (o == "/" || o == "\\" || o == "MOD") {
                if ((o == "/" ? v : whole(v)) == 0) fail(x->col, "division by zero in the constant");
                if (o == "/") return number(u / v, VF);
                double q = std::trunc(whole(u) / whole(v));
                return number(o == "\\" ? q : whole(u) - q * whole(v), vt == VF ? VI : vt);
            }
            if (o == "^") return number(std::pow(u, v), VF);
            if (rel) {
                if (o == "=") return truth(u == v);
                if (o == "<>") return truth(u != v);
                if (o == "<") return truth(u < v);
                if (o == ">") return truth(u > v);
                if (o == "<=") return truth(u <= v);
                return truth(u >= v);
            }
            long iu = std::lround(u), iv = std::lround(v);
            if (o == "AND") return number(double(iu & iv), VI);
            if (o == "OR") return number(double(iu | iv), VI);
            if (o == "XOR") return number(double(iu ^ iv), VI);
        }
        fail(x->col, "CONST needs a constant value: numbers, strings, operators and other constants");
    };
    do {
        const Token& n = peek();
        if (n.type != Tok::name) fail("expected a constant name" + describe());
        next();
        expectpunct("=");
        EP v = fold(expression());
        if (n.suffix) {
            VT want = typeofname(n.text, n.suffix, n.col);
            if ((want == VS) != (v->k == Expr::str)) fail(n.col, "type mismatch in the constant " + n.text);
            if (want != VS) {
                // fold may hand back a node of the parsed tree itself, so the conversion is made
                // on a copy. With a suffix the value takes that type: N% = 2.6 stores 3, and 40000
                // for N% is an error instead of a wider constant.
                EP c = std::make_shared<Expr>(*v);
                double x = want == VF ? double(float(v->value)) : double(std::lround(v->value));
                if (want == VI && (x > 32767 || x < -32768)) fail(n.col, "the constant " + n.text + " is out of the integer range");
                if (want == VL && std::fabs(x) >= 2147483648.0) fail(n.col, "the constant " + n.text + " is out of the long range");
                c->value = x;
                c->vt = want;
                v = c;
            }
        }
        // The key holds the copy's id, not the procedure's name: a procedure compiled twice for
        // different arrays meets its CONST lines twice, and without the id the second pass would
        // report duplicates. Main program constants have no id and begin with the point.
        std::string k = (scope ? "#" + std::to_string(scope->id) : std::string()) + "." + n.text;
        if (consts.count(k)) fail(n.col, "constant " + n.text + " defined twice");
        consts[k] = v;
    } while (acceptpunct(","));
}

// SHARED and STATIC lists inside a procedure: name [()] [AS type], ...
void Compiler::sharedstatement(bool statics) {
    const char* what = statics ? "STATIC" : "SHARED";
    if (!scope) fail(stmtcol, std::string(what) + " belongs inside a SUB or FUNCTION" + (statics ? "" : "; use DIM SHARED here"));
    do {
        const Token& n = peek();
        if (n.type != Tok::name) fail("expected a variable name" + describe());
        next();
        bool arr = false;
        if (acceptpunct("(")) {
            expectpunct(")");
            arr = true;
        }
        VT vt;
        if (acceptkw("AS")) {
            if (n.suffix) fail(n.col, "a name with a type suffix cannot also have AS");
            vt = astype(n.col);
            scope->astypes[n.text] = vt;
        } else if (!n.suffix && !statics && astypes.count(n.text)) {
            // A name the main program typed with DIM ... AS keeps that type under SHARED. Without
            // this the plain name could get another type, and so another key, and miss the main
            // program's variable.
            vt = astypes.at(n.text);
            scope->astypes[n.text] = vt;
        } else {
            vt = typeofname(n.text, n.suffix, n.col);
        }
        // The type is part of the key, so sharing X% does not share X$. The () in front keeps an
        // array apart from a scalar of the same name; varkey and arraykey look them up in the same
        // form.
        std::string k = key(n.text, vt);
        (statics ? scope->statics : scope->shared).insert(arr ? "()" + k : k);
    } while (acceptpunct(","));
}

// DIM [SHARED] and REDIM: arrays with bounds [lower TO] upper, and scalars
// typed with AS. An array whose lower bound is not a constant of 0 or more
// has the bound taken off every subscript; UBOUND and LBOUND read hidden
// copies of the bounds.
void Compiler::dimlist(bool redim) {
    bool shared = !redim && acceptkw("SHARED");
    if (shared && scope) fail(stmtcol, "DIM SHARED belongs to the main program; use SHARED inside a procedure");
    do {
        const Token& n = peek();
        if (n.type != Tok::name) fail("expected an array name" + describe());
        next();
        bool isarr = ispunct("(");
        std::vector<std::pair<EP, EP>> bounds;
        if (isarr) {
            next();
            do {
                // Each bound is kept as a pair of lower and upper. A lone expression is the upper
                // bound, so it is swapped into the second place and the lower stays null: A(5)
                // gives (null, 5) and A(2 TO 5) gives (2, 5).
                EP a = expression(), b;
                if (acceptkw("TO")) b = expression();
                else std::swap(a, b);
                bounds.push_back({a, b});
            } while (acceptpunct(","));
            expectpunct(")");
        }
        VT vt;
        if (acceptkw("AS")) {
            if (n.suffix) fail(n.col, "a name with a type suffix cannot also have AS");
            vt = astype(n.col);
            (scope ? scope->astypes : astypes)[n.text] = vt;
        } else {
            vt = typeofname(n.text, n.suffix, n.col);
        }
        if (shared) sharedkeys.insert(isarr ? "()" + key(n.text, vt) : key(n.text, vt));
        // A scalar needs no code: recording its type, and its key when shared, is all DIM does for
        // it.
        if (!isarr) {
            if (redim) fail(n.col, "REDIM needs the array's bounds in parentheses");
            continue;
        }
        std::string k = arraykey(n.text, vt);
        // Must be read before the call to array below, which enters the array and would make every
        // one look already used.
        bool existed = arrays.count(k) > 0;
        Array& a = array(k, vt, int(bounds.size()), n.col);
        // A(-5 TO 5) needs the offset: it gets the extent 5 - (-5) = 10, and subscript -5 becomes
        // 0. A(2 TO 5) does not: it is dimensioned to 5 and its low elements go unused.
        bool needoffset = false;
        for (const auto& b : bounds)
            if (b.first && !(b.first->k == Expr::num && b.first->value >= 0)) needoffset = true;
        bool offset = offsetarrays.count(k) > 0;
        if (needoffset && !offset) {
            // Code already compiled for the array has used its subscripts as they are, so the
            // offset cannot be introduced afterwards. The reverse is no trouble: once set, it
            // stays for later REDIMs with plain bounds.
            if (existed) fail(n.col, "the lower bound of " + n.text + " must be set by its first DIM, before any use");
            offsetarrays.insert(k);
            offset = true;
        }
        a.dimmed = true;
        // The array of a procedure outlives the call, so its DIM may run just once. A hidden flag
        // starts at 0 and becomes -1 after the DIM, and later calls jump over it. REDIM and arrays
        // shared with the main program get no guard.
        bool local = scope && !redim && (k.rfind(localprefix(*scope), 0) == 0 || k.rfind("\x02S", 0) == 0);
        std::string skip;
        Operand once;
        if (local) {
            once = globalhidden("DIM" + std::to_string(++sitecount), VI);
            skip = newlabel();
            // In the generated code LET has its source first and its target second, and IF falls
            // through when the condition holds and jumps to the label when it does not. The jumps
            // throughout these methods depend on that.
            emit("IF { = int t0 " + once.ref + ", int 0 } itemp 0, " + skip);
        }
        std::string s = "DIM " + std::string(arrword[vt]) + " " + std::to_string(a.number) + " (";
        for (std::size_t i = 0; i < bounds.size(); ++i) {
            std::string d = std::to_string(i + 1);
            Operand lb, ub;
            // The names LB or UB, dimension and array key must match those boundfunction builds,
            // since they are the only link between the two. A bound left out is the OPTION BASE
            // value.
            if (offset || usesbounds) {
                lb = globalhidden("LB" + d + k, VI);
                ub = globalhidden("UB" + d + k, VI);
                emit("LET " + (bounds[i].first ? numarg(bounds[i].first) : "int " + std::to_string(optionbase)) + ", " + lb.ref);
                emit("LET " + numarg(bounds[i].second) + ", " + ub.ref);
            }
            if (offset) {
                Block b;
                Operand h = gen(bounds[i].second, b);
                numeric(h, bounds[i].second->col);
                // The extent is worked out in integers when the upper bound is of an integer kind,
                // otherwise in floating point.
                Operand r = isintkind(h) ? itemp(b, "-", true, h, lb) : ftemp(b, "-", false, h, lb);
                s += (i ? ", " : "") + argtext(b, r);
            } else {
                s += (i ? ", " : "") + numarg(bounds[i].second);
            }
        }
        emit(s + ")");
        if (local) {
            emit("LET int -1, " + once.ref);
            place(skip);
        }
    } while (acceptpunct(","));
}

// SLEEP [n]: waits for a key, or at most n seconds when n is above 0. The
// key that ends the wait is taken from the keyboard.
void Compiler::sleepstatement() {
    bool timed = !atend();
    // The limit is evaluated before the clock is read, so the time its expression takes is not
    // part of the wait.
    Operand lim = hidden("SLEEPN", VF), t0 = hidden("SLEEPT", VF), k = hidden("SLEEPK", VS);
    if (timed) emit("LET " + numexpr() + ", " + lim.ref);
    emit("LET fn TIMER, " + t0.ref);
    std::string top = newlabel(), done = newlabel();
    place(top);
    emit("LET fn INKEY$, " + k.ref);
    {
        Block b;
        Operand r = itemp(b, "=", false, k, Operand{"lit \"\"", VS, 31});
        emit("IF " + argtext(b, r) + ", " + done);
    }
    if (timed) {
        // The seconds since the start, a day added when midnight has passed.
        Block b;
        // Started at 86390 and read at 5, the difference is -86385. The comparison with 0 then
        // gives -1, and -1 times -86400 adds a day: 15 seconds have passed.
        Operand e = ftemp(b, "-", false, Operand{"fn TIMER", VF, 253}, t0);
        Operand past = itemp(b, "<", false, e, intconst(0));
        Operand day = ftemp(b, "*", false, past, Operand{"single -86400", VF, 1});
        Operand since = ftemp(b, "+", false, e, day);
        // A limit of 0 or less keeps this true, so the loop then ends by a key alone.
        Operand untimed = itemp(b, "<=", false, lim, intconst(0));
        Operand before = itemp(b, "<", false, since, lim);
        emit("IF " + argtext(b, itemp(b, "OR", true, untimed, before)) + ", " + done);
    }
    emit("GOTO " + top);
    place(done);
}

// FOR in a procedure that can be re-entered: tests and jumps on hidden
// limit and step variables (part of its frame), since the runtime's FOR
// frames would be discarded by the jumps that enter and leave it.
void Compiler::explicitfor(Control& c, const std::string& var, VT vt, const std::string& start,
                           const std::string& limit, const std::string& step) {
    // A fresh number for each loop, so that nested loops do not share limit and step. The variable
    // is set before the limit is evaluated, so a limit that names the variable sees its starting
    // value.
    std::string n = std::to_string(++sitecount);
    c.top = newlabel();
    c.forlimit = hidden("FORL" + n, VF);
    c.forstep = hidden("FORS" + n, VF);
    c.selector = Operand{var, vt, varkind[vt]};
    emit("LET " + start + ", " + var);
    emit("LET " + limit + ", " + c.forlimit.ref);
    emit("LET " + step + ", " + c.forstep.ref);
    place(c.top);
    Block b;
    // The direction is tested at run time because the step may be any expression. Testing before
    // the first pass means FOR I = 5 TO 1 skips its body. A step of 0 counts as upward and goes on
    // while the variable is within the limit.
    Operand up = itemp(b, "AND", true, itemp(b, ">=", false, c.forstep, intconst(0)),
                       itemp(b, "<=", false, c.selector, c.forlimit));
    Operand down = itemp(b, "AND", true, itemp(b, "<", false, c.forstep, intconst(0)),
                         itemp(b, ">=", false, c.selector, c.forlimit));
    emit("IF " + argtext(b, itemp(b, "OR", true, up, down)) + ", " + c.exit);
}

// The step is added before the test at the top, so after FOR I = 1 TO 3 the variable holds 4. The
// exit label follows the jump and is where the failed test lands.
void Compiler::explicitnext(const Control& c) {
    Block b;
    Operand v = ftemp(b, "+", false, c.selector, c.forstep);
    emit("LET " + argtext(b, v) + ", " + c.selector.ref);
    emit("GOTO " + c.top);
    place(c.exit);
}

// --- names ------------------------------------------------------------------

std::string Compiler::varkey(const std::string& name, VT vt) {
    // The order is the rule: a parameter hides a shared name, a shared name wins over STATIC, and
    // the rest is local. Static keys hold the procedure's name and not the copy, so all copies of
    // a procedure share one value; locals are separate in each copy.
    std::string k = key(name, vt);
    if (!scope) return k;
    for (const Param& q : scope->proc->params)
        if (!q.array && q.name == name && q.vt == vt) return localprefix(*scope) + k;
    if (scope->shared.count(k) || sharedkeys.count(k)) return k;
    if (scope->proc->isstatic || scope->statics.count(k)) return "\x02S" + scope->proc->name + "." + k;
    return localprefix(*scope) + k;
}

std::string Compiler::arraykey(const std::string& name, VT vt) {
    std::string k = key(name, vt);
    if (!scope) return k;
    const std::vector<Param>& ps = scope->proc->params;
    // An array parameter is not a variable at all: its name stands for the key of the caller's
    // array, fixed when this copy was made. That is why different array arguments need different
    // copies of the body.
    for (std::size_t i = 0; i < ps.size(); ++i)
        if (ps[i].array && ps[i].name == name && ps[i].vt == vt) return scope->arrays[i];
    if (scope->shared.count("()" + k) || sharedkeys.count("()" + k)) return k;
    if (scope->proc->isstatic || scope->statics.count("()" + k)) return "\x02S" + scope->proc->name + "." + k;
    return localprefix(*scope) + k;
}

// One variable for the whole program, unlike those from hidden, which belong to the procedure
// being compiled. The control character in front keeps the name apart from names in the source.
Operand Compiler::globalhidden(const std::string& what, VT vt) { return variable("\x01" + what, vt); }

// A name in an expression that is a constant, a FUNCTION, LBOUND or UBOUND;
// nullptr for a plain variable or array.
EP Compiler::namedatom(const Token& t) {
    // A parameter hides a constant of the same name, whatever their types. After that the
    // procedure's own constants are tried before the main program's.
    bool param = false;
    if (scope)
        for (const Param& q : scope->proc->params) param = param || q.name == t.text;
    if (!consts.empty() && !param) {
        auto it = scope ? consts.find("#" + std::to_string(scope->id) + "." + t.text) : consts.end();
        if (it == consts.end()) it = consts.find("." + t.text);
        if (it != consts.end()) {
            const EP& v = it->second;
            if (t.suffix && (typeofname(t.text, t.suffix, t.col) == VS) != (v->k == Expr::str))
                fail(t.col, "type mismatch: " + t.text + " is a constant of another type");
            EP c = std::make_shared<Expr>(*v);
            c->col = t.col;
            return c;
        }
    }
    // If the program already has an array called LBOUND or UBOUND, the name with parentheses means
    // that array.
    if ((t.text == "LBOUND" || t.text == "UBOUND") && !t.suffix && ispunct("(") && !arrays.count(key(t.text, VF)))
        return boundfunction(t);
    auto it = procs.find(t.text);
    if (it == procs.end()) return nullptr;
    const Proc& pr = it->second;
    if (!pr.function) fail(t.col, pr.name + " is a SUB: call it as a statement");
    if (t.suffix && typeofname(t.text, t.suffix, t.col) != pr.vt) fail(t.col, "type mismatch: " + pr.name + " is a FUNCTION of another type");
    EP e = node(Expr::func, t.col);
    // The control character marks the node as a call for callvalue and hascall. The literal is in
    // two pieces because C and A are hex digits, which \x would otherwise swallow; the same goes
    // for the other split markers.
    e->name = "\x01" "CALL";
    e->text = pr.name;
    e->vt = pr.vt;
    if (ispunct("(")) e->args = arglist();
    return e;
}

EP Compiler::boundfunction(const Token& t) {
    expectpunct("(");
    const Token& a = peek();
    if (a.type != Tok::name) fail(t.text + " needs an array name" + describe());
    next();
    VT vt = typeofname(a.text, a.suffix, a.col);
    if (acceptpunct("(")) expectpunct(")");
    int d = 1;
    if (acceptpunct(",")) {
        const Token& dn = peek();
        // The dimension must be written as a number, because it becomes part of the hidden
        // variable's name and cannot be chosen at run time.
        if (dn.type != Tok::number || dn.value < 1 || dn.value > 255 || dn.value != std::floor(dn.value))
            fail(t.text + "'s dimension must be a number from 1" + describe());
        next();
        d = int(dn.value);
    }
    expectpunct(")");
    std::string k = arraykey(a.text, vt);
    auto it = arrays.find(k);
    if (it != arrays.end() && it->second.dims > 0 && d > it->second.dims)
        fail(a.col, a.text + " has only " + std::to_string(it->second.dims) + " dimensions");
    // Noted so that finishprocs can supply default bounds if no DIM for this array turns up. That
    // cannot be settled here, as the DIM may come later in the source.
    boundvars.insert(k);
    EP e = node(Expr::func, t.col);
    e->name = "\x01" "BOUND";
    e->text = (t.text == "LBOUND" ? "LB" : "UB") + std::to_string(d) + k;
    e->vt = VI;
    return e;
}

bool Compiler::hascall(const EP& e) {
    if (e->k == Expr::func && e->name == "\x01" "CALL") return true;
    for (const EP& a : e->args)
        if (hascall(a)) return true;
    return false;
}

// --- calls ------------------------------------------------------------------

Operand Compiler::callvalue(const EP& e, Block&) {
    // The block is not used: invoke puts the call into pending, ahead of the statement, and hands
    // back the variable that holds the value.
    const Proc& pr = procs.at(e->text);
    return invoke(pr, e->args, e->col);
}

Compiler::Instance& Compiler::instancefor(const Proc& pr, const std::vector<std::string>& arrays) {
    // One copy of the body for each combination of arrays. Calls that differ only in their scalar
    // arguments have the same key and share a copy.
    std::string k = pr.name;
    for (const std::string& a : arrays) k += "|" + a;
    auto it = instancebykey.find(k);
    if (it != instancebykey.end()) return *it->second;
    if (instances.size() >= 64) fail(0, "too many copies of procedures for their different array arguments (at most 64)");
    auto in = std::make_unique<Instance>();
    in->proc = &pr;
    in->arrays = arrays;
    in->id = int(instances.size()) + 1;
    in->label = "_P" + std::to_string(in->id);
    in->exit = "_X" + std::to_string(in->id);
    for (const Param& q : pr.params)
        if (q.astype) in->astypes[q.name] = q.vt;
    Instance& r = *in;
    // The vector holds pointers, so the references kept in instancebykey and by a running
    // compileinstance stay valid when a call in a body adds another copy.
    instances.push_back(std::move(in));
    instancebykey[k] = &r;
    // The parameters and the value exist before any caller or the body is
    // compiled, so that the entry code and the frame know them all.
    for (const Param& q : pr.params)
        if (!q.array) variable(localprefix(r) + key(q.name, q.vt), q.vt);
    if (pr.function) resultvar(r);
    return r;
}

// The code of one call, into pending (so that it runs before the statement
// that uses the value): arguments into the parameters, the jump, then the
// variables passed by reference written back and the value kept in a
// hidden variable of the caller, which is returned.
Operand Compiler::invoke(const Proc& pr, const std::vector<EP>& args, int col) {
    const char* kind = pr.function ? "FUNCTION" : "SUB";
    if (args.size() != pr.params.size())
        fail(col, std::string(kind) + " " + pr.name + " takes " + std::to_string(pr.params.size()) + " argument" +
                      (pr.params.size() == 1 ? "" : "s") + ", not " + std::to_string(args.size()));
    // First pass: match arrays with array parameters. It must finish before any code is made,
    // because the keys collected here decide which copy is called and so which variables the
    // arguments go into.
    std::vector<std::string> bound(pr.params.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        const EP& a = args[i];
        bool whole = a->k == Expr::elem && a->args.empty() && !a->paren;
        if (pr.params[i].array != whole)
            fail(a->col, pr.params[i].array ? "parameter " + pr.params[i].name + " of " + pr.name + " needs an array, written NAME()"
                                            : "an array NAME() is passed where " + pr.name + " expects a value");
        if (whole) {
            if (a->vt != pr.params[i].vt) fail(a->col, "parameter type mismatch: the array has another type than " + pr.params[i].name + "()");
            array(a->name, a->vt, arrays.count(a->name) ? arrays.at(a->name).dims : -1, a->col);
            bound[i] = a->name;
        }
    }
    Instance& in = instancefor(pr, bound);
    std::string prefix = localprefix(in);
    bool cyclic = pr.cyclic();
    // Saving is needed where caller and callee can each reach the other, for then the call may
    // enter the caller again and overwrite its variables. FACT calling FACT saves; the main
    // program calling FACT has nothing to lose and does not.
    bool save = cyclic && scope && scope->proc->reach.count(pr.name) && pr.reach.count(scope->proc->name);
    // In ADD(1, ADD(2, 3)) the inner call would overwrite the outer call's first parameter. With
    // temporaries all arguments are complete before any parameter is set. A saving call needs them
    // too, since the parameters may be the caller's own variables and must be saved before they
    // change.
    bool anycall = std::any_of(args.begin(), args.end(), [](const EP& a) { return hascall(a); });
    bool viatemps = save || anycall;
    std::string site = std::to_string(++sitecount);
    struct Out {
        std::string target, param;
    };
    std::vector<Out> outs;
    std::vector<std::pair<std::string, std::string>> copies;  // temporary, parameter
    for (std::size_t i = 0; i < args.size(); ++i) {
        const Param& q = pr.params[i];
        if (q.array) continue;
        const EP& a = args[i];
        Operand pv = variable(prefix + key(q.name, q.vt), q.vt);
        std::string dest = pv.ref;
        if (viatemps) {
            dest = hidden("ARG" + site + "_" + std::to_string(i), q.vt).ref;
            copies.push_back({dest, pv.ref});
        }
        // Parentheses around a variable turn it into a value and so pass a copy. The types must
        // match exactly here because the result is written back without conversion.
        bool byref = !a->paren && (a->k == Expr::var || (a->k == Expr::elem && !a->args.empty()));
        if (byref) {
            if (a->vt != q.vt)
                fail(a->col, std::string("parameter type mismatch: ") + typechar[a->vt] + " variable passed to " + q.name +
                                 typechar[q.vt] + " (put it in parentheses to pass a copy)");
            std::string target;
            if (a->k == Expr::var) {
                target = variable(a->name, a->vt).ref;
            } else {
                // The subscripts are taken once, before the call, less the
                // lower bound where the array has one.
                target = std::string(arrword[a->vt]) + " " +
                         std::to_string(array(a->name, a->vt, int(a->args.size()), a->col).number) + " (";
                for (std::size_t j = 0; j < a->args.size(); ++j) {
                    // The subscripts are frozen in hidden variables, so the value goes back to the
                    // same element even when the procedure changes the index.
                    Operand s = hidden("SUB" + site + "_" + std::to_string(i) + "_" + std::to_string(j), VF);
                    pending.push_back("LET " + numarg(a->args[j]) + ", " + s.ref);
                    if (offsetarrays.count(a->name))
                        pending.push_back("LET { - float t0 " + s.ref + ", " +
                                          globalhidden("LB" + std::to_string(j + 1) + a->name, VI).ref + " } ftemp 0, " + s.ref);
                    target += (j ? ", " : "") + s.ref;
                }
                target += ")";
            }
            // By reference means copied in and copied back. Inside the procedure the parameter is
            // a variable of its own, and on return its value replaces whatever the original holds
            // by then.
            pending.push_back("LET " + target + ", " + dest);
            outs.push_back({target, pv.ref});
        } else {
            Block b;
            Operand r = gen(a, b);
            if ((r.vt == VS) != (q.vt == VS)) fail(a->col, "type mismatch: argument " + std::to_string(i + 1) + " of " + pr.name);
            if ((q.vt == VI || q.vt == VL) && !iswhole(r)) r = rounded(b, r);
            pending.push_back("LET " + argtext(b, r) + ", " + dest);
        }
    }
    Operand result;
    // A result variable for each call site: in F(1) + F(2) the second call overwrites the
    // function's value, but the first is already kept.
    if (pr.function) result = hidden("RES" + site, pr.vt);
    Operand value = pr.function ? resultvar(in) : Operand{};
    if (!cyclic) {
        for (const auto& c : copies) pending.push_back("LET " + c.first + ", " + c.second);
        pending.push_back("GOSUB " + in.label);
        for (const Out& o : outs) pending.push_back("LET " + o.param + ", " + o.target);
        if (pr.function) pending.push_back("LET " + value.ref + ", " + result.ref);
        return result;
    }
    usesstack = true;
    Operand depth = globalhidden("DEPTH", VI);
    std::string ret = std::string(arrword[VI]) + " " + std::to_string(array("\x01RET%", VI, 1, col).number) + " (" + depth.ref + ")";
    // The depth is raised before it is tested, and the jump to _stackfull comes before RET or a
    // frame is written, so no row beyond the limit is touched.
    pending.push_back("LET { + int t0 " + depth.ref + ", int 1 } itemp 0, " + depth.ref);
    pending.push_back("IF { <= int t0 " + depth.ref + ", int " + std::to_string(recursionlimit) + " } itemp 0, _stackfull");
    // Saving calls to one procedure are numbered from 1, and the number is what the return
    // dispatch looks for. Calls by GOSUB store 0, which matches no site and lets the dispatch fall
    // through to RETURN.
    int number = save ? ++in.sites : 0;
    pending.push_back("LET int " + std::to_string(number) + ", " + ret);
    // Only a marker at this point: the caller may still gain variables further down, so its frame
    // is written out in finishprocs. It stands before the copies, which may overwrite the very
    // variables it saves.
    if (save) pending.push_back("\x03SAVE " + std::to_string(scope->id));
    for (const auto& c : copies) pending.push_back("LET " + c.first + ", " + c.second);
    if (save) {
        std::string back = "_S" + std::to_string(in.id) + "_" + std::to_string(number);
        // Entered by GOTO, as the way back is in the RET array. The label just below is built from
        // the callee's id and the site number, and the dispatch must form the same name.
        pending.push_back("GOTO " + in.label);
        pending.push_back(back + ":");
        // What comes back is held while the caller's frame is restored.
        std::vector<std::string> holds;
        int count[4] = {0, 0, 0, 0};
        auto hold = [&](VT vt) { return globalhidden("HOLD" + std::to_string(count[vt]++) + typechar[vt], vt).ref; };
        for (const Out& o : outs) {
            VT vt = VF;
            // An Out holds text alone, so the type is read back from the word at the start of the
            // parameter's reference.
            for (int t = 0; t < 4; ++t)
                if (o.param.rfind(varword[t], 0) == 0) vt = VT(t);
            holds.push_back(hold(vt));
            pending.push_back("LET " + o.param + ", " + holds.back());
        }
        std::string heldvalue;
        if (pr.function) {
            heldvalue = hold(pr.vt);
            pending.push_back("LET " + value.ref + ", " + heldvalue);
        }
        // The restore must run before the depth is lowered, since the frame lies in the row of the
        // current depth. The targets come last: written earlier, they would be undone by the
        // restore, and their saved subscripts are right again only after it.
        pending.push_back("\x03RESTORE " + std::to_string(scope->id));
        pending.push_back("LET { - int t0 " + depth.ref + ", int 1 } itemp 0, " + depth.ref);
        for (std::size_t i = 0; i < outs.size(); ++i) pending.push_back("LET " + holds[i] + ", " + outs[i].target);
        if (pr.function) pending.push_back("LET " + heldvalue + ", " + result.ref);
    } else {
        pending.push_back("GOSUB " + in.label);
        pending.push_back("LET { - int t0 " + depth.ref + ", int 1 } itemp 0, " + depth.ref);
        for (const Out& o : outs) pending.push_back("LET " + o.param + ", " + o.target);
        if (pr.function) pending.push_back("LET " + value.ref + ", " + result.ref);
    }
    return result;
}

// --- procedure bodies -------------------------------------------------------

void Compiler::compileinstances() {
    // The list grows while it is walked, as calls in a body ask for further copies. When the end
    // is reached, procedures without a copy are added and the walk goes on, until a round adds
    // nothing.
    for (std::size_t i = 0;; ++i) {
        if (i == instances.size()) {
            // Procedures never called are compiled too, for their errors,
            // with arrays of their own for their array parameters.
            for (const auto& [name, pr] : procs) {
                bool have = false;
                for (const auto& in : instances) have = have || in->proc == &pr;
                if (have) continue;
                std::vector<std::string> bound(pr.params.size());
                for (std::size_t j = 0; j < pr.params.size(); ++j)
                    if (pr.params[j].array) bound[j] = "\x02U" + pr.name + "." + key(pr.params[j].name, pr.params[j].vt);
                cur = &lines[pr.header];
                try {
                    instancefor(pr, bound);
                } catch (const Failure& f) {
                    error(pr.line, pr.col, f.message);
                }
            }
            if (i == instances.size()) break;
        }
        compileinstance(*instances[i]);
    }
}

void Compiler::compileinstance(Instance& in) {
    const Proc& pr = *in.proc;
    Instance* outer = scope;
    scope = &in;
    VT savedtypes[26];
    std::copy(deftype, deftype + 26, savedtypes);
    std::copy(pr.deftype, pr.deftype + 26, deftype);
    std::vector<Control> savedstack;
    // The body starts with no open blocks, so a NEXT or similar in it cannot close one that was
    // open outside, and blocks left open can be reported at its end.
    savedstack.swap(stack);
    add("; " + std::string(pr.function ? "FUNCTION " : "SUB ") + pr.name);
    place(in.label);
    add("\x03" "ENTRY " + std::to_string(in.id));  // made when the locals are known
    for (std::size_t i = pr.header + 1; i < pr.end; ++i) {
        cur = &lines[i];
        p = 0;
        inlineif = false;
        try {
            compileline();
        } catch (const Failure& f) {
            error(cur->lineno, f.col ? f.col : peek().col, f.message);
        }
        // An error can leave half a call in pending or open parentheses counted in nesting. Both
        // are cleared so that the next line starts afresh and its own errors are found.
        pending.clear();
        nesting = 0;
    }
    for (const Control& c : stack) error(c.line, c.col, std::string("block not closed before END ") + (pr.function ? "FUNCTION" : "SUB"));
    stack.swap(savedstack);
    place(in.exit);
    // For a procedure that can be re-entered the return depends on how many saving calls there
    // turn out to be, which is known only when all the code has been compiled.
    add(pr.cyclic() ? "\x03" "DISPATCH " + std::to_string(in.id) : "    RETURN");
    std::copy(savedtypes, savedtypes + 26, deftype);
    scope = outer;
}

// The statements that save (or restore) every variable of the procedure's
// activation in the row of the frame arrays at the current depth.
std::vector<std::string> Compiler::framecode(const Instance& in, bool save) {
    std::string prefix = localprefix(in);
    Operand depth = globalhidden("DEPTH", VI);
    std::vector<std::string> s;
    for (int vt = 0; vt < 4; ++vt) {
        int j = 0;
        // Slots are numbered in the order of the map, by type. Saving and restoring both run after
        // compilation, when the variables are complete, and so agree on the slots. Parameters and
        // hidden variables with the prefix are included.
        for (const auto& [k, n] : vars[vt]) {
            if (k.rfind(prefix, 0) != 0) continue;
            std::string var = std::string(varword[vt]) + " " + std::to_string(n);
            std::string slot = std::string(arrword[vt]) + " " +
                               std::to_string(array(std::string("\x01" "FRAME") + typechar[vt], VT(vt), 2, 0).number) + " (" +
                               depth.ref + ", int " + std::to_string(j++) + ")";
            s.push_back("    LET " + (save ? var + ", " + slot : slot + ", " + var));
        }
        // The frame arrays are shared by all procedures, so they are made as wide as the largest
        // frame of each type.
        frames[vt] = std::max(frames[vt], j);
    }
    return s;
}

// The locals start as 0 and "" at every call, unless STATIC.
std::vector<std::string> Compiler::entrycode(const Instance& in) {
    std::string prefix = localprefix(in);
    std::vector<std::string> s;
    for (int vt = 0; vt < 4; ++vt)
        for (const auto& [k, n] : vars[vt]) {
            // Left out are hidden variables, and below them the parameters, which the caller has
            // already filled when this code runs. STATIC and shared names have other prefixes and
            // so keep their values.
            if (k.rfind(prefix, 0) != 0 || k[prefix.size()] == '\x01') continue;
            bool param = false;
            for (const Param& q : in.proc->params)
                if (!q.array && k == prefix + key(q.name, q.vt)) param = true;
            if (!param)
                s.push_back("    LET " + std::string(vt == VS ? "lit \"\"" : "int 0") + ", " + varword[vt] + " " + std::to_string(n));
        }
    return s;
}

// After all code: the return dispatch of re-entrant procedures, the stack
// arrays, the default bounds that UBOUND reads, and the stack overflow.
void Compiler::finishprocs() {
    // An array never dimensioned reaches 10 in each dimension. This stands before the early return
    // because a program without procedures can use UBOUND too.
    for (const std::string& k : boundvars) {
        auto it = arrays.find(k);
        if (it == arrays.end() || it->second.dimmed) continue;
        for (int d = 1; d <= it->second.dims; ++d) {
            prologue.push_back("    LET int " + std::to_string(optionbase) + ", " + globalhidden("LB" + std::to_string(d) + k, VI).ref);
            prologue.push_back("    LET int 10, " + globalhidden("UB" + std::to_string(d) + k, VI).ref);
        }
    }
    if (instances.empty()) return;
    // The marked lines become their code: the entry of each procedure, the
    // frame saved and restored around calls, the return dispatch.
    std::vector<std::string> out;
    std::vector<Position> outpos;
    std::vector<std::size_t> moved(code.size() + 1);
    for (std::size_t i = 0; i < code.size(); ++i) {
        moved[i] = out.size();
        std::size_t m = code[i].find('\x03');
        if (m == std::string::npos) {
            out.push_back(code[i]);
            outpos.push_back(codepos[i]);
            continue;
        }
        std::string what = code[i].substr(m + 1, code[i].find(' ', m) - m - 1);
        // A marker is its word, a blank and the id of a copy; ids count from 1 and the vector from
        // 0.
        const Instance& in = *instances[std::size_t(std::stoi(code[i].substr(code[i].find(' ', m) + 1)) - 1)];
        std::vector<std::string> lines;
        if (what == "ENTRY") lines = entrycode(in);
        else if (what == "SAVE") lines = framecode(in, true);
        else if (what == "RESTORE") lines = framecode(in, false);
        else {
            Operand depth = globalhidden("DEPTH", VI);
            std::string ret = std::string(arrword[VI]) + " " + std::to_string(array("\x01RET%", VI, 1, 0).number) + " (" +
                              depth.ref + ")";
            // The IF jumps when its condition fails, so the test for unequal sends control to site
            // k exactly when RET holds k. With 0 stored, none of them jumps.
            for (int k = 1; k <= in.sites; ++k)
                lines.push_back("    IF { <> int t0 " + ret + ", int " + std::to_string(k) + " } itemp 0, _S" +
                                std::to_string(in.id) + "_" + std::to_string(k));
            lines.push_back("    RETURN");
        }
        for (const std::string& l : lines) {
            out.push_back(l);
            outpos.push_back(codepos[i]);
        }
    }
    moved[code.size()] = out.size();
    // The restore points were noted as indexes into the old code and must move along with it.
    for (Restore& r : restores) r.at = moved[r.at];
    code.swap(out);
    codepos.swap(outpos);
    cur = nullptr;
    if (usesstack) {
        std::string lim = std::to_string(recursionlimit);
        prologue.push_back("    DIM iarr " + std::to_string(array("\x01RET%", VI, 1, 0).number) + " (int " + lim + ")");
        arrays.at("\x01RET%").dimmed = true;
        // This has to follow the loop above, since framecode sets the widths as it expands the
        // markers. With three integer slots the array gets the columns 0 to 2; a type without
        // slots gets no array.
        for (int vt = 0; vt < 4; ++vt)
            if (frames[vt] > 0)
                prologue.push_back("    DIM " + std::string(arrword[vt]) + " " +
                                   std::to_string(array(std::string("\x01" "FRAME") + typechar[vt], VT(vt), 2, 0).number) +
                                   " (int " + lim + ", int " + std::to_string(frames[vt] - 1) + ")");
        for (int vt = 0; vt < 4; ++vt)
            if (frames[vt] > 0) arrays.at(std::string("\x01" "FRAME") + typechar[vt]).dimmed = true;
        // Printed when a call goes deeper than recursionlimit. The last line calls itself and does
        // not return, so control cannot run on from here into the program.
        for (const char* l : {"; the depth of re-entrant procedures is exhausted", "_stackfull:",
                              "    PRINT lit \"Out of stack space\"", "_stackfull1:", "    GOSUB _stackfull1"})
            add(l);
    }
}
