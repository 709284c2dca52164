// The string store: 6-byte descriptors and a heap of 8-byte blocks.
//
// A block is a big-endian link (0 free, 0xFFFF last of its chain, otherwise
// the next block) and six characters. Chains always run upward, which is
// what makes every walk below bounded: a link that does not lead to a higher
// block inside the heap ends the walk, so a damaged descriptor can neither
// loop nor leave the heap.
#include <algorithm>
#include <cstring>

#include "core/core.h"
#include "values/values.h"


namespace {

// Characters of a source string gathered before the destination changes
// (a temporary may be copied or appended onto itself).
uint8_t gathered[65536];
uint8_t gathered2[65536];

inline uint32_t heapblocks() { return uint32_t(values.svdata.size() / 8); }
inline bool validblock(uint32_t b) { return b < heapblocks(); }
inline uint16_t getlink(uint32_t b) { return uint16_t(values.svdata[8 * b] << 8 | values.svdata[8 * b + 1]); }
inline void setlink(uint32_t b, uint16_t link) {
    values.svdata[8 * b] = uint8_t(link >> 8);
    values.svdata[8 * b + 1] = uint8_t(link);
}
inline uint16_t desclength(const uint8_t* d) { return uint16_t(d[1] << 8 | d[2]); }
inline uint16_t descblock(const uint8_t* d) { return uint16_t(d[4] << 8 | d[5]); }
inline void setdescblock(uint8_t* d, uint32_t b) {
    d[3] = 0;
    d[4] = uint8_t(b >> 8);
    d[5] = uint8_t(b);
}

// The next block of a chain, or -1 when the link does not continue it.
inline int32_t nextinchain(uint32_t b) {
    uint16_t link = getlink(b);
    if (link == 0 || link == 0xFFFF || link <= b || !validblock(link)) return -1;
    return link;
}

// Makes block b examinable: the heap grows before the scan looks at a block
// beyond its usable size.
[[gnu::noinline]] void ensureblock(uint32_t b) {
    while (int64_t(8) * b > int64_t(values.svdatamax) - 16 || uint64_t(8) * b + 8 > values.svdata.size())
        moresvdata(int32_t(std::max<int64_t>(int64_t(8) * b - values.svdatamax + 16, 1)));
}

// The heap as a scan sees it: its bytes, and the highest block that can be
// examined without growing it (ensureblock's condition). Kept in locals so
// that the byte stores of a scan need not reload the globals; refreshed after
// the heap grows.
struct heapscan {
    uint8_t* bytes;
    int64_t last;
    heapscan() { refresh(); }
    void refresh() {
        bytes = values.svdata.data();
        int64_t usable = int64_t(values.svdatamax) - 16;
        last = std::min<int64_t>(usable >= 0 ? usable / 8 : -1, int64_t(values.svdata.size() / 8) - 1);
    }
    // Block b, growing the heap first when it lies beyond the usable size.
    uint8_t* block(uint32_t b) {
        if (int64_t(b) > last) [[unlikely]] {
            ensureblock(b);
            refresh();
        }
        return bytes + 8 * std::size_t(b);
    }
};

inline bool isfree(const uint8_t* block) { return (block[0] | block[1]) == 0; }
inline void marklast(uint8_t* block) { block[0] = block[1] = 0xFF; }
inline void linkto(uint8_t* block, uint32_t next) {
    block[0] = uint8_t(next >> 8);
    block[1] = uint8_t(next);
}

// The next block of a chain in a heap of 'blocks' blocks, or -1 when the
// link does not continue it. Chains mostly run through consecutive blocks;
// that case is tested first as its own branch, so that the walk does not
// wait for each link before it goes on to the next block.
inline int32_t nextof(const uint8_t* heap, uint32_t blocks, uint32_t b) {
    const uint8_t* k = heap + 8 * std::size_t(b);
    uint32_t link = uint32_t(k[0] << 8 | k[1]);
    if (link == b + 1 && link < blocks) [[likely]] return int32_t(b + 1);
    if (link == 0 || link == 0xFFFF || link <= b || link >= blocks) return -1;
    return int32_t(link);
}

// Releases 'count' blocks along the chain from b, or to the block marked
// last, whichever comes first.
void releaseblocks(uint32_t b, uint32_t count) {
    uint8_t* heap = values.svdata.data();
    uint32_t blocks = heapblocks();
    if (b >= blocks) return;
    if (b < values.firstemptyblock) values.firstemptyblock = b;
    for (uint32_t i = 0; i < count; ++i) {
        int32_t next = nextof(heap, blocks, b);
        linkto(heap + 8 * std::size_t(b), 0);
        if (next < 0) break;
        b = uint32_t(next);
    }
}

// Releases the chain of a descriptor whose length is 4 or more, walking to
// the block marked last.
void releasechain(const uint8_t* d) { releaseblocks(descblock(d), 0xFFFFFFFFu); }

// Releases the old value of a variable (element false) or array element.
void releasevalue(uint8_t* d, bool element) {
    uint16_t len = desclength(d);
    if (len == 0) return;
    if (len <= 3) {
        if (element) std::memset(d, 0, 6);
        return;
    }
    releasechain(d);
}

// Normalises a caller's 32-bit length to what a descriptor can hold.
inline uint32_t storablelength(int32_t len) { return len <= 0 ? 0 : uint32_t(len) & 0xFFFF; }

// Copies the n <= 6 characters of one block, touching no byte beyond them:
// two overlapping fixed-size moves instead of a loop over the bytes.
inline void copychars(uint8_t* to, const uint8_t* from, uint32_t n) {
    if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
    } else if (n >= 2) {
        uint16_t a, b;
        std::memcpy(&a, from, 2);
        std::memcpy(&b, from + n - 2, 2);
        std::memcpy(to, &a, 2);
        std::memcpy(to + n - 2, &b, 2);
    } else if (n == 1) {
        *to = *from;
    }
}

