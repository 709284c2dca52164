/* kvstub: the launcher at the front of every compiled program. It starts
   the interpreter with the launcher file's own full path as its only
   argument and ends at once with exit code 0, without waiting for it. When
   the interpreter will show the program in this terminal, the launcher
   becomes the interpreter instead (exec), so that the shell waits for the
   program. The interpreter is looked for beside the launcher, then on
   PATH. When it cannot be started, the terminal bell sounds six times. */
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static const char szNewFile[] = "wkvlib11";

/* Runs in the child: tries the interpreter beside the launcher, then every
   directory of PATH. Returns only when none could be started. */
static void startinterpreter(const char *self) {
    char candidate[PATH_MAX + sizeof szNewFile + 1];
    char *const args[] = {(char *)szNewFile, (char *)self, 0};
    const char *slash = strrchr(self, '/');
    if (slash) {
        size_t dir = (size_t)(slash - self) + 1;
        if (dir + sizeof szNewFile <= sizeof candidate) {
            memcpy(candidate, self, dir);
            memcpy(candidate + dir, szNewFile, sizeof szNewFile);
            execv(candidate, args);
        }
    }
    const char *path = getenv("PATH");
    if (!path) return;
    while (*path) {
        const char *end = strchr(path, ':');
        size_t len = end ? (size_t)(end - path) : strlen(path);
        if (len > 0 && len + 1 + sizeof szNewFile <= sizeof candidate) {
            memcpy(candidate, path, len);
            candidate[len] = '/';
            memcpy(candidate + len + 1, szNewFile, sizeof szNewFile);
            execv(candidate, args);
        }
        if (!end) break;
        path = end + 1;
    }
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
        return 0;
    }

    /* The child reports a failed start through a pipe that a successful
       exec closes without a word. */
    int report[2];
    if (pipe(report) != 0) {
        beeps();
        return 0;
    }
    fcntl(report[1], F_SETFD, FD_CLOEXEC);
    pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        startinterpreter(self);
        char failed = 1;
        ssize_t ignored = write(report[1], &failed, 1);
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    char failed = 0;
    ssize_t got = child > 0 ? read(report[0], &failed, 1) : 1;
    close(report[0]);
    if (got != 0) beeps();
    return 0;
}
