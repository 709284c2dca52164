// The harnesses' scratch directory and Landlock sandbox.
#include "sandbox.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace fuzzsandbox {

namespace {

std::string base, run;

// Landlock rights by ABI version; the newer ones are spelt out because the
// kernel headers of the build machine may predate them.
constexpr uint64_t accessrefer = 1ULL << 13;
constexpr uint64_t accesstruncate = 1ULL << 14;
constexpr uint64_t accessioctldev = 1ULL << 15;

constexpr uint64_t readrights =
    LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
constexpr uint64_t writerights =
    LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
    LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
    LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
    LANDLOCK_ACCESS_FS_MAKE_SYM;
// Rights that apply to a single file (a rule on a file may hold only these).
constexpr uint64_t filerights = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_READ_FILE |
                                LANDLOCK_ACCESS_FS_WRITE_FILE | accesstruncate | accessioctldev;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz harness: %s\n", what.c_str());
    std::_Exit(1);
}

struct rule {
    std::string path;
    uint64_t rights;
};

void confineto(const std::vector<rule>& rules) {
    long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1)
        fail("the kernel offers no Landlock sandbox (" + std::string(std::strerror(errno)) +
             "); fuzzed programs must not run unconfined");
    uint64_t handled = readrights | writerights;
    if (abi >= 2) handled |= accessrefer;
    if (abi >= 3) handled |= accesstruncate;
    if (abi >= 5) handled |= accessioctldev;
    landlock_ruleset_attr attr{};
    attr.handled_access_fs = handled;
    int ruleset = int(syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
    if (ruleset < 0) fail("cannot create the Landlock rule set: " + std::string(std::strerror(errno)));
    for (const rule& r : rules) {
        int fd = open(r.path.c_str(), O_PATH | O_CLOEXEC);
        if (fd < 0) continue;  // a system folder this machine does not have
        struct stat st;
        fstat(fd, &st);
        landlock_path_beneath_attr beneath{};
        beneath.parent_fd = fd;
        beneath.allowed_access = r.rights & handled;
        if (!S_ISDIR(st.st_mode)) beneath.allowed_access &= filerights;
        if (syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0) != 0)
            fail("cannot add the Landlock rule for " + r.path + ": " + std::strerror(errno));
        close(fd);
    }
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) fail("cannot set no_new_privs");
    if (syscall(SYS_landlock_restrict_self, ruleset, 0) != 0)
        fail("cannot enter the Landlock sandbox: " + std::string(std::strerror(errno)));
    close(ruleset);
}

// The directory part of a libFuzzer path prefix ("out/crash-" -> "out").
std::string dirof(const std::string& prefix) {
    fs::path p(prefix);
    if (!prefix.empty() && prefix.back() == '/') return p.string();
    return p.parent_path().empty() ? "." : p.parent_path().string();
}

std::string absolute(const std::string& p) { return fs::absolute(p).lexically_normal().string(); }

std::vector<std::string> arguments;
std::vector<char*> pointers;

// Removes everything beneath dir. A fuzzed program may leave a folder
// without write or search rights, so every folder gets them first.
void removecontents(const std::string& dir) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code ec2;
        if (it->is_directory(ec2) && !it->is_symlink(ec2))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec2);
    }
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        std::error_code ec2;
        fs::remove_all(e.path(), ec2);
    }
}

// Removes the scratch directory once this process has ended, however it
// ends (a crash report ends it with _Exit), from a small process forked
// before the sandbox closes: it waits for the end of a pipe that only this
// process holds.
void reapwhendone() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) fail("cannot make a pipe");
    pid_t pid = fork();
    if (pid < 0) fail("cannot fork the scratch directory's reaper");
    if (pid == 0) {
        close(fds[1]);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(s, SIG_IGN);
        for (;;) {
            char c;
            ssize_t n = read(fds[0], &c, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
        }
        removecontents(base);
        rmdir(base.c_str());
        _exit(0);
    }
    close(fds[0]);  // the write end stays open until this process ends
}

}  // namespace

