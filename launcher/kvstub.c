/* kvstub: the launcher at the front of every compiled program. It starts
   the interpreter with the launcher file's own full path as its only
   argument and ends at once with exit code 0, without waiting for it. When
   the interpreter will show the program in this terminal, the launcher
   becomes the interpreter instead (exec), so that the shell waits for the
   program. The interpreter is looked for on PATH, then beside the program,
   then in the installed prefix's and the build tree's bin/ folder that this
   launcher was built for. When it cannot be started, the terminal bell
   sounds six times and one line on standard error says why and where it
   was looked for. */
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

/* The folders of the build: the installed programs' and, unless the build
   leaves it out (a package's launcher), the build tree's. */
#ifndef WKV_INSTALLED_BIN
#define WKV_INSTALLED_BIN "/usr/local/bin"
#endif
#ifndef WKV_BUILD_BIN
#define WKV_BUILD_BIN ""
#endif

static const char szNewFile[] = "wkvlib11";

/* Why the interpreter could not be started: the first error other than
   "no such file" and the file it came from. */
static int starterror = 0;
static char startfailed[PATH_MAX];

/* Tries dir/wkvlib11 (dir of length len); returns only when it could not
   be started. */
static void tryin(const char *dir, size_t len, char *const args[]) {
    char candidate[PATH_MAX];
    if (len == 0 || len + 1 + sizeof szNewFile > sizeof candidate) return;
    memcpy(candidate, dir, len);
    candidate[len] = '/';
    memcpy(candidate + len + 1, szNewFile, sizeof szNewFile);
    execv(candidate, args);
    if (errno != ENOENT && errno != ENOTDIR && starterror == 0) {
        starterror = errno;
        memcpy(startfailed, candidate, len + 1 + sizeof szNewFile);
    }
}

/* Runs in the child: tries every directory of PATH, then the folder of the
   launcher, then the build's folders. Returns only when none could be
   started. */
static void startinterpreter(const char *self) {
    char *const args[] = {(char *)szNewFile, (char *)self, 0};
    const char *path = getenv("PATH");
    while (path && *path) {
        const char *end = strchr(path, ':');
        size_t len = end ? (size_t)(end - path) : strlen(path);
        tryin(path, len, args);
        if (!end) break;
        path = end + 1;
    }
    const char *slash = strrchr(self, '/');
    if (slash) tryin(self, slash > self ? (size_t)(slash - self) : 1, args);
    tryin(WKV_INSTALLED_BIN, strlen(WKV_INSTALLED_BIN), args);
    tryin(WKV_BUILD_BIN, strlen(WKV_BUILD_BIN), args);
}

/* The line after the bells: the program's name, and why the interpreter
   could not be started or where it was looked for. */
static void report(const char *self) {
    const char *slash = strrchr(self, '/');
    const char *name = slash ? slash + 1 : self;
    char line[3 * PATH_MAX + 200];
    if (starterror != 0) {
        snprintf(line, sizeof line, "%s: cannot start the interpreter %s: %s\n", name, startfailed,
                 strerror(starterror));
    } else {
        int dir = slash ? (int)(slash - self) : 0;
        const char *here = slash ? self : ".";
        if (WKV_BUILD_BIN[0])
            snprintf(line, sizeof line, "%s: the interpreter %s was not found on PATH, in %.*s, in %s or in %s\n",
                     name, szNewFile, dir > 0 ? dir : 1, here, WKV_INSTALLED_BIN, WKV_BUILD_BIN);
        else
            snprintf(line, sizeof line, "%s: the interpreter %s was not found on PATH, in %.*s or in %s\n", name,
                     szNewFile, dir > 0 ? dir : 1, here, WKV_INSTALLED_BIN);
    }
    ssize_t ignored = write(2, line, strlen(line));
    (void)ignored;
}

static void beeps(void) {
    static const char bell[6] = {7, 7, 7, 7, 7, 7};
    ssize_t ignored = write(2, bell, sizeof bell);
    (void)ignored;
}

/* True when the word occurs in the blank-separated text. */
static int hasword(const char *text, const char *word) {
    size_t n = strlen(word);
    for (const char *p = text; (p = strstr(p, word)) != 0; p += n) {
        int starts = p == text || p[-1] == ' ' || p[-1] == '\t' || p[-1] == '\n';
        int ends = p[n] == 0 || p[n] == ' ' || p[n] == '\t' || p[n] == '\n';
        if (starts && ends) return 1;
    }
    return 0;
}

static int nonempty(const char *name) {
    const char *v = getenv(name);
    return v && *v;
}

/* The interpreter's own choice, as far as the launcher can tell: the
   terminal when it is asked for, or when there is no display and standard
   input and output are a terminal; never with --headless (or --backend
   headless, or sdl, which falls back to headless). */
static int willuseterminal(void) {
    const char *options = getenv("WKVLIB_OPTIONS");
    if (!isatty(0) || !isatty(1)) return 0;
    if (options && (hasword(options, "--headless") || hasword(options, "--backend headless") ||
                    hasword(options, "--backend sdl")))
        return 0;
    if (options && (hasword(options, "--terminal") || hasword(options, "--backend terminal"))) return 1;
    return !nonempty("DISPLAY") && !nonempty("WAYLAND_DISPLAY");
}

int main(void) {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        beeps();
        return 0;
    }
    self[n] = 0;

    if (willuseterminal()) {
        startinterpreter(self);
        beeps();
        report(self);
        return 0;
    }

    /* The child reports a failed start (after its bells and line) through a
       pipe that a successful exec closes without a word; the launcher ends
       once either has happened. */
    int failed[2];
    if (pipe(failed) != 0) {
        beeps();
        return 0;
    }
    fcntl(failed[1], F_SETFD, FD_CLOEXEC);
    pid_t child = fork();
    if (child == 0) {
        close(failed[0]);
        startinterpreter(self);
        beeps();
        report(self);
        char one = 1;
        ssize_t ignored = write(failed[1], &one, 1);
        (void)ignored;
        _exit(127);
    }
    close(failed[1]);
    char one = 0;
    ssize_t got = child > 0 ? read(failed[0], &one, 1) : -1;
    close(failed[0]);
    if (got < 0) beeps();  /* no child */
    return 0;
}
