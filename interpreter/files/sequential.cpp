// Sequential files: PRINT #, WRITE #, INPUT #, LINE INPUT #, EOF, LOC,
// INPUT$ and DIR$.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "core/core.h"
#include "expr/expr.h"
#include "files/blocks.h"
#include "files/dosnames.h"
#include "files/files.h"
#include "values/values.h"

namespace {

constexpr int maxitem = 256;      // longest INPUT # item
constexpr int readfailed = -1;    // a read gave no byte before the end
constexpr size_t appendbatch = 4096;        // pending bytes of an append file written at a line end
constexpr size_t appendmaxline = 1u << 20;  // written even without a line end

// Number text of PRINT # (spaced, the screen's PRINT form) and WRITE #
// (bare). Integer kinds in decimal; every other number as a single with
// seven significant digits.
int formatnumber(char* out, int type, float value, bool spaced) {
    bool integer = type == kintvar || type == kintelem || type == kintconst;
    int n = numbertext(out, integer ? 0 : 2, double(value));
    if (spaced) return n;
    // The PRINT form's only spaces are the one before a value that is not
    // negative and the one after it.
    int m = 0;
    for (int k = 0; k < n; k++)
        if (out[k] != ' ') out[m++] = out[k];
    out[m] = 0;
    return m;
}

// One character of sequential input: the look-ahead first, then the stream;
// 26 at the end of the stream.
int readchar(fcblayout& f) {
    if (f.flastchar != 26) {
        int c = f.flastchar;
        f.flastchar = 26;
        return c;
    }
    if (!f.filenumber || std::feof(f.filenumber)) return 26;
    int c = getc_unlocked(f.filenumber);
    if (c == EOF) return std::feof(f.filenumber) ? 26 : readfailed;
    return c;
}

// Drops what separates one input item or line from the next: spaces and
// commas (INPUT # only) and up to two carriage returns or line feeds in a
// row, counting the one that ended the item. The first other character
// waits in the look-ahead. False when a read failed.
bool skipseparators(fcblayout& f, int linebreaks, bool items) {
    for (;;) {
        int c = readchar(f);
        if (c == readfailed) return false;
        if (c == 26) {
            f.eofstatus = 1;
            return true;
        }
        if (c == 13 || c == 10) {
            if (++linebreaks > 2) {
                f.flastchar = uint8_t(c);
                return true;
            }
            continue;
        }
        if (items && (c == ' ' || c == ',')) {
            linebreaks = 0;
            continue;
        }
        f.flastchar = uint8_t(c);
        return true;
    }
}

enum itemresult { itemok, itemnoitem, itemreadfailed };

// Reads one INPUT # item in string style (quotes dropped) or number style
// (a space after the first non-blank character ends it).
itemresult readitem(fcblayout& f, bool numberstyle, char* item, int& len) {
    len = 0;
    bool started = false, nonblank = false;
    int endchar = 0;
    for (;;) {
        int c = readchar(f);
        if (c == readfailed) return itemreadfailed;
        if (c == 26) {
            f.eofstatus = 1;
            if (!started) return itemnoitem;
            break;
        }
        if (!started) {
            if (c == 13 || c == 10) {
                started = true;
                if (c == 10) {
                    endchar = 10;
                    break;
                }
                continue;
            }
            if (c != ' ') started = true;
        }
        if (started && (c == 13 || c == 10 || c == ',')) {
            endchar = c;
            break;
        }
        if (numberstyle && nonblank && c == ' ') {
            endchar = c;
            break;
        }
        if (c != ' ') nonblank = true;
        if (!numberstyle && c == '"') continue;
        item[len++] = char(c);
        if (len == maxitem) break;
    }
    while (len > 0 && item[len - 1] == ' ') len--;
    item[len] = 0;
    if (f.eofstatus == 0 && !skipseparators(f, (endchar == 13 || endchar == 10) ? 1 : 0, true))
        return itemreadfailed;
    return itemok;
}

// A target that an error leaves unstored still has its subscripts read.
void skiptail(int type, uint16_t number) {
    if (isarraykind(type)) (void)pointtoarrayelement(type, number);
}

void storestring(int type, uint16_t number, const char* s, int32_t len) {
    if (type == kstringvar)
        putstring(number, s, len);
    else if (type == kstringelem)
        putastring(s, len, pointtoarrayelement(type, number));
}

// The target reference of INPUT # and LINE INPUT #, and the error that
// stops the read (0 when none, and i is the block): the current file must
// be open for input and not at its end.
int readinputtarget(int op, int& type, uint16_t& number, int& i) {
    evaluate(op);
    type = readbyte();
    number = readword();
    return checkcurrentfile(i, modebit(modeinput), errwrongmode, true);
}


}  // namespace

