// Glyph rows of the bitmap fonts, generated at build time from the font
// package's files (see fontgen/).
#pragma once

#include <cstdint>

namespace plat::fontdata {

struct SourceFont {
  const char* name;      // "n16": normal weight, 16 pixels high; "b16": bold
  int width;             // cell width in pixels (at most 16)
  int height;            // cell height in pixels
  int ascent;            // pixels above the baseline
  const uint16_t* rows;  // 256 glyphs x height rows; bit 15 is the leftmost pixel
};

extern const SourceFont sourcefonts[];
extern const int sourcefontcount;

}  // namespace plat::fontdata
