// The operations on the password form that the check needs, by element id. The main
// window carries them out on its elements.
#pragma once

#include <string>

#include <win32/types.h>

// Element ids of the password form.
enum CheckElementId : UINT {
  kElementComputeDigest = 1,
  kElementQueryButton = 2,
  kElementShowPassword = 3,
  kElementPasswordBox = 1005,
  kElementDigestBox = 1006,
  kElementMessageArea = 1010,
};

class ICheckView {
 public:
  // The element's current text; empty when there is no such element.
  virtual std::u16string GetElementText(UINT id) = 0;
  // Replaces the element's text without a command notification.
  virtual void SetElementText(UINT id, const std::u16string& text) = 0;
  // Replaces the message area's content; markup that does not parse changes nothing.
  virtual void ShowRichMessage(const std::u16string& markup) = 0;
  virtual bool IsElementChecked(UINT id) = 0;
  virtual void FocusEditBox(UINT id) = 0;
  // Selects positions start up to end; positions past the text mean its end.
  virtual void SetEditSelection(UINT id, int start, int end) = 0;
  virtual void ScrollEditCaret(UINT id) = 0;
  // 0 shows the text in clear; any other character masks it.
  virtual void SetEditPasswordChar(UINT id, WCHAR mask) = 0;
  // True while the notification being handled was sent for Enter in that edit box.
  virtual bool WasEnterPressed(UINT id) = 0;
  // Enables or disables the element (a disabled button takes no clicks).
  virtual void SetElementEnabled(UINT id, bool enabled) = 0;
  // Empties the edit box's undo step (which may hold a deleted password).
  virtual void ForgetEditUndo(UINT id) = 0;

 protected:
  ~ICheckView() = default;
};
