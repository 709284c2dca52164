// The statement trace: one line per statement started, with its run point,
// its text as the listing shows it, and the variables it changed.
//
// A statement's line is begun when it starts and finished when the next
// one starts (or the run ends): the variables whose values differ from
// those before the statement are appended then: the simple variables and
// the elements of the arrays are compared with a copy taken at every
// statement start.
#include <algorithm>
#include <cerrno>
#include <functional>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/core.h"
#include "files/files.h"
#include "isa/isa.h"
#include "values/values.h"

bool tracing = false;

namespace {

std::FILE* sink = nullptr;
bool piped = false;
std::string destination;  // as --trace names it
uint64_t limit = 0;       // 0: no bound
uint64_t written = 0;
long from = -1;           // run point still to be reached, -1 when none
bool started = false;     // lines are being written (from reached)
std::unique_ptr<isa::statementtexts> statements;  // null: no texts (none installed, or unreadable)
std::string line;         // the current statement's line, without its end
bool pending = false;

// The values at the current statement's start.
std::vector<int16_t> ints;
std::vector<int32_t> longs;
std::vector<float> singles;
std::vector<uint8_t> descriptors, heap, space;
std::vector<std::string> strings;
arrayheader arrays[maxarrays];
std::unordered_map<int32_t, std::string> elementstrings;  // string array elements, by offset

// Closes the trace; a write or the close that failed is told (once) and
// makes the run's exit status 1. The rest of the run goes on untraced.
void endtrace(bool failed, int err) {
    if (!sink) return;
    errno = 0;
    if (!closeoutput(sink, piped) && !failed) {
        failed = true;
        err = errno;
    }
    sink = nullptr;
    tracing = false;
    if (failed) reportoutputfailure("the trace \"" + destination + "\"", err);
}

void emit(const std::string& text) {
    if (!sink) return;
    errno = 0;
    std::fwrite(text.data(), 1, text.size(), sink);
    if (std::ferror(sink)) return endtrace(true, errno);
    written += text.size();
    if (limit && written >= limit) {
        std::fprintf(sink, "; trace ended: %llu bytes written\n", (unsigned long long)written);
        endtrace(std::ferror(sink) != 0, errno);
    }
}

std::string stringvalue(uint32_t n) {
    uint8_t buf[stringbufsize];
    const uint8_t* d = stringvardesc(n);
    uint32_t len = d ? readdescriptor(d, true, buf, maxstringlen) : 0;
    return std::string(reinterpret_cast<char*>(buf), len);
}

std::string name(uint8_t kind, uint32_t n) { return std::string(isa::numberedkindname(kind)) + " " + std::to_string(n); }

// The shortest decimal text that reads back as the same single.
std::string number(float v) {
    char buf[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
}

// Where an array's elements lie in the free-space block: its first element,
// the element count and size, and the bound of every dimension. False for
// an array that is not dimensioned or whose header does not fit the block.
struct elements {
    int32_t first = 0, count = 0;
    int size = 1;
    std::vector<uint32_t> bounds;
};

bool arrayelements(const arrayheader& a, elements& e) {
    if (a.atype == 0 || a.adimensions <= 0) return false;
    int64_t data = int64_t(a.apointer) + 3 * int64_t(a.adimensions);
    if (a.apointer < 0 || a.aend > int64_t(values.freespace.size()) || data > a.aend) return false;
    e.first = int32_t(data);
    e.size = elementsize(a.atype);
    e.count = int32_t((a.aend - data) / e.size);
    e.bounds.clear();
    for (int k = 0; k < a.adimensions; ++k) {
        const uint8_t* h = &values.freespace[std::size_t(a.apointer) + 3 * std::size_t(k)];
        e.bounds.push_back(uint32_t(h[1] << 8 | h[2]));
    }
    return true;
}

std::string elementvalue(int kind, int32_t off) {
    if (kind != kstringelem) return number(float(readelement(kind, off)));
    uint8_t buf[stringbufsize];
    const uint8_t* d = stringelemdesc(off);
    uint32_t len = d ? readdescriptor(d, true, buf, maxstringlen) : 0;
    return isa::quote(buf, len);
}

bool samearray(const arrayheader& a, const arrayheader& b) {
    return a.atype == b.atype && a.apointer == b.apointer && a.aend == b.aend && a.adimensions == b.adimensions;
}

void snapshot() {
    ints.assign(values.runtimeintvars, values.runtimeintvars + values.intvarcount);
    longs.assign(values.runtimelongvars, values.runtimelongvars + values.longvarcount);
    singles.assign(values.runtimedvars, values.runtimedvars + values.floatvarcount);
    bool heapchanged = heap != values.svdata;
    if (heapchanged || descriptors != values.svindex) {
        descriptors = values.svindex;
        strings.resize(values.svindexmax);
        for (uint32_t n = 0; n < values.svindexmax; ++n) strings[n] = stringvalue(n);
    }
    bool spacechanged = space != values.freespace;
    for (int a = 0; a < maxarrays && !spacechanged; ++a) spacechanged = !samearray(arrays[a], values.arrayindex[a]);
    if (spacechanged) {
        space = values.freespace;
        std::copy(std::begin(values.arrayindex), std::end(values.arrayindex), std::begin(arrays));
    }
    if (heapchanged || spacechanged) {
        heap = values.svdata;
        elementstrings.clear();
        elements e;
        for (const arrayheader& a : values.arrayindex)
            if (a.atype == kstringelem && arrayelements(a, e))
                for (int32_t i = 0; i < e.count; ++i)
                    elementstrings[e.first + i * e.size] = elementvalue(kstringelem, e.first + i * e.size);
    }
}

// The elements of the arrays that were there before the statement and
// whose values it changed, as "iarr 2 (1, 3) = 7".
void elementchanges(const std::function<void(const std::string&)>& add) {
    bool heapchanged = heap != values.svdata;
    if (!heapchanged && space == values.freespace) return;
    elements e;
    for (int n = 0; n < maxarrays; ++n) {
        const arrayheader& a = values.arrayindex[n];
        if (!samearray(a, arrays[n]) || !arrayelements(a, e) || std::size_t(a.aend) > space.size()) continue;
        for (int32_t i = 0; i < e.count; ++i) {
            int32_t off = e.first + i * e.size;
            bool changed = std::memcmp(&values.freespace[std::size_t(off)], &space[std::size_t(off)], std::size_t(e.size)) != 0;
            std::string value;
            if (!changed && a.atype == kstringelem && heapchanged) {
                value = elementvalue(a.atype, off);
                auto old = elementstrings.find(off);
                changed = old == elementstrings.end() || value != old->second;
            }
            if (!changed) continue;
            if (value.empty()) value = elementvalue(a.atype, off);
            // The subscripts: the last dimension runs fastest.
            std::vector<uint32_t> subs(e.bounds.size());
            uint32_t rest = uint32_t(i);
            for (std::size_t k = e.bounds.size(); k-- > 0;) {
                subs[k] = rest % (e.bounds[k] + 1);
                rest /= e.bounds[k] + 1;
            }
            std::string s = name(uint8_t(a.atype), uint32_t(n)) + " (";
            for (std::size_t k = 0; k < subs.size(); ++k) s += (k ? ", " : "") + std::to_string(subs[k]);
            add(s + ") = " + value);
        }
    }
}

// The variables the statement changed, as " ; ivar 0 = 5, svar 1 = "x"".
std::string changes() {
    std::string s;
    auto add = [&](const std::string& what) { s += (s.empty() ? "  ; " : ", ") + what; };
    for (uint32_t n = 0; n < ints.size() && n < values.intvarcount; ++n)
        if (values.runtimeintvars[n] != ints[n]) add(name(kintvar, n) + " = " + std::to_string(values.runtimeintvars[n]));
    for (uint32_t n = 0; n < longs.size() && n < values.longvarcount; ++n)
        if (values.runtimelongvars[n] != longs[n]) add(name(klongvar, n) + " = " + std::to_string(values.runtimelongvars[n]));
    for (uint32_t n = 0; n < singles.size() && n < values.floatvarcount; ++n)
        if (std::memcmp(&values.runtimedvars[n], &singles[n], sizeof(float)) != 0)
            add(name(ksinglevar, n) + " = " + number(values.runtimedvars[n]));
    if (descriptors != values.svindex || heap != values.svdata) {
        for (uint32_t n = 0; n < values.svindexmax; ++n) {
            std::string v = stringvalue(n);
            if (n >= strings.size() || v != strings[n]) add(name(kstringvar, n) + " = " + isa::quote(v));
        }
    }
    elementchanges(add);
    return s;
}

// Ends the current statement's line with what it changed (not after a
// CHAIN, whose new program's variables are no values it assigned).
void finish(bool withchanges = true) {
    if (!pending) return;
    pending = false;
    emit(line + (withchanges ? changes() : std::string()) + "\n");
}

}  // namespace

bool traceopen(const std::string& destination, long start, uint64_t bound) {
    traceclose();
    sink = openoutput(destination, "w", piped);
    if (!sink) return false;
    ::destination = destination;
    limit = bound;
    written = 0;
    from = start;
    started = start < 0;
    tracing = true;
    return true;
}

void traceprogram(const char* path) {
    if (!tracing) return;
    finish(false);
    statements.reset();
    if (isa::readstatements) statements = isa::readstatements(path);
    if (started) emit(std::string("; program ") + (path ? path : "") + "\n");
    // A run point in the middle of a statement begins the trace at that
    // statement.
    if (!started && statements) {
        long start = statements->start(std::size_t(from));
        if (start >= 0) from = start;
    }
    descriptors.clear();
    space.clear();
    snapshot();
}

void tracestatement(uint16_t point) {
    if (!sink) return;
    if (!started) {
        if (long(point) != from) return;
        started = true;
        descriptors.clear();
        space.clear();
        snapshot();
    }
    finish();
    if (!sink) return;
    std::string text;
    if (statements) text = statements->at(point);
    if (text.empty()) text = values.runtime[point] == 0 ? "END" : "bytes";  // the zeros beyond the code
    char head[16];
    std::snprintf(head, sizeof head, "%5u  ", unsigned(point));
    line = head + text;
    pending = true;
    snapshot();
}

void traceerror(int n) {
    if (!sink || !started) return;
    finish();
    if (sink) emit("; runtime error " + std::to_string(n) + " at " + std::to_string(values.runpoint) + linemapat(values.runpoint) + "\n");
}

void traceclose() {
    if (sink && started) finish();
    endtrace(false, 0);
    tracing = false;
    statements.reset();
    pending = false;
    line.clear();
}
