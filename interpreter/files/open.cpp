// File control blocks: OPEN, CLOSE, MKDIR, RMDIR, KILL and the lookup of a
// file number's block.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "expr/expr.h"
#include "files/blocks.h"
#include "files/files.h"
#include "shell/shell.h"
#include "values/values.h"

namespace {

bool exithooked = false;

// Opens a host file that must not be a directory (a directory opens for
// reading on the host but is no file to a program).
FILE* openfile(const std::string& path, const char* mode) {
    std::string m = mode;
    int flags = m == "rb" ? O_RDONLY : m == "wb" ? O_WRONLY | O_CREAT | O_TRUNC : m == "r+b" ? O_RDWR : O_RDWR | O_CREAT | O_TRUNC;
    int fd = openstoppable(path.c_str(), flags);
    if (fd < 0) return nullptr;
    FILE* fp = fdopen(fd, mode);
    if (!fp) {
        close(fd);
        return nullptr;
    }
    struct stat st;
    if (fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(fp);
        errno = EISDIR;
        return nullptr;
    }
    return fp;
}

// Opens for update, creating the file only when it does not exist (never
// truncating a file that exists but cannot be opened for update).
FILE* openorcreate(const std::string& path, const char* update, const char* create) {
    FILE* fp = openfile(path, update);
    if (!fp && errno == ENOENT) fp = openfile(path, create);
    return fp;
}

// False when a program's file name holds a zero byte.
bool wholename(const char* name, int32_t len) { return len >= 0 && std::memchr(name, 0, size_t(len)) == nullptr; }

// The serial-device test of OPEN: leading spaces, COM in any case, one
// digit, optional spaces, a colon. Gives the digit and the option list.
bool serialname(const char* name, int& digit, const char*& options) {
    const char* p = name;
    while (*p == ' ') p++;
    if (std::toupper((unsigned char)p[0]) != 'C' || std::toupper((unsigned char)p[1]) != 'O' ||
        std::toupper((unsigned char)p[2]) != 'M' || !std::isdigit((unsigned char)p[3]))
        return false;
    digit = p[3] - '0';
    p += 4;
    while (*p == ' ') p++;
    if (*p != ':') return false;
    options = p + 1;
    return true;
}

// Opens an append file (created when missing): every write lands at the
// file's end, wherever another program's writes have moved it. The
// position is the file's length without its end mark.
FILE* openappend(const std::string& path, int64_t& position) {
    int fd = openstoppable(path.c_str(), O_RDWR | O_APPEND | O_CREAT);
    if (fd < 0) return nullptr;
    struct stat st;
    uint8_t last = 0;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return nullptr;
    }
    position = st.st_size;
    if (st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) == 1 && last == 26) --position;
    FILE* fp = fdopen(fd, "ab");
    if (!fp) close(fd);
    return fp;
}

// Holds an advisory lock on a file while it lives. A file system without
// locks leaves the writes unlocked rather than failing them.
struct filelock {
    int fd;
    explicit filelock(int d) : fd(d) {
        while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~filelock() { (void)flock(fd, LOCK_UN); }
};

// Closes a block; false when the stream's last writes could not be done
// (its buffer flushed at the close, or an earlier failure not yet raised).
bool closeblock(fcblayout& f) {
    bool ok = true;
    if (f.opentype == modeserial) {
        stopcom(f);
    } else if (f.filenumber) {
        // Output and append files end with the end-of-file mark.
        bool sequential = f.opentype == modeoutput || f.opentype == modeappend;
        if (f.opentype == modeappend) {
            f.fpending += char(26);
            if (!appendflush(f, true)) ok = false;
        } else if (sequential) {
            std::fputc(26, f.filenumber);
        }
        // The error flag of a stream that was last read from tells of a
        // failed read, not of lost output.
        bool writing = sequential || f.fdirection == 2;
        if (writing && (std::ferror(f.filenumber) || f.fwritefailed)) ok = false;
        if (std::fclose(f.filenumber) != 0 && writing) ok = false;
    }
    f.filenumber = nullptr;
    f.fpending.clear();
    f.fpending.shrink_to_fit();
    f.fwritefailed = false;
    f.fbuffer.clear();
    f.fbuffer.shrink_to_fit();
    f.myfields.clear();
    f.myfields.shrink_to_fit();
    f.usernumber = 0;
    return ok;
}

}  // namespace

