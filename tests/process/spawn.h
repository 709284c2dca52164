// The interpreter as its own process: a program assembled from a listing,
// run by the built wkvlib12 in a directory of its own, and what the process
// left behind (its exit status, its peak resident memory, its messages).
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "listing/kvasm.h"
#include "support/files.h"

namespace proc {

// Assembles listing into the compiled program file dir/name; false (with a
// test failure) when it does not assemble.
inline bool compile(const std::string& listing, const std::string& dir, const std::string& name = "prog") {
    std::vector<uint8_t> file;
    std::string err;
    if (!wkvasm::assemble(listing, file, err)) {
        ADD_FAILURE() << err;
        return false;
    }
    writetext(dir + "/" + name, std::string(file.begin(), file.end()));
    return true;
}

// Starts wkvlib12 --headless with these options and the program dir/prog,
// in dir, its standard error going to dir/stderr.
inline pid_t start(const std::string& dir, const std::vector<std::string>& options) {
    std::vector<std::string> words{WKV_BIN_DIR "/wkvlib12", "--headless"};
    words.insert(words.end(), options.begin(), options.end());
    words.push_back(dir + "/prog");
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        if (!freopen((dir + "/stderr").c_str(), "w", stderr)) _exit(126);
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

struct ended {
    bool exited = false;  // ended by exit (not killed by a signal)
    int status = -1;      // its exit status
    long peakkib = 0;     // its peak resident memory in KiB
    std::string err;      // what it wrote on standard error
};

inline ended finish(pid_t pid, const std::string& dir) {
    ended e;
    int st = 0;
    rusage ru{};
    if (wait4(pid, &st, 0, &ru) != pid) return e;
    e.exited = WIFEXITED(st);
    e.status = e.exited ? WEXITSTATUS(st) : -1;
    e.peakkib = ru.ru_maxrss;
    e.err = readtext(dir + "/stderr");
    return e;
}

inline ended run(const std::string& dir, const std::vector<std::string>& options = {}) {
    return finish(start(dir, options), dir);
}

}  // namespace proc
