// Compiled program files made from listings, for tests that run the real
// programs, and the quoting of their paths for the shell.
#pragma once

#include <string>

// The build's bin/ folder (the launcher, the interpreter, the tools).
inline const std::string bindir = WKV_BIN_DIR;

// A compiled program at path: the real launcher (or the one named) with
// the listing's image behind it, executable. Fails the current test when it
// cannot be made.
void compile(const std::string& listing, const std::string& path, const std::string& launcher = bindir + "/kvstub");

// The text as one word for /bin/sh, in single quotes.
std::string quote(const std::string& s);
