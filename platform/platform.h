// Our window, drawing and messaging layer: a small USER/GDI-like service set
// with an emulated 256-colour palette display, drawn by an SDL2 backend in a
// real window, by a terminal backend (ncurses) in a text terminal, by a
// headless backend for automation and tests, or (in the WebAssembly build)
// by a web backend into the page's canvas.
//
// Model in a few words:
// - The display has 8 bits per pixel and a system palette of 256 entries;
//   entries 0-9 and 246-255 are static (the default 20 colours), the rest are
//   free for logical palettes. Every window client area and every bitmap is
//   an indexed surface: a pixel holds a system palette index, so animating a
//   palette entry changes pixels already drawn with it.
// - Handles are typed opaque pointers. Every function checks the handle it
//   is given; a stale or null handle makes the call fail harmlessly.
// - No drawing call touches memory outside its target surface, whatever the
//   coordinates: everything is clipped to the surface.
// - One thread. Window procedures run inside SendMessage, DispatchMessage
//   and the calls documented to send messages (SetWindowPos, SetFocus,
//   ShowWindow, DestroyWindow, UpdateWindow).
//
// Constant values are our own except where a value reaches programs as a
// number: the colour reference layout, palette entry flags, SetWindowPos
// flags, font weights, character sets and pitch/family bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace plat {

// ---- basic types ------------------------------------------------------------
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = uint32_t;  // 0x00bbggrr explicit, 0x01000000+n palette index, 0x02bbggrr palette RGB

struct Window;         // a top-level or child window
struct DeviceContext;  // drawing state bound to a surface
struct Font;
struct Pen;
struct Brush;
struct Bitmap;
struct Palette;
struct Menu;

using HWND = Window*;
using HDC = DeviceContext*;
using HFONT = Font*;
using HPEN = Pen*;
using HBRUSH = Brush*;
using HBITMAP = Bitmap*;
using HPALETTE = Palette*;
using HMENU = Menu*;

struct POINT { int x = 0, y = 0; };
struct SIZE { int cx = 0, cy = 0; };
struct RECT { int left = 0, top = 0, right = 0, bottom = 0; };  // right and bottom exclusive

// ---- word packing -------------------------------------------------------------
constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<int32_t>((static_cast<uint32_t>(hi & 0xFFFF) << 16) | static_cast<uint32_t>(lo & 0xFFFF)));
}
// Signed client coordinates of mouse messages.
constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(l))); }
constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(l))); }

// ---- colours ------------------------------------------------------------------
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return r | (g << 8) | (static_cast<COLORREF>(b) << 16); }
constexpr COLORREF PALETTEINDEX(WORD n) { return 0x01000000u | n; }
constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) { return 0x02000000u | RGB(r, g, b); }
constexpr BYTE GetRValue(COLORREF c) { return c & 0xFF; }
constexpr BYTE GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr BYTE GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

struct PALETTEENTRY { BYTE peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0; };
inline constexpr BYTE PC_RESERVED = 0x01;   // entry may be animated; gets its own system slot
inline constexpr BYTE PC_EXPLICIT = 0x02;   // low word of the entry is a system palette index
inline constexpr BYTE PC_NOCOLLAPSE = 0x04; // gets its own system slot, not matched to an existing one

// System colours (GetSysColor).
inline constexpr int COLOR_WINDOW = 1;
inline constexpr int COLOR_WINDOWTEXT = 2;
inline constexpr int COLOR_BTNFACE = 3;
inline constexpr int COLOR_BTNSHADOW = 4;
inline constexpr int COLOR_BTNTEXT = 5;
inline constexpr int COLOR_BTNHIGHLIGHT = 6;
inline constexpr int COLOR_MENU = 7;
inline constexpr int COLOR_MENUTEXT = 8;
inline constexpr int COLOR_HIGHLIGHT = 9;
inline constexpr int COLOR_HIGHLIGHTTEXT = 10;
inline constexpr int COLOR_GRAYTEXT = 11;
COLORREF GetSysColor(int index);  // explicit RGB; 0 for unknown indexes

// ---- backend and display settings ------------------------------------------------
enum class Backend { automatic, sdl, headless, terminal, web };

struct Settings {
  // automatic: sdl when a display can be opened, else the terminal when
  // standard input and output are terminals, else headless; in the
  // WebAssembly build web (the page's canvas).
  Backend backend = Backend::automatic;
  int screenwidth = 1024;                // emulated display size (SM_CXSCREEN, SM_CYSCREEN)
  int screenheight = 768;
  int scale = 0;                         // sdl: whole-number zoom; 0 chooses from the desktop size
  bool sound = true;                     // sdl: beep through the audio device when there is one
  // Text and scrolls are drawn when their pixels are next used (the same
  // pixels, without the work for lines scrolled away); false draws them at
  // once.
  bool deferdrawing = true;
  // terminal: when the run ends, the main window's last text screen is
  // written to the terminal's normal screen, as a command-line program
  // leaves its output; false leaves only what was there before the run.
  bool keeplastscreen = true;
};

