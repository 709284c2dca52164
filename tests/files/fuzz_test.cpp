// Random sequences of file statements with odd operands: whatever they do,
// a run ends normally or with an error number, and never leaves its buffers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "files/files.h"
#include "program.h"

using namespace filetest;

namespace {

TEST(FileFuzz, RandomFileStatementsEndCleanly) {
    std::string dir = scratchdir();
    // Relative names land in the scratch directory.
    char old[4096];
    // The working directory belongs to the whole process, so it is saved here and restored at the
    // end for the tests that follow.
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // Holds a comma inside quotes, an empty line, and the DOS end-of-file character 1A with 300
    // more bytes behind it, so that input meets each of these.
    writeall("in.txt", "12, \"ab,c\" 7\r\n\r\nlast line\x1A" + std::string(300, 'x'));
    writeall("r.dat", std::string(100, 'r'));

    // The fixed seed lets a failing round be repeated. Adding or removing a pick changes
    // everything drawn after it.
    std::mt19937 rng(20240611);
    auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    static const long ints[] = {0, 1, 2, 3, -1, 5, 10, 30, 200, 32767, -32768, 32001};
    static const char* singles[] = {"0", "1", "2.5", "-3", "1E30", "-1E30", "0.1", "32001"};
    // The first three must stay plain file names, because OPEN below draws from names[pick(3)] in
    // most cases.
    static const char* names[] = {"in.txt", "r.dat", "out.txt", "sub", "COM1:", "com3 :9600,N,8,1", "", "IN.TXT",
                                  "Q:\\X", "sub\\x.txt", "COM1:12345,Z,9,7,1,1"};
    // An opcode listed twice is drawn twice as often. OPEN and FILE are, so that more of the other
    // statements find a file to work on.
    static const int ops[] = {isa::opfield, isa::opfieldnext, isa::opputrecord, isa::opputrecordtext, isa::opgetrecord, isa::opgetrecordvar, isa::opsetcom, isa::opopen, isa::opopen, isa::opclose, isa::opfprint, isa::opfprintsemi, isa::opfprintcomma, isa::opfile, isa::opfile, isa::opfinput,
                              isa::opflineinput, isa::opgetnext, isa::opputnext, isa::opmkdir, isa::oprmdir, isa::opkill, isa::opfwrite, isa::opfwritecomma, isa::opflet, isa::oplet};

    for (int round = 0; round < 300; round++) {
        program p;
        // Without the trap the first error would end the program, and the statements after it
        // would not run.
        p.trap();
        p.dim(5, 0, {4});
        p.dim(4, 1, {4});
        auto operand = [&](int want) -> filetest::operand {
            // want: 0 number, 1 string, 2 target
            if (pick(25) == 0) {
                // Now and then a reference of an odd kind or number.
                static const int kinds[] = {0, 1, 2, 3, 6, 8, 9, 31, 32, 33, 34, 99};
                // The number may be any 16-bit value, far beyond the variables and constants that
                // exist.
                return ref(kinds[pick(int(std::size(kinds)))], pick(65536));
            }
            // Targets have six choices and values ten. Each target case returns, so the code below
            // the switch sees only numbers and strings.
            int r = pick(want == 2 ? 6 : 10);
            if (want == 2) {
                switch (r) {
                    case 0: return svar(pick(41));
                    case 1: return elem(isa::kstringelem, 0, {p.num(pick(5))});
                    case 2: return elem(isa::ksingleelem, 1, {p.num(pick(5))});
                    case 3: return ivar(pick(41));
                    case 4: return fvar(pick(41));
                    // A literal is no variable to store into, so one target in six is of the wrong
                    // sort on purpose.
                    default: return p.lit("x");
                }
            }
            // For a string, r from 0 to 3 gives a name and 4 to 6 a variable. 7 to 9 fall through,
            // so 7 gives a single where a string is expected. Likewise a wanted number with r = 9
            // becomes a string variable.
            if (want == 1 && r < 7) return r < 4 ? p.lit(names[pick(int(std::size(names)))]) : svar(pick(41));
            if (r < 6) return p.num(ints[pick(int(std::size(ints)))]);
            if (r < 8) return p.sng(singles[pick(int(std::size(singles)))]);
            if (r < 9) return fn(pick(2) ? 18 : 26, {p.num(pick(4))});
            return svar(pick(41));
        };
        int statements = 5 + pick(40);
        for (int s = 0; s < statements; s++) {
            int op = ops[pick(int(std::size(ops)))];
            switch (op) {
                // The file number is 1 to 4 in nine cases of ten, and otherwise -1, 0 or 1. The
                // remainder by 300 keeps the sign, so -32768 becomes -68 and negative values are
                // still tried.
                case isa::opopen:
                    // Mostly files that open, now and then odd numbers and modes.
                    p.open(pick(4) ? p.lit(names[pick(3)]) : operand(1), pick(10) ? 1 + pick(4) : pick(3) - 1,
                           ints[pick(int(std::size(ints)))] % 300, pick(10) ? 1 + pick(5) : pick(10), pick(3));
                    break;
                case isa::opclose: p.close(pick(8) ? 1 + pick(4) : pick(3) - 1); break;
                case isa::opfile: p.file(pick(8) ? 1 + pick(4) : pick(3) - 1); break;
                case isa::opfield:
                case isa::opfieldnext:
                    // The width runs from -2 to 37, so negative and zero widths occur too.
                    p.field(op, pick(40) - 2, operand(2));
                    break;
                case isa::opputrecord: p.putrec(isa::opputrecord, pick(5), operand(0)); break;
                case isa::opgetrecord: p.getrec(isa::opgetrecord, pick(5), operand(0)); break;
                case isa::opputrecordtext: p.putrec(isa::opputrecordtext, pick(5), operand(0), operand(1)); break;
                case isa::opgetrecordvar: p.getrec(isa::opgetrecordvar, pick(5), operand(0), operand(2)); break;
                case isa::opgetnext: case isa::opputnext: p.b(op); p.arg(p.num(pick(5))); break;
                case isa::opsetcom: p.setcom(pick(4), names[pick(int(std::size(names)))]); break;
                case isa::opfinput: case isa::opflineinput: p.input(pick(5), operand(2), op); break;
                // These statements change the real disk, which is one reason for moving to the
                // scratch directory first.
                case isa::opmkdir: case isa::oprmdir: case isa::opkill: p.b(op); p.arg(operand(1)); break;
                case isa::oplet: p.let(operand(pick(2)), operand(2)); break;
                case isa::opflet: p.lset(operand(1), operand(2)); break;
                default:
                    // The print and write statements go to the file chosen last, so a FILE
                    // statement precedes each. Its number may be 0 or name a file that is not
                    // open.
                    p.file(pick(5));
                    p.b(op);
                    p.arg(operand(pick(2)));
                    break;
            }
        }
        RunResult r = p.run();
        // Exit codes from 1 to 499 fail the check. It is not fatal, so the later rounds still run,
        // and the round number tells which program to repeat.
        EXPECT_TRUE(r.exitcode == 0 || r.exitcode >= 500) << "round " << round << " exit " << r.exitcode;
    }
    // Closes whatever the last round left open before the test leaves the directory.
    closeallfiles();
    ASSERT_EQ(chdir(old), 0);
}

}  // namespace
