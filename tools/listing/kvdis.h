// kvdis: prints the listing of a compiled program file, in the format kvasm
// reads, so that assembling the listing gives back the identical file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

// The statements of one image, found as the listing finds them, for
// looking up run points (kvdis --at, the interpreter's trace).
class Statements {
public:
    explicit Statements(const wkvimage::Image& image);
    ~Statements();

    struct Statement {
        std::size_t offset = 0, length = 0;
        std::string text;  // as the listing line shows it (jump targets as L<offset>)
    };
    // In byte-code order; bytes that do not decode are "bytes" items.
    const std::vector<Statement>& all() const { return list; }
    // The index of the item whose bytes hold offset; -1 beyond the code.
    std::ptrdiff_t holding(std::size_t offset) const;
    // The text of the statement that starts at offset; one that starts where
    // the listing found none is decoded there ("bytes" for a byte that does
    // not decode, "" beyond the code).
    std::string at(std::size_t offset) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    std::vector<Statement> list;
};

}  // namespace wkvdis
