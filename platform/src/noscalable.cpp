// Scalable fonts where neither fontconfig nor FreeType exists (the
// WebAssembly build): no face can be loaded, so every font request is
// served by the bitmap font set, the nearest face by height and weight.
#include "scalable.h"

namespace plat::scalable {

struct Face {
  std::string name;
  TEXTMETRIC tm;
};

std::shared_ptr<Face> open(const LOGFONT&) { return nullptr; }
const std::string& facename(const Face& f) { return f.name; }
const TEXTMETRIC& metrics(const Face& f) { return f.tm; }
SIZE extent(Face&, const char*, int) { return SIZE{}; }
void draw(Face&, Target, const RECT&, int, int, const char*, int, uint8_t, int) {}

}  // namespace plat::scalable
