// Held-back text, fills and scrolls.
//
// A console that prints line after line draws every line and moves the
// whole text area up for every new line, although only the last screenful
// is ever seen. So text runs (bitmap fonts), solid fills and upward scrolls
// of one rectangle are recorded instead of drawn, and drawn when the
// surface is next touched. Drawing them then gives exactly the pixels of
// drawing each at once, but what is scrolled away or painted over is
// skipped and the area's pixels are moved once.
//
// While a surface holds scrolls, everything held lies inside the scrolled
// area. Picture the area as a window onto a tall strip: a scroll by h
// slides the window h rows down the strip and copies the h rows above the
// new part into it (the rows a scroll uncovers keep their old pixels).
// Settling goes backwards through the log, tracking for each strip row
// the columns whose pixels still matter (an interval that may only be
// larger than needed), and draws forwards only the runs, fills and copies
// that reach the final window. A log with no or few scrolls is played on
// the surface itself, skipping only what is painted over or scrolled away.
#include <algorithm>
#include <cstring>

#include "internal.h"

namespace plat {

struct Deferred {
  enum Kind : uint8_t { run, fill, scroll };
  struct Op {
    Kind kind = run;
    int offset = 0;  // rows scrolled before this operation
    // scroll: rows moved
    int rows = 0;
    // text run and fill (fg is the fill's index)
    RECT clip{};  // clipped to the surface, not empty
    int x = 0, y = 0;
    const RealFont* font = nullptr;
    bool styled = false;  // italic, underline and strikeout below apply
    bool italic = false, underline = false, strikeout = false;
    bool needed = false;  // set while settling
    uint8_t fg = 0;
    int bg = -1;
    uint32_t textat = 0;
    int len = 0;
  };
  bool blank = false;  // the pixels are not made yet: all fill before the ops
  uint8_t blankindex = 0;
  RECT area{};     // the scrolled rectangle; empty until the first scroll
  int offset = 0;  // rows scrolled so far
  std::vector<Op> ops;
  std::string text;

