// wkvlib12: runs a compiled program.
#include "shell/shell.h"

int main(int argc, char** argv) { return wkvmain(argc, argv); }
