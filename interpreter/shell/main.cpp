// wkvlib12: runs a compiled program. Provisional entry until the window
// shell lands.
#include <cstdio>

int main(int argc, char** argv) {
    std::fprintf(stderr, "wkvlib12: the interpreter is not built yet\n");
    return 2;
}