inline void fillblock(uint8_t* block, const uint8_t* chars, uint32_t n) { copychars(block + 2, chars, n); }

// Writes a value into a variable or array element descriptor: inline up to
// 3 characters, otherwise a first-fit chain from firstemptyblock.
void storevalue(uint8_t* d, const uint8_t* chars, uint32_t len) {
    d[0] = 0;
    d[1] = uint8_t(len >> 8);
    d[2] = uint8_t(len);
    if (len <= 3) {
        std::memcpy(d + 3, chars, len);
        return;
    }
    heapscan heap;
    uint32_t b = values.firstemptyblock;
    int64_t prev = -1;
    uint32_t pos = 0;
    for (;; ++b) {
        uint8_t* block = heap.block(b);
        if (!isfree(block)) continue;
        if (prev < 0) setdescblock(d, b);
        else linkto(heap.bytes + 8 * std::size_t(prev), b);
        uint32_t n = std::min<uint32_t>(6, len - pos);
        fillblock(block, chars + pos, n);
        pos += n;
        marklast(block);  // relinked when the next block is found
        if (pos >= len) break;
        prev = b;
    }
    values.firstemptyblock = b + 1;
}

// The first free block at or above b, growing the heap as the scan goes.
uint32_t findfree(uint32_t b) {
    heapscan heap;
    while (!isfree(heap.block(b))) ++b;
    return b;
}

// Fills characters into free blocks first-fit upward from 'from', linking
// them behind block 'prev' (or into the descriptor when prev is -1).
void fillchain(uint8_t* d, int64_t prev, uint32_t from, const uint8_t* chars, uint32_t len) {
    heapscan heap;
    uint32_t pos = 0;
    for (uint32_t b = from; pos < len; ++b) {
        uint8_t* block = heap.block(b);
        if (!isfree(block)) continue;
        if (prev < 0) setdescblock(d, b);
        else linkto(heap.bytes + 8 * std::size_t(prev), b);
        uint32_t n = std::min<uint32_t>(6, len - pos);
        fillblock(block, chars + pos, n);
        pos += n;
        marklast(block);
        prev = b;
    }
}

}  // namespace

uint8_t* stringvardesc(uint32_t number) {
    if (uint64_t(6) * number + 6 > values.svindex.size()) return nullptr;
    return &values.svindex[6 * number];
}

