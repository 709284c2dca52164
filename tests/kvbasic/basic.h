// Helpers of the compiler tests: compiling in-process, running the compiled
// program headless with typed input, and running the same source under
// PC-BASIC for comparison.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run.h"

// The listing kvbasic makes of source (a test failure when it has errors,
// or warnings unless they are allowed).
std::string listingof(const std::string& source, bool allowwarnings = false);
// The errors and warnings of source as "LINE:COLUMN: message".
std::vector<std::string> diagnosticsof(const std::string& source);

struct BasicRun {
    RunResult result;
    std::string screen;  // the --dump-screen text
};
// Compiles source and runs it headless; each input line is typed and ended
// with Enter. events, when given, follow the typed lines in the script.
BasicRun runbasic(const std::string& source, const std::vector<std::string>& input = {},
                  const std::string& events = "", bool allowwarnings = false);

// The statements and labels of the listing of source, one a line, without
// the header and the closing END.
std::string statementlines(const std::string& source);

// A source and the listing lines it gives (statementlines); the suite
// Listings checks tables of them.
struct ListingCase {
    const char* source;
    const char* listing;
};
class Listings : public testing::TestWithParam<ListingCase> {};
// Test names show a case by the letters and digits of its source.
std::string shortname(const char* source);
inline void PrintTo(const ListingCase& c, std::ostream* os) { *os << shortname(c.source); }

// The lines of a text (a last line feed ends the last line).
std::vector<std::string> linesof(const std::string& text);
// The rows of a screen dump or of a reference's output: lines without
// trailing spaces, trailing empty lines dropped.
std::vector<std::string> rowsof(const std::string& text);

// True when the pcbasic program is installed.
bool havepcbasic();
// PC-BASIC's output for source with these input lines (its text interface,
// input redirected), run in a fresh directory.
std::string pcbasic(const std::string& source, const std::vector<std::string>& input);
