// Running compiled programs inside the test process.
//
// runimage() writes the image to a temporary compiled program file, loads it
// as a first load, runs it to its end and cleans up, exactly as the
// interpreter's entry would. A stopping error does not end the test process:
// its exit code and its message box text are returned instead.
#pragma once

#include <string>
#include <vector>

#include "image/image.h"

struct RunResult {
    int exitcode = 0;                   // 0, or the stopping error's number
    std::vector<std::string> messages;  // message boxes shown, as "CAPTION: TEXT"
};

RunResult runimage(const wkvimage::Image& image);
RunResult runfile(const std::string& path);  // an existing compiled program file

// A fresh empty directory for files a test writes (removed at process exit).
std::string scratchdir();
