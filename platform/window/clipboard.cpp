// The clipboard: OpenClipboard and the functions around it, holding Unicode text on the
// backend's clipboard (in-process for the headless backend, the desktop's otherwise).
// Only CF_UNICODETEXT is kept; other formats are refused.
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <win32/windows.h>

#include "backend/backend.h"

namespace {

// The process's view of the system clipboard: who has it open, and the global memory
// handed out by GetClipboardData until the clipboard closes.
struct ClipboardState {
  std::mutex mutex;
  bool open = false;
  std::thread::id opener;
  HWND owner = nullptr;
  HWND open_window = nullptr;
  HGLOBAL handed_out = nullptr;
  HGLOBAL handed_in = nullptr;  // given with SetClipboardData, readable until the close
};

ClipboardState& Clipboard() {
  static ClipboardState state;
  return state;
}

bool OpenedHere(ClipboardState& c) {
  return c.open && c.opener == std::this_thread::get_id();
}

HGLOBAL TextToGlobal(const std::u16string& text) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
  if (!memory) return nullptr;
  auto* chars = static_cast<WCHAR*>(GlobalLock(memory));
  std::memcpy(chars, text.data(), text.size() * sizeof(WCHAR));
  chars[text.size()] = 0;
  GlobalUnlock(memory);
  return memory;
}

}  // namespace

BOOL WINAPI OpenClipboard(HWND owner) {
  ClipboardState& c = Clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (c.open && !OpenedHere(c)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  c.open = true;
  c.opener = std::this_thread::get_id();
  c.open_window = owner;
  return TRUE;
}

BOOL WINAPI CloseClipboard() {
  ClipboardState& c = Clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!OpenedHere(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  c.open = false;
  if (c.handed_out) GlobalFree(c.handed_out);
  c.handed_out = nullptr;
  if (c.handed_in) GlobalFree(c.handed_in);
  c.handed_in = nullptr;
  return TRUE;
}

BOOL WINAPI EmptyClipboard() {
  ClipboardState& c = Clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!OpenedHere(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  c.owner = c.open_window;
  if (platform::backend::Backend* b = platform::backend::Current()) b->SetClipboardText(u"");
  return TRUE;
}

HANDLE WINAPI SetClipboardData(UINT format, HANDLE data) {
  ClipboardState& c = Clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!OpenedHere(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (format != CF_UNICODETEXT || !data) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  const auto* chars = static_cast<const WCHAR*>(GlobalLock(data));
  if (!chars) return nullptr;
  // The text ends at its first 0 or at the end of the memory, whichever comes first.
  const size_t max = GlobalSize(data) / sizeof(WCHAR);
  size_t n = 0;
  while (n < max && chars[n]) ++n;
  const std::u16string text(chars, n);
  GlobalUnlock(data);
  platform::backend::Backend* b = platform::backend::Current();
  if (!b) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  b->SetClipboardText(text);
  // The clipboard owns the memory from here on. The text was taken, but the caller may
  // still read the memory until it closes the clipboard, so it goes then.
  if (c.handed_in && c.handed_in != data) GlobalFree(c.handed_in);
  c.handed_in = data;
  return data;
}

HANDLE WINAPI GetClipboardData(UINT format) {
  ClipboardState& c = Clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!OpenedHere(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (format != CF_UNICODETEXT) return nullptr;
  platform::backend::Backend* b = platform::backend::Current();
  std::u16string text;
  if (!b || !b->GetClipboardText(&text) || text.empty()) return nullptr;
  if (c.handed_out) GlobalFree(c.handed_out);
  c.handed_out = TextToGlobal(text);
  return c.handed_out;
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
  if (format != CF_UNICODETEXT) return FALSE;
  platform::backend::Backend* b = platform::backend::Current();
  std::u16string text;
  return b && b->GetClipboardText(&text) && !text.empty();
}

HWND WINAPI GetClipboardOwner() {
  ClipboardState& c = Clipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.owner;
}
