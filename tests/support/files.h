// Files of the tests: fresh directories and whole text files.
#pragma once

#include <string>

// A new empty directory under the system's temporary directory, named after
// prefix and removed at process exit; throws when none can be made.
std::string tempdir(const std::string& prefix = "wkvtest");
// One such directory shared by the whole test process.
std::string scratchdir();

// The whole contents of the file at path, bytes as they are ("" when it
// cannot be read).
std::string readtext(const std::string& path);
// Writes text as the whole file at path, bytes as they are; gives the path.
std::string writetext(const std::string& path, const std::string& text);

// The number of file descriptors the process holds open.
int openfds();
