// kvbasic: compiles a BASIC program into a kvasm listing, which the listing
// library assembles into the program image.
#pragma once

#include <string>
#include <vector>

#include "lexer.h"

namespace kvbasic {

// The classic adaptations: each compiles classic BASIC's meaning from what
// the runtime has where the runtime's own statement or function differs.
// All are on by default; a dialect that wants the runtime's behaviour as it
// stands turns them off here, in one place.
struct Classic {
    bool printtab = true;    // TAB and SPC round their argument, TAB(0) is TAB(1), a last TAB or SPC keeps the line
    bool wideint = true;     // INT and FIX of non-integers in floating arithmetic, beyond 16 bits
    bool datablanks = true;  // unquoted DATA items lose their trailing blanks
    bool fnanywhere = true;  // DEF FN may be used before the line that defines it
    bool eofmark = true;     // a Ctrl-Z (0x1A) ends the source, as in DOS text files
    bool rnd = true;         // RND and RANDOMIZE by the classic generator compiled into the program
    bool errortrap = true;   // ON ERROR GOTO line, RESUME, ERROR n, ERL, and ERR with the classic numbers
    bool latefail = true;    // a numbered line's syntax error, type mismatch or jump to a missing line is a warning,
                             // and the statement stops the program with the classic message when it runs
    bool relines = true;     // a line number used twice: the later line replaces the earlier (with a warning)
    bool printfile = true;   // ?#n, ... is PRINT #n, ...
    bool inputkeys = true;   // INPUT$(n) from the keyboard waits for n keys
    void off() { *this = Classic{false, false, false, false, false, false, false, false, false, false, false}; }
};

struct Options {
    Classic classic;
    std::string title;       // the window title; the source's $TITLE or the file name otherwise
    bool havetitle = false;  // title given on the command line (wins over $TITLE)
    int area[4] = {0, 0, 0, 0};  // text area given on the command line: left, top, right, bottom
    bool havearea = false;       // (wins over $TEXTAREA)
    std::string includedir;      // where $INCLUDE finds relative file names ("" = the current directory)
};

// Checks a text area (columns 1-80, rows 1-25, first not after last); gives
// the message when it is not one, "" when it is.
std::string checkarea(const int area[4]);

// A place in the source: 1-based line and column; 0 for none.
struct Position {
    int line = 0, col = 0;
};

struct Result {
    bool ok = false;                // no errors (warnings may be present)
    std::string listing;            // the kvasm listing, when ok
    std::vector<Position> positions;  // the source position of each listing line (index 0: line 1); {0, 0} for
                                      // the header and the routines behind the program
    std::vector<Diagnostic> diags;  // errors and warnings in source order
};

Result compile(const std::string& source, const Options& options);

// The source position of listing line n (1-based), or of the nearest line
// before it that has one; {0, 0} when none has.
Position sourceposition(const Result& r, int n);

// "FILE:LINE:COLUMN: message" (with "warning: " before warnings).
std::string formatdiagnostic(const std::string& file, const Diagnostic& d);

}  // namespace kvbasic