void fputcharblock(fcblayout& f, uint8_t c) {
    f.flineopen = c != 10;
    if (f.opentype == modeserial) {
        writecom(c, f);
        return;
    }
    if (f.opentype == modeappend) {
        if (c == 10) f.fpending += '\r';
        f.fpending += char(c);
        // Lines go out a few KiB at a time; a line longer than any record
        // needs goes out unfinished rather than grow without end.
        if ((c == 10 && f.fpending.size() >= appendbatch) || f.fpending.size() >= appendmaxline)
            (void)appendflush(f, c != 10);
        return;
    }
    if (!f.filenumber) return;
    if (c == 10) putc_unlocked(13, f.filenumber);
    putc_unlocked(c, f.filenumber);
}

void rtfprint(int op, int type, float value, const char* text, int32_t len, uint16_t number) {
    fcblayout* block = currentfileblock(modebit(modeoutput) | modebit(modeappend) | modebit(modeserial), errnotoutput, false);
    if (!block) return;
    fcblayout& f = *block;
    auto put = [&f](uint8_t c) {
        fputcharblock(f, c);
        if (f.fcurrentcol < 32767) f.fcurrentcol++;
    };
    if (isstringkind(type, number)) {
        for (int32_t k = 0; k < len; k++) put(uint8_t(text[k]));
    } else {
        char num[80];
        int n = formatnumber(num, type, value, true);
        for (int k = 0; k < n; k++) put(uint8_t(num[k]));
    }
    if (op == opfprint) {
        fputcharblock(f, 10);
        f.fcurrentcol = 1;
    } else if (op == opfprintcomma) {
        int zone = nextzone(f.fcurrentcol);
        while (zone != 0 && f.fcurrentcol < zone) put(' ');
    }
    writefailed(f);
}

void rtfwrite(int op, int type, float value, const char* text, int32_t len, uint16_t number) {
    fcblayout* block = currentfileblock(modebit(modeoutput) | modebit(modeappend), errnotoutput, false);
    if (!block) return;
    fcblayout& f = *block;
    if (isstringkind(type, number)) {
        fputcharblock(f, '"');
        for (int32_t k = 0; k < len; k++) fputcharblock(f, uint8_t(text[k]));
        fputcharblock(f, '"');
    } else {
        char num[80];
        int n = formatnumber(num, type, value, false);
        for (int k = 0; k < n; k++) fputcharblock(f, uint8_t(num[k]));
    }
    if (op == opfwrite) {
        fputcharblock(f, 10);
        f.fcurrentcol = 1;
    } else {
        fputcharblock(f, ',');
    }
    writefailed(f);
}