uint8_t* stringtempdesc(uint32_t number) {
    if (uint64_t(6) * number + 6 > values.ssvindex.size()) return nullptr;
    return &values.ssvindex[6 * number];
}

uint8_t* stringelemdesc(int32_t offset) {
    if (offset < 0 || uint64_t(offset) + 6 > values.freespace.size()) return nullptr;
    return &values.freespace[std::size_t(offset)];
}

bool literalentry(uint32_t number, uint32_t* offset, uint32_t* length) {
    std::size_t dirlen = std::min<std::size_t>(values.sliteralpbufmax, values.sliteralpbuf.size());
    if (uint64_t(6) * number + 6 > dirlen) return false;
    const uint8_t* e = &values.sliteralpbuf[6 * number];
    uint32_t off = uint32_t(e[1] << 8 | e[2]);
    uint32_t len = uint32_t(e[4] << 8 | e[5]);
    uint32_t pool = std::min<uint32_t>(values.sliteralbufp, uint32_t(values.sliteralbuf.size()));
    off = std::min(off, pool);
    *offset = off;
    *length = std::min(len, pool - off);
    return true;
}

uint32_t readdescriptor(const uint8_t* d, bool inlinechars, uint8_t* out, uint32_t max) {
    uint32_t len = std::min<uint32_t>(desclength(d), max);
    if (inlinechars && desclength(d) <= 3) {
        std::memcpy(out, d + 3, len);
        return len;
    }
    const uint8_t* heap = values.svdata.data();
    uint32_t blocks = heapblocks();
    uint32_t got = 0;
    uint32_t b = descblock(d);
    while (got < len && b < blocks) {
        uint32_t n = std::min<uint32_t>(6, len - got);
        copychars(out + got, heap + 8 * std::size_t(b) + 2, n);
        got += n;
        if (got >= len) break;
        int32_t next = nextof(heap, blocks, b);
        if (next < 0) break;
        b = uint32_t(next);
    }
    return got;
}

void putstring(uint16_t number, const char* name1p, int32_t namelen) {
    uint8_t* d = stringvardesc(number);
    if (!d) { displayrterror(errstorestringvar); return; }
    releasevalue(d, false);
    storevalue(d, reinterpret_cast<const uint8_t*>(name1p), storablelength(namelen));
}

void putastring(const char* name1p, int32_t namelen, int32_t thedata) {
    uint8_t* d = stringelemdesc(thedata);
    if (!d) return;
    releasevalue(d, true);
    // Re-fetch: the descriptor lives in the free-space block, which the
    // string heap's growth does not move, but stay on offsets all the same.
    storevalue(d, reinterpret_cast<const uint8_t*>(name1p), storablelength(namelen));
}

void erasestring(uint16_t block, int32_t length) {
    if (length <= 0) return;
    releaseblocks(block, (uint32_t(std::min(length, 65535)) + 5) / 6);
}

void moresvdata(int32_t theneed) {
    if (values.svdatamax >= 60000) { displayrterror(errstringdatafull); return; }
    int64_t need = std::max<int64_t>(theneed, 5000);
    int64_t newsize = int64_t(values.svdata.size()) + 2 * need;
    if (newsize > storememorycap) { displayrterror(errstringdatafull); return; }
    std::size_t oldsize = values.svdata.size();
    values.svdata.resize(std::size_t(newsize), 0);
    values.svdatamax += int32_t((values.svdata.size() - oldsize) / 2);
}

