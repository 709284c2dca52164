// Fuzz harness: the event-script parser (`--events FILE`). Any text either
// parses or is refused with a line number; it never reads outside the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/shell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string err;
    if (!parsescript(text, err) && err.rfind("line ", 0) != 0) __builtin_trap();
    clearscript();
    return 0;
}
