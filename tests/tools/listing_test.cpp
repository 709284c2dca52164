// kvasm and kvdis through their in-process API: exact encodings of listings,
// assembler errors with their line numbers, and the round trip
// kvasm(kvdis(file)) == file over well-formed and malformed images.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "image/image.h"
#include "isa/isa.h"
#include "listing/kvasm.h"
#include "listing/kvdis.h"
#include "listing/tables.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Assembles a listing that the caller expects to be valid. EXPECT_TRUE is used because the ASSERT
// macros need a void function, so after a failure the test goes on with whatever image was built.
// When labels is given, it receives the code offsets of the labels by name.
wkvimage::Image assembled(const std::string& listing, std::map<std::string, uint16_t>* labels = nullptr) {
    wkvimage::Image im;
    std::string err;
    EXPECT_TRUE(wkvasm::assembleimage(listing, im, err, labels)) << err << "\n" << listing;
    return im;
}

// As in assembled, a failed serialize is reported here and the caller still gets the vector as it
// stands.
Bytes filebytes(const wkvimage::Image& im) {
    Bytes out;
    EXPECT_TRUE(wkvimage::serialize(im, out));
    return out;
}

// Disassembles, reassembles and compares; returns the listing.
std::string roundtrip(const Bytes& file) {
    // The one-argument disassemble gives a listing even for a file that the three-argument form
    // rejects; CutShortImagesAndShortFiles depends on that.
    std::string listing = wkvdis::disassemble(file);
    Bytes again;
    std::string err;
    EXPECT_TRUE(wkvasm::assemble(listing, again, err)) << err << "\n" << listing;
    // Bytes are compared rather than fields, so padding, high halves and trailing bytes have to
    // survive the trip too.
    EXPECT_EQ(again, file) << listing;
    return listing;
}

// An argument with an empty expression block: lead byte 0, end marker.
Bytes arg(std::initializer_list<uint8_t> ref) {
    // For example, arg({kintconst, 0, 0}) gives five bytes: the lead byte 0, kexprend, and the
    // three-byte reference to integer constant 0.
    Bytes b = {0, isa::kexprend};
    b.insert(b.end(), ref);
    return b;
}

// Joins the parts in order, so an expected encoding can be written opcode by opcode and argument
// by argument.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(Kvasm, ExpressionInstructionEncoding) {
    wkvimage::Image im = assembled(
        "PRINT { + float t3 ivar 1, int 7 | * int t4 iarr 2 (itemp 3, int 7), lit \"x\" } ftemp 3\n");
    using namespace isa;
    // After the opcode and the lead byte, each instruction is an operator, a mode, a temporary
    // slot and two operands. An operand is a kind byte and a two-byte number, high byte first. An
    // array element adds a subscript count and then the subscripts themselves, so iarr 2 with two
    // subscripts starts kintelem, 0, 2, 2. kexprend closes the block, and the reference holding
    // the result follows it.
    Bytes want = {opprint, 0,
                  binadd, floatmode, 3, kintvar, 0, 1, kintconst, 0, 0,
                  binmul, intmode, 4, kintelem, 0, 2, 2, kinttemp, 0, 3, kintconst, 0, 0, kliteral, 0, 0,
                  kexprend, kfloattemp, 0, 3};
    EXPECT_EQ(im.code, want);
    ASSERT_EQ(im.intconsts.size(), 1u);  // the constant 7 is pooled once
    EXPECT_EQ(im.intconsts[0], "         7");
    EXPECT_EQ(im.literaltext, "x");
    EXPECT_EQ(im.nint.value, 1);  // highest integer variable used
}

