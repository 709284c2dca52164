// kvbasic: compiles a BASIC program into a kvasm listing, which the listing
// library assembles into the program image.
#pragma once

#include <string>
#include <vector>

#include "lexer.h"

namespace kvbasic {

struct Options {
    std::string title;       // the window title; the source's $TITLE or the file name otherwise
    bool havetitle = false;  // title given on the command line (wins over $TITLE)
    int area[4] = {0, 0, 0, 0};  // text area given on the command line: left, top, right, bottom
    bool havearea = false;       // (wins over $TEXTAREA)
};

// Checks a text area (columns 1-80, rows 1-25, first not after last); gives
// the message when it is not one, "" when it is.
std::string checkarea(const int area[4]);

struct Result {
    bool ok = false;                // no errors (warnings may be present)
    std::string listing;            // the kvasm listing, when ok
    std::vector<Diagnostic> diags;  // errors and warnings in source order
};

Result compile(const std::string& source, const Options& options);

// "FILE:LINE:COLUMN: message" (with "warning: " before warnings).
std::string formatdiagnostic(const std::string& file, const Diagnostic& d);

}  // namespace kvbasic
