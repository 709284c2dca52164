// The SDL2 backend: one host window showing the main window's menu bar and
// client area, scaled by a whole number and letterboxed, never smoothed.
// Host events are collected at a bounded interval and become queued
// messages in their order.
//
// SDL2 is loaded when the first window opens (dlopen), not at start-up: a
// headless run never maps it or the many libraries it depends on.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "dynamic.h"
#include "internal.h"

namespace plat {

namespace {

// The SDL functions used here, filled from the library when the first
// window opens.
#define WKV_SDL_FUNCTIONS(X) \
  X(SDL_CloseAudioDevice) X(SDL_CreateRenderer) X(SDL_CreateTexture) \
  X(SDL_CreateWindow) X(SDL_DestroyRenderer) X(SDL_DestroyTexture) \
  X(SDL_DestroyWindow) X(SDL_GetDisplayUsableBounds) X(SDL_GetModState) \
  X(SDL_GetMouseState) X(SDL_GetQueuedAudioSize) X(SDL_GetTicks64) \
  X(SDL_GetWindowSize) X(SDL_HideWindow) X(SDL_InitSubSystem) \
  X(SDL_OpenAudioDevice) X(SDL_PauseAudioDevice) X(SDL_PollEvent) \
  X(SDL_QueueAudio) X(SDL_QuitSubSystem) X(SDL_RaiseWindow) \
  X(SDL_RenderClear) X(SDL_RenderCopy) X(SDL_RenderPresent) \
  X(SDL_SetHint) X(SDL_SetRenderDrawColor) X(SDL_SetWindowSize) \
  X(SDL_SetWindowTitle) X(SDL_ShowCursor) X(SDL_ShowSimpleMessageBox) \
  X(SDL_ShowWindow) X(SDL_StartTextInput) X(SDL_UpdateTexture) \
  X(SDL_WaitEventTimeout)
// These pointers can be called only after loadsdl has returned true.
WKV_SDL_FUNCTIONS(WKV_FUNCTION_POINTER)

bool loadsdl() {
  // Tried once per run; a missing library is remembered as such.
  static const bool loaded = openlibrary("libSDL2-2.0.so.0", {WKV_SDL_FUNCTIONS(WKV_FUNCTION_ENTRY)});
  return loaded;
}

// Maps an SDL key to a virtual key, or 0 for keys that are to be ignored. The order counts: the
// named keys and ranges come before the general printable case at the end.
int vkof(SDL_Keycode k, bool numlock) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
  switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    default: break;
  }
  // The keypad: digits with Num Lock, the movement keys without.
  static constexpr int nav[10] = {VK_INSERT, VK_END, VK_DOWN, VK_NEXT, VK_LEFT, 0, VK_RIGHT, VK_HOME, VK_UP, VK_PRIOR};
  // nav is indexed by the digit. Keypad 7 is VK_NUMPAD0 + 7 with Num Lock and VK_HOME without;
  // keypad 5 without Num Lock gives 0 and is dropped by key. Keypad 0 is tested apart because SDL
  // numbers it after 9.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return numlock ? VK_NUMPAD0 + 1 + (k - SDLK_KP_1) : nav[1 + (k - SDLK_KP_1)];
  if (k == SDLK_KP_0) return numlock ? VK_NUMPAD0 : VK_INSERT;
  if (k == SDLK_KP_PERIOD) return numlock ? VK_DECIMAL : VK_DELETE;
  // The remaining printable ASCII keys, punctuation mostly, share one code; what they type arrives
  // as a character.
  if (k >= 32 && k < 127) return VK_OEM;
  return 0;
}

// Packs SDL's modifiers into the key state carried by queued messages. Right Alt alone sets
// KEY_ALT; right Alt together with KMOD_MODE does not.
BYTE keystateof(Uint16 mod) {
  BYTE ks = 0;
  if (mod & KMOD_SHIFT) ks |= KEY_SHIFT;
  if (mod & KMOD_CTRL) ks |= KEY_CONTROL;
  // Right Alt is AltGr on many layouts (it then comes with the mode
  // modifier): a character key, not Alt.
  if ((mod & KMOD_LALT) || ((mod & KMOD_RALT) && !(mod & KMOD_MODE))) ks |= KEY_ALT;
  return ks;
}

