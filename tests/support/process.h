// Running the real programs from the tests: shell command lines (quote()
// and compile() in support/compiled.h make their words and programs).
#pragma once

#include <string>

#include "support/compiled.h"

struct outcome {
    int status = -1;  // exit status
    std::string out, err;
};

// Runs a shell command line; returns once every process holding its
// standard output has ended (a launcher's child included).
outcome sh(const std::string& command);

// An executable shell script at path (a stand-in for a program).
void writescript(const std::string& path, const std::string& text);