  static void settle(const Surface& s);
  static void skipunseen(Deferred& d, const RECT& area, int& lowest);
  static bool addtext(Surface& s, const RECT& clip, int x, int y, const RealFont& f, const LOGFONT* style,
                      const char* text, int len, uint8_t fg, int bg);
  static bool addscroll(Surface& s, const RECT& area, int dy);
  static bool addfill(Surface& s, const RECT& r, uint8_t index);
  // Starts a log for an operation with these bounds, settling the one held
  // when the operation does not fit it.
  static Deferred& logfor(Surface& s, const RECT& bounds, size_t textbytes);
};

namespace {

// Bounds of a log. Settling draws about one screenful whatever the log's
// length, so long logs are cheap; the strip grows to its whole length only
// when nothing paints over the rows the scrolls uncover.
constexpr size_t MAXOPS = 1 << 15;
constexpr size_t MAXTEXT = 1 << 21;
constexpr long MAXSTRIP = 1L << 24;   // strip pixels
constexpr long MAXROWS = 1L << 16;    // strip rows
constexpr long KEEPSTRIP = 1L << 22;  // a larger strip is freed after use
constexpr size_t SHORTLOG = 8;        // played whole

// The pixels an operation can change.
RECT runbounds(const Deferred::Op& op) {
  RECT r = op.clip;
  if (op.kind == Deferred::fill) return r;
  r.top = std::max<long>(r.top, op.y);
  r.bottom = static_cast<int>(std::min<long>(r.bottom, static_cast<long>(op.y) + op.font->height));
  return r;
}

bool inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

struct Span {
  int a = 0, b = 0;  // columns a..b-1 still matter; empty when a >= b
  bool empty() const { return a >= b; }
};

void drawrun(Surface& target, const Deferred& d, const Deferred::Op& op, const RECT& clip, int y) {
  if (op.kind == Deferred::fill) {
    fillsurface(target, clip, op.fg);
    return;
  }
  LOGFONT style{};
  style.lfItalic = op.italic;
  style.lfUnderline = op.underline;
  style.lfStrikeOut = op.strikeout;
  drawtextrun(target, clip, op.x, y, *op.font, op.styled ? &style : nullptr, d.text.data() + op.textat, op.len, op.fg,
              op.bg);
}

// A finished log, kept so that the next one reuses its storage.
std::unique_ptr<Deferred>& spare() {
  static std::unique_ptr<Deferred> d;
  return d;
}

std::unique_ptr<Deferred> newlog() {
  std::unique_ptr<Deferred> d = std::move(spare());
  if (!d) return std::make_unique<Deferred>();
  d->blank = false;
  d->area = RECT{};
  d->offset = 0;
  d->ops.clear();
  d->text.clear();
  return d;
}

// The strip the scrolls settle into, kept between settles.
Surface& strip() {
  static Surface s;
  return s;
}

}  // namespace

Surface::Surface() = default;
Surface::Surface(Surface&&) noexcept = default;
Surface& Surface::operator=(Surface&&) noexcept = default;
Surface::~Surface() = default;

void Surface::assign(int nw, int nh, uint8_t fill) {
  held.reset();
  w = std::max(nw, 0);
  h = std::max(nh, 0);
  px.assign(static_cast<size_t>(w) * h, fill);
}

bool Surface::blank(int nw, int nh, uint8_t fill) {
  if (!settings().deferdrawing) return false;
  bool empty = w == 0 || h == 0;
  // A surface not made yet keeps what is held when the new part is the
  // same colour: growing, everything still lies inside it; shrinking, the
  // runs and fills are clipped to it (held scrolls must stay whole).
  bool same = held && held->blank && held->blankindex == fill;
  bool grows = nw >= w && nh >= h;
  if (!empty && !(same && (grows || rectempty(held->area)))) return false;
  if (empty) held.reset();
  if (held && !grows) {
    RECT keep{0, 0, nw, nh};
    for (Deferred::Op& op : held->ops) op.clip = intersect(op.clip, keep);
  }
  if (!held) held = newlog();
  held->blank = true;
  held->blankindex = fill;
  px = std::vector<uint8_t>();
  w = nw;
  h = nh;
  return true;
}

void Surface::settle() const {
  if (held) Deferred::settle(*this);
}

// Backwards: which strip rows and columns reach the final window. Marks the
// operations that do (needed) and lowers lowest to the lowest strip row
// they read or draw.
void Deferred::skipunseen(Deferred& d, const RECT& area, int& lowest) {
  const int H = area.bottom - area.top;
  const int total = d.offset + H;
  std::vector<Span> need(static_cast<size_t>(total));
  for (int v = d.offset; v < total; ++v) need[v] = Span{area.left, area.right};
  for (size_t i = d.ops.size(); i-- > 0;) {
    Op& op = d.ops[i];
    op.needed = false;
    if (op.kind == scroll) {
      int from = op.offset + H;
      for (int v = from; v < from + op.rows; ++v) {
        if (need[v].empty()) continue;
        op.needed = true;
        Span& src = need[v - op.rows];
        src = src.empty() ? need[v] : Span{std::min(src.a, need[v].a), std::max(src.b, need[v].b)};
        lowest = std::min(lowest, v - op.rows);
        need[v] = Span{};
      }
      continue;
    }
    RECT b = runbounds(op);
    int v0 = b.top - area.top + op.offset, v1 = b.bottom - area.top + op.offset;
    for (int v = v0; v < v1; ++v)
      if (std::max(need[v].a, b.left) < std::min(need[v].b, b.right)) {
        op.needed = true;
        break;
      }
    if (!op.needed) continue;
    lowest = std::min(lowest, v0);
    // A fill, and an opaque run within its cells, sets every pixel it
    // covers whatever was there.
    long c0 = b.left, c1 = b.right;
    if (op.kind == run) {
      c0 = std::max<long>(op.x, op.clip.left);
      c1 = std::min<long>(static_cast<long>(op.x) + static_cast<long>(op.len) * op.font->width, op.clip.right);
      if (op.bg < 0) c1 = c0;
    }
    for (int v = v0; v < v1 && c0 < c1; ++v) {
      Span& n = need[v];
      if (c0 <= n.a) n.a = static_cast<int>(std::max<long>(n.a, c1));
      else if (c1 >= n.b) n.b = static_cast<int>(std::min<long>(n.b, c0));
    }
  }
}

void Deferred::settle(const Surface& cs) {
  std::unique_ptr<Deferred> own = std::move(cs.held);
  struct Keep {  // hands the log's storage on to the next one
    std::unique_ptr<Deferred>& log;
    ~Keep() { spare() = std::move(log); }
  } keep{own};
  Deferred& d = *own;
  Surface& s = const_cast<Surface&>(cs);
  if (d.blank) s.px.assign(s.size(), d.blankindex);
  const bool scrolled = !rectempty(d.area);
  const RECT area = scrolled ? d.area : surfacerect(s);
  const int H = area.bottom - area.top;
  const int total = d.offset + H;  // strip rows
  int lowest = d.offset;
  // A log of few scrolls is cheaper to play on the surface itself, moving
  // its pixels, than through the strip, which copies the area twice. A
  // short one is played whole: looking for what it may skip costs more.
  long moved = 0;
  for (const Op& op : d.ops)
    if (op.kind == scroll) moved += H - op.rows;
  const bool inplace = moved <= 2L * H;
  if (inplace && d.ops.size() <= SHORTLOG)
    for (Op& op : d.ops) op.needed = true;
  else
    skipunseen(d, area, lowest);
  if (inplace) {
    const int width = area.right - area.left;
    for (const Op& op : d.ops) {
      if (op.kind == scroll) {
        for (int y = area.top; y < area.bottom - op.rows; ++y)
          std::memmove(s.px.data() + static_cast<size_t>(y) * s.w + area.left,
                       s.px.data() + static_cast<size_t>(y + op.rows) * s.w + area.left, width);
      } else if (op.needed) {
        drawrun(s, d, op, op.clip, op.y);
      }
    }
    return;
  }
  // Forwards, in the strip from its lowest row that matters.
  Surface& t = strip();
  int rows = total - lowest;
  if (t.w != s.w || t.h < rows) t.assign(s.w, std::max(rows, t.h), 0);
  uint8_t* base = t.px.data();
  auto srow = [&](int v) { return base + static_cast<size_t>(v - lowest) * t.w; };
  for (int v = std::max(lowest, 0); v < H; ++v)
    std::memcpy(srow(v) + area.left, s.px.data() + static_cast<size_t>(area.top + v) * s.w + area.left,
                area.right - area.left);
  for (const Op& op : d.ops) {
    if (!op.needed) continue;
    if (op.kind == scroll) {
      int from = op.offset + H;
      for (int v = std::max(from, lowest + op.rows); v < from + op.rows; ++v)
        std::memcpy(srow(v) + area.left, srow(v - op.rows) + area.left, area.right - area.left);
      continue;
    }
    int shift = op.offset - area.top - lowest;
    RECT clip{op.clip.left, op.clip.top + shift, op.clip.right, op.clip.bottom + shift};
    clip.top = std::max(clip.top, 0);
    clip.bottom = std::min(clip.bottom, rows);
    if (!rectempty(clip)) drawrun(t, d, op, clip, op.y + shift);
  }
  for (int v = d.offset; v < total; ++v)
    std::memcpy(s.px.data() + static_cast<size_t>(area.top + v - d.offset) * s.w + area.left, srow(v) + area.left,
                area.right - area.left);
  if (static_cast<long>(t.w) * t.h > KEEPSTRIP) t = Surface();
}

Deferred& Deferred::logfor(Surface& s, const RECT& bounds, size_t textbytes) {
  if (s.held && (s.held->ops.size() >= MAXOPS || s.held->text.size() + textbytes > MAXTEXT ||
                 (!rectempty(s.held->area) && !inside(bounds, s.held->area))))
    s.settle();
  if (!s.held) s.held = newlog();
  return *s.held;
}

bool Deferred::addtext(Surface& s, const RECT& clip, int x, int y, const RealFont& f, const LOGFONT* style,
                       const char* text, int len, uint8_t fg, int bg) {
  if (!settings().deferdrawing || len <= 0 || !text) return false;
  Deferred::Op op;
  op.fg = fg;
  op.bg = bg;
  op.clip = clip;
  op.x = x;
  op.y = y;
  op.font = &f;
  RECT b = runbounds(op);
  if (rectempty(b)) return false;
  Deferred& d = logfor(s, b, static_cast<size_t>(len));
  op.offset = d.offset;
  if (style) {
    op.styled = true;
    op.italic = style->lfItalic;
    op.underline = style->lfUnderline;
    op.strikeout = style->lfStrikeOut;
  }
  op.textat = static_cast<uint32_t>(d.text.size());
  op.len = len;
  d.text.append(text, static_cast<size_t>(len));
  d.ops.push_back(op);
  return true;
}

bool Deferred::addscroll(Surface& s, const RECT& area, int dy) {
  int H = area.bottom - area.top;
  if (!settings().deferdrawing || dy >= 0 || -dy >= H || rectempty(area) || static_cast<long>(s.w) * 2 * H > MAXSTRIP ||
      2L * H > MAXROWS)
    return false;
  if (s.held) {
    Deferred& d = *s.held;
    long rows = static_cast<long>(d.offset) - dy + H;
    bool fits = d.ops.size() < MAXOPS && rows * s.w <= MAXSTRIP && rows <= MAXROWS;
    if (fits && rectempty(d.area))
      for (const Deferred::Op& op : d.ops) fits = fits && inside(runbounds(op), area);
    else if (fits)
      fits = d.area.left == area.left && d.area.right == area.right && d.area.top == area.top &&
             d.area.bottom == area.bottom;
    if (!fits) s.settle();
  }
  if (!s.held) s.held = newlog();
  Deferred& d = *s.held;
  d.area = area;
  Deferred::Op op;
  op.kind = scroll;
  op.offset = d.offset;
  op.rows = -dy;
  d.ops.push_back(op);
  d.offset -= dy;
  return true;
}

bool Deferred::addfill(Surface& s, const RECT& r, uint8_t index) {
  if (!settings().deferdrawing) return false;
  Op op;
  op.kind = fill;
  op.clip = intersect(r, surfacerect(s));
  op.fg = index;
  if (rectempty(op.clip)) return true;  // nothing to fill
  Deferred& d = logfor(s, op.clip, 0);
  op.offset = d.offset;
  d.ops.push_back(op);
  return true;
}

bool defertext(Surface& s, const RECT& clip, int x, int y, const RealFont& f, const LOGFONT* style, const char* text,
               int len, uint8_t fg, int bg) {
  return Deferred::addtext(s, clip, x, y, f, style, text, len, fg, bg);
}

bool deferscroll(Surface& s, const RECT& area, int dy) { return Deferred::addscroll(s, area, dy); }

bool deferfill(Surface& s, const RECT& r, uint8_t index) { return Deferred::addfill(s, r, index); }

}  // namespace plat
