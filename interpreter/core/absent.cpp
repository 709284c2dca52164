// Statements and functions whose subsystems are not built yet.
//
// This file is the one list of what is still absent. Each stub stops the run
// with an internal message naming the statement or function (not error 999,
// which means "not an opcode"). A subsystem that lands deletes its section.

#include <cstdio>
#include <cstdlib>

#include "core/core.h"