// Applies settings; the backend choice takes effect at init(). The display
// size may be changed at any time (it is only a reported value).
void configure(const Settings& s);
const Settings& settings();
// Opens the backend (called by the first call that needs it). Returns the
// backend in use: automatic falls back to the terminal, then to headless; a
// forced sdl or terminal that cannot open falls back to headless, with a
// note on stderr.
Backend init();
Backend activebackend();  // automatic before init()
// Destroys every window and object and closes the backend.
void shutdown();
// Shows a message box on the display, with no window of a program behind
// it, for a failure before any backend is open (a run that cannot start,
// as from a file manager): when a display can be opened; false otherwise.
// The texts are UTF-8.
bool displaymessagebox(const std::string& caption, const std::string& text);
// The backends by name: "auto" (automatic) or one of this build's backends
// ("sdl", "terminal", "headless"; "web" and "headless" in the browser
// build). parsebackend is false for any other name.
bool parsebackend(const std::string& name, Backend& out);
const char* backendname(Backend b);
std::string backendnames();  // every name parsebackend takes, as "auto, sdl, ..."

// ---- system metrics and device capabilities ----------------------------------------
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXFRAME = 2;   // sizing frame width: 4
inline constexpr int SM_CYFRAME = 3;   // sizing frame height: 4
inline constexpr int SM_CYCAPTION = 4; // caption height: 20
inline constexpr int SM_CYMENU = 5;    // menu bar height: 18
inline constexpr int SM_CXBORDER = 6;  // thin border: 1
inline constexpr int SM_CYBORDER = 7;
inline constexpr int SM_CXCURSOR = 8;
inline constexpr int SM_CYCURSOR = 9;
int GetSystemMetrics(int index);  // 0 for unknown indexes

inline constexpr int HORZRES = 1;      // display width in pixels
inline constexpr int VERTRES = 2;
inline constexpr int BITSPIXEL = 3;    // 8
inline constexpr int PLANES = 4;       // 1
inline constexpr int NUMCOLORS = 5;    // 20 static colours
inline constexpr int SIZEPALETTE = 6;  // 256
inline constexpr int NUMRESERVED = 7;  // 20
inline constexpr int COLORRES = 8;     // 18 bits of colour resolution
inline constexpr int RASTERCAPS = 9;   // RC_PALETTE | RC_BITBLT
inline constexpr int LOGPIXELSX = 10;  // 96
inline constexpr int LOGPIXELSY = 11;
inline constexpr int RC_BITBLT = 0x0001;
inline constexpr int RC_PALETTE = 0x0100;
int GetDeviceCaps(HDC dc, int index);

// ---- GDI objects ----------------------------------------------------------------------
// Stock objects: never deleted (DeleteObject on them does nothing).
inline constexpr int BLACK_PEN = 1;
inline constexpr int WHITE_PEN = 2;
inline constexpr int NULL_PEN = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int WHITE_BRUSH = 5;
inline constexpr int GRAY_BRUSH = 6;
inline constexpr int NULL_BRUSH = 7;
inline constexpr int SYSTEM_FONT = 8;        // all four fonts are the system fixed font
inline constexpr int SYSTEM_FIXED_FONT = 9;
inline constexpr int OEM_FIXED_FONT = 10;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int DEFAULT_PALETTE = 12;   // the 20 static colours
HPEN GetStockPen(int which);
HBRUSH GetStockBrush(int which);
HFONT GetStockFont(int which);
HPALETTE GetStockPalette(int which);

// Pens
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_NULL = 5;
HPEN CreatePen(int style, int width, COLORREF colour);
// Brushes
HBRUSH CreateSolidBrush(COLORREF colour);

// Fonts. The numeric values of weights, character sets, qualities and
// pitch/family bits are the ones programs pass and read back.
inline constexpr int FW_DONTCARE = 0;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE SYMBOL_CHARSET = 2;
inline constexpr BYTE OEM_CHARSET = 255;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE DRAFT_QUALITY = 1;
inline constexpr BYTE PROOF_QUALITY = 2;
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
inline constexpr BYTE FF_SCRIPT = 0x40;
inline constexpr BYTE FF_DECORATIVE = 0x50;
// tmPitchAndFamily bits: TMPF_FIXED_PITCH is set for variable-pitch fonts
// (clear means fixed pitch); scalable fonts also carry TMPF_VECTOR and
// TMPF_TRUETYPE.
inline constexpr BYTE TMPF_FIXED_PITCH = 0x01;
inline constexpr BYTE TMPF_VECTOR = 0x02;
inline constexpr BYTE TMPF_TRUETYPE = 0x04;