TEST(Kvasm, ForWithExitLabel) {
    std::map<std::string, uint16_t> labels;
    wkvimage::Image im = assembled(
        "    FOR int 1, int 10, {lead 9} int 1, ivar 0, done high 0x0102\n"
        "    NEXT\n"
        "done:\n"
        "    END\n",
        &labels);
    using namespace isa;
    // Constants are pooled, so both int 1 operands refer to entry 0 and int 10 to entry 1. The
    // {lead 9} block replaces the usual lead byte 0. The exit address takes four bytes: the high
    // half 0x0102 as given, then the label's offset.
    Bytes want = cat({{opfor}, arg({kintconst, 0, 0}), arg({kintconst, 0, 1}), {9, kexprend, kintconst, 0, 0},
                      {kintvar, 0, 0}, {0x01, 0x02, 0, 24}, {opnext, opend}});
    EXPECT_EQ(im.code, want);
    // FOR takes 1 + 5 + 5 + 5 + 3 + 4 = 23 bytes, so NEXT is at offset 23 and END, which the label
    // stands before, at 24.
    EXPECT_EQ(labels.at("done"), 24);
}

TEST(Kvasm, DataChainLinksAndStart) {
    wkvimage::Image im = assembled(
        "    DATA \"1, 2.5\"\n"
        "    PRINT\n"
        "    DATA \"\\\"A,B\\\", XYZ\"\n"
        "    DATA \"last\" link 3\n");
    using isa::opdata;
    // A link holds the offset of the next DATA opcode. The first statement takes 1 + 7 + 4 = 12
    // bytes and PRINT one more, which gives 13; the second takes 1 + 11 + 4 = 16, which gives 29.
    // The explicit link 3 is written as it stands, although no DATA begins there.
    Bytes want = cat({{opdata}, {'1', ',', ' ', '2', '.', '5', 0}, {0, 0, 0, 13},
                      {isa::opprintnewline},
                      {opdata}, {'"', 'A', ',', 'B', '"', ',', ' ', 'X', 'Y', 'Z', 0}, {0, 0, 0, 29},
                      {opdata}, {'l', 'a', 's', 't', 0}, {0, 0, 0, 3}});
    EXPECT_EQ(im.code, want);
    // Unlike the links, datastart names the byte after the opcode, where the text begins.
    EXPECT_EQ(im.datastart.value, 1);  // the first item of the first DATA
}

TEST(Kvasm, HeaderFieldsAndExactFieldText) {
    wkvimage::Image im = assembled(
        "charxsize 8\ncharysize 16\nleftcol 2 high 0xABCD\ntitle \"T\\0x\"\n"
        "nint 7\nintconst \"  5\\0\"\nintconst -3\nlongconst 100000\nsingleconst 2.5\n"
        "litdir 0 99 pad 1 2\ndatastart 0\n");
    EXPECT_EQ(im.charxsize, 8);
    EXPECT_EQ(im.charysize, 16);
    EXPECT_EQ(im.leftcol.high, 0xABCD);
    EXPECT_EQ(im.leftcol.value, 2);
    EXPECT_EQ(im.title[0], 'T');
    EXPECT_EQ(im.title[1], 0);
    EXPECT_EQ(im.title[2], 'x');
    EXPECT_EQ(im.nint.value, 7);
    // The length is passed because the constructor would otherwise stop at the zero byte. Quoted
    // field text keeps its position and is filled up with spaces on the right, while the unquoted
    // -3 below is moved to the right end of its field.
    EXPECT_EQ(im.intconsts[0], std::string("  5\0      ", 10));
    EXPECT_EQ(im.intconsts[1], "        -3");
    EXPECT_EQ(im.longconsts[0], "         100000");
    EXPECT_EQ(im.singleconsts[0], "2.5          ");
    // Each pad byte stands in front of a two-byte number: 1, then 0, then 2, then 99. The literal
    // text is empty here, so the 99 is taken as given and not checked against it.
    EXPECT_EQ(im.literaldir, (Bytes{1, 0, 0, 2, 0, 99}));
}

