// Provisional bodies of the interface; replaced by the real layer.
#include "platform.h"
namespace plat {
namespace detail { int pollcountdown = 1; unsigned pending = 0; }
// Zero is black as a COLORREF, so an index out of range can't be told from a valid one by the
// result.
COLORREF GetSysColor(int index) { return 0; }
// The argument is dropped: settings() has its own object, which this call does not touch, so
// calling it before or after makes no difference.
void configure(const Settings& s) {}
// The local static is built on the first call and shared from then on, so the reference stays good
// after the call returns. It holds whatever a default-constructed Settings holds; the terminal
// backend reads keeplastscreen and sound through it.
const Settings& settings() { static Settings s; return s; }
// The empty braces give the value-initialised Backend, the same value activebackend() returns, so
// the two agree whether or not init() has run.
Backend init() { return {}; }
Backend activebackend() { return {}; }
void shutdown() {}
// False leaves out as the caller passed it, so a default set beforehand survives.
bool parsebackend(const std::string& name, Backend& out) { return false; }
int GetSystemMetrics(int index) { return 0; }
int GetDeviceCaps(HDC dc, int index) { return 0; }
HPEN GetStockPen(int which) { return nullptr; }
HBRUSH GetStockBrush(int which) { return nullptr; }
HFONT GetStockFont(int which) { return nullptr; }
HPALETTE GetStockPalette(int which) { return nullptr; }
HPEN CreatePen(int style, int width, COLORREF colour) { return nullptr; }
HBRUSH CreateSolidBrush(COLORREF colour) { return nullptr; }
HFONT CreateFontIndirect(const LOGFONT& lf) { return nullptr; }
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline, BYTE strikeout, BYTE charset, BYTE outprecision, BYTE clipprecision, BYTE quality, BYTE pitchandfamily, const char* face) { return nullptr; }
// An empty span has size zero: a range loop over it runs no times, but taking its first element is
// not allowed.
std::span<const int> fontheights() { return {}; }
HBITMAP CreateCompatibleBitmap(HDC dc, int w, int h) { return nullptr; }
HBITMAP CreateBitmap(int w, int h) { return nullptr; }
// Nothing is written to out, so the caller must test the result before reading the bitmap's size
// from it.
bool GetObject(HBITMAP bm, BITMAP& out) { return false; }
// The result counts bytes copied; with 0 the buffer is untouched and keeps its earlier contents.
long GetBitmapBits(HBITMAP bm, long count, void* bits) { return 0; }
long SetBitmapBits(HBITMAP bm, long count, const void* bits) { return 0; }
HPALETTE CreatePalette(std::span<const PALETTEENTRY> entries) { return nullptr; }
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out) { return 0; }
UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* in) { return 0; }
bool AnimatePalette(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* in) { return false; }
// Index 0 is also a possible real match, so the result alone does not show whether a colour was
// found.
UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF colour) { return 0; }
bool UnrealizeObject(HPALETTE pal) { return false; }
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* out) { return 0; }
// The static type of the handle picks among the five overloads, so callers must pass a typed
// handle, not a bare nullptr.
bool DeleteObject(HPEN h) { return false; }
bool DeleteObject(HBRUSH h) { return false; }
bool DeleteObject(HFONT h) { return false; }
bool DeleteObject(HBITMAP h) { return false; }
bool DeleteObject(HPALETTE h) { return false; }
HDC GetDC(HWND w) { return nullptr; }
int ReleaseDC(HWND w, HDC dc) { return 0; }
HDC CreateCompatibleDC(HDC dc) { return nullptr; }
bool DeleteDC(HDC dc) { return false; }
int SaveDC(HDC dc) { return 0; }
bool RestoreDC(HDC dc, int saved) { return false; }
// The result stands for the object selected before. Code that keeps it to select it back later
// passes a null handle of the same type to the same overload.
HPEN SelectObject(HDC dc, HPEN h) { return nullptr; }
HBRUSH SelectObject(HDC dc, HBRUSH h) { return nullptr; }
HFONT SelectObject(HDC dc, HFONT h) { return nullptr; }
HBITMAP SelectObject(HDC dc, HBITMAP h) { return nullptr; }
HPALETTE SelectPalette(HDC dc, HPALETTE pal, bool background) { return nullptr; }
UINT RealizePalette(HDC dc) { return 0; }
bool UpdateColors(HDC dc) { return false; }
HPEN GetCurrentPen(HDC dc) { return nullptr; }
HBRUSH GetCurrentBrush(HDC dc) { return nullptr; }
HFONT GetCurrentFont(HDC dc) { return nullptr; }
HBITMAP GetCurrentBitmap(HDC dc) { return nullptr; }
HPALETTE GetCurrentPalette(HDC dc) { return nullptr; }
COLORREF SetBkColor(HDC dc, COLORREF c) { return 0; }
COLORREF GetBkColor(HDC dc) { return 0; }
COLORREF SetTextColor(HDC dc, COLORREF c) { return 0; }
COLORREF GetTextColor(HDC dc) { return 0; }
int SetBkMode(HDC dc, int mode) { return 0; }
int GetBkMode(HDC dc) { return 0; }
int SetROP2(HDC dc, int rop) { return 0; }
int GetROP2(HDC dc) { return 0; }
int SetMapMode(HDC dc, int mode) { return 0; }
int GetMapMode(HDC dc) { return 0; }
// The position is not stored and old is not written: after a move to (5, 7), GetCurrentPosition
// still gives its value-initialised point.
bool MoveToEx(HDC dc, int x, int y, POINT* old) { return false; }
POINT GetCurrentPosition(HDC dc) { return {}; }
COLORREF GetPixel(HDC dc, int x, int y) { return 0; }
COLORREF SetPixel(HDC dc, int x, int y, COLORREF c) { return 0; }
int GetPixelIndex(HDC dc, int x, int y) { return 0; }
int ResolveColour(HDC dc, COLORREF c) { return 0; }
int DrawText(HDC dc, const char* text, int len, const RECT& r, UINT format) { return 0; }
bool ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* r, const char* text, int len) { return false; }
bool TextOut(HDC dc, int x, int y, const char* text, int len) { return false; }
SIZE GetTextExtent(HDC dc, const char* text, int len) { return {}; }
bool GetTextMetrics(HDC dc, TEXTMETRIC& tm) { return false; }
// Not even a terminator is written to out, so the caller must go by the 0 and not read the buffer
// as a string.
int GetTextFace(HDC dc, int size, char* out) { return 0; }
int FillRect(HDC dc, const RECT& r, HBRUSH brush) { return 0; }
bool BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) { return false; }
bool PatBlt(HDC dst, int x, int y, int w, int h, DWORD rop) { return false; }
// The update rectangle is left unwritten, so it must not be used to invalidate anything after a
// false result.
bool ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, RECT* update) { return false; }
bool LineTo(HDC dc, int x, int y) { return false; }
bool Polyline(HDC dc, const POINT* pts, int count) { return false; }
bool Rectangle(HDC dc, int left, int top, int right, int bottom) { return false; }
bool RoundRect(HDC dc, int left, int top, int right, int bottom, int ew, int eh) { return false; }
bool Ellipse(HDC dc, int left, int top, int right, int bottom) { return false; }
bool Arc(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) { return false; }
bool FloodFill(HDC dc, int x, int y, COLORREF border) { return false; }
bool RegisterClass(const WNDCLASS& wc) { return false; }
bool UnregisterClass(const char* name) { return false; }
HWND CreateWindow(const char* classname, const char* title, DWORD style, int x, int y, int w, int h, HWND parent, UINT id) { return nullptr; }
bool DestroyWindow(HWND w) { return false; }
bool IsWindow(HWND w) { return false; }
bool ShowWindow(HWND w, int cmd) { return false; }
bool IsWindowVisible(HWND w) { return false; }
bool UpdateWindow(HWND w) { return false; }
bool SetWindowPos(HWND w, HWND after, int x, int y, int cx, int cy, UINT flags) { return false; }
bool MoveWindow(HWND w, int x, int y, int cx, int cy, bool repaint) { return false; }
// On false r keeps the caller's values; a width computed from an uninitialised RECT would be
// garbage.
bool GetClientRect(HWND w, RECT& r) { return false; }
bool GetWindowRect(HWND w, RECT& r) { return false; }
// The terminal's placecursor() subtracts two of these origins, so equal results cancel: a caret at
// x 24 stays at 24 client pixels.
POINT ClientOrigin(HWND w) { return {}; }
bool SetWindowText(HWND w, const char* text) { return false; }
// As with GetTextFace, the buffer gets no terminator when 0 comes back.
int GetWindowText(HWND w, char* out, int size) { return 0; }
HWND GetParent(HWND w) { return nullptr; }
bool IsChild(HWND parent, HWND w) { return false; }
UINT GetDlgCtrlID(HWND w) { return 0; }
HWND GetDlgItem(HWND parent, UINT id) { return nullptr; }
DWORD GetWindowStyle(HWND w) { return 0; }
bool PostMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return false; }
bool PostMsg(const MSG& m) { return false; }
void PostQuitMessage(int code) {}
LRESULT SendMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return 0; }
bool PeekMessage(MSG& m, HWND w, UINT min, UINT max, UINT flags) { return false; }
// False is what ends the usual message loop, so such a loop stops at its first test, with m
// unwritten and nothing dispatched.
bool GetMessage(MSG& m, HWND w, UINT min, UINT max) { return false; }
// Returns at once instead of blocking, so a caller can't count on it to pace a loop.
void WaitMessage() {}
bool TranslateMessage(const MSG& m) { return false; }
LRESULT DispatchMessage(const MSG& m) { return 0; }
LRESULT DefWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return 0; }
int16_t GetKeyState(int vk) { return 0; }
bool InvalidateRect(HWND w, const RECT* r, bool erase) { return false; }
bool ValidateRect(HWND w, const RECT* r) { return false; }
bool GetUpdateRect(HWND w, RECT* r, bool erase) { return false; }
HDC BeginPaint(HWND w, PAINTSTRUCT& ps) { return nullptr; }
bool EndPaint(HWND w, const PAINTSTRUCT& ps) { return false; }
HWND SetFocus(HWND w) { return nullptr; }
// The terminal's placecursor() shows the cursor only when this is non-null, so a null result keeps
// it hidden even with a visible caret.
HWND GetFocus() { return nullptr; }
bool CreateCaret(HWND w, bool grey, int width, int height) { return false; }
bool DestroyCaret() { return false; }
bool ShowCaret(HWND w) { return false; }
bool HideCaret(HWND w) { return false; }
bool SetCaretPos(int x, int y) { return false; }
bool GetCaretPos(POINT& p) { return false; }
CaretInfo GetCaretInfo() { return {}; }
int ShowCursor(bool show) { return 0; }
int MessageBox(HWND owner, const char* text, const char* caption, UINT type) { return 0; }
bool MessageBeep(UINT type) { return false; }
HMENU CreateMenu() { return nullptr; }
HMENU CreatePopupMenu() { return nullptr; }
bool DestroyMenu(HMENU m) { return false; }
bool AppendMenu(HMENU m, UINT flags, UINT id, const char* text) { return false; }
// Differs from the overload above only in its third parameter: an item's id there, a drop-down
// menu here. Pass a typed value so that the choice is clear.
bool AppendMenu(HMENU m, UINT flags, HMENU popup, const char* text) { return false; }
int EnableMenuItem(HMENU m, UINT item, UINT flags) { return 0; }
int GetMenuItemCount(HMENU m) { return 0; }
bool SetMenu(HWND w, HMENU m) { return false; }
HMENU GetMenu(HWND w) { return nullptr; }
bool DrawMenuBar(HWND w) { return false; }
HMENU GetSystemMenu(HWND w, bool revert) { return nullptr; }
// Returned by value, so the caller owns the list and later menu changes can't reach it.
std::vector<MenuItemInfo> GetMenuItems(HMENU m) { return {}; }
bool SystemMenuOpen() { return false; }
// The terminal's decoded keys end here. Ctrl+B arrives as character 2, which keyofchar() turns
// into 'A' + 2 - 1 = 'B' with KEY_CONTROL and ch 2; a key that produces no character has ch -1.
void injectkey(int vk, int ch, BYTE keystate) {}
void injectchar(int ch) {}
void injectmouse(UINT msg, int x, int y, UINT buttons) {}
void injectfocus(bool gained) {}
// The terminal's poll() clears closesignal before calling this, so one raised flag gives one call,
// and several signals between two polls merge into one.
void injectclose() {}
void injectexpose() {}
// The hook is taken by value and destroyed when the call ends, along with anything it captured.
void setwaithook(std::function<bool()> hook) {}
// An empty vector means no picture, so check the size before indexing by y * width + x.
std::vector<uint32_t> clientpixels(HWND w, bool withcaret) { return {}; }
bool savescreenshot(HWND w, const std::string& path, bool withcaret) { return false; }
// Separate from Terminal::present(): inside that class an unqualified present() means the member,
// not this function.
void present() {}
// The length is passed separately, so s need not be terminated; the terminal's messagebox() passes
// data() and size().
std::string cp437toutf8(const char* s, size_t len) { return {}; }
// The terminal's character() drops a key only on a negative result. A 0 goes on as character 0,
// which keyofchar() maps to '2' with KEY_CONTROL.
int utf8tocp437(uint32_t codepoint) { return 0; }
HWND mainwindow() { return nullptr; }
// Null is not an empty string: test it before printing it or building a std::string from it.
const char* platformversion() { return nullptr; }}  // namespace plat