inline constexpr int LF_FACESIZE = 32;
struct LOGFONT {
  int lfHeight = 0;       // >0 cell height, <0 character height, 0 the default height
  int lfWidth = 0;        // 0: the mapper chooses
  int lfEscapement = 0;   // tenths of a degree
  int lfOrientation = 0;
  int lfWeight = 0;
  BYTE lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0;
  BYTE lfCharSet = 0, lfOutPrecision = 0, lfClipPrecision = 0, lfQuality = 0, lfPitchAndFamily = 0;
  char lfFaceName[LF_FACESIZE] = {};
};
HFONT CreateFontIndirect(const LOGFONT& lf);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                 BYTE strikeout, BYTE charset, BYTE outprecision, BYTE clipprecision, BYTE quality,
                 BYTE pitchandfamily, const char* face);

struct TEXTMETRIC {
  int tmHeight = 0, tmAscent = 0, tmDescent = 0, tmInternalLeading = 0, tmExternalLeading = 0;
  int tmAveCharWidth = 0, tmMaxCharWidth = 0, tmWeight = 0;
  BYTE tmItalic = 0, tmUnderlined = 0, tmStruckOut = 0;
  BYTE tmFirstChar = 0, tmLastChar = 0, tmDefaultChar = 0, tmBreakChar = 0;
  BYTE tmPitchAndFamily = 0, tmCharSet = 0;
  int tmOverhang = 0, tmDigitizedAspectX = 0, tmDigitizedAspectY = 0;
};

// Face names of the bitmap font set (code page 437, fixed pitch). Any other
// face name, and an empty one outside the OEM character set, is a scalable
// font: fontconfig picks the installed face (the nearest one when that face
// is missing) and FreeType draws it without anti-aliasing; the height,
// width, weight, italic, underline, strikeout and escapement of the request
// apply (see src/scalable.h). The bitmap set serves when no scalable face
// can be loaded.
inline constexpr const char* FACE_SYSTEM = "wkvsys";   // the system fixed font, 8 x 16
inline constexpr const char* FACE_OEM = "wkvterm";     // the text fonts of every height
inline constexpr const char* FACE_8X8 = "wkv8x8";      // 8 wide, used at height 16
inline constexpr const char* FACE_8X14 = "wkv8x14";    // 8 x 14
// The cell heights the bitmap font set can deliver, ascending (the font
// mapper picks the largest not above the request, else the smallest).
std::span<const int> fontheights();

// Bitmaps: 8 bits per pixel, rows padded to an even number of bytes.
struct BITMAP {
  int bmType = 0, bmWidth = 0, bmHeight = 0, bmWidthBytes = 0;
  BYTE bmPlanes = 1, bmBitsPixel = 8;
};
inline constexpr int MAXBITMAPSIDE = 16384;           // larger requests fail
inline constexpr long MAXBITMAPPIXELS = 64L << 20;    // so do requests above 64 Mi pixels
// A w x h bitmap of the display's kind, cleared to index 0 (black). A side of
// 0 or less gives a 1 x 1 bitmap; a side above the limits gives nullptr.
HBITMAP CreateCompatibleBitmap(HDC dc, int w, int h);
HBITMAP CreateBitmap(int w, int h);
bool GetObject(HBITMAP bm, BITMAP& out);
long GetBitmapBits(HBITMAP bm, long count, void* bits);        // bytes copied
long SetBitmapBits(HBITMAP bm, long count, const void* bits);  // bytes copied

// Palettes
HPALETTE CreatePalette(std::span<const PALETTEENTRY> entries);  // 1 to 256 entries
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out);
UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* in);
// Changes entries that carry PC_RESERVED in place: their system slots take
// the new colours at once, so every pixel drawn with them changes colour.
// Entries without PC_RESERVED are left alone. Indexes outside the palette are ignored.
bool AnimatePalette(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* in);
UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF colour);  // CLR_INVALID for a bad handle
bool UnrealizeObject(HPALETTE pal);  // the next realisation maps it afresh
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* out);

// Deleting: an object selected into a device context is not deleted (false).
bool DeleteObject(HPEN h);
bool DeleteObject(HBRUSH h);
bool DeleteObject(HFONT h);
bool DeleteObject(HBITMAP h);
bool DeleteObject(HPALETTE h);

// ---- device contexts -------------------------------------------------------------------
// The window's own context lives as long as the window (class style
// CS_OWNDC); GetDC returns it every time and ReleaseDC keeps its state.
HDC GetDC(HWND w);
int ReleaseDC(HWND w, HDC dc);
// A memory context drawing into the bitmap selected into it (a 1 x 1 stock
// bitmap at first).
HDC CreateCompatibleDC(HDC dc);
bool DeleteDC(HDC dc);
int SaveDC(HDC dc);                 // returns the new depth, 0 on failure
bool RestoreDC(HDC dc, int saved);  // saved > 0: that level; < 0: relative (-1 the last)

