// The program's window: the password form on a skinned 320 x 200 dialog (layout 103) with
// its own title bar, and the check controller working on its elements.
#pragma once

#include <string>

#include <skinui/bk_dialog_impl.h>
#include <skinui/bk_inner_edit.h>
#include <skinui/bk_real_wnd.h>

#include "caps_lock_notice.h"
#include "check_controller.h"
#include "check_view.h"
#include "main_navigator.h"
#include "query_call.h"
#include "query_library_binding.h"
#include "query_worker.h"

// Title-bar buttons of the layout; 60002 (maximise/restore) has no element in it.
enum MainDialogElementId : UINT {
  kElementCloseButton = 60001,
  kElementMaximizeButton = 60002,
  kElementMinimizeButton = 60003,
};

// Posted by the query thread to the window: the verdict in wParam, the query's number in
// lParam.
constexpr UINT kQueryFinishedMessage = WM_APP + 1;

class CMainDlg : public CBkDialogImpl<CMainDlg>,
                 public CWHRoundRectFrameHelper<CMainDlg>,
                 public CMainNavigator,
                 public ICheckView,
                 public IQueryRunner {
 public:
  CMainDlg();
  ~CMainDlg() override;

  // The library binding of this window: its handle, path and query object.
  QueryLibraryBinding& Binding() { return binding_; }
  const std::u16string& ClientIdentity() const { return client_identity_; }
  bool QueryRunning() const { return controller_.QueryRunning(); }

  // ICheckView over the dialog's elements.
  std::u16string GetElementText(UINT id) override;
  void ForgetEditUndo(UINT id) override;
  void SetElementText(UINT id, const std::u16string& text) override;
  void ShowRichMessage(const std::u16string& markup) override;
  bool IsElementChecked(UINT id) override;
  void FocusEditBox(UINT id) override;
  void SetEditSelection(UINT id, int start, int end) override;
  void ScrollEditCaret(UINT id) override;
  void SetEditPasswordChar(UINT id, WCHAR mask) override;
  bool WasEnterPressed(UINT id) override;
  void SetElementEnabled(UINT id, bool enabled) override;

  // IQueryRunner: the query's calls on a thread of their own (the window's thread only
  // posts there and hears back by a posted message; windows are served on their own thread).
  bool StartQuery(QueryCall call) override;
  // Binds the query library the first time: written out and loaded when a query is coming,
  // not before the window's first frame.
  void PrepareQueries() override;

  void OnFinalMessage(HWND) override {}

  BEGIN_MSG_MAP(CMainDlg)
  MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
  COMMAND_HANDLER(kElementPasswordBox, EN_CHANGE, OnPasswordChange)
  MESSAGE_HANDLER(WM_ACTIVATE, OnActivate)
  CHAIN_MSG_MAP(CBkDialogImpl<CMainDlg>)
  MESSAGE_HANDLER(WM_SIZE, OnSizeMessage)
  MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
  MESSAGE_HANDLER(WM_SYSCOMMAND, OnSysCommand)
  MESSAGE_HANDLER(WM_TIMER, OnTimer)
  MESSAGE_HANDLER(WM_BKEDIT_SETFOCUS, OnEditSetFocus)
  MESSAGE_HANDLER(WM_BKEDIT_CAPSLOCK, OnEditCapsLock)
  MESSAGE_HANDLER(kQueryFinishedMessage, OnQueryFinished)
  END_MSG_MAP()

 private:
  CBkWindow* Element(UINT id);
  CBkWtlEditWapper* EditBox(UINT id);
  HWND EditControl(UINT id);
  void SetElementSkin(UINT id, LPCSTR skin);
  // Runs the command of an element; false when no action belongs to the id.
  bool DispatchCommand(UINT id);
  void OnCloseButton();
  void ToggleMaximize();

  LRESULT OnNotify(UINT, WPARAM, LPARAM lparam, BOOL& handled);
  LRESULT OnSizeMessage(UINT, WPARAM wparam, LPARAM lparam, BOOL& handled);
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSysCommand(UINT, WPARAM wparam, LPARAM, BOOL& handled);
  LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
  LRESULT OnEditSetFocus(UINT, WPARAM, LPARAM lparam, BOOL&);
  LRESULT OnEditCapsLock(UINT, WPARAM wparam, LPARAM lparam, BOOL&);
  LRESULT OnPasswordChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnActivate(UINT, WPARAM wparam, LPARAM, BOOL& handled);
  LRESULT OnQueryFinished(UINT, WPARAM wparam, LPARAM lparam, BOOL&);

  QueryLibraryBinding binding_;
  std::u16string client_identity_;
  std::u16string server_address_;
  CheckMessages messages_;
  CapsLockNotice caps_lock_notice_;
  QueryWorker query_worker_;
  CCheckController controller_;
  bool activated_before_ = false;
  bool binding_tried_ = false;
};
