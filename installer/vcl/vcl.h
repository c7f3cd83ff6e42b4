// A small form framework over Win32, just what Langmend's one form needs:
// the application object, a form, its control kinds, the open-file dialog
// and timers. Controls are child windows created in the order they are
// declared; each later one lies in front of the earlier ones. Events are
// members of the form bound as std::function, and an exception escaping any
// of them is shown by the application in a message box captioned with its
// title, and the program goes on. Texts are UTF-8 here and UTF-16 at every
// Windows call, so that no Polish letter depends on the system's code page.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace vcl {

// Colours as the VCL writes them: 0x00BBGGRR.
typedef COLORREF TColor;
const TColor clBlack = RGB(0, 0, 0);
const TColor clMaroon = RGB(128, 0, 0);
const TColor clGreen = RGB(0, 128, 0);
const TColor clWhite = RGB(255, 255, 255);
const TColor clCream = RGB(255, 251, 240);

class TObject {
public:
  virtual ~TObject() = default;
};

typedef std::function<void(TObject* sender)> TNotifyEvent;

struct TFont {
  std::string Name = "MS Sans Serif";
  int Height = -11;
  BYTE Charset = EASTEUROPE_CHARSET;
  TColor Color = clBlack;
  bool Bold = false;
  HFONT Handle() const;  // shared by every control with the same font
};

class TWinControl;
class TForm;
LRESULT CALLBACK ControlProc(HWND, UINT, WPARAM, LPARAM);

// One child window of the form.
class TControl : public TObject {
public:
  TControl(TWinControl* parent, int left, int top, int width, int height);
  ~TControl() override;

  HWND Handle() const { return handle_; }
  TWinControl* Parent() const { return parent_; }
  TForm* Form() const;

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  std::string Caption() const;  // the window text
  void SetCaption(const std::string& caption);

  TFont Font;
  TColor Color;
  TNotifyEvent OnClick;

  // Creates the window; the form calls it for each control in creation
  // order, after the control's parent.
  virtual void CreateHandle();
  // Messages of the window classes of our own (form, group box, picture).
  virtual LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp);
  // A WM_COMMAND notification from this control's window.
  virtual void Notify(WORD code);
  // The colours of a WM_CTLCOLOR* message for this control; 0 for the
  // system's.
  virtual HBRUSH CtlColor(HDC dc);

protected:
  virtual const wchar_t* WindowClass() const = 0;
  virtual DWORD Style() const { return 0; }
  virtual DWORD ExStyle() const { return 0; }
  void Click();

  friend class TForm;
  friend LRESULT CALLBACK ControlProc(HWND, UINT, WPARAM, LPARAM);

  TWinControl* parent_;
  HWND handle_ = nullptr;
  RECT bounds_;
  bool visible_ = true;
  bool enabled_ = true;
  std::string caption_;
  int id_ = 0;
  HBRUSH brush_ = nullptr;
};

// A control that holds others (the form and its group boxes).
class TWinControl : public TControl {
public:
  using TControl::TControl;
  ~TWinControl() override;
  void Adopt(TControl* child) { children_.push_back(child); }
  const std::vector<TControl*>& Children() const { return children_; }
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

protected:
  std::vector<TControl*> children_;  // owned, in creation order
};

class TLabel : public TControl {
public:
  TLabel(TWinControl* parent, int l, int t, int w, int h, const std::string& caption);
  bool Centered = false;
  bool AutoSize = true;  // the label takes the size of its text
  void CreateHandle() override;

protected:
  const wchar_t* WindowClass() const override { return L"STATIC"; }
  DWORD Style() const override;
};

class TImage : public TControl {
public:
  TImage(TWinControl* parent, int l, int t, int w, int h, const wchar_t* resourceName);
  ~TImage() override;
  void CreateHandle() override;
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

protected:
  const wchar_t* WindowClass() const override;

private:
  const wchar_t* resource_;
  HBITMAP picture_ = nullptr;
};

class TGroupBox : public TWinControl {
public:
  TGroupBox(TWinControl* parent, int l, int t, int w, int h, const std::string& caption);
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

protected:
  const wchar_t* WindowClass() const override;
  DWORD ExStyle() const override { return WS_EX_CONTROLPARENT; }
};

class TRadioButton : public TControl {
public:
  TRadioButton(TWinControl* parent, int l, int t, int w, int h, const std::string& caption,
               bool checked);
  bool Checked() const;
  void SetChecked(bool checked);
  std::string Hint;      // the control is never shown, so no tooltip is made
  bool ShowHint = false;
  void CreateHandle() override;

protected:
  const wchar_t* WindowClass() const override { return L"BUTTON"; }
  DWORD Style() const override;

private:
  bool checked_;
};

