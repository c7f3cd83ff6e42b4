/*
 * Builds windows from a tree of C++ objects and leads the messages of those windows back to the
 * objects. Constructing a control only records its place, caption and parent; CreateForm later
 * walks the tree and creates the windows, parents before children. From then on the pointer in a
 * window's user data connects it to its object: ControlProc uses it to reach WndProc, and a parent
 * uses it to pass commands and colour requests to Notify and CtlColor. Click and timer handlers
 * run through Fire, which turns an exception into a message box. Containers delete their children,
 * and a form also its components.
 */
#include "installer/vcl/vcl.h"

#include <commctrl.h>
#include <commdlg.h>

#include <map>
#include <tuple>

namespace vcl {

static TApplication theApplication;
TApplication* Application = &theApplication;

HINSTANCE TApplication::Instance() const { return GetModuleHandleA(nullptr); }

// ---------------------------------------------------------------------------
// Fonts and brushes

HFONT TFont::Handle() const {
  // Fonts are made once for a set of properties and kept for the life of the program. Controls
  // share the handles, so no caller may delete one. The colour is not in the key, as it is set on
  // the device context when drawing.
  static std::map<std::tuple<std::string, int, bool, BYTE>, HFONT> cache;
  auto key = std::make_tuple(Name, Height, Bold, Charset);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  HFONT font = CreateFontA(Height, 0, 0, 0, Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                           Charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, Name.c_str());
  cache[key] = font;
  return font;
}

static HBRUSH SolidBrush(TColor color) {
  // Shared and kept like the fonts. CtlColor depends on this: Windows does not delete a brush
  // returned for a colour request.
  static std::map<TColor, HBRUSH> cache;
  auto it = cache.find(color);
  if (it != cache.end()) return it->second;
  return cache[color] = CreateSolidBrush(color);
}

// ---------------------------------------------------------------------------
// Handlers and exceptions

void Fire(const TNotifyEvent& event, TObject* sender) {
  if (!event) return;
  try {
    event(sender);
  } catch (const std::exception& e) {
    Application->ShowException(&e);
  } catch (...) {
    Application->ShowException(nullptr);
  }
}

void TApplication::ShowException(const std::exception* e) {
  const std::string text = e ? e->what() : "Wystąpił nieznany błąd.";
  // Without a main form, or before its window exists, the box has no owner.
  HWND owner = main_ ? main_->Handle() : nullptr;
  MessageBoxA(owner, text.c_str(), Title.c_str(), MB_OK | MB_ICONSTOP);
}

// One window procedure for the classes of our own; the object rides in the
// window's user data from WM_NCCREATE on. No exception leaves it.
LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The handle is stored while CreateWindowEx is still running, because WndProc already gets
  // messages then and passes handle_ to the system.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    auto* control = static_cast<TControl*>(cs->lpCreateParams);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    control->handle_ = hwnd;
  }
  auto* control = reinterpret_cast<TControl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // A top-level window gets WM_GETMINMAXINFO before WM_NCCREATE, when no object is attached yet.
  if (!control) return DefWindowProcA(hwnd, msg, wp, lp);
  try {
    return control->WndProc(msg, wp, lp);
  } catch (const std::exception& e) {
    Application->ShowException(&e);
  } catch (...) {
    Application->ShowException(nullptr);
  }
  // After a reported exception the message counts as handled, with result 0.
  return 0;
}

