// Files of the tests.
#include "support/files.h"

#include <dirent.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

struct removedirs {
    std::vector<std::string> dirs;
    ~removedirs() {
        for (const std::string& d : dirs) {
            // Errors go into ec and are dropped, because an exception leaving a destructor would
            // terminate the process.
            std::error_code ec;
            std::filesystem::remove_all(d, ec);
        }
    }
};
removedirs& dirstoremove() {
    // Built on the first call and destroyed at normal process exit, which is when the directories
    // go.
    static removedirs r;
    return r;
}

}  // namespace

std::string tempdir(const std::string& prefix) {
    std::string templ = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so templ then holds the real name.
    if (!mkdtemp(templ.data())) throw std::runtime_error("cannot create a temporary directory");
    dirstoremove().dirs.push_back(templ);
    return templ;
}

std::string scratchdir() {
    static std::string dir = tempdir();
    return dir;
}

std::string readtext(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string writetext(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the caller gets the path.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

int openfds() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    // With only 0, 1 and 2 open the loop counts 4, giving 3; a failed opendir gives -1.
    return n - 1;  // less the one that reads the list
}
