// The Debian package and the man pages: the package made by CPack from this
// build, unpacked into a scratch root, holds everything and runs there; the
// man pages render without warnings and document every option.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <set>
#include <string>

#include "support/files.h"
#include "support/process.h"

namespace {

const std::string bin = WKV_BIN_DIR;

// The package is made and unpacked once for all tests of this program.
struct Unpacked {
    std::string root, deb, error;
};

const Unpacked& unpacked() {
    static Unpacked u = [] {
        Unpacked r;
        std::string dir = tempdir("wkvpackage");
        outcome made = sh(WKV_CPACK_COMMAND " -G DEB -B " + shellquote(dir) + " --config " +
                          shellquote(WKV_CPACK_CONFIG) + " >" + shellquote(dir + "/cpack.log"));
        outcome found = sh("ls " + shellquote(dir) + "/wkvlib12_*.deb");
        r.deb = found.out.substr(0, found.out.find('\n'));
        if (made.status != 0 || r.deb.empty()) {
            r.error = "cpack failed: " + made.err + readtext(dir + "/cpack.log");
            return r;
        }
        r.root = dir + "/root";
        outcome x = sh("dpkg -x " + shellquote(r.deb) + " " + shellquote(r.root));
        if (x.status != 0) r.error = "dpkg -x failed: " + x.err;
        return r;
    }();
    return u;
}

long filesize(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

TEST(Package, HoldsTheProgramsDocumentationAndDesktopFiles) {
    const Unpacked& u = unpacked();
    ASSERT_EQ(u.error, "");
    for (const char* f : {"bin/wkvlib12", "bin/kvasm", "bin/kvdis", "share/man/man1/wkvlib12.1",
                          "share/man/man1/kvasm.1", "share/man/man1/kvdis.1", "share/doc/wkvlib12/README.md",
                          "share/doc/wkvlib12/copyright", "share/doc/wkvlib12/LICENSE.terminus-font",
                          "share/applications/wkvlib12.desktop", "share/mime/packages/wkvlib12.xml",
                          "share/icons/hicolor/scalable/apps/wkvlib12.svg", "share/wkvlib12/examples/hello",
                          "share/wkvlib12/examples/hello.kvs"})
        EXPECT_GT(filesize(u.root + "/usr/" + f), 0) << f;
    char target[64] = {};
    ASSERT_GT(readlink((u.root + "/usr/bin/wkvlib11").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "wkvlib12");
    EXPECT_EQ(filesize(u.root + "/usr/lib/wkvlib12/kvstub"), 19995);

    // Dependencies from the shared libraries the programs link.
    outcome depends = sh("dpkg-deb -f " + shellquote(u.deb) + " Depends");
    for (const char* lib : {"libc6", "libsdl2-2.0-0", "libfreetype6", "libfontconfig1", "libpng16-16"})
        EXPECT_NE(depends.out.find(lib), std::string::npos) << lib << " in " << depends.out;
    outcome valid = sh("command -v desktop-file-validate >/dev/null || exit 0; desktop-file-validate " +
                       shellquote(u.root + "/usr/share/applications/wkvlib12.desktop"));
    EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
}

TEST(Package, AnInstalledExampleRunsThroughItsLauncherFromPath) {
    const Unpacked& u = unpacked();
    ASSERT_EQ(u.error, "");
    std::string dir = tempdir();
    outcome o = sh("cd " + shellquote(dir) + " && env HOME=" + shellquote(dir) + " PATH=" +
                   shellquote(u.root + "/usr/bin") + ":/usr/bin:/bin WKVLIB_OPTIONS=" +
                   shellquote("--headless --dump-screen " + dir + "/screen") + " " +
                   shellquote(u.root + "/usr/share/wkvlib12/examples/hello"));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    std::string screen = readtext(dir + "/screen");
    EXPECT_EQ(screen, "Hello, world!\n" + std::string(24, '\n'));
}

TEST(Package, TheInstalledKvasmPutsTheInstalledLauncherInFront) {
    const Unpacked& u = unpacked();
    ASSERT_EQ(u.error, "");
    std::string dir = tempdir();
    writetext(dir + "/mine.kvs", "    PRINT lit \"mine\"\n    END\n");
    std::string usr = u.root + "/usr";
    outcome o = sh(shellquote(usr + "/bin/kvasm") + " " + shellquote(dir + "/mine.kvs") + " && " +
                   shellquote(usr + "/bin/kvasm") + " --no-launcher -o " + shellquote(dir + "/zeros") + " " +
                   shellquote(dir + "/mine.kvs") + " && cmp -n 19995 " + shellquote(dir + "/mine") + " " +
                   shellquote(usr + "/lib/wkvlib12/kvstub") + " && cmp -n 19995 " + shellquote(dir + "/zeros") +
                   " /dev/zero && test -x " + shellquote(dir + "/mine"));
    EXPECT_EQ(o.status, 0) << o.err;
}

// Every option that --help names, in the rendered page.
std::set<std::string> helpoptions(const std::string& program) {
    std::set<std::string> names;
    std::string help = sh(program + " --help").out;
    std::regex option("(^|[ ,\\[|])(--?[a-z][a-z0-9-]*)");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
        names.insert((*it)[2]);
    return names;
}

TEST(ManPages, RenderWithoutWarningsAndDocumentEveryOption) {
    for (const char* page : {"wkvlib12", "kvasm", "kvdis"}) {
        std::string file = std::string(WKV_MAN_DIR) + "/" + page + ".1";
        outcome o = sh("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l " + shellquote(file));
        EXPECT_EQ(o.status, 0) << page;
        EXPECT_EQ(o.err, "") << page;
        for (std::string section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "SEE ALSO"})
            EXPECT_TRUE(std::regex_search(o.out, std::regex("\n" + section + "\n"))) << page << ": " << section;
        std::set<std::string> options = helpoptions(bin + "/" + page);
        EXPECT_GT(options.size(), 3u) << page;
        for (const std::string& opt : options)
            EXPECT_TRUE(std::regex_search(o.out, std::regex("(^|[^a-z-])" + opt + "([^a-z-]|$)"))) << page << ": " << opt;
    }
}

}  // namespace
