// The program loader (module allrun): reads a compiled program's image for
// the first load and for every CHAIN.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "core/core.h"
#include "expr/expr.h"
#include "files/files.h"
#include "load/load.h"
#include "shell/shell.h"
#include "values/values.h"


namespace {

// The open program file. Every read must deliver all it asks for: a file
// that ends before its image does is reported like a file that cannot be
// read (error 235) instead of running a half-loaded program.
struct imagefile {
    std::FILE* f = nullptr;
    ~imagefile() { if (f) std::fclose(f); }

    [[noreturn]] void fail(int n) {
        if (f) { std::fclose(f); f = nullptr; }
        bberror(n);
        endprocess(n);
    }
    void read(void* to, std::size_t n) {
        if (n && std::fread(to, 1, n, f) != n) fail(errprogramfile);
    }
    void skip(std::size_t n) {
        uint8_t piece[256];
        while (n > 0) {
            std::size_t k = std::min<std::size_t>(n, sizeof piece);
            read(piece, k);
            n -= k;
        }
    }
    // A header record: bytes 2 and 3, big-endian.
    uint16_t record() {
        uint8_t r[4];
        read(r, 4);
        return uint16_t(r[2] << 8 | r[3]);
    }
};

// Keeps entries 0 .. keep-1 of a numeric table and clears all the others,
// including those beyond the image's count that out-of-range references
// may have written.
template <class T>
void keepentries(T* table, uint32_t keep, bool clean) {
    // Before a process's first load the tables are still all zero: leaving
    // their pages untouched keeps start-up short.
    if (clean) return;
    keep = std::min(keep, tablespan);
    std::fill(table + keep, table + tablespan, T(0));
}

void releasestringarrays() {
    for (int a = values.endcomarray; a < maxarrays; ++a) {
        const arrayheader& h = values.arrayindex[a];
        if (h.atype != kstringelem) continue;
        int64_t end = std::min<int64_t>(h.aend, int64_t(values.freespace.size()));
        for (int64_t off = int64_t(h.apointer) + 3 * int64_t(h.adimensions); off >= 0 && off + 6 <= end; off += 6)
            putastring("", 0, int32_t(off));
    }
}

// Moves the COMMON arrays down to the start of the free-space block, in the
// order of their positions, closing the gaps between them.
void compactcommonarrays() {
    int common = std::min<int>(values.endcomarray, maxarrays);
    bool moved[maxarrays] = {};
    int64_t newend = 0;
    for (;;) {
        int pick = -1;
        for (int a = 0; a < common; ++a) {
            const arrayheader& h = values.arrayindex[a];
            if (moved[a] || h.atype == 0 || h.apointer < newend || h.apointer >= values.freepointer) continue;
            if (pick < 0 || h.apointer < values.arrayindex[pick].apointer) pick = a;
        }
        if (pick < 0) break;
        moved[pick] = true;
        arrayheader& h = values.arrayindex[pick];
        int64_t size = std::clamp<int64_t>(int64_t(h.aend) - h.apointer, 0,
                                           int64_t(values.freespace.size()) - h.apointer);
        if (h.apointer != newend) {
            std::memmove(&values.freespace[std::size_t(newend)], &values.freespace[std::size_t(h.apointer)], std::size_t(size));
            h.apointer = int32_t(newend);
            h.aend = int32_t(newend + size);
        }
        newend = h.aend;
    }
    values.freepointer = int32_t(newend);
}

}  // namespace

