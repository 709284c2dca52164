// The headless backend: the same surfaces and messages without a window.
// Input comes only from injected messages; message boxes are written to
// standard error and answered at once.
#include <cstdio>

#include "internal.h"

namespace plat {

namespace {

struct Headless final : BackendImpl {
  Backend kind() const override { return Backend::headless; }
  // Nothing arrives from a host, so the pending counter alone decides.
  void poll() override { detail::pollcountdown = 1 << 30; }
  bool wait(int) override { return false; }
  void windowchanged(Window*) override {}
  void windowdestroyed(Window*) override {}
  void present() override { state.drawn = false; }
  void messagebox(const std::string& caption, const std::string& text) override {
    std::string c = cp437toutf8(caption.data(), caption.size()), t = cp437toutf8(text.data(), text.size());
    std::fprintf(stderr, "%s: %s\n", c.c_str(), t.c_str());
    std::fflush(stderr);
  }
  void beep() override {}
};

}  // namespace

std::unique_ptr<BackendImpl> makeheadless() { return std::make_unique<Headless>(); }

}  // namespace plat