// Selection returns the previous object (nullptr on failure).
HPEN SelectObject(HDC dc, HPEN h);
HBRUSH SelectObject(HDC dc, HBRUSH h);
HFONT SelectObject(HDC dc, HFONT h);
HBITMAP SelectObject(HDC dc, HBITMAP h);  // memory contexts only
HPALETTE SelectPalette(HDC dc, HPALETTE pal, bool background);
// Maps the selected palette into the system palette. A foreground
// realisation (selected with background false, into a window's context or a
// memory context) claims free system slots; it returns the number of system
// entries that changed.
UINT RealizePalette(HDC dc);
// Remaps the window's pixels from the system palette before the last change
// to the nearest colours of the current one.
bool UpdateColors(HDC dc);
HPEN GetCurrentPen(HDC dc);
HBRUSH GetCurrentBrush(HDC dc);
HFONT GetCurrentFont(HDC dc);
HBITMAP GetCurrentBitmap(HDC dc);
HPALETTE GetCurrentPalette(HDC dc);

inline constexpr int OPAQUE = 2;
inline constexpr int TRANSPARENT = 1;
COLORREF SetBkColor(HDC dc, COLORREF c);     // returns the previous colour
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF c);
COLORREF GetTextColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);

// Line raster operations (SetROP2), applied bitwise to palette indexes.
inline constexpr int R2_BLACK = 1;
inline constexpr int R2_NOTMERGEPEN = 2;
inline constexpr int R2_MASKNOTPEN = 3;
inline constexpr int R2_NOTCOPYPEN = 4;
inline constexpr int R2_MASKPENNOT = 5;
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_NOTMASKPEN = 8;
inline constexpr int R2_MASKPEN = 9;
inline constexpr int R2_NOTXORPEN = 10;
inline constexpr int R2_NOP = 11;
inline constexpr int R2_MERGENOTPEN = 12;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_MERGEPENNOT = 14;
inline constexpr int R2_MERGEPEN = 15;
inline constexpr int R2_WHITE = 16;
int SetROP2(HDC dc, int rop);
int GetROP2(HDC dc);

// Mapping modes: only MM_TEXT (device pixels) exists; kept so that a
// context's mode can be copied to another.
inline constexpr int MM_TEXT = 1;
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);

// Current position.
bool MoveToEx(HDC dc, int x, int y, POINT* old = nullptr);
POINT GetCurrentPosition(HDC dc);

// Colour of a device pixel (explicit RGB of its system palette entry);
// CLR_INVALID outside the surface.
COLORREF GetPixel(HDC dc, int x, int y);
// Sets a pixel to the colour resolved on this context; returns the RGB
// actually used, CLR_INVALID outside the surface.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF c);
// The system palette index held by a pixel; -1 outside the surface.
int GetPixelIndex(HDC dc, int x, int y);
// The system palette index a colour reference resolves to on this context.
int ResolveColour(HDC dc, COLORREF c);

// ---- text --------------------------------------------------------------------------------
// Text is a run of bytes in code page 437; every byte, 0 included, has a glyph.
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_NOPREFIX = 0x0800;  // '&' is drawn as it is (without it '&' marks an underlined mnemonic)
// Draws one line of text in the rectangle with the context's font, text
// colour and, in OPAQUE mode, background behind the characters; clipped to
// the rectangle unless DT_NOCLIP. Returns the text height.
int DrawText(HDC dc, const char* text, int len, const RECT& r, UINT format);
inline constexpr UINT ETO_OPAQUE = 0x0002;   // fill the rectangle with the background colour first
inline constexpr UINT ETO_CLIPPED = 0x0004;  // clip to the rectangle
bool ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* r, const char* text, int len);
bool TextOut(HDC dc, int x, int y, const char* text, int len);
SIZE GetTextExtent(HDC dc, const char* text, int len);
bool GetTextMetrics(HDC dc, TEXTMETRIC& tm);
int GetTextFace(HDC dc, int size, char* out);  // copies at most size-1 bytes plus NUL; returns the length copied

// ---- fills, blits, scrolling --------------------------------------------------------------
int FillRect(HDC dc, const RECT& r, HBRUSH brush);
// Raster operations of BitBlt (our values), bitwise on palette indexes.
inline constexpr DWORD SRCCOPY = 1;
inline constexpr DWORD SRCPAINT = 2;    // src | dst
inline constexpr DWORD SRCAND = 3;      // src & dst
inline constexpr DWORD SRCINVERT = 4;   // src ^ dst
inline constexpr DWORD SRCERASE = 5;    // src & ~dst
inline constexpr DWORD NOTSRCCOPY = 6;  // ~src
inline constexpr DWORD NOTSRCERASE = 7; // ~(src | dst)
inline constexpr DWORD DSTINVERT = 8;   // ~dst
inline constexpr DWORD PATCOPY = 9;     // brush
inline constexpr DWORD PATINVERT = 10;  // brush ^ dst
inline constexpr DWORD BLACKNESS = 11;  // index 0
inline constexpr DWORD WHITENESS = 12;  // index 255
// Copies a w x h block; source and destination may be the same surface and
// overlap. Both rectangles are clipped to their surfaces (pixels of the
// source outside its surface are not copied).
bool BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
bool PatBlt(HDC dst, int x, int y, int w, int h, DWORD rop);
// Moves the pixels of `scroll` (the whole surface when null) by (dx, dy),
// writing only inside `clip` (the whole surface when null); the uncovered
// part keeps its old pixels. `update`, when given, receives the rectangle
// that the move uncovered.
bool ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, RECT* update = nullptr);

