// Fuzz harness: kvdis on compiled program files. The input is the program
// image (the file without its launcher: 19995 zero bytes go in front). Every
// file, malformed or cut short, has a listing that assembles back to the
// identical file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "listing/kvasm.h"
#include "listing/kvdis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(wkvimage::launcherlength, 0);
    file.insert(file.end(), data, data + size);
    std::string listing = wkvdis::disassemble(file);
    std::vector<uint8_t> back;
    std::string err;
    if (!wkvasm::assemble(listing, back, err)) {
        std::fprintf(stderr, "the listing does not assemble: %s\n%s\n", err.c_str(), listing.c_str());
        __builtin_trap();
    }
    if (back != file) {
        std::fprintf(stderr, "the listing assembles to other bytes:\n%s\n", listing.c_str());
        __builtin_trap();
    }
    // The strict form agrees: it lists exactly the files that parse.
    std::string strict;
    wkvimage::Image image;
    bool parses = wkvimage::parse(file, image, err);
    if (wkvdis::disassemble(file, strict, err) != parses) __builtin_trap();
    return 0;
}
