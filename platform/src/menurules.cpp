// The rules of menus that every backend shares: an item's shown text and
// access letter, the key that chooses it, and how a selection moves. The
// menu loops (menuloop.cpp), the drawing of the sdl window and the browser
// canvas (menudraw.cpp) and the terminal's text menus all use these, so a
// letter that is underlined is the letter that chooses, everywhere.
#include <cctype>

#include "menus.h"

namespace plat {

MenuLabel parselabel(const std::string& itemtext) {
  MenuLabel l;
  size_t tab = itemtext.find('\t');
  if (tab != std::string::npos) l.right = itemtext.substr(tab + 1);
  std::string_view t(itemtext.data(), tab == std::string::npos ? itemtext.size() : tab);
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '&' && i + 1 < t.size()) {
      ++i;
      if (t[i] != '&' && l.marked < 0) l.marked = static_cast<int>(l.text.size());
    }
    l.text.push_back(t[i]);
  }
  return l;
}

int accesskey(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return u - 'a' + 'A';
  if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) return u;
  return 0;
}

std::vector<int> accessletters(const Menu* m) {
  std::vector<int> out;
  if (!m) return out;
  size_t n = m->items.size();
  out.assign(n, -1);
  std::vector<MenuLabel> labels;
  labels.reserve(n);
  for (const MenuItem& it : m->items) labels.push_back(parselabel(it.text));
  bool taken[128] = {};
  for (size_t i = 0; i < n; ++i) {
    if ((m->items[i].flags & MF_SEPARATOR) || labels[i].marked < 0) continue;
    out[i] = labels[i].marked;
    if (int k = accesskey(labels[i].text[static_cast<size_t>(out[i])])) taken[k] = true;
  }
  for (size_t i = 0; i < n; ++i) {
    if ((m->items[i].flags & MF_SEPARATOR) || labels[i].marked >= 0) continue;
    const std::string& t = labels[i].text;
    for (size_t c = 0; c < t.size(); ++c) {
      int k = accesskey(t[c]);
      if (k && !taken[k]) {
        taken[k] = true;
        out[i] = static_cast<int>(c);
        break;
      }
    }
  }
  return out;
}

bool selectable(const MenuItem& it) { return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

bool opensmenu(const MenuItem& it) { return it.popup && menuof(it.popup) && selectable(it); }

int itemofkey(const Menu* m, int vk, bool (*usable)(const MenuItem&)) {
  if (!m || !accesskey(static_cast<char>(vk)) || vk > 'Z') return -1;
  std::vector<int> letters = accessletters(m);
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (letters[i] < 0 || !usable(m->items[i])) continue;
    MenuLabel l = parselabel(m->items[i].text);
    if (accesskey(l.text[static_cast<size_t>(letters[i])]) == vk) return static_cast<int>(i);
  }
  return -1;
}

int nextitem(const Menu* m, int from, int step, bool (*usable)(const MenuItem&)) {
  int n = m ? static_cast<int>(m->items.size()) : 0;
  if (n == 0 || step == 0) return -1;
  step = step > 0 ? 1 : -1;
  int i = from < 0 || from >= n ? (step > 0 ? -1 : n) : from;
  for (int k = 0; k < n; ++k) {
    i = ((i + step) % n + n) % n;
    if (usable(m->items[static_cast<size_t>(i)])) return i;
  }
  return -1;
}

}  // namespace plat