TEST(Kvasm, OverloadedMnemonicsPickTheOpcodeByArgumentCount) {
    // The last row is written in small letters to show that mnemonics are matched without regard
    // to case.
    const std::pair<const char*, uint8_t> cases[] = {
        {"PRINT", isa::opprintnewline},
        {"PRINT int 1", isa::opprint},
        {"COLOR int 1", isa::opcolor},
        {"COLOR int 1, int 1", isa::opcolorback},
        {"GET int 1", isa::opgetnext},
        {"GET int 1, int 1", isa::opgetrecord},
        {"GET int 1, int 1, svar 0", isa::opgetrecordvar},
        {"PUT int 1", isa::opputnext},
        {"PUT int 1, int 1", isa::opputrecord},
        {"put int 1, int 1, svar 0", isa::opputrecordtext},
    };
    for (const auto& [listing, opcode] : cases) {
        wkvimage::Image im = assembled(listing);
        // An ASSERT, because indexing an empty code vector on the next line would be undefined
        // behaviour.
        ASSERT_FALSE(im.code.empty()) << listing;
        EXPECT_EQ(im.code[0], opcode) << listing;
    }
}

TEST(Kvasm, FunctionTokensAndNestedTails) {
    wkvimage::Image im = assembled("LET lit \"ab\", fn MID$ (sarr 1 (fn INSTR (lit \"a\", svar 2)), int 1, int 2)\n"
                                   "PRINT fn INKEY$\nPRINT fn 200\nPRINT ref 99 5\n");
    using namespace isa;
    // Function arguments follow the token with no count byte, since the function fixes their
    // number; the array element inside does carry its count of 1. The literals ab and a become
    // entries 0 and 1. Function 200 and reference kind 99 are encoded from their bare numbers.
    Bytes want = cat({{oplet}, arg({kliteral, 0, 0}),
                      arg({kfunction, 0, fnmid, kstringelem, 0, 1, 1, kfunction, 0, fninstr, kliteral, 0, 1,
                           kstringvar, 0, 2, kintconst, 0, 0, kintconst, 0, 1}),
                      {opprint}, arg({kfunction, 0, fninkey}), {opprint}, arg({kfunction, 0, 200}), {opprint},
                      arg({99, 0, 5})});
    EXPECT_EQ(im.code, want);
}

