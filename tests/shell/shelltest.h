// Small helpers of the window shell's tests.
#pragma once

#include <cstdlib>
#include <string>

// A fresh directory for one test's files.
inline std::string tempdir() {
    char tmpl[] = "/tmp/wkvshellXXXXXX";
    const char* d = mkdtemp(tmpl);
    return d ? d : "/tmp";
}