// Scrolls the window's client pixels like ScrollDC and invalidates (with
// erase) the part the move uncovered, so that a paint fills it.
bool ScrollWindow(HWND w, int dx, int dy, const RECT* scroll, const RECT* clip);

// Brush origin (solid brushes look the same at any origin; kept for
// callers that align patterns).
POINT SetBrushOrg(HDC dc, int x, int y);
bool UnrealizeObject(HBRUSH brush);  // resets the brush origin mapping: nothing to do for solid brushes

// ---- lines and shapes (pen, brush, current position, ROP2) ------------------------------
bool LineTo(HDC dc, int x, int y);  // from the current position up to, not including, (x, y)
bool Polyline(HDC dc, const POINT* pts, int count);
bool Rectangle(HDC dc, int left, int top, int right, int bottom);
bool RoundRect(HDC dc, int left, int top, int right, int bottom, int ew, int eh);
bool Ellipse(HDC dc, int left, int top, int right, int bottom);
// Counter-clockwise arc of the ellipse in the box, from the ray to (xs, ys)
// to the ray to (xe, ye); equal rays give the whole ellipse.
bool Arc(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
// Fills, with the selected brush, the area around (x, y) bounded by pixels
// of the border colour.
bool FloodFill(HDC dc, int x, int y, COLORREF border);

// ---- windows ----------------------------------------------------------------------------
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_OWNDC = 0x0020;
struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  HBRUSH hbrBackground = nullptr;  // erases invalidated areas; null: no erase
  const char* lpszClassName = nullptr;
};
bool RegisterClass(const WNDCLASS& wc);
bool UnregisterClass(const char* name);
// "BUTTON" is registered by the layer (child push, radio and owner-drawn buttons).

inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_BORDER = 0x00800000;
// Button styles (low bits of a "BUTTON" window's style).
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_RADIOBUTTON = 0x4;
inline constexpr DWORD BS_OWNERDRAW = 0xB;
inline constexpr DWORD BS_TYPEMASK = 0xF;
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Creates a window. Top-level: x, y, w, h are the outer rectangle on the
// emulated screen (frame, caption and menu bar included). Child (WS_CHILD,
// parent given): the rectangle is in the parent's client coordinates and
// `id` is the control identifier. Sends WM_CREATE, then WM_SIZE and WM_MOVE.
HWND CreateWindow(const char* classname, const char* title, DWORD style, int x, int y, int w, int h,
                  HWND parent = nullptr, UINT id = 0);
// Sends WM_DESTROY (children first) and frees the window and its own context.
bool DestroyWindow(HWND w);
bool IsWindow(HWND w);
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;
// Showing a top-level window gives it the focus (WM_SETFOCUS is sent).
bool ShowWindow(HWND w, int cmd);
bool IsWindowVisible(HWND w);
// Sends WM_PAINT at once when part of the window is invalid.
bool UpdateWindow(HWND w);

// SetWindowPos flags: the values programs pass.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOCOPYBITS = 0x0100;
// Outer rectangle as in CreateWindow. A new client size resizes the client
// surface (contents kept, new parts erased later by WM_PAINT) and sends
// WM_SIZE; a new position sends WM_MOVE. The whole window is invalidated on
// a size change unless SWP_NOREDRAW.
bool SetWindowPos(HWND w, HWND after, int x, int y, int cx, int cy, UINT flags);
bool MoveWindow(HWND w, int x, int y, int cx, int cy, bool repaint);
bool GetClientRect(HWND w, RECT& r);   // (0, 0, client width, client height)
bool GetWindowRect(HWND w, RECT& r);   // outer rectangle on the screen
POINT ClientOrigin(HWND w);            // client area's top left on the screen
bool SetWindowText(HWND w, const char* text);  // code page 437; the host shows UTF-8
int GetWindowText(HWND w, char* out, int size);
HWND GetParent(HWND w);
bool IsChild(HWND parent, HWND w);
UINT GetDlgCtrlID(HWND w);
HWND GetDlgItem(HWND parent, UINT id);
DWORD GetWindowStyle(HWND w);

