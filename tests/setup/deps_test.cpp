// tools/install-deps.sh, the dependency script of README's set-up commands
// and of CI, run with stand-ins for dpkg-query, apt-get, sudo and id on
// PATH: which packages it asks for, and how it runs apt-get.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"

namespace {

const std::string script = std::string(WKV_SOURCE_DIR) + "/tools/install-deps.sh";

struct Deps : ::testing::Test {
    std::string dir, stubs, log;
    void SetUp() override {
        dir = tempdir();
        chmod(dir.c_str(), 0755);
        stubs = dir + "/bin";
        mkdir(stubs.c_str(), 0755);
        // The log is written by whoever the script runs as.
        mkdir((dir + "/log").c_str(), 0777);
        chmod((dir + "/log").c_str(), 0777);
        log = dir + "/log/calls";
        symlink("/usr/bin/env", (stubs + "/env").c_str());
        // Every package is installed except those named in the file missing.
        writescript(stubs + "/dpkg-query",
                    "#!/bin/sh\n"
                    "for p in $(cat " + quote(dir + "/missing") + "); do [ \"$p\" = \"$3\" ] && { printf 'unknown ok not-installed'; exit 0; }; done\n"
                    "printf 'install ok installed'\n");
        symlink("/bin/cat", (stubs + "/cat").c_str());
        writescript(stubs + "/apt-get", "#!/bin/sh\necho \"$DEBIAN_FRONTEND apt-get $*\" >> " + quote(log) +
                                            "\n[ ! -e " + quote(dir + "/aptfails") + " ]\n");
        writetext(dir + "/missing", "");
    }
    void stub(const std::string& name, const std::string& body) { writescript(stubs + "/" + name, "#!/bin/sh\n" + body); }
    void withsudo() { stub("sudo", "echo sudo >> " + quote(log) + "\nexec \"$@\"\n"); }
    void asuser(int uid) { stub("id", "echo " + std::to_string(uid) + "\n"); }
    outcome run(const std::string& args, const std::string& prefix = "") {
        return sh(prefix + "env -i PATH=" + quote(stubs) + " /bin/bash " + quote(script) + " " + args);
    }
    std::string calls() const { return readtext(log); }
};

const std::string update = "noninteractive apt-get update -qq\n";
const std::string install = "noninteractive apt-get install -y -qq --no-install-recommends ";

TEST_F(Deps, InstallsOnlyWhatIsMissingOfEachSet) {
    asuser(0);
    writetext(dir + "/missing", "tmux libsdl2-dev nodejs npm\n");
    stub("node", "");
    stub("npm", "");
    const struct {
        std::string args, installed;
    } cases[] = {
        {"", "libsdl2-dev"},                   // tmux is the tests' only
        {"--web", "libsdl2-dev"},              // node is on PATH
        {"--tests", "libsdl2-dev tmux"},       // node and npm are on PATH
    };
    for (const auto& c : cases) {
        unlink(log.c_str());
        outcome o = run(c.args);
        EXPECT_EQ(o.status, 0) << c.args << o.err;
        EXPECT_EQ(calls(), update + install + c.installed + "\n") << c.args;
        EXPECT_NE(o.err.find("installing " + c.installed), std::string::npos) << o.err;
    }
    // Without node and npm on PATH, the tests' set asks for both.
    unlink((stubs + "/node").c_str());
    unlink((stubs + "/npm").c_str());
    unlink(log.c_str());
    EXPECT_EQ(run("--tests").status, 0);
    EXPECT_EQ(calls(), update + install + "libsdl2-dev tmux nodejs npm\n");
    unlink(log.c_str());
    EXPECT_EQ(run("--web").status, 0);
    EXPECT_EQ(calls(), update + install + "libsdl2-dev nodejs\n");
    // Only node: only npm.
    stub("node", "");
    unlink(log.c_str());
    EXPECT_EQ(run("--tests").status, 0);
    EXPECT_EQ(calls(), update + install + "libsdl2-dev tmux npm\n");
}

TEST_F(Deps, NothingMissingRunsNoAptGetAtAll) {
    withsudo();
    asuser(1000);
    for (const char* args : {"", "--web", "--tests"}) {
        outcome o = run(args);
        EXPECT_EQ(o.status, 0) << args;
        EXPECT_EQ(o.err, "") << args;
        EXPECT_EQ(calls(), "") << args;
    }
}

TEST_F(Deps, NotRootGoesThroughSudoOrSaysWhatIsNeeded) {
    writetext(dir + "/missing", "cmake\n");
    asuser(1000);
    withsudo();
    outcome o = run("");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(calls(), "sudo\n" + update + "sudo\n" + install + "cmake\n");

    unlink((stubs + "/sudo").c_str());
    unlink(log.c_str());
    o = run("");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "install-deps.sh: these packages are missing: cmake\n"
                     "install-deps.sh: installing them needs root, and there is no sudo: run this as root\n");
    EXPECT_EQ(calls(), "");
}

TEST_F(Deps, AFailedInstallFailsAndBadArgumentsAreUsageErrors) {
    asuser(0);
    writetext(dir + "/missing", "cmake\n");
    writetext(dir + "/aptfails", "");
    outcome o = run("");
    EXPECT_NE(o.status, 0);
    EXPECT_EQ(calls(), update);  // stopped at the failed update

    outcome bad = run("--test");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "install-deps.sh: unknown argument '--test'\nUsage: install-deps.sh [--web|--tests]\n");
}

// The same with the real user ids: root, and an unprivileged user through
// setpriv (only when the tests run as root).
TEST_F(Deps, RealUserIds) {
    if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
    symlink("/usr/bin/id", (stubs + "/id").c_str());
    writetext(dir + "/missing", "cmake\n");
    withsudo();
    EXPECT_EQ(run("").status, 0);
    EXPECT_EQ(calls(), update + install + "cmake\n");  // root: no sudo

    const std::string nobody = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups ";
    unlink(log.c_str());
    outcome o = run("", nobody);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(calls(), "sudo\n" + update + "sudo\n" + install + "cmake\n");
    unlink((stubs + "/sudo").c_str());
    unlink(log.c_str());
    o = run("", nobody);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("there is no sudo"), std::string::npos) << o.err;
    EXPECT_EQ(calls(), "");
}

}  // namespace