class TCheckBox : public TControl {
public:
  TCheckBox(TWinControl* parent, int l, int t, int w, int h, const std::string& caption);
  bool Checked() const;
  void CreateHandle() override;

protected:
  const wchar_t* WindowClass() const override { return L"BUTTON"; }
  DWORD Style() const override { return BS_AUTOCHECKBOX | WS_TABSTOP; }
};

class TButton : public TControl {
public:
  TButton(TWinControl* parent, int l, int t, int w, int h, const std::string& caption);

protected:
  const wchar_t* WindowClass() const override { return L"BUTTON"; }
  DWORD Style() const override { return BS_PUSHBUTTON | WS_TABSTOP; }
};

class TEdit : public TControl {
public:
  TEdit(TWinControl* parent, int l, int t, int w, int h);
  std::string Text() const { return Caption(); }
  void SetText(const std::string& text) { SetCaption(text); }

protected:
  const wchar_t* WindowClass() const override { return L"EDIT"; }
  DWORD Style() const override { return ES_AUTOHSCROLL | WS_TABSTOP; }
  DWORD ExStyle() const override { return WS_EX_CLIENTEDGE; }
  HBRUSH CtlColor(HDC) override { return nullptr; }
};

class TMemo : public TControl {
public:
  TMemo(TWinControl* parent, int l, int t, int w, int h, const std::vector<std::string>& lines);
  bool ReadOnly = true;
  bool VerticalScrollBar = false;

protected:
  const wchar_t* WindowClass() const override { return L"EDIT"; }
  DWORD Style() const override;
  DWORD ExStyle() const override { return WS_EX_CLIENTEDGE; }
};

class TProgressBar : public TControl {
public:
  TProgressBar(TWinControl* parent, int l, int t, int w, int h);
  void CreateHandle() override;
  void SetPosition(int position);  // 0 to 100

protected:
  const wchar_t* WindowClass() const override;
  DWORD Style() const override;
  HBRUSH CtlColor(HDC) override { return nullptr; }
};

// A list of the files of one folder; it keeps that folder as its Directory.
class TFileListBox : public TControl {
public:
  TFileListBox(TWinControl* parent, int l, int t, int w, int h);
  const std::string& Directory() const { return directory_; }
  void CreateHandle() override;

protected:
  const wchar_t* WindowClass() const override { return L"LISTBOX"; }
  DWORD Style() const override { return LBS_SORT | WS_VSCROLL | WS_TABSTOP; }
  DWORD ExStyle() const override { return WS_EX_CLIENTEDGE; }
  HBRUSH CtlColor(HDC) override { return nullptr; }

private:
  std::string directory_;
};

// The common open-file dialog. FileName keeps the last confirmed choice.
class TOpenDialog : public TObject {
public:
  explicit TOpenDialog(TForm* owner) : owner_(owner) {}
  std::string Filter;  // "description|mask|description|mask"
  std::string FileName;
  // ofNoChangeDir: the working directory is put back when the dialog closes
  // (GetOpenFileName itself ignores OFN_NOCHANGEDIR on Windows).
  bool NoChangeDir = false;
  bool Execute();

private:
  TForm* owner_;
};

// A timer of the form's window: its ticks come through the message loop of
// the GUI thread, also while a modal dialog or message box is open.
class TTimer : public TObject {
public:
  TTimer(TForm* owner, UINT interval, bool enabled);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  UINT Interval() const { return interval_; }
  TNotifyEvent OnTimer;
  void Start();  // arms the system timer once the form's window exists
  void Tick();
  UINT_PTR Id() const { return id_; }

private:
  TForm* owner_;
  UINT interval_;
  bool enabled_;
  UINT_PTR id_;
  bool armed_ = false;
};

class TForm : public TWinControl {
public:
  TForm(const std::string& className, int width, int height, const std::string& caption);
  ~TForm() override;
  // Creates the window and then every control in declaration order.
  void CreateHandle() override;
  void ShowForm();
  // Timers and dialogs belong to the form and die with it.
  void Own(TObject* component) { components_.push_back(component); }
  void RegisterTimer(TTimer* timer) { timers_.push_back(timer); }
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  // Asked when the window is to be closed (its close button, Alt+F4): false
  // keeps it open.
  std::function<bool()> OnCloseQuery;

protected:
  const wchar_t* WindowClass() const override { return className_.c_str(); }
  DWORD Style() const override { return WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN; }

private:
  void CreateChildren(TWinControl* parent);
  std::wstring className_;
  std::vector<TTimer*> timers_;
  std::vector<TObject*> components_;
  int nextId_ = 100;
};

class TApplication : public TObject {
public:
  std::string Title;
  void Initialize();
  void CreateForm(TForm* form);
  void Run();
  void ShowException(const std::exception* e);
  TForm* MainForm() const { return main_; }
  HINSTANCE Instance() const;

private:
  TForm* main_ = nullptr;
};

extern TApplication* Application;

// Runs an event handler; an exception escaping it is shown by Application.
void Fire(const TNotifyEvent& event, TObject* sender);

}  // namespace vcl
