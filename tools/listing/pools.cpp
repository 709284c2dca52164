/*
 * Converts constants between their values and the fixed-width texts kept in the pools, and looks
 * up entries in the constant and literal pools. Reading a field is the strict inverse of writing
 * it: a value is returned only if writing it again gives the identical text, so other spellings
 * yield no value. Searches run from the front and return the first match, which decides the entry
 * a value names when texts repeat.
 */
#include "pools.h"

#include <cctype>
#include <cstdio>

namespace wkvlisting {

namespace {

// snprintf treats the width as a minimum, so a longer number comes out longer; the size check
// turns that into an empty result. In width 4, 12345 gives "".
std::string rightaligned(long long value, std::size_t width) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%*lld", int(width), value);
    std::string s = buf;
    return s.size() == width ? s : std::string();
}

std::optional<long long> alignedvalue(const std::string& field, std::size_t width) {
    if (field.size() != width) return std::nullopt;
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    std::size_t start = i;
    if (i < field.size() && field[i] == '-') ++i;
    std::size_t digits = i;
    while (i < field.size() && std::isdigit(uint8_t(field[i]))) ++i;
    // At most 17 digits are let through, which keeps std::stoll within the range of long long and
    // so from throwing.
    if (i != field.size() || i == digits || i - digits > 17) return std::nullopt;
    long long v = std::stoll(field.substr(start));
    if (rightaligned(v, width) != field) return std::nullopt;  // "-0", leading zeros
    return v;
}

}  // namespace

std::string intfield(long long value) { return rightaligned(value, wkvimage::intfieldwidth); }
std::string longfield(long long value) { return rightaligned(value, wkvimage::longfieldwidth); }

// Pads on the right, unlike the integers, and does not check that the text is a number.
std::string singlefield(const std::string& text) {
    if (text.size() > wkvimage::singlefieldwidth) return {};
    std::string s = text;
    s.resize(wkvimage::singlefieldwidth, ' ');
    return s;
}

std::optional<long long> intfieldvalue(const std::string& field) {
    return alignedvalue(field, wkvimage::intfieldwidth);
}

std::optional<long long> longfieldvalue(const std::string& field) {
    return alignedvalue(field, wkvimage::longfieldwidth);
}

// Digits may stand on either side of the point, so "5." and ".5" pass, but "." and "1e" do not.
bool isnumbertext(const std::string& t) {
    std::size_t i = 0, n = t.size();
    if (i < n && (t[i] == '-' || t[i] == '+')) ++i;
    std::size_t digits = 0;
    while (i < n && std::isdigit(uint8_t(t[i]))) ++i, ++digits;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && std::isdigit(uint8_t(t[i]))) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '-' || t[i] == '+')) ++i;
        std::size_t e = i;
        while (i < n && std::isdigit(uint8_t(t[i]))) ++i;
        if (i == e) return false;
    }
    return i == n;
}

// An all-blank field trims to empty text, which isnumbertext() rejects.
std::optional<std::string> singlefieldtext(const std::string& field) {
    if (field.size() != wkvimage::singlefieldwidth) return std::nullopt;
    std::size_t end = field.size();
    while (end > 0 && field[end - 1] == ' ') --end;
    std::string t = field.substr(0, end);
    if (!isnumbertext(t)) return std::nullopt;
    return t;
}

int findfield(const std::vector<std::string>& pool, const std::string& field) {
    for (std::size_t i = 0; i < pool.size(); ++i)
        if (pool[i] == field) return int(i);
    return -1;
}

std::size_t literalcount(const wkvimage::Image& im) { return im.literaldir.size() / 6; }

std::optional<std::string> literaltext(const wkvimage::Image& im, std::size_t n) {
    if (n >= literalcount(im)) return std::nullopt;
    const uint8_t* e = im.literaldir.data() + 6 * n;
    std::size_t offset = std::size_t(e[1] << 8 | e[2]);
    std::size_t length = std::size_t(e[4] << 8 | e[5]);
    // The offset is tested first so that the subtraction cannot wrap below zero.
    if (offset > im.literaltext.size() || length > im.literaltext.size() - offset) return std::nullopt;
    return im.literaltext.substr(offset, length);
}

int findliteral(const wkvimage::Image& im, const std::string& text) {
    for (std::size_t n = 0; n < literalcount(im); ++n) {
        auto t = literaltext(im, n);
        if (t && *t == text) return int(n);
    }
    return -1;
}

}  // namespace wkvlisting
