// Random-access and binary records: FIELD, the field assignment, GET and
// PUT.
#include <algorithm>
#include <cstring>

#include "core/core.h"
#include "expr/expr.h"
#include "files/blocks.h"
#include "files/files.h"
#include "values/values.h"

namespace {

constexpr int32_t maxrecord = 65536;  // record lengths are 16-bit; strings up to 65535
char spaces[maxrecord];
char transfer[maxrecord];

void fillspaces() {
    static bool filled = false;
    if (!filled) {
        std::memset(spaces, ' ', sizeof spaces);
        filled = true;
    }
}

// Current length of a string variable or string array element (0 when the
// reference lies outside its table).
int32_t currentlength(int type, uint16_t number, int32_t element) {
    if (type == kstringvar) {
        size_t at = size_t(number) * 6;
        if (number < values.svindexmax && at + 3 <= values.svindex.size()) return values.svindex[at + 1] << 8 | values.svindex[at + 2];
    } else if (type == kstringelem) {
        if (element >= 0 && size_t(element) + 6 <= values.freespace.size())
            return values.freespace[size_t(element) + 1] << 8 | values.freespace[size_t(element) + 2];
    }
    return 0;
}

// The element offset of a string array's field entry, or -1 when the array
// no longer holds that element.
int32_t fieldelement(const fieldlayout& e) {
    if (e.sarnumber < 0 || e.sarnumber >= maxarrays) return -1;
    const arrayheader& a = values.arrayindex[e.sarnumber];
    if (a.atype != kstringelem) return -1;
    int64_t off = int64_t(a.apointer) + e.fieldnumber;
    if (e.fieldnumber < 0 || off + 6 > a.aend || off + 6 > int64_t(values.freespace.size())) return -1;
    return int32_t(off);
}

// Positions a stream for the next transfer: at offset when seek is set,
// else where it stands (a stream open for update needs a seek between a
// read and a write). The position is tracked, so that records read or
// written one after the other cost no seek.
void position(fcblayout& f, bool seek, int32_t offset, uint8_t direction) {
    bool wrote = f.fdirection == 2;
    std::clearerr(f.filenumber);  // a short read earlier does not end later ones
    if (seek) {
        if (offset != f.fposition || direction != f.fdirection)
            f.fposition = std::fseek(f.filenumber, long(offset), SEEK_SET) == 0 ? offset : -1;
    } else if (f.fdirection != 0 && f.fdirection != direction) {
        (void)std::fseek(f.filenumber, 0, SEEK_CUR);
    }
    f.fdirection = direction;
    // A seek writes out what earlier PUTs left in the stream's buffer.
    if (wrote) writefailed(f);
}

void moved(fcblayout& f, size_t n) {
    if (f.fposition >= 0) f.fposition += int64_t(n);
}

// Reads the target reference of FIELD and GET: its kind, number and, for a
// string array element, the element's offset.
void readtarget(int op, int& type, uint16_t& number, int32_t& element) {
    evaluate(op);
    type = readbyte();
    number = readword();
    element = 0;
    if (type == kstringelem)
        element = pointtoarrayelement(type, number);
    else if (isarraykind(type))
        (void)pointtoarrayelement(type, number);
}

// GET and PUT work on random and binary files.
constexpr unsigned recordmodes = modebit(moderandom) | modebit(modebinary);

// The file number of GET and PUT, which becomes the current file, and the
// record number (or byte position) after it; the form without one (nextop,
// the next record) gives 0.
double readfileandrecord(int op, int nextop) {
    evaluate(op);
    files.currentfile = int16_t(getintresult());
    if (op == nextop) return 0;
    evaluate(op);
    return getdresult();
}

}  // namespace

void rtfield(int op) {
    evaluate(op);
    int32_t width = getintresult();
    int type;
    uint16_t number;
    int32_t element;
    readtarget(op, type, number, element);

    fcblayout* block = currentfileblock(modebit(moderandom), errwrongmode, true);
    if (!block) return;
    fcblayout& f = *block;
    if (op == opfield) f.fieldpos = 0;
    if (type != kstringvar && type != kstringelem) {
        displayrterror(errfieldnotstring);
        return;
    }
    if (width < 0 || f.fieldpos + width > f.flength) {
        displayrterror(errfieldtoolong);
        return;
    }
    if (width > 0) {
        fieldlayout e;
        e.fieldtype = int16_t(type);
        e.fieldstart = int16_t(f.fieldpos);
        e.fieldend = int16_t(f.fieldpos + width - 1);
        e.sarnumber = int16_t(number);
        e.fieldnumber = number;
        if (type == kstringelem) {
            if (number >= maxarrays) {
                displayrterror(errfieldnotstring);
                return;
            }
            e.fieldnumber = element - values.arrayindex[number].apointer;
        }
        // A FIELD statement run again binds the same ranges again: the
        // earlier identical entry is superseded by the new one, so it is
        // dropped and the table holds each binding once.
        auto end = f.myfields.begin() + f.fieldcount;
        auto same = std::find_if(f.myfields.begin(), end, [&e](const fieldlayout& o) {
            return o.fieldtype == e.fieldtype && o.fieldstart == e.fieldstart && o.fieldend == e.fieldend &&
                   o.fieldnumber == e.fieldnumber && o.sarnumber == e.sarnumber;
        });
        if (same != end) {
            std::move(same + 1, end, same);
            f.fieldcount--;
        }
        if (f.fieldcount >= maxfields) {
            displayrterror(errfieldtoolong);
            return;
        }
        f.myfields[size_t(f.fieldcount)] = e;
        f.fieldcount++;
        std::memset(f.fbuffer.data() + f.fieldpos, ' ', size_t(width));
        f.fieldpos += width;
    }
    fillspaces();
    if (type == kstringvar)
        putstring(number, spaces, width);
    else
        putastring(spaces, width, element);
}

