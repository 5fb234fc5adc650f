// Real windows for the edit box and hosted window tests: an owner dialog (top level) and,
// inside it, a hosting window that reflects its children's notifications back to them as
// the dialog view does. Both record what the elements send them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <win32/atl_message_map.h>
#include <win32/atl_window_impl.h>
#include <win32/windows.h>

#include <skinui/bk_real_wnd.h>

#include "element_fixture.h"
#include "platform/headless.h"

namespace edit_box_tests {

constexpr int kHostId = 1000;

// A command notification as the owner saw it, with the box's state at that moment.
struct CommandSeen {
  WPARAM wparam = 0;
  HWND from = nullptr;
  UINT_PTR from_id = 0;
  UINT code = 0;
  UINT id = 0;
  std::string tag;
  bool enter = false;
  std::u16string text;
};

// A posted focus notice.
struct FocusNotice {
  UINT message = 0;
  HWND other = nullptr;
  LPARAM param = 0;
};

class OwnerWindow : public ATL::CWindowImpl<OwnerWindow> {
 public:
  BEGIN_MSG_MAP(OwnerWindow)
  MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
  MESSAGE_HANDLER(WM_BKEDIT_SETFOCUS, OnFocusNotice)
  MESSAGE_HANDLER(WM_BKEDIT_KILLFOCUS, OnFocusNotice)
  END_MSG_MAP()

  // The box whose state each command notification records.
  CBkWtlEditWapper* watched = nullptr;
  std::vector<CommandSeen> commands;
  std::vector<FocusNotice> focus_notices;

 private:
  LRESULT OnNotify(UINT, WPARAM wparam, LPARAM lparam, BOOL&) {
    const auto* notify = reinterpret_cast<const BkClickNotify*>(lparam);
    CommandSeen seen;
    seen.wparam = wparam;
    seen.from = notify->hdr.hwndFrom;
    seen.from_id = notify->hdr.idFrom;
    seen.code = notify->hdr.code;
    seen.id = notify->id;
    seen.tag = notify->tag != nullptr ? notify->tag : "";
    if (watched != nullptr) {
      seen.enter = watched->enterPressed;
      seen.text = watched->GetText();
    }
    commands.push_back(seen);
    return 0;
  }
  LRESULT OnFocusNotice(UINT message, WPARAM wparam, LPARAM lparam, BOOL&) {
    focus_notices.push_back(FocusNotice{message, reinterpret_cast<HWND>(wparam), lparam});
    return 0;
  }
};

class HostingWindow : public ATL::CWindowImpl<HostingWindow> {
 public:
  BEGIN_MSG_MAP(HostingWindow)
  MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
  REFLECT_NOTIFICATIONS()
  END_MSG_MAP()

  std::vector<BkRealWndMovedNotify> moves;
  std::vector<WPARAM> move_wparams;

 private:
  LRESULT OnNotify(UINT, WPARAM wparam, LPARAM lparam, BOOL& handled) {
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    if (header->hwndFrom != m_hWnd) {
      handled = FALSE;
      return 0;
    }
    if (header->code == NOTIFY_REALWND_MOVED) {
      moves.push_back(*reinterpret_cast<const BkRealWndMovedNotify*>(lparam));
      move_wparams.push_back(wparam);
    }
    return 0;
  }
};

// Retrieves, translates and dispatches until nothing is left.
inline void Pump() {
  MSG msg;
  for (int guard = 0; guard < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Types lower-case letters, digits and Enter ('\r') as key presses.
inline void Type(const std::u16string& text) {
  for (char16_t c : text) {
    UINT key = VK_RETURN;
    if (c >= u'a' && c <= u'z') key = static_cast<UINT>('A' + (c - u'a'));
    if (c >= u'0' && c <= u'9') key = static_cast<UINT>(c);
    platform::headless::KeyPress(key, c);
  }
  Pump();
}

inline std::u16string TextOf(HWND hwnd) {
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, u'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

inline DWORD StyleOf(HWND hwnd) {
  return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
}

// The rectangle of a child window in its parent's client coordinates.
inline RECT RectInParent(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

inline std::string RectText(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
         std::to_string(rect.right) + "," + std::to_string(rect.bottom);
}

class EditBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(owner_.Create(nullptr, RECT{0, 0, 320, 200}, u"owner", WS_POPUP | WS_VISIBLE),
              nullptr);
    ASSERT_NE(host_.Create(owner_, RECT{0, 0, 320, 200}, u"host",
                           WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, kHostId),
              nullptr);
  }
  void TearDown() override {
    elements_.clear();
    if (owner_.m_hWnd != nullptr) owner_.DestroyWindow();
    Pump();
  }

  // An element made from `xml`, given the hosting window; owned by the test.
  template <typename Element>
  Element* Make(const std::string& xml) {
    std::unique_ptr<CBkWindow> element = LoadElement(xml);
    auto* typed = dynamic_cast<Element*>(element.get());
    if (typed == nullptr) return nullptr;
    element->SetHostWindow(host_);
    elements_.push_back(std::move(element));
    return typed;
  }
  // An edit box placed at `rect` and shown, its control focused when `focus` is set.
  CBkWtlEditWapper* MakeBox(const std::string& attributes, RECT rect = RECT{10, 10, 210, 34}) {
    auto* box = Make<CBkWtlEditWapper>("<wtledit pos=\"0,0,-0,-0\" " + attributes + "/>");
    if (box == nullptr) return nullptr;
    Place(*box, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    box->ShowHostedWindow(TRUE);
    owner_.watched = box;
    return box;
  }
  // A dialog loaded from `xml`, given the hosting window and placed over the whole host.
  CBkDialog* MakeDialog(const std::string& xml) {
    std::unique_ptr<CBkDialog> dialog = LoadDialog(xml);
    if (!dialog) return nullptr;
    CBkDialog* raw = dialog.get();
    raw->ApplyAttribute("pos", "0,0,-0,-0", TRUE);
    raw->SetHostWindow(host_);
    Place(*raw, 0, 0, 320, 200);
    elements_.push_back(std::move(dialog));
    return raw;
  }
  // Forgets an element made by Make, destroying it.
  void Destroy(CBkWindow* element) {
    std::erase_if(elements_, [element](const auto& held) { return held.get() == element; });
  }

  static HWND ControlOf(CBkWtlEditWapper* box) { return *box->GetControlHwnd(); }

  OwnerWindow owner_;
  HostingWindow host_;

 private:
  std::vector<std::unique_ptr<CBkWindow>> elements_;
};

}  // namespace edit_box_tests