TEST(Kvasm, ErrorsNameTheLine) {
    struct Case {
        const char* listing;
        int line;
        const char* words;
    };
    const Case cases[] = {
        {"PRINT lit \"a\"\nPRINT ivar\n", 2, "expected a number"},
        {"\n\nFROB 1\n", 3, "unknown statement"},
        {"GOTO nowhere\n", 1, "nowhere is not defined"},
        {"a:\na:\n", 2, "defined twice"},
        {"PRINT fn LEFT$ (lit \"a\")\n", 1, "takes 2 arguments"},
        {"COLOR int 1, int 2, int 3\n", 1, "takes 1 or 2 arguments"},
        {"PRINT { + int t0 ivar 0 } itemp 0\n", 1, "expected ','"},
        {"PRINT { + int t0 ivar 0, int 1\n\n", 3, "expected an operator"},
        {"title \"0123456789012345678901234567890\"\n", 1, "longer than 30"},
        {"intconst 12345678901\n", 1, "does not fit"},
        {"nint 1\nnint 2\n", 2, "given twice"},
        {"PRINT lit \"abc\n", 1, "not closed"},
        {"LET int 1, ivar 0 int 2\n", 1, "unexpected"},
        {"PRINT { op 254 int t0 ivar 0, ivar 0 } itemp 0\n", 1, "op 254"},
        {"DATA \"a\\0b\"\n", 1, "zero byte"},
        {"rawimage 1 2\nEND\n", 1, "rawimage cannot be combined"},
        {"PRINT ivar 70000\n", 1, "out of range"},
    };
    for (const Case& c : cases) {
        Bytes file;
        std::string err;
        EXPECT_FALSE(wkvasm::assemble(c.listing, file, err)) << c.listing;
        // rfind with start position 0 can match at the very beginning or not at all, so this tests
        // that the message starts with the line number.
        EXPECT_EQ(err.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << c.listing << " -> " << err;
        EXPECT_NE(err.find(c.words), std::string::npos) << c.listing << " -> " << err;
    }
}

TEST(Kvasm, LauncherInFront) {
    Bytes launcher = {'M', 'Z', 1, 2, 3};
    Bytes file;
    std::string err;
    ASSERT_TRUE(wkvasm::assemble("END\n", file, err, &launcher)) << err;
    EXPECT_TRUE(std::equal(launcher.begin(), launcher.end(), file.begin()));
    // A launcher shorter than launcherlength is filled up with zero bytes, so the image behind it
    // begins at the same offset whatever the launcher's size.
    EXPECT_EQ(file[wkvimage::launcherlength - 1], 0);
    std::string listing = wkvdis::disassemble(file);
    EXPECT_NE(listing.find("--launcher"), std::string::npos);  // the listing says the launcher is not reproduced
    Bytes again;
    // The listing does not hold the launcher's bytes, so the same launcher has to be handed in
    // again to get an equal file.
    ASSERT_TRUE(wkvasm::assemble(listing, again, err, &launcher)) << err;
    EXPECT_EQ(again, file);
    // One byte over the limit, filled with ones so that the excess is not just padding.
    Bytes toolong(wkvimage::launcherlength + 1, 1);
    EXPECT_FALSE(wkvasm::assemble("END\n", file, err, &toolong));
    EXPECT_NE(err.find("longer than 19995"), std::string::npos);
}

// Every opcode of the table, each with simple operands, decodes back to its
// statement (no raw bytes) and round-trips.
TEST(Kvdis, EveryOpcodeRoundTrips) {
    // A single label at offset 0 gives the address operands of all statements a defined target.
    std::string listing = "top:\n";
    for (const wkvlisting::Opcode& op : wkvlisting::opcodes()) {
        std::string s = std::string("    ") + op.name;
        std::string layout = op.layout;
        // Each letter of the layout stands for one operand, and the switch supplies text that the
        // assembler accepts for it. A letter added to the table needs a case here; without one,
        // the statement gets an empty operand.
        for (std::size_t i = 0; i < layout.size(); ++i) {
            s += i ? ", " : " ";
            switch (layout[i]) {
                case 'E': s += "{ + float t1 ivar 1, single 1.5 } ftemp 1"; break;
                case 'R': s += "farr 1 (ivar 2)"; break;
                case 'A': s += "top"; break;
                // The byte operand is its own position in the layout, so operands that changed
                // places would not go unnoticed.
                case 'B': s += std::to_string(i); break;
                case 'M': s += "sarr 4 (int 2, int 3)"; break;
                case 'T': s += "\"1, \\\"x\\\"\""; break;
            }
        }
        listing += s + "\n";
    }
    Bytes file = filebytes(assembled(listing));
    std::string back = roundtrip(file);
    // Undecoded code is listed as an indented bytes statement. The round trip alone would still
    // pass with those, so their absence is checked separately.
    EXPECT_EQ(back.find("    bytes"), std::string::npos) << back;
    for (const wkvlisting::Opcode& op : wkvlisting::opcodes())
        EXPECT_NE(back.find(std::string("    ") + op.name), std::string::npos) << op.name;
}

// A small image with one integer constant and one literal, both entry 0, and no code. References
// to entry 0 of those tables therefore resolve, and higher numbers point past them unless a test
// adds entries.
wkvimage::Image base() {
    wkvimage::Image im;
    im.settitle("Corpus");
    im.addint(5);
    im.addliteral("hello");
    return im;
}

// Malformed and unusual images that follow the file layout all round-trip.
TEST(Kvdis, MalformedCorpusRoundTrips) {
    std::vector<wkvimage::Image> corpus;
    // Each change starts from a fresh base image, so the damage of one case does not carry over
    // into the next.
    auto add = [&](auto change) {
        wkvimage::Image im = base();
        change(im);
        corpus.push_back(im);
    };
    add([](wkvimage::Image& im) { im.code = {0xC8, 0, 0xFE, 31, 0, 0, 0}; });
    add([](wkvimage::Image& im) { im.code = {0xC8, 0, 0xFE, 31, 0}; });               // reference cut off
    add([](wkvimage::Image& im) { im.code = {0xC8, 0, 43, 1, 0, 6, 0}; });            // block cut off
    add([](wkvimage::Image& im) { im.code = {0xC8, 0, 0xFE, 7, 0, 0, 200, 6, 0}; });  // subscripts run off
    add([](wkvimage::Image& im) { im.code = {0xC8, 0, 0xFE, 253, 0, 104, 31, 0, 0}; });  // args run off
    add([](wkvimage::Image& im) { im.code = {0x01, 0x09, 0x23, 0xFF, 0xD3, 0x01, 0}; });  // unknown opcodes
    add([](wkvimage::Image& im) { im.code = {0xDF, 'a', 'b'}; });                     // DATA without end
    add([](wkvimage::Image& im) { im.code = {0xDF, 'a', 0, 0, 0}; });                 // DATA link cut off
    add([](wkvimage::Image& im) { im.code = {0xC9, 0xAB, 0xCD, 0x00, 0x02, 0xD3, 0xC9, 0, 0, 0x12, 0x34}; });
    add([](wkvimage::Image& im) { im.code = {0xDF, 'x', 0, 0, 0, 0, 0, 0xDF, 0, 0, 7, 0, 1}; });  // odd links
    // The DATA opcode is at offset 6, so the value 7 is the usual place just behind it. The high
    // half 3 is the odd part and has to be kept.
    add([](wkvimage::Image& im) { im.code = {0xE0, 0, 0, 0, 6, 0x00, 0xDF, 0, 0, 0, 0, 0}; im.datastart = wkvimage::Record{3, 7}; });
    // The code is empty here, so 999 lies beyond its end.
    add([](wkvimage::Image& im) { im.datastart = wkvimage::Record::of(999); });
    add([](wkvimage::Image& im) {  // literal directory pointing outside the pool, odd pads, partial entry
        // The 15 bytes are two whole six-byte entries and three bytes of another. The first entry
        // names position 0xFFFF, far outside the seven characters of text; the second has pads 7
        // and 9. The code below also refers to entry 9, which does not exist.
        im.literaldir.insert(im.literaldir.end(), {0, 0xFF, 0xFF, 0, 0, 4, 7, 0, 1, 9, 0, 2, 1, 2, 3});
        im.literaltext += "zz";
        im.code = {0xC8, 0, 0xFE, 31, 0, 1, 0xC8, 0, 0xFE, 31, 0, 2, 0xC8, 0, 0xFE, 31, 0, 9};
    });
    add([](wkvimage::Image& im) {  // literal entries out of order, duplicates
        im.literaldir.clear();
        im.literaltext = "abcdef";
        // Four entries of position and length: 3 and 3 (def), 0 and 3 (abc), 3 and 3 again, and 1
        // with length 0. The listing has to keep their order and the duplicate, since the code
        // refers to entries by number.
        im.literaldir = {0, 0, 3, 0, 0, 3, 0, 0, 0, 0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0, 1, 0, 0, 0};
        im.code = {0xC8, 0, 0xFE, 31, 0, 0, 0xC8, 0, 0xFE, 31, 0, 1, 0xC8, 0, 0xFE, 31, 0, 2, 0xC8, 0, 0xFE, 31, 0, 3};
    });
    add([](wkvimage::Image& im) {  // header records with uninterpreted bytes, title bytes after its end
        im.charxsize = 0xFFFF;
        im.leftcol = {0x1234, 7};
        im.nstring = {1, 0};
        im.reserved = {0xFFFF, 0xFFFF};
        // The title becomes three 0xFF bytes, a zero and more 0xFF bytes. A listing that stopped
        // at the zero would lose the rest.
        im.title.fill(0xFF);
        im.title[3] = 0;
        im.intcounthigh = 1;
        im.longcounthigh = 2;
        im.singlecounthigh = 3;
        im.literaltexthigh = 4;
        im.literaldirhigh = 5;
        im.codelengthhigh = 6;
        im.trailing = {1, 2, 3};
    });
    add([](wkvimage::Image& im) {  // constant fields with their exact characters
        // Three of these fields hold the value 5 in different spellings, and the single table
        // below has the same text in entries 1 and 5. Rebuilding a reference from the value alone
        // could therefore pick the wrong entry.
        im.intconsts = {std::string("  12\0\0\0\0\0\0", 10), "5         ", "        05", "         5", "        -0"};
        im.longconsts = {std::string(15, ' '), "+7             ", "         100000"};
        im.singleconsts = {"  2.5        ", "2.5          ", "1e5          ", "abc          ", std::string("3\0           ", 13), "2.5          "};
        im.code = {0xC8, 0, 0xFE, 8, 0, 3, 0xC8, 0, 0xFE, 8, 0, 1, 0xC8, 0, 0xFE, 1, 0, 5, 0xC8, 0, 0xFE, 1, 0, 1,
                   0xC8, 0, 0xFE, 12, 0, 2, 0xC8, 0, 0xFE, 8, 0, 99};
    });
    add([](wkvimage::Image& im) {  // instructions with unknown operators and modes, lead bytes
        im.code = {0x3D, 7, 0, 9, 200, 34, 0, 0, 34, 0, 0, 0xFE, 34, 0, 0, 0xFE, 0xFE, 6, 0, 0};
    });
    add([](wkvimage::Image& im) {  // DIM of an unknown kind, empty subscript lists
        im.code = {0xCF, 9, 0, 1, 1, 0, 0xFE, 8, 0, 0, 0xC8, 0, 0xFE, 7, 0, 1, 0};
    });
    add([](wkvimage::Image& im) {  // references nested deeper than the decoder follows
        im.code = {0xC8, 0, 0xFE};
        // Each group of four bytes is an element reference with one subscript, and that subscript
        // is the next group. The nesting is thus 100 deep before the plain reference that ends it.
        for (int i = 0; i < 100; ++i) im.code.insert(im.code.end(), {7, 0, 0, 1});
        im.code.insert(im.code.end(), {6, 0, 0});
    });
    add([](wkvimage::Image& im) { im.code.assign(300, 0xF0); im.code.push_back(0xCA); });
    for (const wkvimage::Image& im : corpus) roundtrip(filebytes(im));
}

// Compiled program files kept in tests/data/tools (images not written by
// kvasm) round-trip as well.
TEST(Kvdis, DataFilesRoundTrip) {
    std::filesystem::path dir = std::filesystem::path(WKV_TEST_DATA_DIR) / "tools";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        Bytes file;
        ASSERT_TRUE(wkvimage::readfile(entry.path().string(), file)) << entry.path();
        // The messages in roundtrip show the listing but not its source, so the path is added to
        // whatever fails below.
        SCOPED_TRACE(entry.path().string());
        roundtrip(file);
        ++count;
    }
    // Without a lower bound the test would pass on an empty directory, having compared nothing.
    EXPECT_GE(count, 2);
}

