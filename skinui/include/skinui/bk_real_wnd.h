// Elements that host a real child window of their hosting window (edit controls, list
// views): the element keeps the window's position, visibility and enabled state in step
// with its own, and the window paints itself.
#pragma once

#include <string>

#include <skinui/bk_inner_edit.h>
#include <skinui/bk_notify.h>
#include <skinui/bk_window.h>

// Sent to the hosting window after an element moved its real window (code
// NOTIFY_REALWND_MOVED): the element's id and its new rectangle.
struct BkRealWndMovedNotify {
  NMHDR hdr;
  UINT id;
  RECT rect;
};

// "realwnd": adopts the hosting window's child whose control id is "ctrlid".
class CBkRealWnd : public CBkWindow {
 public:
  BK_DECLARE_TAG("realwnd")

  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;
  BOOL RepaintsOnStateChange() override;
  BOOL ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;
  // Shows or hides the hosted window.
  virtual void ShowHostedWindow(BOOL show);
  // The hosting window's child with the control id "ctrlid".
  virtual HWND GetHostedHwnd();

  int GetCtrlId() const { return ctrl_id_; }

 protected:
  // Shows `control` when this element and all its ancestors are visible, else hides it.
  void ShowControlWhenVisible(HWND control) const;

 private:
  // Takes the new rectangle and, when it changed, moves the real window there.
  void PlaceHostedWindow(WPARAM wparam, LPARAM lparam, LRESULT& result);
  void ShowFromState(BOOL show);

  int ctrl_id_ = 0;
};

// The attributes of an edit box, each a decimal number. The style bits take effect when the
// control is created; the others are read whenever they are used.
struct BkEditBoxSettings {
  int multiline = 0;            // "multiline": ES_MULTILINE
  int autoVScroll = 0;          // "vscroll": ES_AUTOVSCROLL
  int border = 0;               // "border": WS_BORDER
  int maxLength = 256;          // "max": the text limit in characters
  int wantReturn = 0;           // "return": ES_WANTRETURN
  int number = 0;               // "number": ES_NUMBER
  int changeAsCommand = 0;      // "changeascmd": every character notifies the owner
  int readOnly = 0;             // "readonly": ES_READONLY
  int autoHScroll = 1;          // "hscroll": ES_AUTOHSCROLL
  int verticalScrollBar = 0;    // "verticalscrol": WS_VSCROLL, shown above linesToScroll lines
  int horizontalScrollBar = 0;  // "horiscroll": WS_HSCROLL
  int password = 0;             // "password": 1 ES_PASSWORD; nonzero: password character '*'
  int linesToScroll = 0;        // "line2scroll"
  int prompt = 0;               // "prompt": 1 colours the prompt grey and the text black
};

// "wtledit": an edit box with an EDIT control of its own, whose keystrokes and focus
// changes become notifications for the owner window.
class CBkWtlEditWapper : public CBkRealWnd {
 public:
  BK_DECLARE_TAG("wtledit")

  CBkWtlEditWapper() = default;
  // Destroys the EDIT control when it is still there, so that it never calls into a
  // freed element.
  ~CBkWtlEditWapper() override;

  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;
  // The control's current text (empty without a control).
  // The control's text, read into the element's own text; ForgetText overwrites that copy
  // (a password must stay in the control alone). Setting the text of a control that exists
  // keeps no copy in the element.
  LPCWSTR GetText() override;
  HRESULT SetText(LPCWSTR text) override;
  void ForgetText();
  DWORD ChangeState(DWORD add, DWORD remove) override;
  // Creates the EDIT control on the first hosting window given.
  void SetHostWindow(HWND host) override;
  BOOL ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;
  void ShowHostedWindow(BOOL show) override;
  // The address of the EDIT control's handle, for sending it control messages directly.
  virtual HWND* GetControlHwnd();

  const BkEditBoxSettings& GetSettings() const { return settings_; }

  // The text the box shows while it is empty and unfocused (grey when "prompt" is 1).
  // The control takes it when it is created; a control that shows its prompt shows the
  // new one at once.
  void SetPromptText(LPCWSTR text);

  // True only while a command notification caused by the Enter key is being sent.
  bool enterPressed = false;

 private:
  static LRESULT CALLBACK EditSubclassProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                           UINT_PTR id, DWORD_PTR ref_data);
  BOOL HasControl() const;
  DWORD ControlStyle() const;
  void CreateControl(HWND host);
  // After a character: the scroll bar follows the line count, and Enter (or any character
  // with "changeascmd") notifies the owner.
  void CheckCharacter(WCHAR code);
  void SendCommandNotification();

  BkEditBoxSettings settings_;
  std::u16string prompt_text_;
  CInnerEdit inner_;
};

// "wtllistctrl": a list view of its own, placed and shown as the edit box is.
class CBkWtlListCtrlWapper : public CBkRealWnd {
 public:
  BK_DECLARE_TAG("wtllistctrl")

  CBkWtlListCtrlWapper() = default;
  ~CBkWtlListCtrlWapper() override;

  HRESULT ApplyAttribute(LPCSTR name, LPCSTR value, BOOL loading) override;
  // Creates the list view on the first hosting window given.
  void SetHostWindow(HWND host) override;
  BOOL ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;
  void ShowHostedWindow(BOOL show) override;
  // The address of the list view's handle.
  virtual HWND* GetControlHwnd();

 private:
  int multiline_ = 0;
  int vscroll_ = 0;
  int return_ = 0;
  HWND list_ = nullptr;
};
