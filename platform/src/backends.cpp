// The settings of the platform layer and the backends that show the main
// window: one table of them (name, whether this machine may have it, how
// to open it), which the backend's names, the automatic choice, a forced
// choice and its note all come from. Adding a backend is a row here (and
// its source file). Also the end of everything: shutdown.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "internal.h"

namespace plat {

std::unique_ptr<BackendImpl> backendimpl;

namespace {

Settings currentsettings;

bool always() { return true; }

#ifndef __EMSCRIPTEN__
bool hasdisplay() {
  const char* d = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (d && *d) || (wl && *wl);
}

bool interminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }
#endif

struct BackendRow {
  Backend kind;
  const char* name;
  bool (*likely)();                        // the automatic choice tries it only when this holds
  std::unique_ptr<BackendImpl> (*open)();  // null when it cannot open here
  const char* missing;                     // why a forced choice that cannot open runs headless
};

// In the order of the automatic choice; headless, last, always opens.
const BackendRow backends[] = {
#ifdef __EMSCRIPTEN__
    {Backend::web, "web", always, makeweb, "the page's canvas is missing"},
#else
    {Backend::sdl, "sdl", hasdisplay, makesdl, "no display could be opened"},
    {Backend::terminal, "terminal", interminal, maketerminal,
     "no terminal to use (standard input and output must be one that TERM describes)"},
#endif
    {Backend::headless, "headless", always, makeheadless, nullptr},
};

const BackendRow* rowof(Backend b) {
  for (const BackendRow& r : backends)
    if (r.kind == b) return &r;
  return nullptr;
}

constexpr const char* AUTOMATIC = "auto";

}  // namespace

void configure(const Settings& s) {
  currentsettings = s;
  currentsettings.screenwidth = std::clamp(s.screenwidth, 1, 32767);
  currentsettings.screenheight = std::clamp(s.screenheight, 1, 32767);
  currentsettings.scale = std::clamp(s.scale, 0, 16);
}

const Settings& settings() { return currentsettings; }

bool parsebackend(const std::string& name, Backend& out) {
  if (name == AUTOMATIC) {
    out = Backend::automatic;
    return true;
  }
  for (const BackendRow& r : backends)
    if (name == r.name) {
      out = r.kind;
      return true;
    }
  return false;
}

const char* backendname(Backend b) {
  const BackendRow* r = rowof(b);
  return r ? r->name : AUTOMATIC;
}

std::string backendnames() {
  std::string out = AUTOMATIC;
  for (const BackendRow& r : backends) out += std::string(", ") + r.name;
  return out;
}

Backend init() {
  if (backendimpl) return backendimpl->kind();
  Backend want = currentsettings.backend;
  const BackendRow* forced = rowof(want);
  if (forced) {
    backendimpl = forced->open();
    if (!backendimpl) std::fprintf(stderr, "wkvlib12: %s; running headless\n", forced->missing);
  } else if (want == Backend::automatic) {
    for (const BackendRow& r : backends)
      if (!backendimpl && r.likely()) backendimpl = r.open();
  }
  if (!backendimpl) backendimpl = makeheadless();
  for (Window* w : state.windows) notifybackend(w);
  return backendimpl->kind();
}

Backend activebackend() { return backendimpl ? backendimpl->kind() : Backend::automatic; }

bool displaymessagebox(const std::string& caption, const std::string& text) {
  if (backendimpl) return false;
  const BackendRow* display = rowof(Backend::sdl);  // none in the browser build
  if (!display || !display->likely()) return false;
  backendimpl = display->open();
  if (!backendimpl) return false;
  auto cp437 = [](const std::string& utf8) {
    std::string out;
    for (uint32_t cp : utf8codepoints(utf8)) {
      int c = utf8tocp437(cp);
      out.push_back(static_cast<char>(c < 0 ? '?' : c));
    }
    return out;
  };
  backendimpl->messagebox(cp437(caption), cp437(text));
  shutdown();
  return true;
}

BackendImpl* backend() {
  if (!backendimpl) init();
  return backendimpl.get();
}

void resetstock();

void shutdown() {
  while (!state.windows.empty()) {
    Window* w = state.windows.front();
    while (w->parent && IsWindow(w->parent)) w = w->parent;
    if (!DestroyWindow(w)) break;
  }
  std::vector<const Object*> all(liveobjects.begin(), liveobjects.end());
  for (const Object* o : all) delete o;
  liveobjects.clear();
  resetstock();
  backendimpl.reset();
  state = State{};
  detail::pending = 0;
  detail::pollcountdown = 1;
  displayinit();
}

}  // namespace plat
