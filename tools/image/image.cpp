/*
 * Turns an Image into the bytes of a program file and back, and does the file access the tools
 * need around that. serialize() and parse() walk the same sequence of records, text fields and
 * byte runs, high byte first, so a field moved in one has to move in the other. Counts and lengths
 * come from the pools' sizes when writing and decide how much is read when parsing. Reading goes
 * through a Reader whose failure flag sticks, so parse() reports a short file once, at the end.
 */
#include "image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace wkvimage {

namespace {

void putrecord(std::vector<uint8_t>& out, uint16_t high, uint16_t value) {
    out.push_back(uint8_t(high >> 8));
    out.push_back(uint8_t(high));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

void putrecord(std::vector<uint8_t>& out, const Record& r) { putrecord(out, r.high, r.value); }

// Pads with blanks or cuts to exactly width characters; the pools lie in the file without
// separators, so a field of another length would shift everything after it.
std::string fixedfield(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// Reads the image field by field; 'ok' turns false at the first short read.
struct Reader {
    const std::vector<uint8_t>& data;
    std::size_t pos;
    bool ok = true;
    // A failed read leaves pos at the start of the field and blocks later reads, even shorter ones
    // that would fit. pos stays within data as long as it starts there, so the subtraction cannot
    // wrap.
    bool take(std::size_t n) {
        if (!ok || data.size() - pos < n) { ok = false; return false; }
        return true;
    }
    // On a short file the Record comes back as zeros, so a count taken from it is 0.
    Record record() {
        Record r;
        if (!take(4)) return r;
        r.high = uint16_t(data[pos] << 8 | data[pos + 1]);
        r.value = uint16_t(data[pos + 2] << 8 | data[pos + 3]);
        pos += 4;
        return r;
    }
    std::string text(std::size_t n) {
        if (!take(n)) return {};
        std::string s(reinterpret_cast<const char*>(data.data() + pos), n);
        pos += n;
        return s;
    }
};

}  // namespace

void Image::settitle(const std::string& t) {
    // Clearing first drops the tail of a longer earlier title, which titletext() would otherwise
    // read on into.
    title.fill(0);
    std::memcpy(title.data(), t.data(), std::min(t.size(), title.size()));
}

std::string Image::titletext() const {
    std::size_t n = 0;
    while (n < title.size() && title[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(title.data()), n);
}

// The number is right-aligned: 42 becomes eight blanks and "42". The result is the field's index
// in the pool; equal values are not merged, so adding 42 twice gives two numbers.
uint16_t Image::addint(long value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%10ld", value);
    intconsts.push_back(fixedfield(buf, intfieldwidth));
    return uint16_t(intconsts.size() - 1);
}

uint16_t Image::addlong(long value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%15ld", value);
    longconsts.push_back(fixedfield(buf, longfieldwidth));
    return uint16_t(longconsts.size() - 1);
}

uint16_t Image::addsingle(const std::string& text) {
    singleconsts.push_back(fixedfield(text, singlefieldwidth));
    return uint16_t(singleconsts.size() - 1);
}

uint16_t Image::addliteral(const std::string& text) {
    // Both values are taken before the pools grow: the entries so far give the new literal's
    // number, the text so far its offset. In an image without literals, adding "HELLO" and then
    // "AB" gives the second one number 1, offset 5 and length 2, stored as 0 0 5 0 0 2.
    uint16_t number = uint16_t(literaldir.size() / 6);
    uint16_t offset = uint16_t(literaltext.size());
    uint16_t length = uint16_t(text.size());
    literaltext += text;
    uint8_t entry[6] = {0, uint8_t(offset >> 8), uint8_t(offset), 0, uint8_t(length >> 8), uint8_t(length)};
    literaldir.insert(literaldir.end(), entry, entry + 6);
    return number;
}

bool serialize(const Image& im, std::vector<uint8_t>& out, const std::vector<uint8_t>* launcher) {
    out.clear();
    if (launcher) {
        if (launcher->size() > launcherlength) return false;
        out = *launcher;
    }
    // A shorter launcher is filled up with zeros, since parse() expects the first record at
    // exactly this offset.
    out.resize(launcherlength, 0);
    putrecord(out, im.charxsize, im.charysize);
    putrecord(out, im.leftcol);
    putrecord(out, im.toprow);
    putrecord(out, im.rightcol);
    putrecord(out, im.bottomrow);
    out.insert(out.end(), im.title.begin(), im.title.end());
    for (const Record* r : {&im.endcomint, &im.endcomlong, &im.endcomfloat, &im.endcomarray,
                            &im.endcomstring, &im.nint, &im.nlong, &im.nsingle, &im.reserved, &im.nstring})
        putrecord(out, *r);
    // Each field is brought to its width again, because the vectors are public and can be filled
    // without the add functions.
    auto pool = [&](uint16_t high, const std::vector<std::string>& fields, std::size_t width) {
        putrecord(out, high, uint16_t(fields.size()));
        for (const std::string& f : fields) {
            std::string s = fixedfield(f, width);
            out.insert(out.end(), s.begin(), s.end());
        }
    };
    pool(im.intcounthigh, im.intconsts, intfieldwidth);
    pool(im.longcounthigh, im.longconsts, longfieldwidth);
    pool(im.singlecounthigh, im.singleconsts, singlefieldwidth);
    putrecord(out, im.literaltexthigh, uint16_t(im.literaltext.size()));
    out.insert(out.end(), im.literaltext.begin(), im.literaltext.end());
    putrecord(out, im.literaldirhigh, uint16_t(im.literaldir.size()));
    out.insert(out.end(), im.literaldir.begin(), im.literaldir.end());
    putrecord(out, im.datastart);
    putrecord(out, im.codelengthhigh, uint16_t(im.code.size()));
    out.insert(out.end(), im.code.begin(), im.code.end());
    out.insert(out.end(), im.trailing.begin(), im.trailing.end());
    // The length records hold 16 bits, so 65536 bytes of code would be recorded as 0. The test
    // comes after the writing: on false, out is filled but must not be used.
    return im.literaltext.size() <= 0xFFFF && im.literaldir.size() <= 0xFFFF && im.code.size() <= 0xFFFF;
}

bool parse(const std::vector<uint8_t>& file, Image& im, std::string& err) {
    im = Image{};
    if (file.size() < launcherlength) {
        err = "file is shorter than the launcher (" + std::to_string(file.size()) + " bytes)";
        return false;
    }
    Reader rd{file, launcherlength};
    Record r0 = rd.record();
    im.charxsize = r0.high;
    im.charysize = r0.value;
    im.leftcol = rd.record();
    im.toprow = rd.record();
    im.rightcol = rd.record();
    im.bottomrow = rd.record();
    std::string t = rd.text(30);
    // After a short read t is empty, and copying 30 bytes from it would run past its end.
    if (rd.ok) std::memcpy(im.title.data(), t.data(), 30);
    for (Record* r : {&im.endcomint, &im.endcomlong, &im.endcomfloat, &im.endcomarray, &im.endcomstring,
                      &im.nint, &im.nlong, &im.nsingle, &im.reserved, &im.nstring})
        *r = rd.record();
    auto pool = [&](uint16_t& high, std::vector<std::string>& fields, std::size_t width) {
        Record c = rd.record();
        high = c.high;
        for (unsigned i = 0; rd.ok && i < c.value; ++i) {
            std::string f = rd.text(width);
            if (rd.ok) fields.push_back(f);
        }
    };
    pool(im.intcounthigh, im.intconsts, intfieldwidth);
    pool(im.longcounthigh, im.longconsts, longfieldwidth);
    pool(im.singlecounthigh, im.singleconsts, singlefieldwidth);
    Record lt = rd.record();
    im.literaltexthigh = lt.high;
    im.literaltext = rd.text(lt.value);
    Record ld = rd.record();
    im.literaldirhigh = ld.high;
    std::string dir = rd.text(ld.value);
    im.literaldir.assign(dir.begin(), dir.end());
    im.datastart = rd.record();
    Record cl = rd.record();
    im.codelengthhigh = cl.high;
    std::string code = rd.text(cl.value);
    im.code.assign(code.begin(), code.end());
    if (!rd.ok) {
        // pos stands at the start of the field that did not fit, not at the end of the file.
        err = "image ends early, at file offset " + std::to_string(rd.pos);
        return false;
    }
    im.trailing.assign(file.begin() + std::ptrdiff_t(rd.pos), file.end());
    return true;
}

bool readfile(const std::string& path, std::vector<uint8_t>& out, std::size_t limit) {
    out.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Opening a directory read-only succeeds on Linux, so it is caught here, before the first
    // read.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return false;
    }
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // close() may overwrite errno, which the callers turn into their message.
            int e = errno;
            close(fd);
            errno = e;
            return false;
        }
        if (n == 0) break;
        // Tested before the append, so out stays within limit; a file of exactly limit bytes
        // passes.
        if (out.size() + std::size_t(n) > limit) {
            close(fd);
            out.clear();
            errno = EFBIG;
            return false;
        }
        out.insert(out.end(), buf, buf + n);
    }
    close(fd);
    return true;
}

std::string installedlauncher() {
    char self[PATH_MAX];
    // readlink() writes no terminating zero, so the path is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    std::string path(self, std::size_t(n));
    path.erase(path.find_last_of('/') + 1);
    path += WKV_LAUNCHER_FROM_BIN;
    return access(path.c_str(), R_OK) == 0 ? path : std::string();
}

bool readlauncher(const std::string& path, std::vector<uint8_t>& out, std::string& err) {
    if (!readfile(path, out)) {
        err = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    if (out.size() > launcherlength) {
        err = path + ": launcher is " + std::to_string(out.size()) + " bytes long, more than " +
              std::to_string(launcherlength);
        return false;
    }
    return true;
}

bool writefile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace wkvimage