static void RegisterOwnClass(const char* name, HBRUSH background) {
  WNDCLASSA wc = {};
  // WindowClass comes here for each new window, so a name that is already registered is left
  // alone, with the background it was first given.
  if (GetClassInfoA(Application->Instance(), name, &wc)) return;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = ControlProc;
  wc.hInstance = Application->Instance();
  wc.hIcon = LoadIconA(Application->Instance(), "MAINICON");
  if (!wc.hIcon) wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

// ---------------------------------------------------------------------------
// TControl

TControl::TControl(TWinControl* parent, int left, int top, int width, int height)
    : Color(clCream), parent_(parent) {
  bounds_ = {left, top, left + width, top + height};
  if (parent_) {
    // The parent lists its children in the order of construction, which is also the order of
    // window creation and of the Tab key. Font and colour are copied now, so a later change on the
    // parent does not reach this control.
    parent_->Adopt(this);
    Font = parent_->Font;
    Color = parent_->Color;
  }
}

TControl::~TControl() = default;

TWinControl::~TWinControl() {
  // Children are deleted with their container, so they must come from new and must not be deleted
  // elsewhere.
  for (TControl* child : children_) delete child;
}

TForm* TControl::Form() const {
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  // The cast is unchecked: the control at the root of the tree must be a TForm.
  return static_cast<TForm*>(const_cast<TControl*>(c));
}

void TControl::CreateHandle() {
  // Needs the parent's window to exist. Visibility and enabling set before this point were only
  // recorded, and take effect through the style bits here.
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | Style();
  if (visible_) style |= WS_VISIBLE;
  if (!enabled_) style |= WS_DISABLED;
  handle_ = CreateWindowExA(ExStyle(), WindowClass(), caption_.c_str(), style, bounds_.left,
                            bounds_.top, bounds_.right - bounds_.left,
                            bounds_.bottom - bounds_.top, parent_->Handle(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)),
                            Application->Instance(), this);
  // System classes: the object is found from the window for notifications.
  if (!GetWindowLongPtrA(handle_, GWLP_USERDATA))
    SetWindowLongPtrA(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // A new window starts with the system font, so the control's own is sent at once.
  SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font.Handle()), FALSE);
  // Each control is created in front of those created before it.
  SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

LRESULT TControl::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(handle_, msg, wp, lp);
}

// Keeps the keyboard usable when the focused control goes away.
static void MoveFocusFrom(HWND gone) {
  HWND form = GetAncestor(gone, GA_ROOT);
  // Called after the control is hidden or disabled, so the search normally passes over it. If
  // nothing else can take the focus, the form itself gets it and keyboard messages still arrive.
  HWND next = GetNextDlgTabItem(form, nullptr, FALSE);
  SetFocus(next && next != gone ? next : form);
}

void TControl::SetVisible(bool visible) {
  visible_ = visible;
  if (!handle_) return;
  // Asked before the window is hidden, since hiding can itself take the focus away.
  const bool hadFocus = !visible && GetFocus() == handle_;
  ShowWindow(handle_, visible ? SW_SHOW : SW_HIDE);
  if (hadFocus) MoveFocusFrom(handle_);
}

void TControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (!handle_) return;
  const bool hadFocus = !enabled && GetFocus() == handle_;
  EnableWindow(handle_, enabled);
  if (hadFocus) MoveFocusFrom(handle_);
}

std::string TControl::Caption() const {
  // Before the window exists the recorded text is the answer. Later the window is asked, as the
  // user may have typed something else.
  if (!handle_) return caption_;
  int length = GetWindowTextLengthA(handle_);
  // The extra character is for the terminating zero that GetWindowTextA writes. The reported
  // length may be more than what is copied, so the text is cut to the copied count.
  std::string text(length + 1, '\0');
  length = GetWindowTextA(handle_, &text[0], length + 1);
  text.resize(length > 0 ? length : 0);
  return text;
}

void TControl::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (handle_) SetWindowTextA(handle_, caption.c_str());
}

// Shared by real clicks and calls from code. Before the window exists IsWindowVisible fails, so
// nothing happens; a hidden parent has the same effect.
void TControl::Click() {
  // A real user cannot click what is hidden or disabled.
  if (!IsWindowVisible(handle_) || !IsWindowEnabled(handle_)) return;
  Fire(OnClick, this);
}

void TControl::Notify(WORD code) {
  if (code == BN_CLICKED) Click();
}

// Sets up the device context for a child that Windows draws, and returns the brush for the area
// behind its text. A null brush would make the parent fall back to default handling.
HBRUSH TControl::CtlColor(HDC dc) {
  SetTextColor(dc, Font.Color);
  SetBkColor(dc, Color);
  return SolidBrush(Color);
}

// Notifications and colour requests of child windows go to their objects.
LRESULT TWinControl::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      // A control's notification carries its window in lp and the code in the high word of wp.
      // Commands from menus and accelerators have a zero lp and go to the default handling.
      if (lp) {
        auto* child =
            reinterpret_cast<TControl*>(GetWindowLongPtrA(reinterpret_cast<HWND>(lp), GWLP_USERDATA));
        if (child) child->Notify(HIWORD(wp));
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
      auto* child =
          reinterpret_cast<TControl*>(GetWindowLongPtrA(reinterpret_cast<HWND>(lp), GWLP_USERDATA));
      if (child) {
        HBRUSH brush = child->CtlColor(reinterpret_cast<HDC>(wp));
        if (brush) return reinterpret_cast<LRESULT>(brush);
      }
      break;
    }
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(handle_, &rc);
      // The own window classes are registered without a background brush, so the area is filled
      // here with the current Color. Returning 1 tells Windows it is erased.
      FillRect(reinterpret_cast<HDC>(wp), &rc, SolidBrush(Color));
      return 1;
    }
  }
  return DefWindowProcA(handle_, msg, wp, lp);
}

