// The EDIT control's changes and commands: replacing the selection with the limit and the
// width in mind, the notifications a change brings, and the clipboard commands.
#include <cstring>

#include "backend/backend.h"
#include "controls/edit_control.h"

namespace platform::controls {
namespace {

// The clipboard's text, if it has any.
bool ClipboardText(HWND owner, std::u16string* text) {
  if (!OpenClipboard(owner)) return false;
  bool found = false;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const WCHAR*>(GlobalLock(data))) {
      // The scan for the terminator is bounded by the size of the memory block, so text stored
      // without a closing zero ends at the block's edge.
      const size_t max = GlobalSize(data) / sizeof(WCHAR);
      size_t n = 0;
      while (n < max && chars[n]) ++n;
      text->assign(chars, n);
      found = true;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return found;
}

// The text is copied into its own block before the clipboard is opened, so a failed allocation
// leaves the old contents in place. Once SetClipboardData succeeds the block belongs to the
// system; on the failure paths it is still ours and is freed here.
bool PutOnClipboard(HWND owner, const std::u16string& text) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
  if (!memory) return false;
  auto* chars = static_cast<WCHAR*>(GlobalLock(memory));
  std::memcpy(chars, text.data(), text.size() * sizeof(WCHAR));
  chars[text.size()] = 0;
  GlobalUnlock(memory);
  if (!OpenClipboard(owner)) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  const bool stored = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  if (!stored) GlobalFree(memory);
  CloseClipboard();
  return stored;
}

// A single-line control without ES_AUTOHSCROLL takes only what fits in its width. The
// limit is applied first, and the widths are measured once, so a long paste costs one pass.
std::u16string FittingPart(EditState& edit, std::u16string insert) {
  if (edit.multiline() || (edit.style() & ES_AUTOHSCROLL) || insert.empty()) return insert;
  const EditText& t = edit.text;
  // What stays after the selection is replaced counts against the limit: with a limit of 10, a
  // length of 8 and 3 characters selected, 5 are kept and 5 may come in. A limit below the kept
  // length gives 0, as the unsigned subtraction would wrap.
  const size_t kept = t.length() - (t.selection_end() - t.selection_start());
  const size_t room = t.limit() > kept ? t.limit() - kept : 0;
  if (insert.size() > room) insert.resize(room);
  const RECT r = EditFormatRect(edit);
  const int width = r.right - r.left - 1;
  std::u16string before = t.text().substr(0, t.selection_start()) + insert;
  std::u16string after = t.text().substr(t.selection_end());
  // A masked control shows only the password character, so that is what gets measured.
  if (edit.masked()) {
    before.assign(before.size(), edit.password_char);
    after.assign(after.size(), edit.password_char);
  }
  const int after_width = EditTextWidth(edit, after);
  const std::vector<INT> widths = EditPartialWidths(edit, before);
  const size_t prefix = t.selection_start();
  // Widths are cumulative from the start of the line, so the entry at prefix + fits - 1 covers the
  // kept text plus the first fits characters. With width 100, after_width 20, prefix 2 and widths
  // 10, 20, 50, 80, 90, three new characters need 110 and two need exactly 100, so two are taken.
  size_t fits = insert.size();
  while (fits > 0 && widths[prefix + fits - 1] + after_width > width) --fits;
  insert.resize(fits);
  return insert;
}

// A multi-line control without ES_AUTOVSCROLL (or a vertical scroll bar when it was made)
// does not scroll vertically: it takes only what leaves its text within the lines that show.
std::u16string WithinShownLines(EditState& edit, std::u16string insert) {
  if (!edit.multiline() || (edit.style() & ES_AUTOVSCROLL) || edit.scrolls_vertically ||
      insert.empty())
    return insert;
  const EditText& t = edit.text;
  const std::u16string before = t.text().substr(0, t.selection_start());
  const std::u16string after = t.text().substr(t.selection_end());
  const size_t visible = EditVisibleLines(edit);
  auto fits = [&](size_t n) {
    return EditLineCountOf(edit, before + insert.substr(0, n) + after) <= visible;
  };
  if (fits(insert.size())) return insert;
  // The longest part that fits: more text never takes fewer lines.
  size_t low = 0;
  size_t high = insert.size();
  while (low < high) {
    // Rounding up keeps the search moving: with low 3 and high 4, rounding down would test 3 again
    // forever.
    const size_t middle = (low + high + 1) / 2;
    if (fits(middle))
      low = middle;
    else
      high = middle - 1;
  }
  // Never half of a CR LF pair or of a surrogate pair.
  if (low > 0 && low < insert.size() &&
      ((insert[low - 1] == u'\r' && insert[low] == u'\n') ||
       (insert[low - 1] >= 0xD800 && insert[low - 1] <= 0xDBFF)))
    --low;
  insert.resize(low);
  return insert;
}

}  // namespace

