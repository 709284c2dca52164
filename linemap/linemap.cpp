/*
 * Turns a run point in the byte-code into a source line, and writes and reads the text form of the
 * table behind that. Reading finds the map through the program's path and fills the caller's map
 * only once the whole text has passed its checks. The lookup is a binary search, so it relies on
 * the ascending offsets that reading enforces.
 */
#include "linemap/linemap.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace wkvimage {

std::string LineMap::at(uint32_t point) const {
    // The stretch holding the run point began at or before it.
    auto it = std::upper_bound(entries.begin(), entries.end(), std::make_pair(point, 0x7FFFFFFF));
    if (it == entries.begin()) return "";
    --it;
    return " (line " + std::to_string(it->second) + " of " + source + ")";
}

std::string LineMap::text() const {
    std::string out = "kvbasic line map\nsource " + source + "\ncode " + std::to_string(codelength) + "\n";
    for (const auto& [offset, line] : entries) out += std::to_string(offset) + " " + std::to_string(line) + "\n";
    return out;
}

std::string linemappath(const std::string& program) {
    std::size_t slash = program.find_last_of('/');
    std::size_t dot = program.find_last_of('.');
    std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    // The dot must lie past the name's first character: "a.b/prog" becomes "a.b/prog.map" and
    // ".prog" becomes ".prog.map".
    return (dot != std::string::npos && dot > base ? program.substr(0, dot) : program) + ".map";
}

bool readlinemap(const std::string& program, uint32_t codelength, LineMap& map) {
    map = LineMap{};
    std::ifstream in(linemappath(program));
    std::string line;
    if (!in || !std::getline(in, line) || line != "kvbasic line map") return false;
    LineMap read;
    long length = -1;
    // The trailing %c in each pattern raises the match count when text follows the numbers, so
    // such a line is rejected.
    while (std::getline(in, line)) {
        unsigned long offset;
        int n;
        char end;
        if (line.rfind("source ", 0) == 0) {
            read.source = line.substr(7);
        } else if (std::sscanf(line.c_str(), "code %ld%c", &length, &end) == 1) {
        } else if (std::sscanf(line.c_str(), "%lu %d%c", &offset, &n, &end) == 2 && n > 0 && offset <= 0xFFFF &&
                   (read.entries.empty() || offset > read.entries.back().first)) {
            read.entries.push_back({uint32_t(offset), n});
        } else {
            return false;
        }
    }
    if (length != long(codelength) || read.source.empty() || read.entries.empty()) return false;
    read.codelength = codelength;
    map = std::move(read);
    return true;
}

}  // namespace wkvimage
