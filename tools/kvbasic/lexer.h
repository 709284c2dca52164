// The BASIC source reader: splits each source line into tokens the way the
// classic interpreters crunched a typed line, so keywords may run together
// with names and numbers (FORI=1TO10 is FOR I = 1 TO 10) where that reading
// makes sense, and longer words stay names elsewhere (TOTAL, INTEREST); the
// newer block keywords (DO, LOOP, SELECT, CASE...) count only as whole words.
#pragma once

#include <string>
#include <vector>

namespace kvbasic {

enum class Tok {
    number,   // text holds the digits as written, value the number
    string,   // text holds the characters between the quotes
    name,     // a variable, array or label name, upper case, with its suffix
    keyword,  // text holds the keyword in upper case
    punct,    // one of ( ) , ; : = < > <= >= <> + - * / \ ^ # ?
    rest,     // the raw text of a DATA statement or of a REM or ' comment
    end,      // end of the line
};

struct Token {
    Tok type = Tok::end;
    std::string text;
    int col = 1;          // 1-based column in the source line
    double value = 0;     // numbers
    char suffix = 0;      // numbers and names: '%', '&', '!', '#', '$' or 0
    bool hex = false;     // numbers written &H or &O
};

struct Line {
    int number = -1;       // the line number, -1 when there is none
    int lineno = 0;        // 1-based line in the source file
    std::vector<Token> tokens;  // always ends with a Tok::end token
};

struct Diagnostic {
    int line = 0;
    int col = 0;
    std::string message;
    bool warning = false;
    std::string file{};  // an $INCLUDE file the line is in; "" for the source itself
};

// Splits the source into lines of tokens; lexical errors go to diags.
std::vector<Line> lex(const std::string& source, std::vector<Diagnostic>& diags);

// True when word (upper case) is a keyword of the language.
bool iskeyword(const std::string& word);

}  // namespace kvbasic
