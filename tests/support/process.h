// Running the real programs from the tests: shell command lines, and
// compiled program files with the real launcher in front.
#pragma once

#include <string>

// A text quoted for sh.
std::string shellquote(const std::string& s);

struct outcome {
    int status = -1;  // exit status
    std::string out, err;
};

// Runs a shell command line; returns once every process holding its
// standard output has ended (a launcher's child included).
outcome sh(const std::string& command);

// An executable shell script at path (a stand-in for a program).
void writescript(const std::string& path, const std::string& text);

// Assembles a listing into a compiled program file at path: the build's
// launcher with the image behind it, executable. False with a message on
// failure.
bool compileprogram(const std::string& listing, const std::string& path, std::string& err);