// SendMessageW returns only after the parent has handled the notification, and the handler may
// destroy the control. A caller that goes on using edit must first compare EditOf with a saved
// window handle.
void EditNotify(EditState& edit, WORD code) {
  HWND parent = GetParent(edit.hwnd);
  if (!parent) return;
  const int id = GetDlgCtrlID(edit.hwnd);
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(edit.hwnd));
}

void EditSelectionChanged(EditState& edit) {
  EditScrollCaretIntoView(edit);
  EditUpdateCaret(edit);
  InvalidateRect(edit.hwnd, nullptr, TRUE);
}

// EN_UPDATE goes out before the repaint and EN_CHANGE last. For a user's change the new text is
// painted and flushed in between, so a slow EN_CHANGE handler does not delay its display. The
// control may be gone on return.
void EditTextChanged(EditState& edit, bool tell_change, ChangeSource source) {
  edit.modified = true;
  HWND hwnd = edit.hwnd;
  EditScrollCaretIntoView(edit);
  EditNotify(edit, EN_UPDATE);
  // The parent may have destroyed the control while it was being told.
  if (EditOf(hwnd) != &edit) return;
  InvalidateRect(hwnd, nullptr, TRUE);
  EditUpdateCaret(edit);
  if (source == ChangeSource::kUser) {
    UpdateWindow(hwnd);
    GdiFlush();
    if (EditOf(hwnd) != &edit) return;
  }
  if (tell_change) EditNotify(edit, EN_CHANGE);
}

bool EditReplaceSelection(EditState& edit, const std::u16string& insert, bool undoable, bool typing,
                          ChangeSource source) {
  // At most one of the two trims: FittingPart passes multi-line text through, WithinShownLines
  // single-line text.
  const std::u16string fitting = WithinShownLines(edit, FittingPart(edit, insert));
  EditText::Result result = edit.text.ReplaceSelection(fitting, undoable, typing);
  if (fitting.size() < insert.size() && result == EditText::Result::kChanged)
    result = EditText::Result::kTruncated;
  // Nothing fitted and nothing was replaced, which is reported as full, so the parent still gets
  // EN_MAXTEXT.
  if (fitting.empty() && !insert.empty() && result == EditText::Result::kUnchanged)
    result = EditText::Result::kFull;
  HWND hwnd = edit.hwnd;
  if (result == EditText::Result::kTruncated || result == EditText::Result::kFull) {
    EditNotify(edit, EN_MAXTEXT);
    if (source == ChangeSource::kUser) MessageBeep(MB_OK);
    if (EditOf(hwnd) != &edit) return false;
  }
  // A truncated insert did change the text, so it goes on to EN_UPDATE and EN_CHANGE after its
  // EN_MAXTEXT.
  if (result == EditText::Result::kUnchanged || result == EditText::Result::kFull) return false;
  EditTextChanged(edit, true, source);
  return true;
}

bool EditCopy(EditState& edit) {
  if (edit.masked() || !edit.text.has_selection()) return false;
  return PutOnClipboard(edit.hwnd, edit.text.selected_text());
}

bool EditCut(EditState& edit) {
  if (edit.masked() || edit.read_only() || !edit.text.has_selection()) return false;
  // The selection is removed only once the clipboard holds it, so a failed copy loses no text.
  if (!PutOnClipboard(edit.hwnd, edit.text.selected_text())) return false;
  return EditReplaceSelection(edit, u"", true);
}

bool EditPaste(EditState& edit) {
  if (edit.read_only()) return false;
  std::u16string text;
  if (!ClipboardText(edit.hwnd, &text)) return false;
  return EditReplaceSelection(edit, text, true, false, ChangeSource::kUser);
}

void EditOfferPrimary(EditState& edit) {
  if (edit.masked() || edit.holds_secret || !edit.text.has_selection()) return;
  if (platform::backend::Backend* b = platform::backend::Current())
    b->SetPrimaryText(edit.text.selected_text());
}

bool EditPastePrimary(EditState& edit, POINT client) {
  if (edit.read_only()) return false;
  platform::backend::Backend* b = platform::backend::Current();
  std::u16string text;
  if (!b || !b->GetPrimaryText(&text) || text.empty()) return false;
  // The caret moves only when there is text to insert; a failed or empty read leaves it where it
  // was.
  edit.text.MoveCaret(EditCharFromPos(edit, client), false);
  return EditReplaceSelection(edit, text, true, false, ChangeSource::kUser);
}

bool EditClear(EditState& edit) {
  if (edit.read_only() || !edit.text.has_selection()) return false;
  return EditReplaceSelection(edit, u"", true);
}

// Undo skips the limit and width checks of EditReplaceSelection but sends the same change
// notifications, and it too marks the control modified.
bool EditUndo(EditState& edit) {
  if (edit.read_only() || !edit.text.Undo()) return false;
  EditTextChanged(edit);
  return true;
}

}  // namespace platform::controls