int findfcb(int number) {
    for (int i = 0; i < fcbcount; i++)
        if (files.fcbs[i].usernumber != 0 && files.fcbs[i].usernumber == number) return i;
    return -1;
}

int findfcbd(double number) {
    for (int i = 0; i < fcbcount; i++)
        if (files.fcbs[i].usernumber != 0 && double(files.fcbs[i].usernumber) == number) return i;
    return -1;
}

int checkcurrentfile(int& i, unsigned modes, int wrongmode, bool endcheck) {
    i = findfcb(files.currentfile);
    if (i < 0) return 1002;
    if (!(modes & modebit(files.fcbs[i].opentype))) return wrongmode;
    if (endcheck && files.fcbs[i].eofstatus == 1) return 1001;
    return 0;
}

fcblayout* currentfileblock(unsigned modes, int wrongmode, bool endcheck) {
    int i = -1;
    int err = checkcurrentfile(i, modes, wrongmode, endcheck);
    if (err) {
        displayrterror(err);
        return nullptr;
    }
    return &files.fcbs[i];
}

fcblayout* functionfileblock(double number) {
    int i = findfcbd(number);
    if (i < 0) {
        displayrterror(errfunctionfile);
        return nullptr;
    }
    return &files.fcbs[i];
}

void initfcbs() {
    for (auto& f : files.fcbs) {
        if (f.usernumber != 0) closeblock(f);
        f.opentype = 0;
        f.usernumber = 0;
    }
    files.maxfcb = fcbcount;
}

bool recordunfinished() {
    for (const auto& f : files.fcbs)
        if (f.usernumber != 0 && f.flineopen) return true;
    return false;
}

bool closeallfiles() {
    bool ok = true;
    for (auto& f : files.fcbs)
        if (f.usernumber != 0 && !closeblock(f)) ok = false;
    return ok;
}

bool appendflush(fcblayout& f, bool all) {
    size_t n = f.fpending.size();
    if (!all) {
        size_t eol = f.fpending.rfind('\n');
        n = eol == std::string::npos ? 0 : eol + 1;
    }
    if (n == 0 || !f.filenumber) return true;
    int fd = fileno(f.filenumber);
    bool ok = true;
    {
        filelock lock(fd);
        // The end mark that the last CLOSE wrote goes; the one of this
        // program's CLOSE comes with its last write.
        struct stat st;
        uint8_t last = 0;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) == 1 &&
            last == 26)
            ok = ftruncate(fd, st.st_size - 1) == 0;
        for (size_t done = 0; ok && done < n;) {
            ssize_t w = write(fd, f.fpending.data() + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) ok = false;
            else done += size_t(w);
        }
        off_t end = lseek(fd, 0, SEEK_CUR);
        if (end >= 0) f.fposition = int64_t(end) - (f.fpending[n - 1] == 26 ? 1 : 0);
    }
    f.fpending.erase(0, n);
    if (!ok) f.fwritefailed = true;
    return ok;
}

bool writefailed(fcblayout& f) {
    if (f.fwritefailed) {
        f.fwritefailed = false;
        displayrterror(errwritefailed);
        return true;
    }
    if (!f.filenumber || !std::ferror(f.filenumber)) return false;
    // Raised once; a trapping program may go on writing (and fail again).
    std::clearerr(f.filenumber);
    displayrterror(errwritefailed);
    return true;
}

