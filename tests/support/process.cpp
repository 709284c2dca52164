/*
 * Runs a command line through popen, collecting standard output from the pipe and standard error
 * from a file in a fresh directory, and writes executable scripts.
 */
#include "support/process.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>

#include "support/files.h"

outcome sh(const std::string& command) {
    std::string errfile = tempdir() + "/stderr";
    outcome o;
    FILE* p = popen((command + " 2>" + quote(errfile)).c_str(), "r");
    if (!p) return o;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) o.out.append(buf, n);
    int st = pclose(p);
    // A shell ended by a signal gives -1, like a failed popen.
    o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    o.err = readtext(errfile);
    return o;
}

void writescript(const std::string& path, const std::string& text) { chmod(writetext(path, text).c_str(), 0755); }

