// The menu rules every backend shares: what an item shows, which letter is
// underlined, which key chooses which item, and how the selection moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/src/menus.h"
#include "fixture.h"

namespace {

using namespace plat;

// An item: its text, or "-" for a separator; a leading "~" greys it.
Menu* makemenu(const std::vector<std::string>& items) {
  HMENU m = CreatePopupMenu();
  UINT id = 1;
  for (const std::string& t : items) {
    if (t == "-") AppendMenu(m, MF_SEPARATOR, 0u, nullptr);
    else if (t[0] == '~') AppendMenu(m, MF_STRING | MF_GRAYED, id, t.c_str() + 1);
    else AppendMenu(m, MF_STRING, id, t.c_str());
    ++id;
  }
  return m;
}

struct RuleCase {
  std::vector<std::string> items;
  std::vector<std::string> shown;  // the shown texts, the access letter in brackets
  std::string keys;                // letters pressed, in order
  std::vector<int> chosen;         // the item each key chooses (-1 none)
};

std::string bracketed(const std::string& text, int ul) {
  if (ul < 0) return text;
  return text.substr(0, ul) + "[" + text[ul] + "]" + text.substr(ul + 1);
}

TEST(MenuRules, AccessLettersAndTheKeysThatChoose) {
  const RuleCase cases[] = {
      // Marked letters, in any position; lower-case keys choose as well.
      {{"&Open", "E&xit"}, {"[O]pen", "E[x]it"}, "OXQ", {0, 1, -1}},
      // The system menu: Close is marked, the font items are not and take
      // their first letters.
      {{"&Close\tAlt+F4", "-", "Smaller Font", "Larger Font", "Make Current Font Default"},
       {"[C]lose", "-", "[S]maller Font", "[L]arger Font", "[M]ake Current Font Default"},
       "CSLMF",
       {0, 2, 3, 4, -1}},
      // A letter another item has, marked or earlier, is passed over.
      {{"Save", "&Smaller", "Sam", "Sa"}, {"S[a]ve", "[S]maller", "Sa[m]", "Sa"}, "SAM", {1, 0, 2}},
      // "&&" shows one ampersand; digits are access letters too.
      {{"Fish && &Chips", "&&1 more", "2nd"}, {"Fish & [C]hips", "&[1] more", "[2]nd"}, "C12", {0, 1, 2}},
      // Greyed items keep their letter but cannot be chosen; separators have none.
      {{"~&Paste", "-", "P&rint"}, {"[P]aste", "-", "P[r]int"}, "PR", {-1, 2}},
      // Two items marked with the same letter: the first that can be chosen.
      {{"&Alpha", "&Also"}, {"[A]lpha", "[A]lso"}, "A", {0}},
  };
  for (const RuleCase& c : cases) {
    Menu* m = makemenu(c.items);
    std::vector<int> letters = accessletters(m);
    ASSERT_EQ(letters.size(), c.items.size());
    for (size_t i = 0; i < c.items.size(); ++i) {
      std::string shown = c.items[i] == "-" ? "-" : bracketed(parselabel(m->items[i].text).text, letters[i]);
      EXPECT_EQ(shown, c.shown[i]) << c.items[i];
    }
    for (size_t k = 0; k < c.keys.size(); ++k)
      EXPECT_EQ(itemofkey(m, c.keys[k], selectable), c.chosen[k]) << c.items[0] << " key " << c.keys[k];
    EXPECT_EQ(itemofkey(m, 'c', selectable), -1) << "keys are the upper-case letters of the virtual keys";
    DestroyMenu(m);
  }
}

TEST(MenuRules, LabelsSplitAtTheTab) {
  MenuLabel l = parselabel("&Close\tAlt+F4");
  EXPECT_EQ(l.text, "Close");
  EXPECT_EQ(l.right, "Alt+F4");
  EXPECT_EQ(l.marked, 0);
  EXPECT_EQ(parselabel("Trailing&").text, "Trailing&");
  EXPECT_EQ(parselabel("Trailing&").marked, -1);
}

TEST(MenuRules, SelectionSkipsWhatCannotBeChosenAndWraps) {
  Menu* m = makemenu({"~Grey", "One", "-", "Two", "~Grey"});
  EXPECT_EQ(nextitem(m, -1, 1, selectable), 1);   // the first that can be chosen
  EXPECT_EQ(nextitem(m, -1, -1, selectable), 3);  // up from none: the last
  EXPECT_EQ(nextitem(m, 1, 1, selectable), 3);
  EXPECT_EQ(nextitem(m, 3, 1, selectable), 1);    // wraps
  EXPECT_EQ(nextitem(m, 1, -1, selectable), 3);
  DestroyMenu(m);
  Menu* none = makemenu({"~A", "-"});
  EXPECT_EQ(nextitem(none, -1, 1, selectable), -1);
  DestroyMenu(none);
}

}  // namespace