// ---------------------------------------------------------------------------
// Control kinds

TLabel::TLabel(TWinControl* parent, int l, int t, int w, int h, const std::string& caption)
    : TControl(parent, l, t, w, h) {
  caption_ = caption;
}

void TLabel::CreateHandle() {
  TControl::CreateHandle();
  // The size is fitted once, to the caption at creation. A later SetCaption does not measure
  // again, so a longer text may be cut off.
  if (!AutoSize || caption_.empty()) return;
  HDC dc = GetDC(handle_);
  // A fresh device context holds the system font. Without this selection the width would be
  // measured for the wrong letters.
  HGDIOBJ old = SelectObject(dc, Font.Handle());
  SIZE size;
  TEXTMETRICA tm;
  GetTextExtentPoint32A(dc, caption_.c_str(), static_cast<int>(caption_.size()), &size);
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(handle_, dc);
  SetWindowPos(handle_, nullptr, 0, 0, size.cx, tm.tmHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

DWORD TLabel::Style() const {
  // With SS_NOPREFIX an ampersand in the caption is shown as it is and does not underline the next
  // letter.
  return SS_NOPREFIX | (Centered ? SS_CENTER : SS_LEFTNOWORDWRAP);
}

// Only the pointer to the resource name is kept, and it is read in CreateHandle, so the name must
// live until then.
TImage::TImage(TWinControl* parent, int l, int t, int w, int h, const char* resourceName)
    : TControl(parent, l, t, w, h), resource_(resourceName) {}

TImage::~TImage() {
  if (picture_) DeleteObject(picture_);
}

const char* TImage::WindowClass() const {
  RegisterOwnClass("TImage", nullptr);
  return "TImage";
}

void TImage::CreateHandle() {
  // Loaded before the window exists, so the first paint already finds it. If loading fails,
  // picture_ is null and only the background is painted.
  picture_ = static_cast<HBITMAP>(
      LoadImageA(Application->Instance(), resource_, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  TControl::CreateHandle();
}

LRESULT TImage::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND:
      // WM_PAINT fills the whole area itself; erasing here as well would only add flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(handle_, &ps);
      RECT rc;
      GetClientRect(handle_, &rc);
      FillRect(dc, &rc, SolidBrush(Color));
      if (picture_) {
        BITMAP bm;
        GetObjectA(picture_, sizeof bm, &bm);
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, picture_);
        // Drawn at its own size from the top left corner, not stretched. What goes beyond the
        // control is clipped.
        BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        // A bitmap cannot be deleted while it is selected into a device context, so it is taken
        // out before the destructor needs to free it.
        SelectObject(mem, old);
        DeleteDC(mem);
      }
      EndPaint(handle_, &ps);
      return 0;
    }
  }
  return TControl::WndProc(msg, wp, lp);
}

TGroupBox::TGroupBox(TWinControl* parent, int l, int t, int w, int h,
                     const std::string& caption)
    : TWinControl(parent, l, t, w, h) {
  caption_ = caption;
}

const char* TGroupBox::WindowClass() const {
  RegisterOwnClass("TGroupBox", nullptr);
  return "TGroupBox";
}