// ---- messages -----------------------------------------------------------------------------
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;           // lParam: client left, top on the screen
inline constexpr UINT WM_SIZE = 0x0005;           // wParam: SIZE_*; lParam: client width, height
inline constexpr UINT WM_SETFOCUS = 0x0007;       // wParam: window losing the focus
inline constexpr UINT WM_KILLFOCUS = 0x0008;      // wParam: window gaining the focus (may be null)
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;           // wParam: exit value
inline constexpr UINT WM_ERASEBKGND = 0x0014;     // wParam: HDC
inline constexpr UINT WM_DRAWITEM = 0x002B;       // lParam: DRAWITEMSTRUCT*
inline constexpr UINT WM_CTLCOLORBTN = 0x0135;    // wParam: HDC, lParam: control HWND; result: HBRUSH
inline constexpr UINT WM_KEYDOWN = 0x0100;        // wParam: virtual key, lParam: KF_* flags
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;           // wParam: character (code page 437)
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;     // keys with Alt held, and F10
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_COMMAND = 0x0111;        // wParam: id, lParam: control HWND (0 from a menu)
inline constexpr UINT WM_SYSCOMMAND = 0x0112;     // wParam: SC_* or a system menu item id
inline constexpr UINT WM_MOUSEMOVE = 0x0200;      // lParam: client x, y; wParam: MK_* buttons held
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
inline constexpr UINT WM_PALETTECHANGED = 0x0311;  // wParam: window that realised its palette
inline constexpr UINT WM_USER = 0x0400;
// Button control messages.
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;  // wParam: 0 or 1
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;  // wParam: highlight on (1) or off (0)

inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;  // the host window was minimised: the size is 0 x 0

inline constexpr UINT MK_LBUTTON = 0x0001;
inline constexpr UINT MK_RBUTTON = 0x0002;
inline constexpr UINT MK_SHIFT = 0x0004;
inline constexpr UINT MK_CONTROL = 0x0008;
inline constexpr UINT MK_MBUTTON = 0x0010;

// Key message lParam bits.
inline constexpr LPARAM KF_REPEAT1 = 0x00000001;  // repeat count 1 in the low word
inline constexpr LPARAM KF_ALTDOWN = 0x20000000;
inline constexpr LPARAM KF_UP = static_cast<LPARAM>(static_cast<int32_t>(0x80000000u));

// System commands.
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_KEYMENU = 0xF100;  // opens the system menu

struct MSG {
  HWND hwnd = nullptr;
  UINT message = WM_NULL;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  // Key messages: the Ctrl/Shift/Alt state when the key was pressed (KEY_*
  // bits) and the character the key produces (-1 none) for TranslateMessage.
  BYTE keystate = 0;
  int translated = -1;
};

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;  // accepted; the host is polled by the call counter either way
// Posts to the window's queue (one queue for the task). False for a bad window.
bool PostMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp);
bool PostMsg(const MSG& m);  // posts a complete message (key state and translation kept)
void PostQuitMessage(int code);
// Calls the window procedure at once.
LRESULT SendMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp);
// Takes the next message: posted messages in order, then WM_QUIT, then
// WM_PAINT for an invalid window. Host events are collected at a bounded
// interval, so most calls cost a counter decrement. Filters: w (null any),
// min..max message range (0, 0 any).
bool PeekMessage(MSG& m, HWND w = nullptr, UINT min = 0, UINT max = 0, UINT flags = PM_REMOVE);
// Waits for a message; false when it is WM_QUIT. When no input can come any
// more (headless with nothing queued and no wait hook input, or the host
// window gone) it returns a WM_QUIT of 0 instead of waiting forever.
bool GetMessage(MSG& m, HWND w = nullptr, UINT min = 0, UINT max = 0);
// Waits until a message is queued (sdl: host events; headless: the wait hook).
void WaitMessage();
// Key-down messages with a translation post WM_CHAR (WM_SYSCHAR for system keys).
bool TranslateMessage(const MSG& m);
LRESULT DispatchMessage(const MSG& m);
// Default processing: WM_CLOSE destroys the window; WM_SYSCOMMAND SC_CLOSE
// sends WM_CLOSE, SC_KEYMENU opens the system menu; WM_SYSKEYDOWN Alt+Space
// opens the system menu, Alt+F4 sends SC_CLOSE; WM_PAINT validates;
// WM_ERASEBKGND fills with the class background brush.
LRESULT DefWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);

namespace detail {
// Counters of the fast pending test; only the layer writes them.
extern int pollcountdown;   // calls left until the next host poll
extern unsigned pending;    // posted messages + invalid windows + quit
}  // namespace detail
// True when the next PeekMessage may find something (a few instructions;
// it counts down to the next host poll).
inline bool messagemaybepending() { return detail::pending != 0 || --detail::pollcountdown <= 0; }
// How many further calls of messagemaybepending are sure to return false
// (nothing is pending and the host poll is not due), and the count of such
// calls made without calling it (at most that many): a caller that runs
// many of them in a row counts them once.
inline int quietpolls() { return detail::pending != 0 ? 0 : detail::pollcountdown - 1; }
inline void countquietpolls(int n) { detail::pollcountdown -= n; }

