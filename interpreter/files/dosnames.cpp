// DOS-style names on the host.
#include "files/dosnames.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "files/files.h"


namespace {

// The entry of directory dir whose name equals name without regard to case
// ("" when there is none).
std::string casematch(const std::string& dir, const std::string& name) {
    // An empty dir means a relative path with no component yet, so the current directory is
    // searched. A directory that can't be opened counts as having no match.
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string found;
    // When several entries differ only in case, the first one readdir returns wins, and that order
    // is up to the file system.
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

// Appends component c to path p, taking a case-insensitive match when the
// exact name does not exist.
void addcomponent(std::string& p, const std::string& c) {
    // An empty p keeps the path relative, and a p of "/" already carries its separator, so neither
    // gets another slash.
    std::string exact = p.empty() ? c : (p == "/" ? "/" + c : p + "/" + c);
    struct stat st;
    // lstat makes a dangling symbolic link count as existing. "." and ".." go through untouched.
    if (c != "." && c != ".." && lstat(exact.c_str(), &st) != 0) {
        std::string m = casematch(p, c);
        // Without a match the name stays as typed, so a file about to be created gets the
        // program's own spelling.
        if (!m.empty()) exact = p.empty() ? m : (p == "/" ? "/" + m : p + "/" + m);
    }
    p = exact;
}

// Empty parts are dropped: "/A//B/" gives A and B. A leading or trailing slash is lost here, so
// hostpath has to restore the ones it needs.
std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> parts;
    std::string cur;
    for (char ch : s) {
        if (ch == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

bool globmatch(const char* p, const char* n) {
    // Iterative * and ? matching with one backtrack point.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*n) {
        if (*p == '?' || (*p != '*' && *p && std::tolower((unsigned char)*p) == std::tolower((unsigned char)*n))) {
            p++;
            n++;
        } else if (*p == '*') {
            star = p++;
            resume = n;
        } else if (star) {
            // Lets the last star swallow one more character and retries. For "*B" against "ABAB",
            // the B at index 1 matches but the pattern ends too early, so the scan resumes at
            // index 2 and succeeds with the final B.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') p++;
    return *p == 0;
}

}  // namespace

bool setdrive(char letter, const std::string& dir) {
    if (!std::isalpha((unsigned char)letter)) return false;
    int i = std::toupper((unsigned char)letter) - 'A';
    if (dir.empty()) {
        files.drivedirs[i].clear();
        return true;
    }
    // A failed check leaves the letter's earlier mapping in place. stat follows links, so a link
    // to a directory is accepted.
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    std::string d = dir;
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    files.drivedirs[i] = d;
    return true;
}

bool setdrivemapping(const char* arg) {
    if (!arg || !std::isalpha((unsigned char)arg[0])) return false;
    const char* eq = arg + 1;
    if (*eq == ':') eq++;  // "C:=DIR" is accepted too
    // An empty directory is refused here because setdrive would take it as a request to remove the
    // mapping.
    if (*eq != '=' || eq[1] == 0) return false;
    return setdrive(arg[0], eq + 1);
}

void cleardrives() {
    for (auto& d : files.drivedirs) d.clear();
}

bool setcomdevice(int port, const std::string& device) {
    if (port < 1 || port > 4) return false;
    files.comdevices[port - 1] = device;
    return true;
}

bool hostpath(const char* dosname, std::string& out) {
    std::string s = dosname ? dosname : "";
    std::replace(s.begin(), s.end(), '\\', '/');
    out.clear();
    if (s.size() >= 2 && std::isalpha((unsigned char)s[0]) && s[1] == ':') {
        const std::string& root = files.drivedirs[std::toupper((unsigned char)s[0]) - 'A'];
        if (root.empty()) return false;
        // Inside a drive, "." and ".." work as on DOS: ".." of the drive's
        // root is the root itself.
        std::vector<std::string> kept;
        // ".." is resolved on the text, before any lookup on the host: "C:\A\..\b" keeps only b,
        // whether or not A exists. As split drops the leading slash, "C:b" and "C:\b" give the
        // same path.
        for (const std::string& c : split(s.substr(2))) {
            if (c == ".") continue;
            if (c == "..") {
                if (!kept.empty()) kept.pop_back();
                continue;
            }
            kept.push_back(c);
        }
        out = root;
        for (const std::string& c : kept) addcomponent(out, c);
        if (kept.empty() && s.size() > 2 && s.back() == '/') out += "/";
        return true;
    }
    // split loses the leading slash, so it is put in first for addcomponent to build on. Without a
    // drive letter, ".." is passed on to the host.
    if (!s.empty() && s[0] == '/') out.assign(1, '/');
    for (const std::string& c : split(s)) addcomponent(out, c);
    if (out.empty() && !s.empty()) out.assign(1, '/');  // the name was only separators
    return true;
}

bool doswildcard(const std::string& pattern, const std::string& name) {
    if (pattern == "*.*" || pattern == "*") return true;
    if (globmatch(pattern.c_str(), name.c_str())) return true;
    bool nodot = name.find('.') == std::string::npos;
    if (nodot && pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0)
        return globmatch(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
    if (nodot && pattern.size() >= 2 && pattern.back() == '.')
        return globmatch(pattern.substr(0, pattern.size() - 1).c_str(), name.c_str());
    return false;
}

bool dossearch(const char* spec, std::vector<direntry>& out) {
    out.clear();
    std::string s = spec ? spec : "";
    std::replace(s.begin(), s.end(), '\\', '/');
    std::string dirpart, pattern;
    size_t slash = s.rfind('/');
    if (slash != std::string::npos) {
        // The slash stays with the directory part, so "\*.TXT" searches "/" and not the current
        // directory.
        dirpart = s.substr(0, slash + 1);
        pattern = s.substr(slash + 1);
    } else if (s.size() >= 2 && std::isalpha((unsigned char)s[0]) && s[1] == ':') {
        dirpart = s.substr(0, 2);
        pattern = s.substr(2);
    } else {
        pattern = s;
    }
    // A spec ending in a separator or a bare drive succeeds with no entries, before the drive is
    // looked up.
    if (pattern.empty()) return true;
    std::string dir;
    if (dirpart.empty())
        dir.assign(1, '.');
    else if (!hostpath(dirpart.c_str(), dir))
        return false;
    if (dir.empty()) dir.assign(1, '.');
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!doswildcard(pattern, name)) continue;
        struct stat st;
        std::string full = (dir.back() == '/' ? dir : dir + "/") + name;
        // lstat is the fallback for a dangling link, which is still listed. An entry that fails
        // both calls is skipped.
        if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) continue;
        uint8_t attr;
        bool hidden = name[0] == '.';
        if (S_ISDIR(st.st_mode)) {
            attr = attrdirectory | (hidden ? attrhidden : 0);
        } else {
            bool ro = !(st.st_mode & S_IWUSR);
            attr = uint8_t((hidden ? attrhidden : 0) | (ro ? attrreadonly : 0));
            // The archive bit marks only files with no other attribute: a hidden read-only file
            // gives 3, a plain one 32.
            if (attr == 0) attr = attrarchive;
        }
        out.push_back({name, attr});
    }
    closedir(d);
    // readdir has no fixed order. The comparison is by byte, so "B" comes before "a".
    std::sort(out.begin(), out.end(), [](const direntry& a, const direntry& b) { return a.name < b.name; });
    return true;
}
