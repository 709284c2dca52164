// DOS-style file names on the host: drive letters, backslashes, names that
// differ only in letter case, wildcards and file attributes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// DOS attribute bits as a directory search reports them.
enum : uint8_t { attrreadonly = 1, attrhidden = 2, attrsystem = 4, attrvolume = 8, attrdirectory = 16, attrarchive = 32 };

struct direntry {
    std::string name;
    uint8_t attribute;
    bool operator==(const direntry&) const = default;
};

// Matches a DOS wildcard pattern (* and ?) without regard to case; "*.*"
// matches every name, "NAME.*" also matches NAME, and "NAME." matches only
// names without an extension.
bool doswildcard(const std::string& pattern, const std::string& name);

// The entries of the directory part of spec that match its last component,
// sorted by name. False when the drive is not mapped or the directory
// cannot be read.
bool dossearch(const char* spec, std::vector<direntry>& out);
