// The decompiler behind kvdis --basic: turns a program image back into a
// BASIC source in kvbasic's exact dialect, which compiles into a program that
// behaves as the image does.
#pragma once

#include <string>

#include "image/image.h"

namespace wkvdecompile {

// The metacommand that selects the exact dialect; the source starts with it.
inline constexpr const char* dialectline = "'$DIALECT: EXACT";

// The source of an image. False with a message naming the byte-code offset
// in err when the byte-code holds something no source can say (a jump into
// the middle of a statement, a temporary read that its block does not
// compute, a byte that is no opcode...): the source is then not written.
bool decompile(const wkvimage::Image& image, std::string& source, std::string& err);

}  // namespace wkvdecompile
