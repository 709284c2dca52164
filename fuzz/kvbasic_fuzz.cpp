// Fuzz harness: kvbasic on any source text. Compiling never crashes or
// hangs, and whatever compiles assembles into a program file whose
// disassembly assembles back to the identical file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kvbasic/compiler.h"
#include "listing/kvasm.h"
#include "listing/kvdis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string source(reinterpret_cast<const char*>(data), size);
    kvbasic::Options options;
    options.title = "fuzz";
    kvbasic::Result r = kvbasic::compile(source, options);
    if (!r.ok && r.diags.empty()) __builtin_trap();  // a failed compile says why
    if (!r.ok) return 0;
    std::vector<uint8_t> file;
    std::string err;
    // A program may be too large for an image; that is an error, not a finding.
    if (!wkvasm::assemble(r.listing, file, err)) return 0;
    std::string listing = wkvdis::disassemble(file);
    std::vector<uint8_t> back;
    if (!wkvasm::assemble(listing, back, err)) {
        std::fprintf(stderr, "the disassembly does not assemble: %s\n%s\n", err.c_str(), listing.c_str());
        __builtin_trap();
    }
    if (back != file) {
        std::fprintf(stderr, "the disassembly assembles to other bytes:\n%s\n", listing.c_str());
        __builtin_trap();
    }
    return 0;
}