LRESULT TGroupBox::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SETTEXT) {
    // The default procedure stores the new text. The caption is drawn by the paint code below, so
    // the box has to be invalidated to show it.
    LRESULT r = DefWindowProcA(handle_, msg, wp, lp);
    InvalidateRect(handle_, nullptr, TRUE);
    return r;
  }
  // Not needed, since painting takes the font straight from Font.
  if (msg == WM_SETFONT) return 0;
  if (msg != WM_PAINT) return TWinControl::WndProc(msg, wp, lp);

  PAINTSTRUCT ps;
  HDC dc = BeginPaint(handle_, &ps);
  RECT rc;
  GetClientRect(handle_, &rc);
  HGDIOBJ oldFont = SelectObject(dc, Font.Handle());
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  RECT frame = rc;
  // The top edge runs through the middle of the caption: with letters 16 high it lies 8 below the
  // top of the control.
  frame.top += tm.tmHeight / 2;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  const std::string text = Caption();
  if (!text.empty()) {
    SIZE size;
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // Clears a gap in the frame, one pixel wider than the text on both sides. A text 40 wide is
    // drawn from 9 to 49, and the gap runs from 8 to 50.
    RECT label = {8, 0, 8 + size.cx + 2, tm.tmHeight};
    FillRect(dc, &label, SolidBrush(Color));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, IsWindowEnabled(handle_) ? Font.Color : GetSysColor(COLOR_GRAYTEXT));
    TextOutA(dc, 9, 0, text.c_str(), static_cast<int>(text.size()));
  }
  // The font is shared through the cache, so it must not stay selected when painting ends.
  SelectObject(dc, oldFont);
  EndPaint(handle_, &ps);
  return 0;
}

TRadioButton::TRadioButton(TWinControl* parent, int l, int t, int w, int h,
                           const std::string& caption, bool checked)
    : TControl(parent, l, t, w, h), checked_(checked) {
  caption_ = caption;
}

DWORD TRadioButton::Style() const {
  // The first button of a box opens its group.
  const bool first = !parent_->Children().empty() && parent_->Children().front() == this;
  return BS_AUTORADIOBUTTON | WS_TABSTOP | (first ? WS_GROUP : 0);
}

