// Fuzz harness: kvasm on listings. A listing either assembles or is refused
// with a message; one that assembles must disassemble and assemble back to
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "listing/kvasm.h"
#include "listing/kvdis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string listing(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> file;
    std::string err;
    if (!wkvasm::assemble(listing, file, err)) {
        if (err.empty()) __builtin_trap();  // refused without a reason
        return 0;
    }
    wkvimage::Image image;
    wkvasm::assembleimage(listing, image, err);

    std::string back = wkvdis::disassemble(file);
    std::vector<uint8_t> again;
    if (!wkvasm::assemble(back, again, err)) {
        std::fprintf(stderr, "the listing of an assembled file does not assemble: %s\n%s\n", err.c_str(),
                     back.c_str());
        __builtin_trap();
    }
    if (again != file) {
        std::fprintf(stderr, "the listing of an assembled file assembles to other bytes:\n%s\n", back.c_str());
        __builtin_trap();
    }
    return 0;
}
