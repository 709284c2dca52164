// The instruction-set tables keep the rules their readers rely on: the
// listings tell opcodes and functions apart by name and argument count, the
// listing words read back as the codes they spell, and every number is one
// entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "isa/isa.h"

namespace {

int arguments(const char* layout) { return int(std::count(layout, layout + std::strlen(layout), 'E')); }

TEST(Isa, OpcodesAreOneEntryEachAndSharedMnemonicsDifferInArguments) {
    std::set<int> codes;
    std::map<std::string, std::set<int>> counts;  // mnemonic -> argument counts
    std::map<std::string, bool> onlyargs;          // mnemonic -> every layout arguments only
    for (const isa::opcodeinfo& o : isa::opcodetable) {
        EXPECT_TRUE(codes.insert(o.code).second) << int(o.code);
        EXPECT_EQ(isa::findopcode(o.code), &o);
        EXPECT_TRUE(counts[o.name].insert(arguments(o.layout)).second)
            << o.name << " twice with " << arguments(o.layout) << " arguments";
        bool args = std::string(o.layout).find_first_not_of('E') == std::string::npos;
        onlyargs[o.name] = (onlyargs.count(o.name) ? onlyargs[o.name] : true) && args;
    }
    for (const auto& [name, c] : counts) {
        if (c.size() > 1) {
            EXPECT_TRUE(onlyargs[name]) << name << " is shared by a layout that is not arguments only";
        }
    }
    // The bytes that are no opcode stay none (they raise error 999).
    for (int b : {0x01, 0x09, 0x23, 0x3C, 0x3E, 0xC7, 0xCB, 0xD0, 0xD8, 0xE9, 0xFD, 0xFF})
        EXPECT_EQ(isa::findopcode(uint8_t(b)), nullptr) << b;
}

TEST(Isa, FunctionsAreOneTokenPerNameAndArgumentCount) {
    std::set<int> tokens;
    std::set<std::pair<std::string, int>> forms;
    for (const isa::functioninfo& f : isa::functiontable) {
        EXPECT_TRUE(tokens.insert(f.token).second) << f.token;
        EXPECT_TRUE(forms.insert({f.name, f.arity()}).second) << f.name << "/" << f.arity();
        EXPECT_EQ(isa::findfunction(f.name, f.arity()), &f);
        EXPECT_EQ(isa::findfunction(f.token), &f);
        EXPECT_EQ(std::string(f.args).find_first_not_of("nsx"), std::string::npos) << f.name;
        EXPECT_NE(std::string("nwds").find(f.result), std::string::npos) << f.name;
        // A string function's name ends in $, and only a string function's.
        EXPECT_EQ(f.result == 's', std::string(f.name).back() == '$' || f.token == isa::fntab) << f.name;
    }
    EXPECT_EQ(isa::findfunction("mid$", 3)->token, isa::fnmid);  // names are case-insensitive
    EXPECT_EQ(isa::findfunction("MID$", 1), nullptr);
}

TEST(Isa, ListingWordsReadBackAsTheirCodes) {
    for (const isa::kindinfo& k : isa::kindtable) {
        const char* word = isa::numberedkindname(k.code);
        bool numbered = k.role != isa::kindrole::constant && k.role != isa::kindrole::function;
        EXPECT_EQ(word != nullptr, numbered) << k.name;
        if (word) {
            EXPECT_EQ(isa::kindcode(word), k.code) << word;
        }
    }
    for (const isa::operatorinfo& o : isa::operatortable) EXPECT_EQ(isa::operatorcode(o.name), o.code) << o.name;
    EXPECT_EQ(isa::operatorname(isa::kexprend), nullptr);
    EXPECT_EQ(isa::findkind(isa::kexprend), nullptr);
    EXPECT_EQ(isa::kindcode("int"), -1);  // a pooled kind is no numbered one
}

TEST(Isa, ErrorNumbersAreAscendingWithATextEach) {
    int last = 0;
    for (const isa::errorinfo& e : isa::errortable) {
        EXPECT_GT(e.number, last);
        EXPECT_GT(std::strlen(e.text), 0u);
        last = e.number;
    }
    EXPECT_STREQ(isa::errortext(isa::errdivisionbyzero), "division by zero");
    EXPECT_EQ(isa::errortext(1013), nullptr);
}

TEST(Isa, QuotingEscapesWhatIsNotPrintable) {
    EXPECT_EQ(isa::quote(std::string("a\"b\\c\n\xff", 7)), "\"a\\\"b\\\\c\\x0a\\xff\"");
}

}  // namespace