void readrt(const char* name, int readtype) {
    const bool first = readtype == 0;
    const bool clean = !load.loadedbefore;
    load.loadedbefore = true;
    core.debuglevel = 0;
    console.usingp = 0;
    console.usingformat[0] = 0;
    console.attribute = 7;

    // The path is used exactly as given, whatever its length.
    imagefile in;
    int fd = name && *name ? openstoppable(name, O_RDONLY) : -1;
    // A stop signal while a FIFO given as the program waits for its writer
    // ends the run as the signal does, without a box.
    if (fd < 0 && stopsignal != 0) endprocess(0);
    in.f = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (fd >= 0 && !in.f) close(fd);
    if (!in.f) in.fail(errprogramfile);
    in.skip(imageoffset);

    uint8_t r0[4];
    in.read(r0, 4);
    uint16_t left = in.record(), top = in.record(), right = in.record(), bottom = in.record();
    uint8_t title[30];
    in.read(title, 30);
    if (first) {
        console.charxsize = int16_t(r0[0] << 8 | r0[1]);
        console.charysize = int16_t(r0[2] << 8 | r0[3]);
        console.leftcol = int16_t(left);
        console.toprow = int16_t(top);
        console.rightcol = int16_t(right);
        console.bottomrow = int16_t(bottom);
        std::memcpy(console.windowname, title, 30);
    }

    values.endcomint = in.record();
    values.endcomlong = int32_t(int16_t(in.record()));
    values.endcomfloat = in.record();
    values.endcomarray = in.record();
    values.endcomstring = in.record();

    uint32_t ni = in.record();
    keepentries(values.runtimeintvars, first ? 0 : std::min<uint32_t>(values.endcomint, values.intvarcount), clean);
    values.intvarcount = ni + 1;
    uint32_t nl = in.record();
    keepentries(values.runtimelongvars, first || values.endcomlong < 0 ? 0 : std::min<uint32_t>(uint32_t(values.endcomlong), values.longvarcount),
                clean);
    values.longvarcount = nl + 1;
    if (first) initfcbs();
    uint32_t nf = in.record();
    keepentries(values.runtimedvars, first ? 0 : std::min<uint32_t>(uint32_t(values.endcomfloat) + 1, values.floatvarcount), clean);
    values.floatvarcount = nf + 1;
    in.record();  // reserved

    uint16_t ns = in.record();
    if (first) {
        values.svindexmax = uint16_t(ns + 1);
        if (values.svindexmax == 0) in.fail(errtablealloc);
        values.svindex.assign(8 * std::size_t(values.svindexmax), 0);
    } else {
        // Strings of the variables that are not COMMON are released first.
        for (uint32_t n = values.endcomstring; n < values.svindexmax; ++n) {
            uint8_t* d = stringvardesc(n);
            if (d && (d[1] | d[2])) {
                putstring(uint16_t(n), "", 0);
                std::memset(d, 0, 6);
            }
        }
        values.svindexmax = uint16_t(ns + 1);
        if (values.svindexmax == 0) in.fail(errtablealloc);
        values.svindex.resize(8 * std::size_t(values.svindexmax), 0);
        for (uint32_t n = values.endcomstring; n < values.svindexmax; ++n) std::memset(&values.svindex[6 * n], 0, 6);
    }
    values.ssvindexmax = 200;
    if (first) values.ssvindex.assign(8 * 200, 0);
    else values.ssvindex.resize(8 * 200, 0);

    char field[16];
    uint32_t ci = in.record();
    keepentries(values.runtimeintc, 0, clean);
    for (uint32_t i = 0; i < ci; ++i) {
        in.read(field, 10);
        values.runtimeintc[i] = int16_t(uint16_t(uint32_t(decimallong(field, 10))));
    }
    values.intconstcount = ci + 1;
    uint32_t cl = in.record();
    keepentries(values.runtimelongc, 0, clean);
    for (uint32_t i = 0; i < cl; ++i) {
        in.read(field, 15);
        values.runtimelongc[i] = decimallong(field, 15);
    }
    values.longconstcount = cl + 1;
    uint32_t cf = in.record();
    keepentries(values.runtimefloatc, 0, clean);
    for (uint32_t i = 0; i < cf; ++i) {
        in.read(field, 13);
        values.runtimefloatc[i] = tosingle(decimalvalue(field, 13));
    }
    values.floatconstcount = cf + 1;

    uint16_t lt = in.record();
    values.sliteralbufp = lt;
    values.sliteralbuf.assign(std::size_t(lt) + 1, 0);
    in.read(values.sliteralbuf.data(), lt);
    uint16_t ld = in.record();
    values.sliteralpbufp = values.sliteralpbufmax = ld;
    if (ld > 0) {
        values.sliteralpbuf.assign(std::size_t(ld) + 1, 0);
        in.read(values.sliteralpbuf.data(), ld);
    } else {
        values.sliteralpbuf.clear();
    }

    values.firstdatapointer = values.datapointer = in.record();

    // The code: the block is always runtimespan bytes and zero beyond it.
    uint16_t b = in.record();
    core.runtimegosubp = 0;
    values.runpointmax = uint32_t(b) + 10;
    // Only the bytes of the previous load need zeroing: a fresh block is
    // zero, and leaving its untouched pages alone keeps start-up short.
    std::memset(values.runtime, 0, load.loadedspan);
    in.read(values.runtime, b);
    load.loadedspan = b;
    values.runpoint = 0;
    loadlinemap(name, b);
    std::fclose(in.f);
    in.f = nullptr;

    if (!first) {
        releasestringarrays();
        if (values.endcomarray > 0) compactcommonarrays();
        for (int a = values.endcomarray; a < maxarrays; ++a) {
            if (values.arrayindex[a].atype != 0) {
                values.arrayindex[a].atype = 0;
                values.arrayindex[a].apointer = 0;
            }
        }
        traceprogram(name);
        return;
    }

    for (arrayheader& a : values.arrayindex) a = arrayheader{};
    values.maxfreespace = 1000;
    values.freespace.assign(2000, 0);
    values.freepointer = 0;
    values.svdatamax = 1000;
    values.svdata.assign(2000, 0);
    console.currentcol = 1;
    console.currentrow = 1;
    traceprogram(name);
}
