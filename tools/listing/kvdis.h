// kvdis: prints the listing of a compiled program file, in the format kvasm
// reads, so that assembling the listing gives back the identical file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/image.h"

namespace wkvdis {

// The listing of a compiled program file. Byte-code that does not decode is
// shown as raw bytes. A file whose image is cut short is listed as one
// rawimage directive; a file shorter than the launcher gives a listing that
// holds only a comment saying so.
std::string disassemble(const std::vector<uint8_t>& file);

// As above, but fails with a message for a file shorter than the launcher or
// an image cut short.
bool disassemble(const std::vector<uint8_t>& file, std::string& listing, std::string& err);

// The listing of an image (as written with 19995 zero launcher bytes).
std::string disassemble(const wkvimage::Image& image);

}  // namespace wkvdis
