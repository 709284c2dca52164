// What a file given to the page is, before anything runs: a compiled program
// the loader can read, a BASIC source to compile, or something else, named
// in plain words for the page to show instead of the loader's bare
// initialization error.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "image/image.h"

namespace {

bool startswith(const std::vector<uint8_t>& bytes, const char* magic, std::size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
}

// Common formats that people pick by mistake, known by their first bytes.
const char* knownformat(const std::vector<uint8_t>& bytes) {
    static const struct {
        const char* magic;
        std::size_t length;
        const char* words;
    } formats[] = {
        {"\x89PNG\r\n\x1a\n", 8, "a PNG image"},
        {"\xff\xd8\xff", 3, "a JPEG image"},
        {"GIF8", 4, "a GIF image"},
        {"%PDF-", 5, "a PDF document"},
        {"PK\x03\x04", 4, "a ZIP archive"},
        {"\x1f\x8b", 2, "a gzip-compressed file"},
    };
    for (const auto& f : formats)
        if (startswith(bytes, f.magic, f.length)) return f.words;
    return nullptr;
}

// Text as a BASIC source is written: printable characters (any code page
// above 127), tabs, line ends, form feeds and the DOS end-of-file mark.
bool istext(const std::vector<uint8_t>& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t c) {
        return (c >= 0x20 && c != 0x7f) || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0x1a;
    });
}

// The launcher in front of an image: our native one, a DOS/Windows one, or
// the zeros kvbasic writes when it has none.
bool launcherfront(const std::vector<uint8_t>& bytes) {
    return startswith(bytes, "\x7f" "ELF", 4) || startswith(bytes, "MZ", 2) ||
           std::all_of(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 64),
                       [](uint8_t c) { return c == 0; });
}

std::string bytecount(std::size_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

std::string describe(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return "an empty file";
    if (const char* known = knownformat(bytes)) return known;
    if (istext(bytes)) return "source";
    wkvimage::Image image;
    std::string err;
    if (wkvimage::parse(bytes, image, err)) {
        // The loader's one other refusal: no room for the string variables.
        if (image.nstring.value == 0xffff) return "a compiled program whose image asks for more string variables than there can be";
        return "program";
    }
    if (!launcherfront(bytes)) return bytecount(bytes.size()) + " of binary data, not a compiled program";
    if (bytes.size() <= wkvimage::launcherlength) {
        if (bytes[0] == 0) return bytecount(bytes.size()) + " of binary data, not a compiled program";
        if (bytes.size() == wkvimage::launcherlength) return "a launcher without a program image behind it";
        return bytes[0] == 'M' ? "a DOS or Windows program, not a compiled BASIC program"
                               : "a Linux program, not a compiled BASIC program";
    }
    return "a compiled program with a damaged image (" + err + ", in a file of " + bytecount(bytes.size()) + ")";
}

}  // namespace

// "program", "source" or the words for anything else ("an empty file").
extern "C" EMSCRIPTEN_KEEPALIVE const char* wkvfilekind(const char* path) {
    static std::string answer;
    std::vector<uint8_t> bytes;
    answer = wkvimage::readfile(path, bytes) ? describe(bytes) : "a file that cannot be read";
    return answer.c_str();
}
