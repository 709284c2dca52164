// Screenshots as PNG files (libpng is loaded for the first screenshot).
#include <png.h>

#include <cstdio>

#include "dynamic.h"
#include "internal.h"

namespace plat {

namespace {

// The list is expanded twice, once to declare the function pointers and once to fill the load
// table, so a libpng function newly called below must be added here.
#define WKV_PNG_FUNCTIONS(X) \
  X(png_create_info_struct) X(png_create_write_struct) X(png_destroy_write_struct) \
  X(png_init_io) X(png_set_IHDR) X(png_set_longjmp_fn) \
  X(png_write_end) X(png_write_info) X(png_write_row)
WKV_PNG_FUNCTIONS(WKV_FUNCTION_POINTER)

bool loadpng() {
  // The load is tried once; a failure is remembered too, and later screenshots fail without
  // another try.
  static const bool loaded = openlibrary("libpng16.so.16", {WKV_PNG_FUNCTIONS(WKV_FUNCTION_ENTRY)});
  return loaded;
}

// Writes w x ht pixels (0xRRGGBB) as an RGB PNG file.
bool writepng(const std::string& path, const std::vector<uint32_t>& px, int w, int ht) {
  if (w <= 0 || ht <= 0 || px.size() < static_cast<size_t>(w) * ht || !loadpng()) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  // Volatile because it changes after setjmp; an ordinary local would have an indeterminate value
  // after a longjmp.
  volatile bool ok = false;
  // A libpng error jumps back here with a nonzero value, skips the block and falls through to the
  // cleanup with ok still false.
  if (png && info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(ht), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < ht; ++y) {
      for (int x = 0; x < w; ++x) {
        uint32_t c = px[static_cast<size_t>(y) * w + x];
        // 0x123456 is stored as the bytes 0x12, 0x34, 0x56.
        row[x * 3] = static_cast<uint8_t>(c >> 16);
        row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
        row[x * 3 + 2] = static_cast<uint8_t>(c);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // Closing flushes buffered data, so a full disk may show only here; a failed file is then
  // removed.
  if (std::fclose(f) != 0) ok = false;
  if (!ok) std::remove(path.c_str());
  return ok;
}

}  // namespace

bool savescreenshot(HWND h, const std::string& path, bool withcaret) {
  RECT r;
  if (!GetClientRect(h, r)) return false;
  return writepng(path, clientpixels(h, withcaret), r.right, r.bottom);
}

// Saves the last presented frame as it stands, without composing the window again.
bool saveframe(const std::string& path) {
  int w = 0, h = 0;
  std::vector<uint32_t> px = presentedframe(w, h);
  return writepng(path, px, w, h);
}

}  // namespace plat
