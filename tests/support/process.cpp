#include "support/process.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <vector>

#include "image/image.h"
#include "listing/kvasm.h"
#include "support/files.h"

std::string shellquote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

outcome sh(const std::string& command) {
    std::string errfile = tempdir() + "/stderr";
    outcome o;
    FILE* p = popen((command + " 2>" + shellquote(errfile)).c_str(), "r");
    if (!p) return o;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) o.out.append(buf, n);
    int st = pclose(p);
    o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    o.err = readtext(errfile);
    return o;
}

void writescript(const std::string& path, const std::string& text) { chmod(writetext(path, text).c_str(), 0755); }

bool compileprogram(const std::string& listing, const std::string& path, std::string& err) {
    std::vector<uint8_t> launcher, file;
    if (!wkvimage::readfile(std::string(WKV_BIN_DIR) + "/kvstub", launcher)) {
        err = "no launcher in " WKV_BIN_DIR;
        return false;
    }
    if (!wkvasm::assemble(listing, file, err, &launcher)) return false;
    if (!wkvimage::writefile(path, file)) {
        err = "cannot write " + path;
        return false;
    }
    chmod(path.c_str(), 0755);
    return true;
}