TEST(Kvdis, ShowsRawBytesAndGoesOn) {
    wkvimage::Image im = base();
    // The byte 0x01 starts no known statement, and the last statement lacks the two number bytes
    // of its reference. Both have to be listed as raw bytes, with the 0xD3 between them still
    // decoded.
    im.code = {0x01, 0xD3, 0xC8, 0, 0xFE, 31};
    std::string listing = roundtrip(filebytes(im));
    EXPECT_NE(listing.find("bytes 0x01"), std::string::npos) << listing;
    EXPECT_NE(listing.find("    PRINT "), std::string::npos) << listing;
    EXPECT_NE(listing.find("bytes 0xc8 0x00 0xfe 0x1f"), std::string::npos) << listing;
}

TEST(Kvdis, CutShortImagesAndShortFiles) {
    Bytes file = filebytes(base());
    // The three cuts lose the last byte, stop 50 bytes into the 90-byte header, and leave no
    // header at all.
    for (std::size_t keep : {file.size() - 1, wkvimage::launcherlength + 50, wkvimage::launcherlength}) {
        Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(keep));
        std::string listing, err;
        EXPECT_FALSE(wkvdis::disassemble(cut, listing, err));
        EXPECT_NE(err.find("ends early"), std::string::npos) << err;
        // The error above does not stop the one-argument form, whose listing still has to rebuild
        // the shortened file exactly.
        roundtrip(cut);
    }
    Bytes tiny(100, 0);
    std::string listing, err;
    EXPECT_FALSE(wkvdis::disassemble(tiny, listing, err));
    EXPECT_NE(err.find("shorter than the launcher"), std::string::npos);
}

