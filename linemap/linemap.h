// Line maps: the file kvbasic writes beside a program it compiles
// (PROGRAM.map, the program's path without its extension), naming the
// source line each stretch of byte-code comes from, for the run-time error
// message, the trace and kvdis --at. The text form:
//
//   kvbasic line map
//   source NAME            the source file's name
//   code LENGTH            the byte-code's length; a map for other byte-code is ignored
//   OFFSET LINE            one a line, offsets ascending: the code from OFFSET on comes from LINE
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace wkvimage {

struct LineMap {
    std::string source;
    uint32_t codelength = 0;
    std::vector<std::pair<uint32_t, int>> entries;  // (first offset, source line), ascending

    // " (line N of NAME)" for a run point, "" when the map has nothing for it.
    std::string at(uint32_t point) const;
    std::string text() const;
};

// The map's path for a program path.
std::string linemappath(const std::string& program);
// Reads the map beside a program; false (and an empty map) when there is
// none, it is malformed, or it was made for byte-code of another length.
bool readlinemap(const std::string& program, uint32_t codelength, LineMap& map);

}  // namespace wkvimage
