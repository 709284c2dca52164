// Program images: the in-memory form of a compiled program's image, and its
// exact byte form (the launcher's 19995 bytes, then the image).
//
// Shared by kvasm, kvdis and the tests. Every header record keeps all four of
// its bytes, and every text number field keeps its exact characters, so that
// an image read with parse() and written with serialize() comes back
// byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wkvimage {

// Length of the launcher in front of every image.
constexpr std::size_t launcherlength = 19995;

// Widths of the text number fields.
constexpr std::size_t intfieldwidth = 10;
constexpr std::size_t longfieldwidth = 15;
constexpr std::size_t singlefieldwidth = 13;

// A 4-byte header record. Only bytes 2 and 3 carry the value; bytes 0 and 1
// are kept so that foreign images round-trip.
struct Record {
    uint16_t high = 0;   // bytes 0-1, not interpreted by the loader
    uint16_t value = 0;  // bytes 2-3
    static Record of(uint16_t v) { return Record{0, v}; }
};

struct Image {
    uint16_t charxsize = 0;  // record 0, bytes 0-1
    uint16_t charysize = 0;  // record 0, bytes 2-3
    Record leftcol = Record::of(1), toprow = Record::of(1);
    Record rightcol = Record::of(80), bottomrow = Record::of(25);
    std::array<uint8_t, 30> title{};
    Record endcomint, endcomlong, endcomfloat, endcomarray, endcomstring;
    Record nint, nlong, nsingle, reserved, nstring;  // variable counts
    // Constant pools. The count records' values are taken from the sizes of
    // these vectors; their bytes 0-1 from the *high fields.
    uint16_t intcounthigh = 0, longcounthigh = 0, singlecounthigh = 0;
    std::vector<std::string> intconsts;     // exactly 10 characters each
    std::vector<std::string> longconsts;    // exactly 15 characters each
    std::vector<std::string> singleconsts;  // exactly 13 characters each
    uint16_t literaltexthigh = 0, literaldirhigh = 0;
    std::string literaltext;          // the literal text pool
    std::vector<uint8_t> literaldir;  // 6 bytes per literal (may be malformed)
    Record datastart;
    uint16_t codelengthhigh = 0;
    std::vector<uint8_t> code;  // the statement byte-code
    // Bytes of the file after the byte-code; the loader never reads them,
    // they are kept so that any file parses and serializes back unchanged.
    std::vector<uint8_t> trailing;

    void settitle(const std::string& t);
    std::string titletext() const;  // up to the first zero byte

    // Pool helpers: append a constant or literal and return its number.
    uint16_t addint(long value);            // "%10ld"-style field
    uint16_t addlong(long value);           // 15 characters
    uint16_t addsingle(const std::string& text);  // 13 characters, padded
    uint16_t addliteral(const std::string& text); // pool text + directory entry
};

// Bytes of a whole compiled program file: the launcher (or 19995 zero bytes
// when none is given), then the image. A launcher longer than 19995 bytes is
// an error (returns false).
bool serialize(const Image& image, std::vector<uint8_t>& out,
               const std::vector<uint8_t>* launcher = nullptr);

// Parses a compiled program file. Returns false with a message in err when
// the file is shorter than its header says (the remaining bytes are then
// reported as the offset where reading stopped).
bool parse(const std::vector<uint8_t>& file, Image& image, std::string& err);

// Helpers for reading and writing files whole. readfile fails with errno
// EISDIR for a directory and EFBIG for more than limit bytes (an endless
// device such as /dev/zero is not read into memory).
bool readfile(const std::string& path, std::vector<uint8_t>& out, std::size_t limit = std::size_t(256) << 20);
bool writefile(const std::string& path, const std::vector<uint8_t>& bytes);
// Reads a launcher file for the tools' --launcher option: false with
// "PATH: cannot read: REASON" or "PATH: launcher is N bytes long, more than
// 19995" in err.
bool readlauncher(const std::string& path, std::vector<uint8_t>& out, std::string& err);
// The launcher installed with the tools (WKV_LAUNCHER_FROM_BIN from the
// running program's directory), "" when there is none, as in a build folder.
std::string installedlauncher();

}  // namespace wkvimage
