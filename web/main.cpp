// wkvlib12 in the browser: runs the compiled program named by the page.
// The run ends through exit() so that the page learns its exit status: a
// main that returns after the module has waited (Asyncify) returns into the
// browser's event loop, not into the start-up code that would call exit().
#include <cstdlib>

#include "shell/shell.h"

int main(int argc, char** argv) { std::exit(wkvmain(argc, argv)); }
