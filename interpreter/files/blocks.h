// Inside the files subsystem: the checks a file statement or function makes
// of its file number before it works on the block, and the operand reader
// the file functions share.
#pragma once

#include <cstdint>

#include "files/files.h"

// Open modes as a set: modebit(moderandom) | modebit(modebinary).
constexpr unsigned modebit(int mode) { return mode >= 0 && mode < 32 ? 1u << mode : 0u; }

// The error that stops a statement on the current file, 0 when none: 1002
// when its number is not open, wrongmode when the block is open in none of
// modes, 1001 when endcheck is set and the block is at its end. When 0, i is
// the block's index.
int checkcurrentfile(int& i, unsigned modes, int wrongmode, bool endcheck);

// The same with the error shown: the block, or null once the error is shown.
fcblayout* currentfileblock(unsigned modes, int wrongmode, bool endcheck);

// Raises the failed-write error (errwritefailed) when the block's stream
// has failed a write since the last check; true when it did.
bool writefailed(fcblayout& f);

// The block of a file function's number (compared as a double); null once
// error 1012 is shown when that number is not open.
fcblayout* functionfileblock(double number);

