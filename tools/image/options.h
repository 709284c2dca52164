// Command-line options of the image tools.
#pragma once

#include <initializer_list>
#include <iostream>
#include <string>

namespace wkvimage {

// An option that takes a value: "-o FILE", "--output FILE" or
// "--output=FILE" (the = form for the long names only). Returns 0 when
// argv[i] is none of the names; 1 with the value in into and i on the last
// argument used; -1 when the value is missing.
inline int optionvalue(int argc, char** argv, int& i, std::initializer_list<const char*> names, std::string& into) {
    const std::string a = argv[i];
    for (const std::string name : names) {
        if (a == name) {
            if (i + 1 >= argc) return -1;
            into = argv[++i];
            return 1;
        }
        if (name.rfind("--", 0) == 0 && a.rfind(name + "=", 0) == 0) {
            into = a.substr(name.size() + 1);
            return 1;
        }
    }
    return 0;
}

// -h/--help prints usage, -V/--version the tool's name and version; true
// when argument was one of them (the tool then ends with status 0).
inline bool helporversion(const std::string& argument, const char* usage, const char* tool) {
    if (argument == "-h" || argument == "--help") {
        std::cout << usage;
        return true;
    }
    if (argument == "-V" || argument == "--version") {
        std::cout << tool << " " WKV_VERSION "\n";
        return true;
    }
    return false;
}

}  // namespace wkvimage
