// The statement texts of the interpreter's trace, from the disassembler:
// installed into isa::readstatements when the program starts. This file is
// compiled into every program that links both the interpreter and the
// listing tools (the wkvtracetexts target), so the interpreter needs no
// include of the tools.
#include <memory>

#include "image/image.h"
#include "isa/isa.h"
#include "listing/kvdis.h"

namespace {

class listedstatements final : public isa::statementtexts {
public:
    explicit listedstatements(const wkvimage::Image& image) : statements(image) {}
    std::string at(std::size_t offset) const override { return statements.at(offset); }
    long start(std::size_t offset) const override {
        std::ptrdiff_t i = statements.holding(offset);
        return i < 0 ? -1 : long(statements.all()[std::size_t(i)].offset);
    }

private:
    wkvdis::Statements statements;
};

std::unique_ptr<isa::statementtexts> readlisted(const char* path) {
    std::vector<uint8_t> file;
    wkvimage::Image image;
    std::string err;
    if (!path || !wkvimage::readfile(path, file) || !wkvimage::parse(file, image, err)) return nullptr;
    return std::make_unique<listedstatements>(image);
}

const bool installed = (isa::readstatements = readlisted, true);

}  // namespace