void putsbuffer(int type, uint16_t number, int32_t element, const char* text, int32_t len) {
    if (len < 0) len = 0;
    int32_t cur = currentlength(type, number, element);
    const char* value = text;
    int32_t vlen = len;
    if (len < cur) {
        std::memcpy(transfer, text, size_t(len));
        std::memset(transfer + len, ' ', size_t(cur - len));
        value = transfer;
        vlen = cur;
    }
    if (type == kstringvar)
        putstring(number, value, vlen);
    else if (type == kstringelem)
        putastring(value, vlen, element);
    else
        return;
    int32_t position = -1;
    if (type == kstringelem) {
        if (number >= maxarrays) return;
        position = element - values.arrayindex[number].apointer;
    }
    for (auto& f : files.fcbs) {
        if (f.usernumber == 0 || f.opentype != moderandom) continue;
        for (int k = 0; k < f.fieldcount && k < maxfields; k++) {
            const fieldlayout& e = f.myfields[size_t(k)];
            if (e.fieldtype != type || e.sarnumber != int16_t(number)) continue;
            if (type == kstringelem && e.fieldnumber != position) continue;
            if (e.fieldstart < 0 || e.fieldend < e.fieldstart || size_t(e.fieldend) >= f.fbuffer.size()) continue;
            int32_t width = e.fieldend - e.fieldstart + 1;
            int32_t n = std::min(width, vlen);
            std::memcpy(f.fbuffer.data() + e.fieldstart, value, size_t(n));
            // A value shorter than its field leaves the rest of the field blank.
            if (n < width) std::memset(f.fbuffer.data() + e.fieldstart + n, ' ', size_t(width - n));
        }
    }
}

void rtget(int op) {
    double r = readfileandrecord(op, opgetnext);
    int type = 0;
    uint16_t number = 0;
    int32_t element = 0, count = 0;
    if (op == opgetrecordvar) {
        readtarget(op, type, number, element);
        count = currentlength(type, number, element);
    }
    if (op != opgetnext && r == 0) {
        displayrterror(errrecordzero);
        return;
    }
    fcblayout* block = currentfileblock(recordmodes, errwrongmode, false);
    if (!block) return;
    fcblayout& f = *block;
    if (!f.filenumber) return;
    if (f.opentype == modebinary) {
        position(f, r > 0, toint32(r - 1), 1);
        if (op != opgetrecordvar || (type != kstringvar && type != kstringelem)) return;
        if (count == 0) {
            if (type == kstringvar)
                putstring(number, "", 0);
            else
                putastring("", 0, element);
            return;
        }
        f.eofstatus = 0;
        size_t got = std::fread(transfer, 1, size_t(count), f.filenumber);
        moved(f, got);
        if (got < size_t(count)) f.eofstatus = 1;
        if (type == kstringvar)
            putstring(number, transfer, int32_t(got));
        else
            putastring(transfer, int32_t(got), element);
        return;
    }
    position(f, r > 0, toint32((r - 1) * double(f.flength)), 1);
    f.eofstatus = 0;
    size_t got = f.fbuffer.empty() ? 0 : std::fread(f.fbuffer.data(), 1, f.fbuffer.size(), f.filenumber);
    moved(f, got);
    if (got < f.fbuffer.size()) f.eofstatus = 1;
    for (int k = 0; k < f.fieldcount && k < maxfields; k++) {
        const fieldlayout& e = f.myfields[size_t(k)];
        if (e.fieldstart < 0 || e.fieldend < e.fieldstart || size_t(e.fieldend) >= f.fbuffer.size()) continue;
        const char* bytes = reinterpret_cast<const char*>(f.fbuffer.data()) + e.fieldstart;
        int32_t width = e.fieldend - e.fieldstart + 1;
        if (e.fieldtype == kstringvar) {
            putstring(uint16_t(e.sarnumber), bytes, width);
        } else if (e.fieldtype == kstringelem) {
            int32_t at = fieldelement(e);
            if (at >= 0) putastring(bytes, width, at);
        }
    }
}

void rtput(int op) {
    float r = float(readfileandrecord(op, opputnext));
    static char text[stringbufsize];
    int32_t textlen = 0;
    if (op == opputrecordtext) {
        evaluate(op);
        getstringresult(text, &textlen);
    }
    if (op != opputnext && r == 0) {
        displayrterror(errrecordzero);
        return;
    }
    if (op == opputrecordtext && textlen <= 0) return;
    fcblayout* block = currentfileblock(recordmodes, errwrongmode, true);
    if (!block) return;
    fcblayout& f = *block;
    if (!f.filenumber) return;
    if (f.opentype == modebinary) {
        position(f, r > 0, toint32(double(r) - 1), 2);
        if (op == opputrecordtext) moved(f, std::fwrite(text, 1, size_t(std::min(textlen, maxstringlen)), f.filenumber));
        writefailed(f);
        return;
    }
    float offset = (r - 1.0f) * float(f.flength);
    position(f, r > 0, toint32(offset), 2);
    if (!f.fbuffer.empty()) moved(f, std::fwrite(f.fbuffer.data(), 1, f.fbuffer.size(), f.filenumber));
    writefailed(f);
}