TEST(Kvdis, ListingNamesTheParts) {
    wkvimage::Image im = assembled("title \"Hi\"\nloop:\n    PRINT lit \"hello\"\n    GOTO loop\n");
    std::string listing = roundtrip(filebytes(im));
    // Disassembling the image directly and going through its file bytes must give the same text.
    EXPECT_EQ(wkvdis::disassemble(im), listing);
    // Label names are not stored in the image, so loop comes back as L0. The PRINT takes six
    // bytes, an opcode, lead byte, end marker and three-byte reference, which puts the GOTO at
    // offset 6.
    for (const char* part : {"title \"Hi\"", "literal \"hello\"", "L0:", "    PRINT lit \"hello\"", "GOTO L0", "; 6"})
        EXPECT_NE(listing.find(part), std::string::npos) << part << "\n" << listing;
}

// Random byte-code and random whole images: kvdis never fails and its
// listing always assembles back to the same file.
TEST(Kvdis, RandomBytesRoundTrip) {
    // The seed is fixed and the C++ standard defines the sequence of mt19937, so a failing round
    // can be repeated. Adding or removing a call of rng changes all later rounds.
    std::mt19937 rng(12345);
    auto byte = [&] { return uint8_t(rng()); };
    const Bytes opcodes = [] {
        Bytes b;
        for (const wkvlisting::Opcode& op : wkvlisting::opcodes()) b.push_back(op.code);
        return b;
    }();
    // Bytes biased towards what statements contain, so that decoding gets far.
    const Bytes common = {0, 0xFE, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 31, 32, 33, 34, 253, 43, 61};
    for (int round = 0; round < 1500; ++round) {
        wkvimage::Image im = base();
        std::size_t n = rng() % 80;
        for (std::size_t i = 0; i < n; ++i) {
            // On average one byte in four is a known opcode, one in four is arbitrary and half
            // come from the common list.
            unsigned pick = rng() % 4;
            im.code.push_back(pick == 0 ? opcodes[rng() % opcodes.size()] : pick == 1 ? byte()
                                                                                       : common[rng() % common.size()]);
        }
        // One stray byte makes the directory 7 bytes long, which is not a whole number of entries.
        if (round % 3 == 0) im.literaldir.push_back(byte());
        // The code has at most 79 bytes while the value goes up to 89, so some starts lie past the
        // end.
        if (round % 5 == 0) im.datastart = wkvimage::Record{uint16_t(rng()), uint16_t(rng() % 90)};
        roundtrip(filebytes(im));
    }
    // Constant fields made of the characters numbers are written with.
    const std::string chars("0123456789 .eE+-x\0", 19);
    // A third of the characters are plain spaces and the others are drawn from chars, whose
    // explicit length of 19 also takes in zero bytes. The width has to match the table: 10 for
    // integers, 15 for longs and 13 for singles.
    auto field = [&](std::size_t width) {
        std::string f;
        for (std::size_t i = 0; i < width; ++i) f += rng() % 3 ? chars[rng() % chars.size()] : ' ';
        return f;
    };
    for (int round = 0; round < 500; ++round) {
        wkvimage::Image im = base();
        for (int k = 0; k < 4; ++k) {
            im.intconsts.push_back(field(10));
            im.longconsts.push_back(field(15));
            im.singleconsts.push_back(field(13));
            im.code.insert(im.code.end(), {0xC8, 0, 0xFE, uint8_t(k % 2 ? 8 : 1), 0, uint8_t(k)});
            im.code.insert(im.code.end(), {0xC8, 0, 0xFE, 12, 0, uint8_t(k)});
        }
        roundtrip(filebytes(im));
    }
    for (int round = 0; round < 300; ++round) {
        // Up to 299 bytes follow the launcher, so some files end inside the 90-byte header.
        // Keeping about two thirds of them zero gives small counts more often than fully random
        // bytes would.
        Bytes file(wkvimage::launcherlength + rng() % 300);
        for (std::size_t i = wkvimage::launcherlength; i < file.size(); ++i) file[i] = rng() % 3 ? 0 : byte();
        roundtrip(file);
    }
}

}  // namespace

