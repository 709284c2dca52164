// In-process runs of compiled programs for the tests.
#include "support/run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <stdexcept>

#include "console/console.h"
#include "core/core.h"
#include "files/files.h"
#include "graphics/graphics.h"
#include "load/load.h"
#include "shell/shell.h"

namespace {

// Thrown by the end-of-process hook and caught by runfile: the run ends
// where the process would have.
struct processended {
    int code;
};

std::vector<std::string>* capture = nullptr;

[[noreturn]] void throwend(int code) { throw processended{code}; }

void capturebox(const char* caption, const char* text) {
    if (capture) capture->push_back(std::string(caption) + ": " + text);
}

}  // namespace

namespace {

std::string tempfilepath() {
    static std::string dir = tempdir("wkvprog");
    static int counter = 0;
    return dir + "/program" + std::to_string(++counter) + ".exe";
}

}  // namespace

RunResult runcall(const std::function<void()>& body) {
    RunResult result;
    capture = &result.messages;
    endprocesshook = throwend;
    messageboxhook = capturebox;
    try {
        body();
    } catch (const processended& e) {
        result.exitcode = e.code;
        // What the process's exit handlers do: files and the printer are
        // closed, so nothing of this run stays open into the next one; and
        // the signal handlers that were there before the run come back.
        (void)closeallfiles();
        (void)closeprinter();
        releasestopsignals();
    }
    capture = nullptr;
    endprocesshook = nullptr;
    messageboxhook = nullptr;
    return result;
}

RunResult runargs(const std::vector<std::string>& args) {
    resetprocess();
    std::vector<std::string> words{"wkvlib12"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int code = 0;
    RunResult r = runcall([&] { code = wkvmain(int(words.size()), argv.data()); });
    if (r.exitcode == 0) r.exitcode = code;
    return r;
}

// Through the real headless start-up, as the interpreter's entry runs it.
RunResult runfile(const std::string& path) { return runargs({"--headless", path}); }

RunResult runimageargs(const wkvimage::Image& image, const std::vector<std::string>& options) {
    std::string path = tempfilepath();
    writeimage(image, path);
    std::vector<std::string> args = options;
    if (std::find(args.begin(), args.end(), "--headless") == args.end()) args.insert(args.begin(), "--headless");
    args.push_back(path);
    RunResult r = runargs(args);
    std::filesystem::remove(path);
    return r;
}

void writeimage(const wkvimage::Image& image, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!wkvimage::serialize(image, bytes)) throw std::runtime_error("image does not serialize");
    // WKV_COLLECT_IMAGES=DIR keeps a copy of every program the tests run, for
    // the decompiler's round trip over them (tests/tools/collect.sh).
    if (const char* dir = std::getenv("WKV_COLLECT_IMAGES")) {
        std::size_t h = std::hash<std::string>{}(std::string(bytes.begin(), bytes.end()));
        char hex[32];
        std::snprintf(hex, sizeof hex, "%016zx", h);
        std::string name = hex;
        std::string test = "-";
        if (const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info()) test = t->test_suite_name();
        for (char& c : test)
            if (c == '/') c = '.';
        wkvimage::writefile(dir + std::string("/") + name.substr(0, 16) + "." + test + ".exe", bytes);
    }
    if (!wkvimage::writefile(path, bytes)) throw std::runtime_error("cannot write " + path);
}

RunResult runimage(const wkvimage::Image& image) {
    std::string path = tempfilepath();
    writeimage(image, path);
    RunResult r = runfile(path);
    std::filesystem::remove(path);
    return r;
}