// Holds the host window and its drawing objects, turns SDL events into queued messages and shows
// the composed frame. framew, frameh and scale describe the emulated picture, while placement
// works from the host window's actual size, so the two can differ after a resize by the user.
struct Sdl final : BackendImpl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  // Size the texture was made for; present makes a new one when the frame no longer matches.
  int texw = 0, texh = 0;
  int framew = 0, frameh = 0;  // menu bar + client area, in emulated pixels
  int scale = 1;
  // Lets hostresized tell the echo of a size set here from one chosen by the user.
  int expectw = -1, expecth = -1;  // host size we asked for
  bool shownonhost = false;
  HostClock clock;
  bool cursorshown = true;
  // Set while the last key-down still lacks the character that a text event may bring.
  bool textawaiting = false;
  SDL_AudioDeviceID audio = 0;
  // Remembered so that later beeps return at once and do not try the device again.
  bool audiofailed = false;
  std::vector<uint32_t> frame;
  std::vector<uint32_t> shown;  // the picture the texture holds

  // Goes from the inside out: the audio device and the window's objects are released before the
  // subsystems they belong to.
  ~Sdl() override {
    if (audio) SDL_CloseAudioDevice(audio);
    destroyhost();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (audio || audiofailed) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  Backend kind() const override { return Backend::sdl; }

  // Resets everything that describes the host window, so the next windowchanged creates it afresh
  // and present makes a new texture. Calling it with nothing open does nothing.
  void destroyhost() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    texw = texh = 0;
    shownonhost = false;
  }

  // A scale from the settings wins. Otherwise it is the largest whole zoom up to 8 that fits nine
  // tenths of the first display: 640 x 480 on a usable 1920 x 1080 gives 2, since 3 would need
  // 1920 of the 1728 pixels allowed. It is 1 when the display cannot be read.
  int autoscale(int w, int h) const {
    if (settings().scale > 0) return settings().scale;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    int k = 1;
    // Leave room for the host's frame and panels.
    while ((k + 1) * w <= usable.w * 9 / 10 && (k + 1) * h <= usable.h * 9 / 10 && k < 8) ++k;
    return k;
  }

  // Brings the host window in line with w: creates it at the first call, later updates title, size
  // and visibility.
  void windowchanged(Window* w) override {
    // At least one pixel each way, since these sizes are used for the host window and the texture.
    int fw = std::max(clientwidth(w), 1), fh = std::max(clientheight(w) + menuheight(w), 1);
    std::string title = cp437toutf8(w->title.data(), w->title.size());
    if (!window) {
      scale = autoscale(fw, fh);
      // Created hidden, so that it appears only through the visibility step below.
      window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, fw * scale, fh * scale,
                                SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
      if (!window) return;
      renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
      // Falls back to software drawing; if that fails too, present returns without drawing.
      if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
      expectw = fw * scale;
      expecth = fh * scale;
      framew = fw;
      frameh = fh;
      // Without text input switched on, SDL sends no SDL_TEXTINPUT events and text would never
      // run.
      SDL_StartTextInput();
    } else {
      SDL_SetWindowTitle(window, title.c_str());
      // Only a change of the emulated size touches the host size, so a new title does not undo a
      // size the user chose.
      if (fw != framew || fh != frameh) {
        framew = fw;
        frameh = fh;
        scale = autoscale(fw, fh);
        expectw = fw * scale;
        expecth = fh * scale;
        SDL_SetWindowSize(window, expectw, expecth);
      }
    }
    // Acts on a change of visibility only, as raising the window at each call would pull it to the
    // front again and again.
    bool vis = w->visible;
    if (vis && !shownonhost) {
      SDL_ShowWindow(window);
      SDL_RaiseWindow(window);
    } else if (!vis && shownonhost) {
      SDL_HideWindow(window);
    }
    shownonhost = vis;
    state.drawn = true;
  }

  void windowdestroyed(Window*) override { destroyhost(); }

  // Where the frame sits in the host window.
  SDL_Rect placement() const {
    // The largest whole zoom that fits, centred: a 1300 x 1000 window and a 640 x 480 frame give
    // zoom 2 at (10, 20). In a window smaller than the frame the zoom stays 1 and the offsets turn
    // negative, which cuts the edges off evenly.
    int ww = 0, wh = 0;
    if (window) SDL_GetWindowSize(window, &ww, &wh);
    int k = std::max(1, std::min(framew > 0 ? ww / framew : 1, frameh > 0 ? wh / frameh : 1));
    return SDL_Rect{(ww - framew * k) / 2, (wh - frameh * k) / 2, framew * k, frameh * k};
  }

  // Carries a new host size over to the emulated window, in the reverse direction of
  // windowchanged.
  void hostresized(int ww, int wh) {
    Window* m = state.main;
    // Sizes requested by windowchanged come back as events and must not be taken for the user's.
    if (!m || (ww == expectw && wh == expecth)) return;
    expectw = ww;
    expecth = wh;
    // The user sized the window: the client area follows, at the same zoom.
    int cw = std::max(ww / scale, 1);
    int ch = std::max(wh / scale - menuheight(m), 1);
    // A change smaller than one emulated pixel ends here; placement centres the frame in what is
    // left over.
    if (cw == clientwidth(m) && ch == clientheight(m)) return;
    RECT o = m->outer;
    // outer includes the emulated borders, caption and menu, so they are added back around the
    // client size.
    m->outer.right = o.left + cw + 2 * GetSystemMetrics(SM_CXFRAME);
    m->outer.bottom = o.top + ch + GetSystemMetrics(SM_CYCAPTION) + menuheight(m) + 2 * GetSystemMetrics(SM_CYFRAME);
    m->client.resize(clientwidth(m), clientheight(m), 255);
    // Kept in step with the client area; otherwise the next windowchanged would see a difference
    // and resize the host window.
    framew = clientwidth(m);
    frameh = clientheight(m) + menuheight(m);
    InvalidateRect(m, nullptr, true);
    PostMessage(m, WM_SIZE, 0, MAKELPARAM(clientwidth(m), clientheight(m)));
  }

  void mouse(UINT msg, int hx, int hy) {
    if (!state.main) return;
    SDL_Rect p = placement();
    // The zoom is taken from placement, not from scale, because the window may be shown at another
    // zoom than the one it was opened with.
    int k = framew > 0 ? std::max(1, p.w / framew) : 1;
    // floor keeps points left of the frame negative: at zoom 2, -1 becomes -1, where integer
    // division would give 0 and place the pointer on the first column.
    int fx = static_cast<int>(std::floor(double(hx - p.x) / k));
    int fy = static_cast<int>(std::floor(double(hy - p.y) / k));
    Uint32 b = SDL_GetMouseState(nullptr, nullptr);
    Uint16 mod = SDL_GetModState();
    UINT mk = 0;
    if (b & SDL_BUTTON_LMASK) mk |= MK_LBUTTON;
    if (b & SDL_BUTTON_RMASK) mk |= MK_RBUTTON;
    if (b & SDL_BUTTON_MMASK) mk |= MK_MBUTTON;
    if (mod & KMOD_SHIFT) mk |= MK_SHIFT;
    if (mod & KMOD_CTRL) mk |= MK_CONTROL;
    postinput(mousemessage(msg, fx, fy, mk, keystateof(mod)));
  }

  // Queues a key message. The character of a printable key is not known yet, so textawaiting tells
  // text to add it to this message.
  void key(const SDL_KeyboardEvent& e, bool down) {
    Uint16 mod = e.keysym.mod;
    int vk = vkof(e.keysym.sym, (mod & KMOD_NUM) != 0);
    if (!vk) return;
    BYTE ks = keystateof(mod);
    MSG m = keymessage(vk, down, ks, e.keysym.sym >= 0 && e.keysym.sym < 128 ? e.keysym.sym : 0);
    // Any further key, pressed or released, ends the wait, so late text cannot attach to the wrong
    // press.
    textawaiting = false;
    if (down) {
      // A printable key gets its character from the text event that follows.
      textawaiting = m.translated < 0 && !(ks & (KEY_CONTROL | KEY_ALT));
    }
    postinput(m);
  }

  // Receives the characters SDL composed, as UTF-8, and either completes the waiting key-down or
  // queues them as WM_CHAR. Characters that code page 437 lacks are dropped.
  void text(const char* s) {
    Uint16 mod = SDL_GetModState();
    BYTE ks = keystateof(mod);
    // Alt combinations are commands and type nothing. Control does the same unless right Alt or
    // the mode modifier is held, as AltGr may be reported together with Control.
    if ((ks & KEY_ALT) || ((ks & KEY_CONTROL) && !(mod & (KMOD_RALT | KMOD_MODE)))) return;
    for (uint32_t cp : utf8codepoints(s)) {
      int c = utf8tocp437(cp);
      if (c < 0) continue;
      // The key-down can be completed only while it is still the last message in the queue. If one
      // event brings two characters, the first goes into the key-down and the second becomes a
      // WM_CHAR.
      if (textawaiting && !state.queue.empty() && state.queue.back().message == WM_KEYDOWN &&
          state.queue.back().translated < 0) {
        state.queue.back().translated = c;
        textawaiting = false;
        continue;
      }
      textawaiting = false;
      MSG m;
      m.message = WM_CHAR;
      m.wParam = static_cast<WPARAM>(c);
      m.lParam = KF_REPEAT1;
      m.keystate = keystateof(mod);
      postinput(m);
    }
  }

  // Events that find no case here are dropped.
  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: injectclose(); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: injectfocus(true); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: injectfocus(false); break;
          case SDL_WINDOWEVENT_EXPOSED: injectexpose(); state.drawn = true; break;
          case SDL_WINDOWEVENT_SIZE_CHANGED: hostresized(e.window.data1, e.window.data2); state.drawn = true; break;
          case SDL_WINDOWEVENT_MINIMIZED:
            // A minimised window has no useful size, so the message carries zero; restoring sends
            // the current client size and asks for a repaint.
            if (state.main) PostMessage(state.main, WM_SIZE, SIZE_MINIMIZED, 0);
            break;
          case SDL_WINDOWEVENT_RESTORED:
            if (state.main)
              PostMessage(state.main, WM_SIZE, SIZE_RESTORED, MAKELPARAM(clientwidth(state.main), clientheight(state.main)));
            injectexpose();
            break;
          default: break;
        }
        break;
      case SDL_KEYDOWN: key(e.key, true); break;
      case SDL_KEYUP: key(e.key, false); break;
      case SDL_TEXTINPUT: text(e.text.text); break;
      case SDL_MOUSEMOTION: mouse(WM_MOUSEMOVE, e.motion.x, e.motion.y); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        UINT msg = 0;
        if (e.button.button == SDL_BUTTON_LEFT) msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        else if (e.button.button == SDL_BUTTON_RIGHT) msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        else if (e.button.button == SDL_BUTTON_MIDDLE) msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        // msg is still 0 for buttons other than the three handled, which are ignored.
        if (msg) mouse(msg, e.button.x, e.button.y);
        break;
      }
      default: break;
    }
  }

  // Drains the host's events first, so that a picture presented below already reflects the state
  // they changed.
  void poll() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    uint64_t now = SDL_GetTicks64();
    clock.polled(now);
    // The cursor is visible while the count is zero or more; SDL is called only when that changes.
    bool wantcursor = state.cursorcount >= 0;
    if (wantcursor != cursorshown) {
      SDL_ShowCursor(wantcursor ? SDL_ENABLE : SDL_DISABLE);
      cursorshown = wantcursor;
    }
    if (clock.presentdue(now)) present();
  }

  // Sleeps for at most ms milliseconds, then handles what came. False means there is no host
  // window to wait on.
  bool wait(int ms) override {
    if (!window) return false;
    // Drawing that is still pending is shown before sleeping, or it would stay unseen until the
    // next event.
    if (state.drawn) present();
    // Sleep until host input comes, at the latest until the caret's next
    // blink: every wake-up costs a round of the host's event handling.
    SDL_WaitEventTimeout(nullptr, std::max(1, std::min(ms, clock.untilblink(SDL_GetTicks64()))));
    // The wait was given no event to fill, so whatever woke it is still in SDL's queue and is read
    // here.
    poll();
    return window != nullptr;
  }

  // Composes the picture, uploads the rows that differ and redraws the whole host window.
  void present() override {
    if (!window || !renderer || !state.main) return;
    // The caret is drawn only in the lit half of its blink and while a window has the focus.
    composeframe(clock.blinkon && GetFocus() != nullptr, frame, framew, frameh);
    bool newtexture = texw != framew || texh != frameh;
    if (newtexture) {
      if (texture) SDL_DestroyTexture(texture);
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, framew, frameh);
      texw = framew;
      texh = frameh;
    }
    if (!texture) return;
    // Only the rows that changed since the last picture go to the texture
    // (a blinking caret changes a few).
    int y0 = 0, y1 = frameh;
    // A new texture has no defined content, so then all rows are sent. Otherwise equal rows are
    // trimmed from the top and bottom; equal rows between two changed ones are still sent.
    if (!newtexture && shown.size() == frame.size()) {
      auto same = [&](int y) {
        auto at = static_cast<long>(y) * framew;
        return std::equal(frame.begin() + at, frame.begin() + at + framew, shown.begin() + at);
      };
      while (y0 < y1 && same(y0)) ++y0;
      while (y1 > y0 && same(y1 - 1)) --y1;
    }
    // Copied before the alpha bits are set below, so the next comparison is between pixels as
    // composeframe writes them.
    shown = frame;
    // With nothing changed y0 meets y1 and the upload is skipped, but the window is still redrawn,
    // as an exposed window needs.
    if (y0 < y1) {
      uint32_t* rows = frame.data() + static_cast<size_t>(y0) * framew;
      for (size_t i = 0; i < static_cast<size_t>(y1 - y0) * framew; ++i) rows[i] |= 0xFF000000u;
      SDL_Rect changed{0, y0, framew, y1 - y0};
      // The last argument is the length of a row in bytes, at four bytes per pixel.
      SDL_UpdateTexture(texture, &changed, rows, framew * 4);
    }
    // Clearing to black paints the letterbox around the frame.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_Rect dst = placement();
    SDL_RenderCopy(renderer, texture, nullptr, &dst);
    SDL_RenderPresent(renderer);
    // Clears the request that wait looks at and tells the clock when the last picture went out.
    state.drawn = false;
    clock.lastpresent = SDL_GetTicks64();
  }

  // In the window's picture while the window is shown; without one (an
  // error while loading, or after the window is gone) in a window of its
  // own; where the window is hidden, in a box of the host's.
  void messagebox(const std::string& caption, const std::string& text) override {
    // The stand-alone box is tried first when there is no main window; if it reports failure, the
    // host's own box follows.
    if (!state.main && standalonemessagebox(caption, text)) return;
    if (window && shownonhost && state.main) {
      windowmessagebox(caption, text);
      return;
    }
    std::string c = cp437toutf8(caption.data(), caption.size()), t = cp437toutf8(text.data(), text.size());
    // When even the host's box fails, the text still reaches the error output.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, c.c_str(), t.c_str(), window) != 0)
      std::fprintf(stderr, "%s: %s\n", c.c_str(), t.c_str());
  }

  // Opens the audio device at the first beep and leaves it open, so a run without sound never
  // starts the audio subsystem.
  void beep() override {
    if (!settings().sound || audiofailed) return;
    if (!audio) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        audiofailed = true;
        return;
      }
      SDL_AudioSpec want{}, have{};
      want.freq = 22050;
      want.format = AUDIO_S16SYS;
      want.channels = 1;
      want.samples = 512;
      // No deviation from the wanted format is allowed, so SDL converts if needed and the samples
      // below can rely on it.
      audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (!audio) {
        audiofailed = true;
        return;
      }
      // SDL opens devices paused; queued sound would not be heard without this.
      SDL_PauseAudioDevice(audio, 0);
    }
    // A tenth of a second of an 880 Hz tone, faded out at the end.
    constexpr int rate = 22050, n = rate / 10;
    std::vector<int16_t> tone(n);
    for (int i = 0; i < n; ++i) {
      // The last 400 of 2205 samples fall towards zero, which avoids a click: sample 2005 has
      // factor 0.5.
      double env = i > n - 400 ? (n - i) / 400.0 : 1.0;
      // A square wave: the division counts half periods of 12.5 samples, so sample 12 is still in
      // the low half and sample 13 in the high one.
      tone[i] = static_cast<int16_t>(((i * 880 * 2 / rate) % 2 ? 6000 : -6000) * env);
    }
    // With three tones or more waiting the new one is dropped, so a burst of beeps does not sound
    // on long afterwards.
    if (SDL_GetQueuedAudioSize(audio) < sizeof(int16_t) * n * 3)
      SDL_QueueAudio(audio, tone.data(), static_cast<Uint32>(tone.size() * sizeof(int16_t)));
  }
};

}  // namespace

// Null when SDL is missing or its video cannot start. loadsdl has to come first, since everything
// after it calls through the loaded pointers.
std::unique_ptr<BackendImpl> makesdl() {
  if (!loadsdl()) return nullptr;
  // Keeps SDL from turning an interrupt or termination signal into a quit event, which handle does
  // not process.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Nearest-pixel scaling, set before a texture is created because SDL reads the hint at that
  // moment.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  auto b = std::make_unique<Sdl>();
  b->clock.start(SDL_GetTicks64());
  return b;
}

}  // namespace plat
