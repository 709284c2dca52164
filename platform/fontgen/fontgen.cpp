// Build step: converts code page 437 bitmap fonts in PCF format (gzip
// compressed, as the font packages install them) into a C++ source holding
// their glyph rows, so that the programs need no font files at run time.
//
// Usage: fontgen OUTPUT.cpp NAME=FILE.pcf.gz ...
// Each NAME is the C++ identifier suffix of one font.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "fontgen: %s\n", what.c_str());
  std::exit(1);
}

std::vector<uint8_t> readgz(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) fail("cannot open " + path);
  std::vector<uint8_t> data;
  uint8_t buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
  gzclose(f);
  if (n < 0) fail("cannot read " + path);
  return data;
}

// Reader of one PCF table: every table carries its own byte order.
struct Reader {
  const std::vector<uint8_t>& d;
  size_t pos;
  bool msb = false;
  void need(size_t n) const {
    if (pos + n > d.size()) fail("truncated font file");
  }
  uint32_t u32() {
    need(4);
    const uint8_t* p = &d[pos];
    pos += 4;
    return msb ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
               : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  int16_t i16() {
    need(2);
    const uint8_t* p = &d[pos];
    pos += 2;
    return static_cast<int16_t>(msb ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]));
  }
  uint8_t u8() {
    need(1);
    return d[pos++];
  }
  uint32_t format() {  // table format word: always little-endian
    need(4);
    const uint8_t* p = &d[pos];
    pos += 4;
    uint32_t f = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    msb = (f & 4) != 0;
    return f;
  }
};

struct Metric {
  int lsb, rsb, width, ascent, descent;
};

struct Font {
  std::string name;
  int width = 0, ascent = 0, descent = 0;
  std::vector<uint16_t> rows;  // 256 glyphs x (ascent + descent) rows, bit 15 = leftmost pixel
};

