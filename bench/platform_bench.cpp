// Costs of the platform layer's hot paths: the pending-message test the
// interpreter makes before every statement, a text run of one screen row,
// a character cell, and a scroll of the text area.
#include <benchmark/benchmark.h>

#include "platform/platform.h"

using namespace plat;

namespace {

struct Layer {
  HDC dc;
  HBITMAP bm;
  Layer() {
    Settings s;
    s.backend = Backend::headless;
    configure(s);
    init();
    dc = CreateCompatibleDC(nullptr);
    bm = CreateCompatibleBitmap(dc, 640, 400);
    SelectObject(dc, bm);
    SetBkColor(dc, PALETTEINDEX(4));
    SetTextColor(dc, PALETTEINDEX(15));
  }
  ~Layer() { shutdown(); }
};

void PendingTest(benchmark::State& st) {
  Layer l;
  MSG m;
  for (auto _ : st) {
    bool any = messagemaybepending() && PeekMessage(m);
    benchmark::DoNotOptimize(any);
  }
}
BENCHMARK(PendingTest);

void TextRow(benchmark::State& st) {
  Layer l;
  const char row[] = "The quick brown fox jumps over the lazy dog. 0123456789 The quick brown fox jum";
  for (auto _ : st) DrawText(l.dc, row, 80, RECT{0, 16, 640, 32}, DT_SINGLELINE | DT_NOPREFIX);
}
BENCHMARK(TextRow);

void TextCell(benchmark::State& st) {
  Layer l;
  for (auto _ : st) DrawText(l.dc, "A", 1, RECT{8, 16, 16, 32}, DT_SINGLELINE | DT_NOPREFIX);
}
BENCHMARK(TextCell);

void ScrollTextArea(benchmark::State& st) {
  Layer l;
  RECT area{0, 0, 640, 400};
  for (auto _ : st) ScrollDC(l.dc, 0, -16, &area, &area, nullptr);
}
BENCHMARK(ScrollTextArea);

}  // namespace
BENCHMARK_MAIN();