namespace {

// Random listings, made of the words the assembler knows and of random
// characters, and damaged copies of a real listing: kvasm either assembles
// them or reports an error with a line number; it never crashes.
TEST(Kvasm, RandomListingsNeverCrash) {
    std::mt19937 rng(777);
    const std::vector<std::string> words = {
        "PRINT", "LET", "FOR", "IF", "DATA", "DIM", "GOTO", "END", "COLOR", "bytes", "title", "intconst",
        "literal", "litdir", "datastart", "rawimage", "int", "int#", "lit", "lit#", "single", "ivar", "iarr",
        "fn", "LEFT$", "MID$", "ref", "link", "high", "lead", "op", "float", "t1", "x:", "x", "{", "}", "(",
        ")", ",", "|", "+", "<=", "AND", "#", "1", "-7", "0x1F", "2.5e3", "99999999999999999999", "\"a\"",
        "\"\\x4\"", "\n", "\n", ";c\n", "\"", "@", "\t"};
    wkvimage::Image sample = base();
    sample.code = {0xC8, 0, 43, 1, 0, 6, 0, 1, 8, 0, 0, 0xFE, 34, 0, 0, 0xDF, 'a', 0, 0, 0, 0, 0};
    // The intact listing that the even rounds damage. It is built once, since each round works on
    // its own copy.
    const std::string good = wkvdis::disassemble(filebytes(sample));
    for (int round = 0; round < 3000; ++round) {
        std::string listing;
        // Odd rounds string together up to 39 words; even rounds make three small cuts or
        // insertions in the good listing.
        if (round % 2) {
            int n = int(rng() % 40);
            // One time in four the space is left out, so that neighbouring words run together into
            // new tokens.
            for (int i = 0; i < n; ++i) listing += words[rng() % words.size()] + (rng() % 4 ? " " : "");
        } else {
            listing = good;
            for (int k = 0; k < 3; ++k) {
                // The listing cannot become empty here, which would make this a division by zero:
                // three rounds remove at most 15 characters.
                std::size_t at = rng() % listing.size();
                if (rng() % 2)
                    listing.erase(at, 1 + rng() % 5);
                else
                    listing.insert(at, 1, char(rng()));
            }
        }
        Bytes file;
        std::string err;
        // Some random listings are valid, so success is accepted without a check; a failure must
        // name a line.
        if (!wkvasm::assemble(listing, file, err)) {
            EXPECT_EQ(err.rfind("line ", 0), 0u) << err;
        }
    }
    std::string deep = "PRINT ";
    // Ten thousand open subscript lists would exhaust the stack of a recursive parser with no
    // depth limit, so the assembler has to refuse them with an error.
    for (int i = 0; i < 10000; ++i) deep += "iarr 0 (";
    Bytes file;
    std::string err;
    EXPECT_FALSE(wkvasm::assemble(deep, file, err));
    EXPECT_NE(err.find("nested too deeply"), std::string::npos) << err;
}

}  // namespace
