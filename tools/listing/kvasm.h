// kvasm: assembles a program listing (the text format described in the
// README's "Image tools" section) into a compiled program file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "image/image.h"

namespace wkvasm {

// Assembles a listing into the bytes of a compiled program file: the
// launcher (19995 zero bytes when none is given), then the image. On failure
// returns false with "line N: what is wrong" in err.
bool assemble(const std::string& listing, std::vector<uint8_t>& file, std::string& err,
              const std::vector<uint8_t>* launcher = nullptr);

// Assembles a listing into an Image (for the in-process runs of the tests).
// labels, when given, receives every label with its byte-code offset.
// A listing written with rawimage has no Image form and fails here.
bool assembleimage(const std::string& listing, wkvimage::Image& image, std::string& err,
                   std::map<std::string, uint16_t>* labels = nullptr);

}  // namespace wkvasm