void TRadioButton::CreateHandle() {
  TControl::CreateHandle();
  // The check state is no window style, so it can only be sent once the window exists.
  SendMessageA(handle_, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TRadioButton::Checked() const {
  // BS_AUTORADIOBUTTON lets Windows change the state on a click without updating checked_, so the
  // window has the current answer.
  return handle_ ? SendMessageA(handle_, BM_GETCHECK, 0, 0) == BST_CHECKED : checked_;
}

void TRadioButton::SetChecked(bool checked) {
  checked_ = checked;
  if (handle_) SendMessageA(handle_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

TCheckBox::TCheckBox(TWinControl* parent, int l, int t, int w, int h, const std::string& caption)
    : TControl(parent, l, t, w, h) {
  caption_ = caption;
}

void TCheckBox::CreateHandle() {
  TControl::CreateHandle();
  SendMessageA(handle_, BM_SETCHECK, BST_UNCHECKED, 0);
}

bool TCheckBox::Checked() const {
  // No state is kept in the object: until the window exists the box counts as unchecked, and it is
  // created that way.
  return handle_ && SendMessageA(handle_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

TButton::TButton(TWinControl* parent, int l, int t, int w, int h, const std::string& caption)
    : TControl(parent, l, t, w, h) {
  caption_ = caption;
}

TEdit::TEdit(TWinControl* parent, int l, int t, int w, int h) : TControl(parent, l, t, w, h) {
  Color = clWhite;
}

TMemo::TMemo(TWinControl* parent, int l, int t, int w, int h,
             const std::vector<std::string>& lines)
    : TControl(parent, l, t, w, h) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Edit controls break lines at CR LF. It goes between lines only, so the text does not end
    // with an empty one.
    if (i) caption_ += "\r\n";
    caption_ += lines[i];
  }
}

DWORD TMemo::Style() const {
  // ReadOnly and VerticalScrollBar are read when the window is created; setting them afterwards
  // changes nothing here.
  return ES_MULTILINE | ES_AUTOVSCROLL | WS_TABSTOP | (ReadOnly ? ES_READONLY : 0) |
         (VerticalScrollBar ? WS_VSCROLL : 0);
}

TProgressBar::TProgressBar(TWinControl* parent, int l, int t, int w, int h)
    : TControl(parent, l, t, w, h) {}

void TProgressBar::SetPosition(int position) {
  // A position set before the window exists is dropped, not remembered.
  if (handle_) SendMessageA(handle_, PBM_SETPOS, position, 0);
}

const char* TProgressBar::WindowClass() const { return PROGRESS_CLASSA; }

DWORD TProgressBar::Style() const { return PBS_SMOOTH; }

void TProgressBar::CreateHandle() {
  TControl::CreateHandle();
  // Positions are therefore percentages, 0 to 100.
  SendMessageA(handle_, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
}

TFileListBox::TFileListBox(TWinControl* parent, int l, int t, int w, int h)
    : TControl(parent, l, t, w, h) {
  Color = clWhite;
  char dir[MAX_PATH] = "";
  // The folder is taken at construction, so a later change of the current directory does not alter
  // what is listed.
  GetCurrentDirectoryA(MAX_PATH, dir);
  directory_ = dir;
}

void TFileListBox::CreateHandle() {
  TControl::CreateHandle();
  std::string mask = directory_;
  // A root such as "C:\" already ends in a backslash and gives "C:\*.*"; "C:\Games" gets one added
  // and gives "C:\Games\*.*".
  if (!mask.empty() && mask.back() != '\\') mask += '\\';
  mask += "*.*";
  SendMessageA(handle_, LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>(mask.c_str()));
}

// ---------------------------------------------------------------------------
// System DLLs

// Langmend runs as administrator from the player's Downloads folder. The
// common controls and the common dialogs are no Known DLLs on every Windows
// (and Wine's comdlg32 imports comctl32 by name): imported, or loaded by
// name, a copy planted beside the installer would be taken. They are loaded
// by the system folder's full path instead, the same version 5 controls an
// import gives, so the window keeps its look.
static void* SystemFunction(const wchar_t* dll, const char* name) {
  wchar_t system[MAX_PATH];
  const UINT n = GetSystemDirectoryW(system, MAX_PATH);
  // A result of MAX_PATH or more means the buffer was too small and holds no usable path. As with
  // the other failures here the answer is null, which callers must test before calling.
  if (n == 0 || n >= MAX_PATH) return nullptr;
  const std::wstring path = std::wstring(system, n) + L"\\" + dll;
  // A module that is already loaded is reused. One loaded here is never freed, so the returned
  // function stays valid.
  HMODULE module = GetModuleHandleW(path.c_str());
  if (!module) module = LoadLibraryW(path.c_str());
  return module ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
}

// ---------------------------------------------------------------------------
// Open-file dialog

bool TOpenDialog::Execute() {
  std::string filter = Filter;
  // The dialog wants texts and patterns separated by zero bytes and two zeros at the end:
  // "Programs|*.exe" becomes "Programs", 0, "*.exe", 0, 0.
  for (char& c : filter)
    if (c == '|') c = '\0';
  filter.append(2, '\0');
  std::vector<char> file(4096, '\0');
  // The buffer starts as zeros and at most 4095 characters are copied, so the last zero remains as
  // terminator.
  FileName.copy(file.data(), file.size() - 1);

  OPENFILENAMEA ofn = {};
  ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  ofn.hwndOwner = owner_ ? owner_->Handle() : nullptr;
  ofn.hInstance = Application->Instance();
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
  char cwd[MAX_PATH] = "";
  // The directory is also saved and restored by hand, because OFN_NOCHANGEDIR is documented as
  // having no effect on GetOpenFileName.
  const DWORD cwdLength = NoChangeDir ? GetCurrentDirectoryA(MAX_PATH, cwd) : 0;
  // A directory that did not fit in the buffer is not restored, since cwd would not hold it.
  const bool keepCwd = cwdLength > 0 && cwdLength < MAX_PATH;
  if (NoChangeDir) ofn.Flags |= OFN_NOCHANGEDIR;
  typedef BOOL(WINAPI * OpenFileName)(OPENFILENAMEA*);
  OpenFileName open =
      reinterpret_cast<OpenFileName>(SystemFunction(L"comdlg32.dll", "GetOpenFileNameA"));
  const bool chosen = open && open(&ofn) != FALSE;
  if (keepCwd) SetCurrentDirectoryA(cwd);
  // On cancel, or when the dialog cannot be loaded, FileName keeps its earlier value.
  if (!chosen) return false;
  FileName = file.data();
  return true;
}

// ---------------------------------------------------------------------------
// Timers

TTimer::TTimer(TForm* owner, UINT interval, bool enabled)
    : owner_(owner), interval_(interval), enabled_(enabled) {
  static UINT_PTR nextId = 1;
  // Ids are unique across all forms and start at 1, so WM_TIMER can be matched by id alone.
  id_ = nextId++;
  owner_->RegisterTimer(this);
  // The form deletes the timer from now on, so it must come from new.
  owner_->Own(this);
}

void TTimer::Start() {
  // Before the form has a window an enabled timer just waits; the form's CreateHandle calls this
  // again. armed_ keeps a running timer from being set twice.
  if (!enabled_ || armed_ || !owner_->Handle()) return;
  SetTimer(owner_->Handle(), id_, interval_, nullptr);
  armed_ = true;
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;  // an enabled timer keeps its phase
  enabled_ = enabled;
  if (enabled_) {
    Start();
  } else if (armed_) {
    KillTimer(owner_->Handle(), id_);
    armed_ = false;
  }
}

void TTimer::Tick() {
  // A WM_TIMER already in the queue still arrives after KillTimer, so a disabled timer has to be
  // checked for here.
  if (enabled_) Fire(OnTimer, this);
}

// ---------------------------------------------------------------------------
// TForm

TForm::TForm(const std::string& className, int width, int height, const std::string& caption)
    : TWinControl(nullptr, 0, 0, width, height), className_(className) {
  caption_ = caption;
}

TForm::~TForm() {
  // Components go first; the child controls follow in the base destructor.
  for (TObject* component : components_) delete component;
}

void TForm::CreateHandle() {
  RegisterOwnClass(className_.c_str(), nullptr);
  // The bounds give the outer size, title bar and borders included.
  const int width = bounds_.right - bounds_.left;
  const int height = bounds_.bottom - bounds_.top;
  // Centred on the screen.
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  // The returned handle is not needed, as ControlProc has stored it by now. WS_EX_CONTROLPARENT
  // lets Tab move into the children.
  CreateWindowExA(WS_EX_CONTROLPARENT, className_.c_str(), caption_.c_str(), Style(), left, top,
                  width, height, nullptr, nullptr, Application->Instance(), this);
  // Children need the form's window as parent, and timers need it to be armed, so both come after
  // it.
  CreateChildren(this);
  for (TTimer* timer : timers_) timer->Start();
}

void TForm::CreateChildren(TWinControl* parent) {
  for (TControl* child : parent->Children()) {
    // One counter runs through the whole form, so ids do not repeat between boxes. A box gets its
    // window before the recursion creates what is inside it.
    child->id_ = nextId_++;
    child->CreateHandle();
    if (auto* box = dynamic_cast<TWinControl*>(child)) CreateChildren(box);
  }
}

void TForm::ShowForm() {
  ShowWindow(handle_, SW_SHOWNORMAL);
  UpdateWindow(handle_);
  // Windows does not pick a first control for a plain window as it does for a dialog.
  HWND first = GetNextDlgTabItem(handle_, nullptr, FALSE);
  if (first) SetFocus(first);
}

LRESULT TForm::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      for (TTimer* timer : timers_)
        if (timer->Id() == wp) {
          // Returns straight after the handler, so the loop does not go on over a list the handler
          // may have extended.
          timer->Tick();
          return 0;
        }
      break;
    case WM_CLOSE:
      // A handler that returns false keeps the window open. Otherwise the default handling
      // destroys it, which leads to WM_DESTROY.
      if (OnCloseQuery && !OnCloseQuery()) return 0;
      break;
    case WM_DESTROY:
      // Only the main form ends the program: the quit message makes GetMessageA in Run return 0.
      if (Application->MainForm() == this) PostQuitMessage(0);
      return 0;
  }
  return TWinControl::WndProc(msg, wp, lp);
}

// ---------------------------------------------------------------------------
// TApplication

void TApplication::Initialize() {
  typedef BOOL(WINAPI * InitEx)(const INITCOMMONCONTROLSEX*);
  typedef void(WINAPI * Init)();
  InitEx initEx = reinterpret_cast<InitEx>(SystemFunction(L"comctl32.dll", "InitCommonControlsEx"));
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_PROGRESS_CLASS};
  // Falls through to the older InitCommonControls when the newer function is missing or fails.
  if (initEx && initEx(&icc)) return;
  Init init = reinterpret_cast<Init>(SystemFunction(L"comctl32.dll", "InitCommonControls"));
  if (init) init();
}

void TApplication::CreateForm(TForm* form) {
  // The first form created becomes the main one. It is set before the window is made, and the form
  // stays hidden until Run shows it.
  if (!main_) main_ = form;
  form->CreateHandle();
}

void TApplication::Run() {
  if (main_) main_->ShowForm();
  MSG msg;
  // GetMessageA gives 0 for the quit message and -1 for an error; both end the loop.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // Tab and the arrow keys move between the form's controls.
    if (main_ && main_->Handle() && IsDialogMessageA(main_->Handle(), &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace vcl
