// What the fuzz harnesses share: a scratch directory for the runs, and a
// Landlock sandbox that keeps a fuzzed program's file statements (OPEN,
// KILL, MKDIR, RMDIR, CHAIN, the printer) away from everything else.
#pragma once

#include <string>

namespace fuzzsandbox {

// Called from LLVMFuzzerInitialize with its arguments. Makes a fresh
// directory under the temporary directory (removed at exit) with a run/
// folder inside, makes the artifact prefix absolute (adding one that names
// the current directory when none is given, since runs change directory),
// and, when confine is set, restricts the process and its children:
//   - writing (making, changing, removing files and folders) only beneath
//     the scratch directory, the first corpus directory, the artifact
//     directory and the merge control file's directory;
//   - reading only beneath the scratch directory, the system folders
//     (/usr, /etc, /lib...), the fuzzer's directories, /proc/self and a few
//     device files (/dev/null, /dev/zero, /dev/urandom), so that no fuzzed
//     OPEN can read a terminal, a pipe or a kernel log and wait for ever.
// Ends the process with a message when the kernel has no Landlock: fuzzed
// file statements must not run unconfined. In libFuzzer's modes that run
// the inputs in child processes (-merge, -minimize_crash, -fork, -jobs) the
// supervising process stays unconfined and every child confines itself.
void init(int* argc, char*** argv, bool confine);

// The scratch directory itself (for files that the harness writes and the
// program may read but not change) and its run/ folder.
const std::string& basedir();
const std::string& rundir();

// Removes everything beneath run/ (making it again when a program removed
// it), so that the next run starts empty.
void clearrundir();

// Changes into run/ for the life of the object, and back.
class inrundir {
public:
    inrundir();
    ~inrundir();
    inrundir(const inrundir&) = delete;
    inrundir& operator=(const inrundir&) = delete;

private:
    int saved;
};

}  // namespace fuzzsandbox
