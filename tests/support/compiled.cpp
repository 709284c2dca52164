/*
 * Builds an executable program file from a listing and a launcher's bytes, and quotes text for
 * shell command lines.
 */
#include "support/compiled.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "image/image.h"
#include "listing/kvasm.h"

void compile(const std::string& listing, const std::string& path, const std::string& launcher) {
    std::vector<uint8_t> front, file;
    ASSERT_TRUE(wkvimage::readfile(launcher, front));
    std::string err;
    ASSERT_TRUE(wkvasm::assemble(listing, file, err, &front)) << err;
    ASSERT_TRUE(wkvimage::writefile(path, file));
    chmod(path.c_str(), 0755);
}

std::string quote(const std::string& s) {
    std::string q = "'";
    // A quote inside the text closes the word, adds an escaped quote and reopens it: a'b becomes
    // 'a'\''b'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}
