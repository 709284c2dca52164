// Scalable fonts: a LOGFONT request matched by fontconfig to an installed
// face (the nearest one when the named face is missing), sized and styled
// the way the font mapper of our platform understands the request, and drawn
// without anti-aliasing into indexed surfaces.
//
// - lfHeight > 0 is the cell height (ascent + descent), < 0 the character
//   (em) height, 0 a default cell height of 16 pixels.
// - lfWidth != 0 stretches the glyphs so that the average character width
//   is that many pixels.
// - lfWeight >= 600 asks for a bold face, lfItalic for an italic one; when
//   the installed family has none, the glyphs are emboldened or slanted.
// - lfUnderline and lfStrikeOut draw their lines; lfEscapement rotates the
//   text about its reference point, in tenths of a degree counter-clockwise.
// - Bytes are characters of code page 437 for the OEM character set, of the
//   Windows ANSI code page otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform.h"

namespace plat::scalable {

struct Face;

// Null when fontconfig finds no face at all or FreeType cannot load it.
std::shared_ptr<Face> open(const LOGFONT& lf);

// The family name of the face in use, and its text metrics.
const std::string& facename(const Face& f);
const TEXTMETRIC& metrics(const Face& f);

// Width and height of a run of text (unrotated): the sum of the advances and
// the cell height.
SIZE extent(Face& f, const char* text, int len);

// An 8-bit surface of w x h pixels, rows of w bytes.
struct Target {
    uint8_t* px;
    int w, h;
};

// Draws the run with its cell's top-left corner at (x, y) (the rotation
// centre of escaped text): glyph pixels in fg; with bg >= 0 the rest of the
// text box in bg first. Everything is clipped to clip and to the surface.
void draw(Face& f, Target t, const RECT& clip, int x, int y, const char* text, int len, uint8_t fg, int bg);

}  // namespace plat::scalable