Font load(const std::string& name, const std::string& path) {
  std::vector<uint8_t> d = readgz(path);
  if (d.size() < 8 || std::memcmp(d.data(), "\1fcp", 4) != 0) fail(path + ": not a PCF font");
  Reader hdr{d, 4};
  uint32_t count = hdr.u32();
  struct Table { uint32_t type, format, size, offset; };
  std::vector<Table> tables;
  for (uint32_t i = 0; i < count && i < 64; ++i) {
    Table t{hdr.u32(), hdr.u32(), hdr.u32(), hdr.u32()};
    tables.push_back(t);
  }
  auto find = [&](uint32_t type) -> const Table* {
    for (const Table& t : tables)
      if (t.type == type) return &t;
    return nullptr;
  };
  const Table* tacc = find(0x100);
  if (!tacc) tacc = find(0x2);
  const Table* tmet = find(0x4);
  const Table* tbits = find(0x8);
  const Table* tenc = find(0x20);
  if (!tacc || !tmet || !tbits || !tenc) fail(path + ": missing tables");

  Font f;
  f.name = name;
  {
    Reader r{d, tacc->offset};
    r.format();
    r.pos += 8;
    f.ascent = r.i32();
    f.descent = r.i32();
  }
  std::vector<Metric> metrics;
  {
    Reader r{d, tmet->offset};
    uint32_t fmt = r.format();
    if (fmt & 0x100) {
      int n = static_cast<uint16_t>(r.i16());
      for (int i = 0; i < n; ++i) {
        Metric m;
        m.lsb = r.u8() - 0x80;
        m.rsb = r.u8() - 0x80;
        m.width = r.u8() - 0x80;
        m.ascent = r.u8() - 0x80;
        m.descent = r.u8() - 0x80;
        metrics.push_back(m);
      }
    } else {
      int n = r.i32();
      for (int i = 0; i < n; ++i) {
        Metric m;
        m.lsb = r.i16();
        m.rsb = r.i16();
        m.width = r.i16();
        m.ascent = r.i16();
        m.descent = r.i16();
        r.i16();
        metrics.push_back(m);
      }
    }
  }
  std::vector<uint32_t> offsets;
  size_t bitsbase;
  uint32_t bitsformat;
  {
    Reader r{d, tbits->offset};
    bitsformat = r.format();
    int n = r.i32();
    for (int i = 0; i < n; ++i) offsets.push_back(r.u32());
    r.pos += 16;
    bitsbase = r.pos;
  }
  std::vector<int> glyphof(256, -1);
  {
    Reader r{d, tenc->offset};
    r.format();
    int min2 = r.i16(), max2 = r.i16(), min1 = r.i16(), max1 = r.i16();
    r.i16();
    if (min1 != 0 || max1 != 0) fail(path + ": not a single-byte font");
    for (int c = min2; c <= max2; ++c) {
      int g = static_cast<uint16_t>(r.i16());
      if (c >= 0 && c < 256 && g != 0xFFFF) glyphof[c] = g;
    }
  }
  int height = f.ascent + f.descent;
  f.width = metrics.empty() ? 0 : metrics[0].width;
  if (f.width <= 0 || f.width > 16 || height <= 0 || height > 64) fail(path + ": unsupported cell size");
  int pad = 1 << (bitsformat & 3);
  bool msbbit = (bitsformat & 8) != 0;
  f.rows.assign(256 * static_cast<size_t>(height), 0);
  for (int c = 0; c < 256; ++c) {
    int g = glyphof[c];
    if (g < 0 || g >= static_cast<int>(metrics.size()) || g >= static_cast<int>(offsets.size())) continue;
    const Metric& m = metrics[g];
    if (m.width != f.width) fail(path + ": not fixed pitch");
    int gw = m.rsb - m.lsb, gh = m.ascent + m.descent;
    int rowbytes = ((gw + 7) / 8 + pad - 1) / pad * pad;
    for (int y = 0; y < gh; ++y) {
      int cy = f.ascent - m.ascent + y;
      if (cy < 0 || cy >= height) continue;
      for (int x = 0; x < gw; ++x) {
        size_t at = bitsbase + offsets[g] + static_cast<size_t>(y) * rowbytes + x / 8;
        if (at >= d.size()) fail(path + ": glyph outside the file");
        uint8_t byte = d[at];
        bool on = msbbit ? (byte >> (7 - x % 8)) & 1 : (byte >> (x % 8)) & 1;
        int cx = m.lsb + x;
        if (on && cx >= 0 && cx < f.width) f.rows[static_cast<size_t>(c) * height + cy] |= uint16_t(0x8000u >> cx);
      }
    }
  }
  // Codes the source leaves out get a stand-in: the bullet (7) is drawn as
  // a round dot, the double note (14) borrows the single note (13), and any
  // other missing printable code shows the question mark.
  for (int c = 1; c < 256; ++c) {
    if (glyphof[c] >= 0 || c == 32 || c == 255) continue;
    uint16_t* dst = &f.rows[static_cast<size_t>(c) * height];
    if (c == 7) {
      double cx = f.width / 2.0 - 0.5, cy = f.ascent / 2.0 + 1.5, r = f.width / 4.0 + 0.3;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < f.width; ++x) {
          double dx = x + 0.5 - cx - 0.5, dy = y + 0.5 - cy;
          if (dx * dx + dy * dy <= r * r) dst[y] |= uint16_t(0x8000u >> x);
        }
    } else {
      int from = (c == 14 && glyphof[13] >= 0) ? 13 : '?';
      std::memcpy(dst, &f.rows[static_cast<size_t>(from) * height], sizeof(uint16_t) * height);
    }
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) fail("usage: fontgen OUTPUT.cpp NAME=FILE.pcf.gz ...");
  std::vector<Font> fonts;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    size_t eq = a.find('=');
    if (eq == std::string::npos) fail("bad argument " + a);
    fonts.push_back(load(a.substr(0, eq), a.substr(eq + 1)));
  }
  std::string out = std::string(argv[1]) + ".tmp";
  FILE* o = std::fopen(out.c_str(), "w");
  if (!o) fail("cannot write " + out);
  std::fprintf(o, "// Generated by fontgen from the installed font files; do not edit.\n");
  std::fprintf(o, "#include \"fontdata.h\"\n\nnamespace plat::fontdata {\n");
  for (const Font& f : fonts) {
    std::fprintf(o, "static const uint16_t rows_%s[] = {", f.name.c_str());
    for (size_t i = 0; i < f.rows.size(); ++i) std::fprintf(o, "%s0x%x,", i % 16 ? "" : "\n", f.rows[i]);
    std::fprintf(o, "\n};\n");
  }
  std::fprintf(o, "const SourceFont sourcefonts[] = {\n");
  for (const Font& f : fonts)
    std::fprintf(o, "  {\"%s\", %d, %d, %d, rows_%s},\n", f.name.c_str(), f.width, f.ascent + f.descent, f.ascent,
                 f.name.c_str());
  std::fprintf(o, "};\nconst int sourcefontcount = %zu;\n}  // namespace plat::fontdata\n", fonts.size());
  if (std::fclose(o) != 0) fail("cannot write " + out);
  if (std::rename(out.c_str(), argv[1]) != 0) fail("cannot write " + std::string(argv[1]));
  return 0;
}
