// Running compiled programs inside the test process.
//
// runimage() writes the image to a temporary compiled program file, loads it
// as a first load, runs it to its end and cleans up, exactly as the
// interpreter's entry would. A stopping error does not end the test process:
// its exit code and its message box text are returned instead.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "image/image.h"
#include "shell/shell.h"
#include "support/files.h"

struct RunResult {
    int exitcode = 0;                   // 0, or the stopping error's number
    std::vector<std::string> messages;  // message boxes shown, as "CAPTION: TEXT"
};

RunResult runimage(const wkvimage::Image& image);
// Writes the image as a compiled program file at path (for CHAIN targets).
void writeimage(const wkvimage::Image& image, const std::string& path);
RunResult runfile(const std::string& path);  // an existing compiled program file

// Runs the interpreter's entry in-process with these command-line arguments
// (without the program name), through the real start-up: options, window
// (headless unless asked otherwise), run, shut-down. exitcode is the entry's
// result or the code the process would have ended with.
RunResult runargs(const std::vector<std::string>& args);
// runimage() with command-line options before the program path (for
// example --events and --dump-screen).
RunResult runimageargs(const wkvimage::Image& image, const std::vector<std::string>& options);

// resetprocess() (shell/shell.h) puts the interpreter's state back to a
// fresh process's; runargs and the runs built on it start with it.
// Runs body in-process on the current state (no reset, no load): a stopping
// error or an ended process returns its exit code and message boxes, after
// closing the files and the printer as the process's exit would.
RunResult runcall(const std::function<void()>& body);