void init(int* argc, char*** argv, bool confine) {
    std::string tmp = fs::temp_directory_path().string();
    std::string templ = tmp + "/wkvfuzz.XXXXXX";
    if (!mkdtemp(templ.data())) fail("cannot make a scratch directory in " + tmp);
    base = templ;
    run = base + "/run";
    if (mkdir(run.c_str(), 0700) != 0) fail("cannot make " + run);
    reapwhendone();
    // No fuzzed OPEN of /dev/stdin may wait on a terminal or a pipe.
    int null = open("/dev/null", O_RDONLY);
    if (null < 0 || dup2(null, 0) < 0) fail("cannot read standard input from /dev/null");
    close(null);

    // The arguments, with the artifact prefix made absolute: the runs change
    // into run/, where a relative one would land (and be cleared away).
    std::vector<rule> rules;
    bool prefixgiven = false, corpusseen = false;
    arguments.assign(*argv, *argv + *argc);
    for (size_t i = 1; i < arguments.size(); ++i) {
        std::string& a = arguments[i];
        auto value = [&](const char* flag) -> std::string* {
            size_t n = std::strlen(flag);
            if (a.compare(0, n, flag) != 0) return nullptr;
            return &a;
        };
        if (std::string* v = value("-artifact_prefix=")) {
            std::string p = v->substr(17);
            bool slash = !p.empty() && p.back() == '/';
            p = absolute(p) + (slash ? "/" : "");
            *v = "-artifact_prefix=" + p;
            rules.push_back({dirof(p), readrights | writerights | accessrefer | accesstruncate});
            prefixgiven = true;
        } else if (std::string* v2 = value("-exact_artifact_path=")) {
            std::string p = absolute(v2->substr(21));
            *v2 = "-exact_artifact_path=" + p;
            rules.push_back({dirof(p), readrights | writerights | accessrefer | accesstruncate});
            prefixgiven = true;
        } else if (std::string* v3 = value("-merge_control_file=")) {
            rules.push_back({dirof(absolute(v3->substr(20))), readrights | writerights | accesstruncate});
        } else if (!a.empty() && a[0] != '-') {
            // Corpus directories (or single inputs): libFuzzer adds to the first.
            std::string p = absolute(a);
            bool first = !corpusseen && fs::is_directory(p);
            corpusseen = corpusseen || fs::is_directory(p);
            rules.push_back({p, first ? readrights | writerights | accessrefer | accesstruncate : readrights});
        } else if (a.compare(0, 6, "-dict=") == 0) {
            rules.push_back({absolute(a.substr(6)), readrights});
        }
    }
    if (!prefixgiven) {
        std::string here = absolute(".") + "/";
        arguments.push_back("-artifact_prefix=" + here);
        rules.push_back({here, readrights | writerights | accessrefer | accesstruncate});
    }
    pointers.clear();
    for (std::string& a : arguments) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    *argc = int(arguments.size());
    *argv = pointers.data();

    // In libFuzzer's modes that run the inputs in child processes (merging,
    // minimizing, fork and jobs) this process only supervises: the sandbox
    // would be inherited and keep the children from making their scratch
    // directories, so each child confines itself instead.
    for (const std::string& a : arguments) {
        auto nonzero = [&](const char* flag) {
            size_t n = std::strlen(flag);
            return a.compare(0, n, flag) == 0 && a.size() > n && a.substr(n) != "0";
        };
        if (nonzero("-merge=") || nonzero("-set_cover_merge=") || nonzero("-minimize_crash=") ||
            nonzero("-cleanse_crash=") || nonzero("-fork=") || nonzero("-jobs=") || nonzero("-workers="))
            confine = false;
    }
    for (const std::string& a : arguments)
        if (a.rfind("-merge_inner=", 0) == 0 || a.rfind("-minimize_crash_internal_step=", 0) == 0) confine = true;
    if (!confine) return;
    // The harness rewrites its own files in the scratch directory before
    // every run, so a program may change them too.
    rules.push_back({base, readrights | writerights | accessrefer | accesstruncate});
    for (const char* sys : {"/usr", "/etc", "/lib", "/lib64", "/bin", "/sbin", "/var/cache/fontconfig"})
        rules.push_back({sys, readrights});
    // The sanitizers read the process's memory map when they report.
    rules.push_back({"/proc/self", readrights});
    rules.push_back({"/dev/null", LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_WRITE_FILE});
    rules.push_back({"/dev/zero", LANDLOCK_ACCESS_FS_READ_FILE});
    rules.push_back({"/dev/urandom", LANDLOCK_ACCESS_FS_READ_FILE});
    // The sanitizers' suppression files, read when they report.
    for (const char* var : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const char* v = std::getenv(var);
        std::string opts = v ? v : "";
        for (size_t at = opts.find("suppressions="); at != std::string::npos;
             at = opts.find("suppressions=", at + 1)) {
            size_t start = at + 13, end = opts.find_first_of(": ", start);
            rules.push_back({absolute(opts.substr(start, end == std::string::npos ? end : end - start)), readrights});
        }
    }
    // The harness binary's own folder, for the symbolizer of a crash report.
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) rules.push_back({self.parent_path().string(), readrights});
    confineto(rules);
}

const std::string& basedir() { return base; }
const std::string& rundir() { return run; }

void clearrundir() {
    mkdir(run.c_str(), 0700);  // a program may have removed it
    removecontents(run);
}

inrundir::inrundir() : saved(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    if (saved < 0 || chdir(run.c_str()) != 0) fail("cannot change into " + run);
}

inrundir::~inrundir() {
    if (fchdir(saved) != 0) fail("cannot change back from " + run);
    close(saved);
}

}  // namespace fuzzsandbox
