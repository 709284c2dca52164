// Arrays: the array table, DIM, element addressing and the free-space block.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/core.h"
#include "expr/expr.h"
#include "values/values.h"


int elementsize(int kind) {
    switch (kind) {
    case ksingleelem: return 4;
    case kstringelem: return 6;
    case kintelem: return 2;
    case klongelem: return 4;
    default: return 1;
    }
}

void makedim(int op) {
    uint8_t kind = readbyte();
    uint16_t number = readword();
    uint8_t n = readbyte();
    float bounds[256];
    double count = 1;
    for (int i = 0; i < n; ++i) {
        evaluate(op);
        float b = tosingle(getdresult());
        bounds[i] = b;
        count = std::trunc(count * (double(b) + 1));
    }
    // An array beyond the table cannot be placed; its bounds were read so
    // that the next statement is found.
    if (number >= maxarrays) return;
    arrayheader& a = values.arrayindex[number];
    a.atype = kind;
    // A negative element count (a bound below -1) gives an array without
    // elements rather than an area that runs backwards.
    if (!(count > 0)) count = 0;
    double bytes = count * elementsize(kind) + 3.0 * n;
    double end = double(values.freepointer) + bytes;
    if (end > double(values.maxfreespace) - 10) {
        double need = end - values.maxfreespace + 10;
        morefreedata(need > 2e9 ? 2000000000 : int32_t(need));
    }
    if (end > double(values.maxfreespace) - 10) {
        a.atype = 0;  // could not be placed (status 524)
        return;
    }
    a.apointer = values.freepointer;
    a.adimensions = n;
    values.freepointer = int32_t(end);
    a.aend = values.freepointer;
    std::memset(&values.freespace[std::size_t(a.apointer)], 0, std::size_t(a.aend - a.apointer));
    for (int i = 0; i < n; ++i) {
        uint16_t b = uint16_t(toint16(bounds[i]));
        uint8_t* h = &values.freespace[std::size_t(a.apointer) + 3 * std::size_t(i)];
        h[0] = 0;
        h[1] = uint8_t(b >> 8);
        h[2] = uint8_t(b);
    }
}

// One subscript: single kinds rounded to single and truncated, integer kinds
// as they are, everything else through getdata.
static double readsubscript() {
    uint8_t k = readbyte();
    uint16_t num = readword();
    switch (k) {
    case kintvar: return values.runtimeintvars[num];
    case kintconst: return values.runtimeintc[num];
    case kinttemp: return values.istatementarea[num];
    case ksinglevar: return std::trunc(values.runtimedvars[num]);
    case ksingleconst: return std::trunc(values.runtimefloatc[num]);
    case kfloattemp: return std::trunc(double(tosingle(values.statementarea[num])));
    default: return std::trunc(double(tosingle(fetchnumber(k, num))));
    }
}

// A cell beyond every array, zeroed for each use: the element of an array
// that has none, so that a reference to it reads 0 or the empty string and
// a store changes no other array.
static int32_t scratchcell() {
    std::size_t at = std::size_t(std::max(values.freepointer, 0));
    if (at + 8 > values.freespace.size()) at = values.freespace.size() - 8;
    std::memset(&values.freespace[at], 0, 8);
    return int32_t(at);
}

// Subscripts may themselves be array elements; a malformed image could nest
// them until the stack runs out. Beyond this depth an element reference
// gives the zeroed cell without reading its subscripts.
constexpr int maxsubscriptdepth = 64;

int32_t pointtoarrayelement(int type, uint16_t number) {
    if (values.subscriptdepth >= maxsubscriptdepth) return scratchcell();
    ++values.subscriptdepth;
    struct leave { ~leave() { --values.subscriptdepth; } } guard;
    uint8_t count = readbyte();
    const arrayheader* a = number < maxarrays ? &values.arrayindex[number] : nullptr;
    if (!a || a->atype == 0 || count != a->adimensions) {
        displayrterror(errsubscriptcount);
        return scratchcell();
    }
    int64_t size = int64_t(values.freespace.size());
    int64_t data = int64_t(a->apointer) + 3 * int64_t(count);
    bool sane = a->apointer >= 0 && a->aend <= size && data <= a->aend;
    int64_t e = 0;
    for (int k = 0; k < count; ++k) {
        double s = readsubscript();
        uint32_t bound = 0;
        if (sane) {
            const uint8_t* h = &values.freespace[std::size_t(a->apointer) + 3 * std::size_t(k)];
            bound = uint32_t(h[1] << 8 | h[2]);
        }
        // Subscripts outside 0..bound address the nearest position inside.
        int64_t si = s > 0 ? (s < double(bound) ? int64_t(s) : int64_t(bound)) : 0;
        e = k == 0 ? si : e * (int64_t(bound) + 1) + si;
        if (e > (int64_t(1) << 40)) e = int64_t(1) << 40;
    }
    if (!sane) return scratchcell();
    int es = elementsize(type);
    int64_t off = data + e * es;
    if (off + es > a->aend) {
        // Only when the element count is smaller than the header bounds say
        // (a bound that did not fit 16 bits, or no elements at all): keep
        // to the last whole element, if there is one.
        int64_t last = data + ((a->aend - data) / es - 1) * es;
        if (last < data) return scratchcell();
        off = last;
    }
    return int32_t(off);
}

int32_t plainelement(int type, uint16_t number, int s) {
    if (values.subscriptdepth >= maxsubscriptdepth || number >= maxarrays) return -1;
    const arrayheader& a = values.arrayindex[number];
    if (a.atype == 0 || a.adimensions != 1 || a.apointer < 0) return -1;
    int64_t size = int64_t(values.freespace.size());
    int64_t data = int64_t(a.apointer) + 3;
    if (a.aend > size || data > a.aend) return -1;
    const uint8_t* h = &values.freespace[std::size_t(a.apointer)];
    int bound = h[1] << 8 | h[2];
    int64_t off = data + int64_t(s > 0 ? (s < bound ? s : bound) : 0) * elementsize(type);
    if (off + elementsize(type) > a.aend || off + 4 > size) return -1;
    return int32_t(off);
}

void morefreedata(int32_t theneed) {
    if (values.maxfreespace >= 60000) { displayrterror(errfreespacefull); return; }
    int64_t need = std::max<int64_t>(theneed, 5000);
    int64_t newsize = int64_t(values.freespace.size()) + 2 * need;
    if (newsize > storememorycap) { displayrterror(errfreespacefull); return; }
    std::size_t oldsize = values.freespace.size();
    values.freespace.resize(std::size_t(newsize), 0);
    values.maxfreespace += int32_t((values.freespace.size() - oldsize) / 2);
}

double rtffreemem(int token) {
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long pagesize = sysconf(_SC_PAGESIZE);
    if (pages < 0 || pagesize < 0) return 0;
    return double(float(double(pages) * double(pagesize)));
}