void rtopen(int op) {
    char name[stringbufsize];
    int32_t namelen = 0;
    evaluate(op);
    getstringresult(name, &namelen);
    evaluate(op);
    int16_t number = getintresult();
    evaluate(op);
    int32_t reclen = getintresult();
    int mode = readbyte();
    int access = readbyte();
    (void)readbyte();

    int digit = 0;
    const char* options = nullptr;
    // A name with a zero byte in it names nothing (the host would take the
    // part before the zero): no file and no port opens.
    bool whole = wholename(name, namelen);
    bool serial = whole && serialname(name, digit, options);
    if (serial)
        mode = modeserial;
    else if (mode == modeserial)
        mode = 0;  // a port needs its device name: nothing to open

    int slot = -1;
    for (int i = 0; i < fcbcount; i++) {
        if (slot < 0 && files.fcbs[i].usernumber == 0) slot = i;
        if (files.fcbs[i].usernumber == number) {
            displayrterror(erralreadyopen);
            return;
        }
    }
    if (slot < 0) {
        displayrterror(errtoomanyfiles);
        return;
    }
    fcblayout& f = files.fcbs[slot];
    f.eofstatus = 0;
    f.flastchar = 26;

    FILE* fp = nullptr;
    int64_t appendposition = 0;
    std::string path;
    bool named = serial || (whole && hostpath(name, path));
    switch (mode) {
        case modeinput: {
            if (named) fp = openfile(path, "rb");
            if (!fp && stopsignal != 0) {
                core.done = 1;
                return;
            }
            if (!fp) {
                displayrterror(errinputopen);
                return;
            }
            int c = std::getc(fp);
            if (c == EOF || c == 26)
                f.eofstatus = 1;
            else
                f.flastchar = uint8_t(c);
            break;
        }
        case modeoutput:
            if (named) fp = openfile(path, "wb");
            break;
        case moderandom:
        case modebinary:
            if (named) fp = access == 1 ? openfile(path, "rb") : openorcreate(path, "r+b", "w+b");
            break;
        case modeappend:
            // Continues over the end-of-file mark that CLOSE wrote (the first
            // write removes it); a file from elsewhere that ends without one
            // keeps its last byte.
            if (named) fp = openappend(path, appendposition);
            break;
        case modeserial:
            break;
        default:
            // Not an open mode: nothing can be opened.
            break;
    }
    if (!fp && stopsignal != 0) {
        // A stop signal ended the wait for a FIFO's other end: the run ends
        // before the next statement, this one undone.
        core.done = 1;
        return;
    }
    if (mode != modeserial && mode != modeinput && !fp) {
        displayrterror(errwritefailed);
        return;
    }
    f.fcurrentcol = 1;

    if (mode == moderandom) {
        if (reclen < 0) {
            std::fclose(fp);
            displayrterror(errbufferalloc);
            return;
        }
        f.fbuffer.assign(size_t(reclen), 0);
        f.myfields.assign(maxfields, fieldlayout{});
    }
    if (mode == modeserial) {
        f.fspeed = 2400;
        f.fparity = 'E';
        f.fdata = '7';
        f.fstop = '0';
        f.fdtr = '1';
        f.frts = '1';
        getcomdata(options, f);
        f.fcomnumber = int16_t(digit - 1);
        f.fin = f.fout = 0;
        f.comstat = 0;
        f.flength = reclen;
        int r = startcom(f, 0);
        if (r != 0) {
            displayrterror(r);
            return;
        }
    }
    f.filenumber = fp;
    f.usernumber = number;
    f.opentype = int16_t(mode);
    f.flength = reclen;
    f.fieldcount = 0;
    f.fieldpos = 0;
    f.fdirection = 0;
    f.fposition = (mode == moderandom || mode == modebinary) ? 0 : mode == modeappend ? appendposition : -1;
    f.fpending.clear();
    f.fwritefailed = false;
    f.flineopen = false;
    if (!exithooked) {
        // Whatever way the process ends, what the program wrote is on disk.
        exithooked = true;
        std::atexit([] { (void)closeallfiles(); });
    }
}

void rtclose(int op) {
    evaluate(op);
    int16_t n = getintresult();
    bool ok = true;
    if (n == 0) {
        ok = closeallfiles();
    } else if (n > 0) {
        for (auto& f : files.fcbs)
            if (f.usernumber == n && !closeblock(f)) ok = false;
    }
    if (!ok) displayrterror(errwritefailed);
}

void rtfilestuff(int op) {
    char name[stringbufsize];
    int32_t namelen = 0;
    evaluate(op);
    getstringresult(name, &namelen);
    std::string path;
    bool named = wholename(name, namelen) && hostpath(name, path);
    switch (op) {
        case opmkdir:
            if (!named || mkdir(path.c_str(), 0777) != 0) displayrterror(errmkdir);
            break;
        case oprmdir:
            if (!named || rmdir(path.c_str()) != 0) displayrterror(errrmdir);
            break;
        default:
            // KILL deletes files only, as on DOS.
            if (!named || unlink(path.c_str()) != 0) displayrterror(errkill);
            break;
    }
}
