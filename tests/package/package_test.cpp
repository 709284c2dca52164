// The Debian package and the man pages: the package made by CPack from this
// build, unpacked into a scratch root, holds everything and runs there; the
// man pages render without warnings and document every option.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"

namespace {

const std::string bin = WKV_BIN_DIR;

// The package made by CPack and unpacked with dpkg -x.
struct Unpacked {
    // An empty error means success. root is filled in only once cpack has delivered a package, so
    // check error before using the paths.
    std::string root, deb, error;
};

// Runs cpack into a fresh folder, finds the package by its name pattern and unpacks it beside the
// log. Failures are returned as text in error, for the caller to assert on.
Unpacked unpack() {
    Unpacked r;
    std::string dir = tempdir("wkvpackage");
    // WKV_CPACK_COMMAND is joined to the next literal by the compiler, so it must be defined as a
    // string literal. The output goes to a log that is quoted in the error.
    outcome made = sh(WKV_CPACK_COMMAND " -G DEB -B " + quote(dir) + " --config " + quote(WKV_CPACK_CONFIG) +
                      " >" + quote(dir + "/cpack.log"));
    // The folder is quoted but the pattern is not, since the shell has to expand the star. If
    // nothing matches, out is empty and so is deb.
    outcome found = sh("ls " + quote(dir) + "/wkvlib12_*.deb");
    r.deb = found.out.substr(0, found.out.find('\n'));
    if (made.status != 0 || r.deb.empty()) {
        r.error = "cpack failed: " + made.err + readtext(dir + "/cpack.log");
        return r;
    }
    r.root = dir + "/root";
    outcome x = sh("dpkg -x " + quote(r.deb) + " " + quote(r.root));
    if (x.status != 0) r.error = "dpkg -x failed: " + x.err;
    return r;
}

// Returns -1 when the path cannot be examined, so a check for more than 0 catches both missing and
// empty files. lstat does not follow links: for a symbolic link this is the length of its target
// text.
long filesize(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

// One test, so that the package is made once: what it holds, an installed
// example run through its launcher from PATH, and the installed kvasm.
TEST(Package, HoldsEverythingAndRunsFromAScratchRoot) {
#ifdef WKV_NO_PACKAGE_TEST
    GTEST_SKIP() << "the package is made from the release build";
#endif
    const Unpacked u = unpack();
    // Everything below depends on the unpacked tree, so the test stops here with the reason if
    // there is none.
    ASSERT_EQ(u.error, "");
    for (const char* f : {"bin/wkvlib12", "bin/kvasm", "bin/kvdis", "share/man/man1/wkvlib12.1",
                          "share/man/man1/kvasm.1", "share/man/man1/kvdis.1", "share/man/man1/kvbasic.1",
                          "share/doc/wkvlib12/README.md",
                          "share/doc/wkvlib12/copyright", "share/doc/wkvlib12/LICENSE.terminus-font",
                          "share/applications/wkvlib12.desktop", "share/mime/packages/wkvlib12.xml",
                          "share/icons/hicolor/scalable/apps/wkvlib12.svg", "share/wkvlib12/examples/hello",
                          "share/wkvlib12/examples/hello.kvs"})
        EXPECT_GT(filesize(u.root + "/usr/" + f), 0) << f;
    // readlink adds no terminator; the zeroed buffer and the size less one guarantee it. The
    // expected target is a bare name, so the link also works under the scratch root.
    char target[64] = {};
    ASSERT_GT(readlink((u.root + "/usr/bin/wkvlib11").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "wkvlib12");
    EXPECT_EQ(filesize(u.root + "/usr/lib/wkvlib12/kvstub"), 19995);

    // Dependencies from the shared libraries the programs link.
    outcome depends = sh("dpkg-deb -f " + quote(u.deb) + " Depends");
    for (const char* lib : {"libc6", "libsdl2-2.0-0", "libfreetype6", "libfontconfig1", "libpng16-16", "libncursesw6"})
        EXPECT_NE(depends.out.find(lib), std::string::npos) << lib << " in " << depends.out;
    // The validator is optional: where it is not installed the shell exits with 0 and the check
    // passes.
    outcome valid = sh("command -v desktop-file-validate >/dev/null || exit 0; desktop-file-validate " +
                       quote(u.root + "/usr/share/applications/wkvlib12.desktop"));
    EXPECT_EQ(valid.status, 0) << valid.out << valid.err;

    // The example through its launcher, and as the desktop entry's command
    // line starts it.
    std::string dir = tempdir();
    std::string example = u.root + "/usr/share/wkvlib12/examples/hello";
    std::string entry = readtext(u.root + "/usr/share/applications/wkvlib12.desktop");
    // The newline in the search text keeps a key that merely ends in Exec, such as TryExec, from
    // matching.
    size_t exec = entry.find("\nExec=");
    ASSERT_NE(exec, std::string::npos);
    // The six characters of "\nExec=" are skipped and the text up to the next newline is taken.
    // With exec at 10 and the next newline at 30, that is 14 characters from 16.
    std::string command = entry.substr(exec + 6, entry.find('\n', exec + 1) - exec - 6);
    ASSERT_NE(command.find(" %f"), std::string::npos) << command;
    // A desktop puts the chosen file in place of %f; here the quoted example takes its place.
    command.replace(command.find(" %f"), 3, " " + quote(example));
    for (const std::string& start : {quote(example), command}) {
        std::string screen = dir + "/screen";
        // Removes the dump of the previous start, which would otherwise let a run that writes no
        // screen pass.
        std::remove(screen.c_str());
        // The package's bin folder comes first in PATH, so the launcher finds the unpacked
        // programs before installed ones. The options travel in WKVLIB_OPTIONS because neither
        // command line has room for them.
        outcome o = sh("cd " + quote(dir) + " && env HOME=" + quote(dir) + " PATH=" +
                       quote(u.root + "/usr/bin") + ":/usr/bin:/bin WKVLIB_OPTIONS=" +
                       quote("--headless --dump-screen " + screen) + " " + start);
        EXPECT_EQ(o.status, 0) << start;
        EXPECT_EQ(o.err, "") << start;
        // One line of text and 24 empty ones: the dump has 25 rows.
        EXPECT_EQ(readtext(screen), "Hello, world!\n" + std::string(24, '\n')) << start;
    }

    // The installed kvasm puts the installed launcher in front.
    writetext(dir + "/mine.kvs", "    PRINT lit \"mine\"\n    END\n");
    std::string usr = u.root + "/usr";
    // The steps are joined by &&, so the status is 0 only if all succeed: the default output
    // begins with the 19995 bytes of kvstub and is executable, and with --no-launcher the same
    // stretch is all zeros.
    outcome made = sh(quote(usr + "/bin/kvasm") + " " + quote(dir + "/mine.kvs") + " && " +
                   quote(usr + "/bin/kvasm") + " --no-launcher -o " + quote(dir + "/zeros") + " " +
                   quote(dir + "/mine.kvs") + " && cmp -n 19995 " + quote(dir + "/mine") + " " +
                   quote(usr + "/lib/wkvlib12/kvstub") + " && cmp -n 19995 " + quote(dir + "/zeros") +
                   " /dev/zero && test -x " + quote(dir + "/mine"));
    EXPECT_EQ(made.status, 0) << made.err;

    // So does the installed BASIC compiler, where the build has one.
    if (filesize(usr + "/bin/kvbasic") > 0) {
        // filesize gives -1 where kvbasic was not built, so this part is then left out without
        // failing.
        writetext(dir + "/mine.bas", "PRINT \"mine\"\n");
        outcome compiled = sh(quote(usr + "/bin/kvbasic") + " -o " + quote(dir + "/basic") + " " +
                              quote(dir + "/mine.bas") + " && cmp -n 19995 " + quote(dir + "/basic") + " " +
                              quote(usr + "/lib/wkvlib12/kvstub"));
        EXPECT_EQ(compiled.status, 0) << compiled.err;
        EXPECT_EQ(compiled.err, "");
    }
}

// The characters that can continue an option name. Anything else ends it, so "--output=FILE" gives
// "--output".
bool optionchar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

// Every option that --help names ("-o", "--output", "--com1").
std::set<std::string> helpoptions(const std::string& program) {
    std::set<std::string> names;
    std::string help = sh(program + " --help").out;
    for (size_t i = 0; i + 1 < help.size(); ++i) {
        // A hyphen starts an option only at the beginning of the text or after one of these
        // separators, so the one inside a word like "read-only" is passed over.
        if (help[i] != '-' || (i > 0 && std::string(" ,[|\n").find(help[i - 1]) == std::string::npos)) continue;
        size_t end = i + 1;
        while (end < help.size() && optionchar(help[end])) ++end;
        std::string name = help.substr(i, end - i);
        size_t dashes = name.rfind("--", 0) == 0 ? 2 : 1;
        // The name must go on with a letter after its dashes, which drops "-", "--" and negative
        // numbers such as "-1" but keeps "--com1".
        if (name.size() > dashes && name[dashes] >= 'a' && name[dashes] <= 'z') names.insert(name);
        // end is on the character that stopped the name, and the loop's own increment steps over
        // it. In "-o,--output" the scan resumes at the second option.
        i = end;
    }
    return names;
}

// Whether text names the option as a whole word.
bool mentions(const std::string& text, const std::string& option) {
    // Goes on searching after a hit inside a longer word: "-o" is found in "--output" but rejected
    // for the hyphen before it, and "--com" is rejected in "--com1".
    for (size_t at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
        size_t end = at + option.size();
        if ((at == 0 || !optionchar(text[at - 1])) && (end == text.size() || !optionchar(text[end]))) return true;
    }
    return false;
}

// The whole line must be equal, so an indented line or a heading with more words does not count as
// a section.
bool hasline(const std::string& text, const std::string& line) {
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (l == line) return true;
    return false;
}

TEST(ManPages, RenderWithoutWarningsAndDocumentEveryOption) {
    // Every page the build writes (a tool's page is checked when it is added).
    std::vector<std::string> pages;
    for (const auto& entry : std::filesystem::directory_iterator(WKV_MAN_DIR))
        if (entry.path().extension() == ".1") pages.push_back(entry.path().stem().string());
    // These four pages must exist; any other page found in the folder goes through the same checks
    // below.
    for (const char* page : {"wkvlib12", "kvasm", "kvdis", "kvbasic"})
        EXPECT_NE(std::find(pages.begin(), pages.end(), page), pages.end()) << page;
    for (const std::string& page : pages) {
        std::string file = std::string(WKV_MAN_DIR) + "/" + page + ".1";
        // The locale and width are fixed so that the rendering does not depend on the user's
        // settings. Formatter warnings arrive on standard error, which must be empty.
        outcome o = sh("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l " + quote(file));
        EXPECT_EQ(o.status, 0) << page;
        EXPECT_EQ(o.err, "") << page;
        for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "SEE ALSO"})
            EXPECT_TRUE(hasline(o.out, section)) << page << ": " << section;
        std::set<std::string> options = helpoptions(bin + "/" + page);
        // Without this, a --help that printed nothing would yield no options and the loop below
        // would pass without checking any.
        EXPECT_GT(options.size(), 3u) << page;
        for (const std::string& opt : options) EXPECT_TRUE(mentions(o.out, opt)) << page << ": " << opt;
    }
}

}  // namespace