// Key state of the message last taken from the queue (as GetKeyState): bit
// 0x8000 set while down. VK_SHIFT, VK_CONTROL and VK_MENU are known.
int16_t GetKeyState(int vk);

// Virtual keys (our values).
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;  // Alt
inline constexpr int VK_PAUSE = 0x13;
inline constexpr int VK_CAPITAL = 0x14;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;  // Page Up
inline constexpr int VK_NEXT = 0x22;   // Page Down
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
inline constexpr int VK_NUMPAD0 = 0x60;  // .. VK_NUMPAD9 = 0x69
inline constexpr int VK_MULTIPLY = 0x6A;
inline constexpr int VK_ADD = 0x6B;
inline constexpr int VK_SUBTRACT = 0x6D;
inline constexpr int VK_DECIMAL = 0x6E;
inline constexpr int VK_DIVIDE = 0x6F;
inline constexpr int VK_F1 = 0x70;  // .. VK_F12 = 0x7B
inline constexpr int VK_F10 = 0x79;
inline constexpr int VK_F11 = 0x7A;
inline constexpr int VK_F12 = 0x7B;
inline constexpr int VK_OEM = 0xBA;  // any other key that produces a character

inline constexpr BYTE KEY_SHIFT = 0x01;
inline constexpr BYTE KEY_CONTROL = 0x02;
inline constexpr BYTE KEY_ALT = 0x04;

// ---- painting -----------------------------------------------------------------------------
struct PAINTSTRUCT {
  HDC hdc = nullptr;
  bool fErase = false;
  RECT rcPaint{};
};
bool InvalidateRect(HWND w, const RECT* r, bool erase);  // null: the whole client area
bool ValidateRect(HWND w, const RECT* r);
bool GetUpdateRect(HWND w, RECT* r, bool erase);  // false when nothing is invalid
// Returns the window's context (its own one) with the invalid rectangle,
// sends WM_ERASEBKGND when an erase was asked for, and validates.
HDC BeginPaint(HWND w, PAINTSTRUCT& ps);
bool EndPaint(HWND w, const PAINTSTRUCT& ps);

// Client and screen coordinates of the emulated screen.
bool ClientToScreen(HWND w, POINT& p);
bool ScreenToClient(HWND w, POINT& p);
// Mouse capture: while set, every mouse message goes to that window.
HWND SetCapture(HWND w);
bool ReleaseCapture();
HWND GetCapture();

// ---- focus, caret, cursor --------------------------------------------------------------------
// Sends WM_KILLFOCUS to the old and WM_SETFOCUS to the new window; returns the old one.
HWND SetFocus(HWND w);
HWND GetFocus();
// The caret: one per task, owned by a window. `grey` true: a grey block
// (drawn inverting with grey), false: a solid inverting block. Created
// hidden; ShowCaret/HideCaret nest (shown when every HideCaret has been
// matched). It blinks in a real window; it is never drawn into a surface.
bool CreateCaret(HWND w, bool grey, int width, int height);
bool DestroyCaret();
bool ShowCaret(HWND w);
bool HideCaret(HWND w);
bool SetCaretPos(int x, int y);
bool GetCaretPos(POINT& p);
struct CaretInfo {
  HWND owner = nullptr;  // null: no caret
  bool grey = false;
  bool visible = false;  // created and not hidden
  int hidecount = 0;
  int x = 0, y = 0, width = 0, height = 0;
};
CaretInfo GetCaretInfo();
// Mouse pointer display counter (shown while >= 0); returns the new count.
int ShowCursor(bool show);

// ---- message boxes and beeps --------------------------------------------------------------------
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_ICONSTOP = 0x0010;
inline constexpr UINT MB_ICONINFORMATION = 0x0040;
inline constexpr int IDOK = 1;
// Modal box with the caption, the text (code page 437) and an OK button;
// returns IDOK. Headless: one line "CAPTION: TEXT" on standard error,
// answered at once. The owner may be null.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
// A short tone through the audio device when there is one; silent otherwise.
bool MessageBeep(UINT type);

// ---- menus -------------------------------------------------------------------------------------
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_SEPARATOR = 0x0800;
HMENU CreateMenu();       // a menu bar
HMENU CreatePopupMenu();  // a drop-down menu
// Destroys the menu and the drop-down menus appended to it. A menu attached
// to a window is detached first.
bool DestroyMenu(HMENU m);
bool AppendMenu(HMENU m, UINT flags, UINT id, const char* text);        // item or separator
bool AppendMenu(HMENU m, UINT flags, HMENU popup, const char* text);    // drop-down (MF_POPUP)
// Greys or enables the item with that identifier (searched through the
// drop-down menus too) or at that position; returns the previous flags, -1
// when there is no such item.
int EnableMenuItem(HMENU m, UINT item, UINT flags);
int GetMenuItemCount(HMENU m);
// Attaches a menu bar (null removes it). The window's outer size stays; the
// client area shrinks or grows by SM_CYMENU.
bool SetMenu(HWND w, HMENU m);
HMENU GetMenu(HWND w);
bool DrawMenuBar(HWND w);
// The window's system menu (Close, then whatever is appended). revert true
// restores the standard menu and returns null. The user opens it with
// Alt+Space or with F12 (for hosts whose window manager keeps Alt+Space);
// a chosen item arrives as WM_SYSCOMMAND with its identifier.
inline constexpr int SYSMENU_KEY = VK_F12;
HMENU GetSystemMenu(HWND w, bool revert);
struct MenuItemInfo {
  UINT flags = 0;  // MF_* bits
  UINT id = 0;
  std::string text;
  HMENU popup = nullptr;
};
std::vector<MenuItemInfo> GetMenuItems(HMENU m);
// True while the system menu is open (the layer's own modal menu loop).
bool SystemMenuOpen();

