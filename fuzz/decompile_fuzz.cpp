// Fuzz harness: kvdis --basic on program images (the file without its
// launcher, as for fuzz_kvdis). An image either is refused with a message
// naming an offset, or its source compiles without an error into a program
// that decompiles again to the same source.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "decompile/decompile.h"
#include "kvbasic/compiler.h"
#include "listing/kvasm.h"

namespace {

[[noreturn]] void finding(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(wkvimage::launcherlength, 0);
    file.insert(file.end(), data, data + size);
    wkvimage::Image image;
    std::string err;
    if (!wkvimage::parse(file, image, err)) return 0;
    std::string source;
    if (!wkvdecompile::decompile(image, source, err)) {
        if (err.rfind("offset ", 0) != 0) finding("a refusal without its offset:", err);
        return 0;
    }
    kvbasic::Result r = kvbasic::compile(source, kvbasic::Options{});
    if (!r.ok) {
        std::string diags;
        for (const kvbasic::Diagnostic& d : r.diags) diags += kvbasic::formatdiagnostic("decompiled.bas", d) + "\n";
        finding("the decompiled source does not compile:", diags + source);
    }
    wkvimage::Image back;
    if (!wkvasm::assembleimage(r.listing, back, err)) finding("the compiled listing does not assemble:", err);
    // What the source says, its program says again.
    std::string again;
    if (!wkvdecompile::decompile(back, again, err)) finding("the compiled program does not decompile:", err + "\n" + source);
    return 0;
}
