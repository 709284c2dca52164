// Random-access and binary files: FIELD, the field assignment, GET and PUT.
#include <gtest/gtest.h>

#include "files/files.h"
#include "program.h"
#include "values/values.h"

using namespace filetest;

namespace {

// Builds small byte-code programs in memory, runs them, and compares the random-access and binary
// files they leave on disk, byte for byte, with expected contents. The helper calls on a program
// just append instructions, so nothing touches a file and no runtime error can occur until run
// executes the whole sequence. Input files therefore have to be written before run, and results
// are read back after it. Numeric results come out through the shared runtime variables in values,
// where a trapped error leaves its number in single variable 0, so tests that check for an error
// clear that slot first.
class Records : public ::testing::Test {
protected:
    // The test framework constructs a new fixture object for each test, so scratchdir is called
    // once per test. Cases looped over inside one test share this directory and see each other's
    // files.
    std::string dir = scratchdir();
    std::string path(const std::string& name) const { return dir + "/" + name; }

    // OPEN name AS #1 LEN = 30; FIELD #1, 10 AS A$ (svar 1), 20 AS B$ (svar 2).
    void openfields(program& p, const std::string& name, int access = 0) {
        // The widths 10 and 20 fill the 30-byte record exactly, so A$ covers bytes 0 to 9 and B$
        // bytes 10 to 29. The file statement must come before the first clause, since it selects
        // the number the clauses apply to.
        p.open(path(name), 1, moderandom, 30, access);
        p.file(1);
        p.field(isa::opfield, 10, svar(1));
        p.field(isa::opfieldnext, 20, svar(2));
    }
};

// Gives the 30 bytes that openfields' layout puts on disk, with blanks filling each field:
// record("1", "") is "1" and 29 blanks. The first text may have at most 10 characters and the
// second at most 20. A longer one would wrap the unsigned subtraction and make the string
// constructor throw.
std::string record(const std::string& a, const std::string& b) {
    return a + std::string(10 - a.size(), ' ') + b + std::string(20 - b.size(), ' ');
}

// Follows values through the record buffer: assignment pads or cuts them to the field width, and
// PUT writes the buffer at (record - 1) * 30.
TEST_F(Records, FieldAssignmentAndPutByRecord) {
    program p;
    openfields(p, "r.dat");
    p.lset(p.lit("AB"), svar(1));
    // 34 characters go into a 20-byte field, so the tail is cut and "a value that is long"
    // remains.
    p.lset(p.lit("a value that is longer than twenty"), svar(2));
    p.putrec(isa::opputrecord, 1, p.num(1));
    // A$ alone is assigned again. B$ keeps its text from before the first PUT, which is why record
    // 3 repeats it below.
    p.lset(p.lit("third"), svar(1));
    p.putrec(isa::opputrecord, 1, p.num(3));  // record 3 starts at byte 60
    p.open(path("vars.txt"), 2, modeoutput);
    p.item(2, isa::opfprintsemi, svar(1));  // the variable holds the padded value
    p.item(2, isa::opfprint, p.lit("|"));
    p.close(0);
    ASSERT_EQ(p.run().exitcode, 0);
    std::string file = readall(path("r.dat"));
    // Record 3 ends at byte 3 * 30 = 90, although record 2 was never written.
    ASSERT_EQ(file.size(), 90u);
    EXPECT_EQ(file.substr(0, 30), record("AB", "a value that is long"));
    // The skipped record reads back as zero bytes, not as blanks.
    EXPECT_EQ(file.substr(30, 30), std::string(30, '\0'));
    EXPECT_EQ(file.substr(60, 30), record("third", "a value that is long"));
    EXPECT_EQ(readall(path("vars.txt")), "third     |\r\n\x1A");
}

// Checks that GET refills both field variables without any assignment, and that the position moves
// on by one record after each read.
TEST_F(Records, GetByRecordFillsTheFieldVariables) {
    writeall(path("r.dat"), record("one", "first") + record("two", "second") + record("three", "third"));
    program p;
    openfields(p, "r.dat");
    p.open(path("out.txt"), 2, modeoutput);
    // Record 2 begins at byte 30. After this read the position is byte 60, where the GET without a
    // number below picks up record 3.
    p.getrec(isa::opgetrecord, 1, p.num(2));
    p.item(2, isa::opfprintsemi, svar(1));
    p.item(2, isa::opfprint, svar(2));
    p.getrec(isa::opgetnext, 1);  // the next record
    p.item(2, isa::opfprintsemi, svar(1));
    p.item(2, isa::opfprint, svar(2));
    p.getrec(isa::opgetrecord, 1, p.num(-1));  // a negative number: the current position, past the end
    // The position was already byte 90, the end of the file, so the last GET finds nothing and EOF
    // gives -1, the BASIC true value. Both lines of out.txt were printed before that read and are
    // not affected by it.
    p.let(fn(isa::fneof, {p.num(1)}), ivar(1));
    p.close(0);
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(readall(path("out.txt")), record("two", "second") + "\r\n" + record("three", "third") + "\r\n\x1A");
    EXPECT_EQ(values.runtimeintvars[1], -1);
}

// The file holds four whole records and 4 loose bytes, 4 * 30 + 4 = 124. Reading record 5 at byte
// 120 gets 4 of 30 bytes, and PUT and FIELD are then refused until a GET reads a whole record.
TEST_F(Records, ShortReadSetsEofAndBlocksPutUntilAWholeRecord) {
    writeall(path("r.dat"), record("1", "") + record("2", "") + record("3", "") + record("4", "") + "tail");
    program p;
    // With trapping on, a failing statement stores its error number in single variable 0 and the
    // program carries on, which lets one run collect two errors.
    p.trap();
    openfields(p, "r.dat");
    p.getrec(isa::opgetrecord, 1, p.num(5));
    p.let(fn(isa::fneof, {p.num(1)}), ivar(1));
    p.putrec(isa::opputrecord, 1, p.num(1));  // 1001
    // Saves the error number of the PUT, then clears variable 0, so that the error of the FIELD
    // statement is seen on its own.
    p.let(fvar(0), fvar(2));
    p.let(p.num(0), fvar(0));
    p.file(1);
    p.field(isa::opfield, 5, svar(3));  // FIELD too: 1001
    p.let(fvar(0), fvar(3));
    p.let(p.num(0), fvar(0));
    // A complete read ends the blocked state: EOF turns 0 again and the PUT below succeeds. It
    // also leaves the position at byte 60.
    p.getrec(isa::opgetrecord, 1, p.num(2));
    p.let(fn(isa::fneof, {p.num(1)}), ivar(2));
    p.lset(p.lit("Z"), svar(1));
    p.putrec(isa::opputnext, 1);  // at the current position: record 3
    p.close(1);
    values.runtimedvars[0] = 0;
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(values.runtimeintvars[1], -1);
    EXPECT_EQ(values.runtimedvars[2], 1001.0f);
    EXPECT_EQ(values.runtimedvars[3], 1001.0f);
    EXPECT_EQ(values.runtimedvars[0], 0.0f);
    EXPECT_EQ(values.runtimeintvars[2], 0);
    std::string file = readall(path("r.dat"));
    // The size is unchanged and the loose bytes are intact, so neither the refused PUT nor the
    // later one reached past record 3.
    ASSERT_EQ(file.size(), 124u);
    EXPECT_EQ(file.substr(60, 30), record("Z", ""));
    EXPECT_EQ(file.substr(120), "tail");
}

// Each case appends the statements that should raise one error. The lambdas capture nothing, as
// they must to convert to plain function pointers, so the directory is handed in as an argument.
TEST_F(Records, FieldErrors) {
    struct Case {
        const char* what;
        int error;
        void (*build)(program&, const std::string&);
    } cases[] = {
        {"third clause past the record", 1019,
         [](program& p, const std::string& d) {
             p.open(d + "/r.dat", 1, moderandom, 30);
             p.file(1);
             p.field(isa::opfield, 10, svar(1));
             p.field(isa::opfieldnext, 20, svar(2));
             // 10 + 20 + 1 = 31 bytes, one more than the record length of 30.
             p.field(isa::opfieldnext, 1, svar(3));
         }},
        {"negative width", 1019,
         [](program& p, const std::string& d) {
             p.open(d + "/r.dat", 1, moderandom, 30);
             p.file(1);
             p.field(isa::opfield, -1, svar(1));
         }},
        {"numeric target", 1018,
         [](program& p, const std::string& d) {
             p.open(d + "/r.dat", 1, moderandom, 30);
             p.file(1);
             p.field(isa::opfield, 10, ivar(1));
         }},
        {"binary file", 1010,
         [](program& p, const std::string& d) {
             p.open(d + "/r.dat", 1, modebinary);
             p.file(1);
             p.field(isa::opfield, 10, svar(1));
         }},
        {"not open", 1002, [](program& p, const std::string&) {
             p.file(3);
             p.field(isa::opfield, 10, svar(1));
         }},
        {"negative record length", 1017,
         [](program& p, const std::string& d) { p.open(d + "/r.dat", 1, moderandom, -5); }},
        {"GET record 0", 1020,
         [](program& p, const std::string& d) {
             p.open(d + "/r.dat", 1, moderandom, 30);
             // Records count from 1. Zero is an error, unlike a negative number, which stands for
             // the current position.
             p.getrec(isa::opgetrecord, 1, p.num(0));
         }},
        {"PUT position 0", 1020,
         [](program& p, const std::string& d) {
             p.open(d + "/r.dat", 1, modebinary);
             // Byte positions in a binary file count from 1 as well, so 0 is refused with the same
             // number.
             p.putrec(isa::opputrecordtext, 1, p.num(0), p.lit("x"));
         }},
        {"GET not open", 1002, [](program& p, const std::string&) { p.getrec(isa::opgetnext, 7); }},
        {"PUT on a sequential file", 1010,
         [](program& p, const std::string& d) {
             p.open(d + "/o.txt", 1, modeoutput);
             p.putrec(isa::opputnext, 1);
         }},
        {"GET on an input file", 1010,
         [](program& p, const std::string& d) {
             // Opened in binary mode and closed first, so that the open for input has a file to
             // find and the GET is what fails.
             p.open(d + "/r.dat", 1, modebinary);
             p.close(1);
             p.open(d + "/r.dat", 1, modeinput);
             p.getrec(isa::opgetnext, 1);
         }},
    };
    for (const Case& c : cases) {
        program p;
        p.trap();
        c.build(p, dir);
        p.close(0);
        // Cleared for each case, so a case that raises nothing compares 0 with its expected number
        // and fails instead of passing on the previous case's error.
        values.runtimedvars[0] = 0;
        EXPECT_EQ(p.run().exitcode, 0) << c.what;
        EXPECT_EQ(values.runtimedvars[0], float(c.error)) << c.what;
    }
}

TEST_F(Records, ManyFieldStatementsOnOneFile) {
    // The same FIELD statement run 200 times keeps working; 130 different
    // one-byte fields overflow the 128-entry table with 1019.
    program p;
    p.trap();
    p.open(path("r.dat"), 1, moderandom, 200);
    // 200 rounds of two clauses make 400, far more than 128, so this passes only if a repeated
    // clause does not take a new table entry.
    for (int k = 0; k < 200; k++) {
        p.file(1);
        p.field(isa::opfield, 4, svar(1));
        p.field(isa::opfieldnext, 6, svar(2));
    }
    p.lset(p.lit("abcd"), svar(1));
    p.lset(p.lit("efghij"), svar(2));
    p.putrec(isa::opputrecord, 1, p.num(1));
    p.close(1);
    values.runtimedvars[0] = 0;
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(values.runtimedvars[0], 0.0f);
    // Bytes 0 to 3 come from the first field and 4 to 9 from the second. The other 190 bytes of
    // the record belong to no field and are not compared.
    EXPECT_EQ(readall(path("r.dat")).substr(0, 10), "abcdefghij");

    program q;
    q.trap();
    q.open(path("s.dat"), 1, moderandom, 200);
    q.file(1);
    // 130 clauses of one byte need 130 of the record's 200 bytes, so the 1019 comes from the
    // number of entries and not from the record length. The remainder keeps variable numbers
    // within 0 to 39. A variable used again gets another offset, so it still counts as a different
    // field.
    for (int k = 0; k < 130; k++) q.field(k == 0 ? 3 : 4, 1, svar(k % 40));
    q.close(1);
    values.runtimedvars[0] = 0;
    ASSERT_EQ(q.run().exitcode, 0);
    EXPECT_EQ(values.runtimedvars[0], 1019.0f);
}

// Fields can be bound to array elements, and clause order, not subscript order, decides their
// place: element 2 gets bytes 0 to 4 and element 0 bytes 5 to 9.
TEST_F(Records, FieldsOnStringArrayElements) {
    writeall(path("r.dat"), "helloworld");
    program p;
    p.dim(5, 0, {3});
    p.open(path("r.dat"), 1, moderandom, 10);
    p.file(1);
    p.field(isa::opfield, 5, elem(isa::kstringelem, 0, {p.num(2)}));
    p.field(isa::opfieldnext, 5, elem(isa::kstringelem, 0, {p.num(0)}));
    p.getrec(isa::opgetrecord, 1, p.num(1));
    p.open(path("out.txt"), 2, modeoutput);
    p.item(2, isa::opfprintsemi, elem(isa::kstringelem, 0, {p.num(2)}));
    p.item(2, isa::opfprint, elem(isa::kstringelem, 0, {p.num(0)}));
    // Changes the second half of the record: "HI" is padded to 5 bytes, while "hello" from the GET
    // stays in the buffer and is written back.
    p.lset(p.lit("HI"), elem(isa::kstringelem, 0, {p.num(0)}));
    p.putrec(isa::opputrecord, 1, p.num(1));
    p.close(0);
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(readall(path("out.txt")), "helloworld\r\n\x1A");
    EXPECT_EQ(readall(path("r.dat")), "helloHI   ");
}

// In a binary file the number in GET and PUT is a byte position. After the PUT the file reads
// 0123XYZ789, and the reads below work on that content.
TEST_F(Records, BinaryGetAndPut) {
    writeall(path("b.bin"), "0123456789");
    program p;
    p.open(path("b.bin"), 1, modebinary);
    p.putrec(isa::opputrecordtext, 1, p.num(5), p.lit("XYZ"));     // bytes 4 to 6
    // GET reads as many bytes as the target string holds, so this value sets the length to 4. The
    // first read gives "123X" and the second "YZ78".
    p.let(p.lit("abcd"), svar(1));
    p.getrec(isa::opgetrecordvar, 1, p.num(2), svar(1));          // 4 bytes from byte 1
    p.getrec(isa::opgetrecordvar, 1, p.num(-1), svar(1));         // the next 4 bytes
    p.let(p.lit("abcdef"), svar(2));
    p.getrec(isa::opgetrecordvar, 1, p.num(9), svar(2));          // a short read
    // The read at position 9 asked for 6 bytes and got "89". The variable shrinks to those 2
    // characters, EOF is set and LOC stands at 10, the file size.
    p.let(fn(isa::fneof, {p.num(1)}), ivar(1));
    p.let(fn(isa::fnloc, {p.num(1)}), ivar(2));
    p.open(path("out.txt"), 2, modeoutput);
    p.item(2, isa::opfprintsemi, svar(1));
    p.item(2, isa::opfprintsemi, p.lit("|"));
    p.item(2, isa::opfprint, svar(2));
    p.close(0);
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(readall(path("b.bin")), "0123XYZ789");
    EXPECT_EQ(readall(path("out.txt")), "YZ78|89\r\n\x1A");
    EXPECT_EQ(values.runtimeintvars[1], -1);
    EXPECT_EQ(values.runtimeintvars[2], 10);
}

// With no GET or PUT before it, a PUT without a number writes the first record. B$ was never
// assigned and still goes out as 20 blanks.
TEST_F(Records, RandomFileIsCreatedWhenMissing) {
    program p;
    openfields(p, "new.dat");
    p.lset(p.lit("x"), svar(1));
    p.putrec(isa::opputnext, 1);
    p.close(1);
    ASSERT_EQ(p.run().exitcode, 0);
    EXPECT_EQ(readall(path("new.dat")), record("x", ""));
}

}  // namespace