// Gathers the characters of a string source (whole, up to 65535) and points
// chars at them: a copy in buf for the sources in the string heap, which the
// destination's changes could overwrite; the literal pool or the caller's
// buffer as they are.
static uint32_t gathersource(int type1, uint16_t fromnum, int32_t sarraye, const char* name,
                             int32_t namelen, uint8_t* buf, const uint8_t** chars, int errvar, int errtemp) {
    *chars = buf;
    switch (type1) {
    case kstringvar: {
        uint8_t* d = stringvardesc(fromnum);
        if (!d) { displayrterror(errvar); return 0; }
        return readdescriptor(d, true, buf, 65535);
    }
    case kstringtemp: {
        uint8_t* d = stringtempdesc(fromnum);
        if (!d) { displayrterror(errtemp); return 0; }
        return readdescriptor(d, false, buf, 65535);
    }
    case kstringelem: {
        uint8_t* d = stringelemdesc(sarraye);
        return d ? readdescriptor(d, true, buf, 65535) : 0;
    }
    case kliteral: {
        uint32_t off, len;
        if (!literalentry(fromnum, &off, &len)) { displayrterror(errliteralnumber); return 0; }
        if (len) *chars = &values.sliteralbuf[off];
        return len;
    }
    case kfunction: {
        if (!name) return 0;
        *chars = reinterpret_cast<const uint8_t*>(name);
        return uint32_t(std::clamp<int32_t>(namelen, 0, maxstringlen));
    }
    case ksingleconst:
        displayrterror(errsingleasstring);
        return 0;
    default:
        return 0;
    }
}

void stringtosv(int addnew, int type1, uint16_t fromnum, int type2, uint16_t tonum,
                int32_t sarraye, const char* name, int32_t namelen) {
    uint8_t* d = stringtempdesc(tonum);
    if (!d) { displayrterror(errbuildstringtemp); return; }
    const uint8_t* src;
    uint32_t srclen = gathersource(type1, fromnum, sarraye, name, namelen, gathered, &src, errbuildstringvar, errbuildstringvar);
    if (addnew == 0) {
        uint16_t oldlen = desclength(d);
        if (oldlen > 0) erasestring(descblock(d), oldlen);
        d[0] = 0;
        d[1] = uint8_t(srclen >> 8);
        d[2] = uint8_t(srclen);
        if (srclen == 0) {
            setdescblock(d, findfree(0));  // recorded, not taken
            return;
        }
        fillchain(d, -1, 0, src, srclen);
        return;
    }
    // Append: the store holds at most 65535 characters per string.
    uint32_t oldlen = desclength(d);
    srclen = std::min(srclen, 65535 - oldlen);
    if (srclen == 0) return;
    uint32_t newlen = oldlen + srclen;
    if (oldlen == 0) {
        uint32_t b = descblock(d);
        if (!validblock(b) || getlink(b) != 0) b = 0;  // the recorded block was taken since
        d[0] = 0;
        d[1] = uint8_t(newlen >> 8);
        d[2] = uint8_t(newlen);
        fillchain(d, -1, b, src, srclen);
        return;
    }
    // Walk to the block holding the last old character.
    uint32_t nblocks = (oldlen + 5) / 6;
    uint32_t b = descblock(d);
    bool intact = validblock(b);
    for (uint32_t i = 1; intact && i < nblocks; ++i) {
        int32_t next = nextinchain(b);
        if (next < 0) intact = false;
        else b = uint32_t(next);
    }
    if (!intact) {
        // A damaged chain: start the temporary afresh with the new part.
        d[1] = uint8_t(srclen >> 8);
        d[2] = uint8_t(srclen);
        fillchain(d, -1, 0, src, srclen);
        return;
    }
    d[1] = uint8_t(newlen >> 8);
    d[2] = uint8_t(newlen);
    uint32_t used = oldlen - 6 * (nblocks - 1);
    uint32_t n = std::min(6 - used, srclen);
    copychars(&values.svdata[8 * b + 2 + used], src, n);
    setlink(b, 0xFFFF);
    if (n < srclen) fillchain(d, b, b + 1, src + n, srclen - n);
}

int comparestring(int type1, uint16_t num1, int32_t elem1, const char* buf1, int32_t len1,
                  int type2, uint16_t num2, int32_t elem2, const char* buf2, int32_t len2) {
    const uint8_t *c1, *c2;
    uint32_t l1 = gathersource(type1 == ksingleconst ? -1 : type1, num1, elem1, buf1, len1, gathered, &c1, errcomparevar1, errcomparetemp1);
    uint32_t l2 = gathersource(type2 == ksingleconst ? -1 : type2, num2, elem2, buf2, len2, gathered2, &c2, errcomparevar2, errcomparetemp2);
    if (l1 < l2) return -1;
    if (l1 > l2) return 1;
    int c = l1 ? std::memcmp(c1, c2, l1) : 0;
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}