void rtfinput(int op) {
    int type = 0, i = -1;
    uint16_t number = 0;
    int err = readinputtarget(op, type, number, i);
    if (err) {
        skiptail(type, number);
        displayrterror(err);
        return;
    }
    bool isstring = type == kstringvar || type == kstringelem;
    bool isnumber = type == ksinglevar || type == ksingleelem || type == kintvar || type == kintelem ||
                    type == klongvar || type == klongelem;
    if (!isstring && !isnumber) {
        skiptail(type, number);
        return;
    }
    fcblayout& f = files.fcbs[i];
    char item[maxitem + 1];
    int len = 0;
    itemresult r = readitem(f, isnumber, item, len);
    if (r == itemnoitem) {
        skiptail(type, number);
        displayrterror(errpastend);
        return;
    }
    if (r == itemreadfailed) {
        displayrterror(errreadfailed);
        len = 0;
        item[0] = 0;
    }
    if (isstring)
        storestring(type, number, item, len);
    else
        putdata(type, number, decimalvalue(item, len));  // no rounding before the store
}

void rtflineinput(int op) {
    int type = 0, i = -1;
    uint16_t number = 0;
    int err = readinputtarget(op, type, number, i);
    if (err || (type != kstringvar && type != kstringelem)) {
        skiptail(type, number);
        if (err) displayrterror(err);
        return;
    }
    fcblayout& f = files.fcbs[i];
    static char line[maxstringlen + 1];
    int32_t len = 0;
    bool ended = false, failed = false;
    while (len < maxstringlen) {
        int c = readchar(f);
        if (c == readfailed) {
            failed = true;
            break;
        }
        if (c == 26) {
            f.eofstatus = 1;
            ended = true;
            break;
        }
        if (c == 13 && !(len > 0 && line[len - 1] == 10)) {
            ended = true;
            break;
        }
        line[len++] = char(c);
    }
    // A line longer than a string can hold ends there; the rest is read as
    // the next line.
    if (ended && f.eofstatus == 0 && !skipseparators(f, 1, false)) failed = true;
    if (failed) {
        displayrterror(errreadfailed);
        len = 0;
    }
    line[len] = 0;
    storestring(type, number, line, len);
}

double rtfeof(int token) {
    fcblayout* block = functionfileblock(readnumber());
    if (!block) return 0;
    fcblayout& f = *block;
    if (token == fneof) {
        if (f.opentype == modeserial) return 0;
        return f.eofstatus == 1 ? -1 : 0;
    }
    if (f.opentype == modeserial) return comloc(f);
    if (f.opentype == modeappend) return double(float(f.fposition + int64_t(f.fpending.size())));
    if (!f.filenumber) return 0;
    long pos = std::ftell(f.filenumber);
    return pos < 0 ? 0 : double(float(pos));
}

int32_t rtfinputd(int token, char* buf) {
    buf[0] = 0;
    double count = readnumber();
    if (token != fninputfile) return 0;
    double n = readnumber();
    if (count == 0) return 0;
    fcblayout* block = functionfileblock(n);
    if (!block) return 0;
    fcblayout& f = *block;
    if (f.opentype != modeserial) return 0;
    int32_t want = count >= maxstringlen ? maxstringlen : (count > 0 ? int32_t(count) : 0);
    return cominput(want, f, buf);
}

int32_t rtfdir(int token, char* buf) {
    buf[0] = 0;
    if (token == fndirpattern || token == fndirattributes) {
        char spec[stringbufsize];
        readstring(spec);
        if (token == fndirattributes) {
            double a = readnumber();
            static constexpr uint8_t selectors[] = {0, 1, 2, 4, 8, 16, 32};
            if (a > 6)
                files.dirselector = 0;
            else if (a >= 0 && a == std::floor(a))
                files.dirselector = selectors[int(a)];
        } else {
            files.dirselector = 0;
        }
        if (!dossearch(spec, files.dirlist)) files.dirlist.clear();
        files.dirnext = 0;
    }
    while (files.dirnext < files.dirlist.size()) {
        const direntry& e = files.dirlist[files.dirnext++];
        if (e.attribute == files.dirselector ||
            (files.dirselector == 0 && (e.attribute == attrarchive || e.attribute == attrsystem))) {
            int32_t len = int32_t(std::min<size_t>(e.name.size(), maxstringlen));
            std::memcpy(buf, e.name.data(), size_t(len));
            buf[len] = 0;
            return len;
        }
    }
    return 0;
}