// Owner-drawn button data (WM_DRAWITEM).
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
inline constexpr UINT ODA_SELECT = 0x0002;
inline constexpr UINT ODS_SELECTED = 0x0001;
struct DRAWITEMSTRUCT {
  UINT CtlType = ODT_BUTTON;
  UINT CtlID = 0;
  UINT itemAction = ODA_DRAWENTIRE;
  UINT itemState = 0;
  HWND hwndItem = nullptr;
  HDC hDC = nullptr;
  RECT rcItem{};
};

// ---- event injection (both backends; the way scripts and tests drive input) ---------------------
// A key press as the host would deliver it: a key-down (WM_SYSKEYDOWN with
// Alt or for F10) carrying `ch` as its translation (-1 none), then a key-up.
void injectkey(int vk, int ch = -1, BYTE keystate = 0);
// A character typed (WM_CHAR to the focus window).
void injectchar(int ch);
// Mouse message at client coordinates of the main window.
void injectmouse(UINT msg, int x, int y, UINT buttons = 0);
void injectfocus(bool gained);  // the host window gaining or losing the focus
void injectclose();             // the close box: WM_SYSCOMMAND SC_CLOSE
void injectexpose();            // the host uncovering the window: all of it invalid
// Called when the layer would wait for input (GetMessage, WaitMessage, the
// system menu loop) and nothing is queued; it may inject messages. It
// returns false when no more input will come.
void setwaithook(std::function<bool()> hook);

// ---- the main window's text screen ----------------------------------------------------------
// A program that keeps its main window's text as a grid of character cells
// describes it here, so that a host showing characters (the terminal
// backend) shows them as characters instead of as pixels. The source fills
// the grid and returns true, or returns false while the window shows a
// picture (graphics), which the host then shows from the pixels.
struct TextScreen {
  int cols = 0, rows = 0;               // the cells the client area shows
  int cellwidth = 8, cellheight = 16;   // the size of one cell in client pixels
  std::vector<uint8_t> chars;           // cols * rows, row by row, code page 437
  std::vector<COLORREF> text, back;     // their colours, as drawn into the window's context
  int cursorcol = 0, cursorrow = 0;     // the cell of the text cursor, 0-based
};
void settextscreen(std::function<bool(TextScreen&)> source);  // null: none

// ---- presentation and screenshots ---------------------------------------------------------------
// The client area as 0xRRGGBB values, rows top to bottom, child controls
// composed in; the caret too when withcaret is true.
std::vector<uint32_t> clientpixels(HWND w, bool withcaret = false);
// Writes clientpixels as a PNG file; false on failure.
bool savescreenshot(HWND w, const std::string& path, bool withcaret = false);
// Writes presentedframe (what the host window shows: the menu bar, the
// client area, an open menu or message box) as a PNG file; false on
// failure or before the first picture.
bool saveframe(const std::string& path);
// The sdl backend shows pending drawing now (otherwise it does so at its
// poll interval). Headless: nothing.
void present();
// The last picture the sdl backend put on the host window, in emulated
// pixels (menu bar and client area, before scaling), as 0xRRGGBB values;
// empty before the first one and in the headless backend.
std::vector<uint32_t> presentedframe(int& width, int& height);
// Code page 437 to UTF-8 and back (unknown characters become '?').
std::string cp437toutf8(const char* s, size_t len);
int utf8tocp437(uint32_t codepoint);  // -1 when the character has no code page 437 code

// ---- module and font resources ----------------------------------------------------------------------
// The full path of the running program (empty when it cannot be read).
std::string GetModuleFileName();
// Running instances of this program that share its registrations: always 1,
// since every process here has its own window classes.
int GetModuleUsage();
// Font files: the faces of the bitmap set are built in, so registering a
// font file reads nothing. Returns 1 when the file exists, 0 otherwise.
int AddFontResource(const char* path);
bool RemoveFontResource(const char* path);

// The main window: the first top-level window created (host events go to it).
HWND mainwindow();
// The version of the bitmap font set and the backend, for --version texts.
const char* platformversion();

}  // namespace plat
