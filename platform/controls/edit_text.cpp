/*
 * Keeps the control's text with its selection, its limit and a single undo step, and does the
 * editing on them. Typing and deleting work on the selection and end in Replace, while SetText and
 * Undo write the text themselves; each of these raises the revision and records the last change,
 * from which the width cache in the painting code updates itself. Positions count UTF-16 units,
 * and Clamp keeps the caret and anchor out of CR LF and surrogate pairs. Buffers are overwritten
 * before they are emptied or outgrown, so growth has to go through Reserve first.
 */
#include "controls/edit_text.h"

#include <cstring>

#include <algorithm>

namespace platform::controls {
namespace {

bool IsBreak(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// Whether a position falls between the two halves of a pair that counts as one character.
bool InsidePair(const std::u16string& text, size_t position) {
  if (position == 0 || position >= text.size()) return false;
  const char16_t before = text[position - 1];
  const char16_t after = text[position];
  return (before == u'\r' && after == u'\n') || (IsHighSurrogate(before) && IsLowSurrogate(after));
}

}  // namespace

std::u16string EditText::selected_text() const {
  return text_.substr(selection_start(), selection_end() - selection_start());
}

// Moves a position inside a pair back to its start: in "a\r\nb", 2 becomes 1.
size_t EditText::Clamp(size_t position) const {
  position = std::min(position, text_.size());
  if (InsidePair(text_, position)) --position;
  return position;
}

size_t EditText::NextBoundary(size_t position) const {
  position = Clamp(position);
  if (position >= text_.size()) return text_.size();
  // Clamp has left the position on a boundary, so a pair around position + 1 can only be the one
  // that starts here.
  return InsidePair(text_, position + 1) ? position + 2 : position + 1;
}

size_t EditText::PreviousBoundary(size_t position) const {
  position = Clamp(position);
  if (position == 0) return 0;
  return InsidePair(text_, position - 1) ? position - 2 : position - 1;
}

void EditText::Select(size_t anchor, size_t caret) {
  anchor_ = Clamp(anchor);
  caret_ = Clamp(caret);
}

void EditText::MoveCaret(size_t position, bool extend) {
  caret_ = Clamp(position);
  if (!extend) anchor_ = caret_;
}

namespace {

// Overwrites all of a string's buffer: what a control held (a password) is not left behind
// in memory that is reused or freed.
void Wipe(std::u16string& text) {
  // The whole capacity, not just the size, since a longer earlier text may have used the rest. A
  // plain memset could be optimised away for a buffer about to be freed.
  if (text.capacity() > 0) ::explicit_bzero(text.data(), text.capacity() * sizeof(char16_t));
  text.clear();
}

// Makes room for `size` characters in a new buffer and wipes the old one, which the
// string's own growth would free as it is.
void Reserve(std::u16string& text, size_t size) {
  if (size <= text.capacity()) return;
  std::u16string grown;
  // At least doubling keeps the copying rare while text is typed one character at a time.
  grown.reserve(std::max(size, 2 * text.capacity()));
  grown.assign(text);
  Wipe(text);
  text.swap(grown);
}

}  // namespace

EditText::~EditText() {
  Wipe(text_);
  EmptyUndo();
}

void EditText::EmptyUndo() {
  Wipe(undo_.removed);
  Wipe(undo_.inserted);
  undo_ = UndoStep{};
}

// Neither the limit nor the cut at a line break made in ReplaceSelection applies here.
void EditText::SetText(const std::u16string& text) {
  Wipe(text_);
  Reserve(text_, text.size());
  text_.assign(text);
  ++revision_;
  last_change_ = Change{};
  anchor_ = caret_ = 0;
  EmptyUndo();
}

// Expects start <= end <= the text's size. Typing "a" at 5 and then "b" at 6 joins into one step,
// because 5 + 1 is where the second one starts.
void EditText::Replace(size_t start, size_t end, const std::u16string& insert, bool undoable,
                       bool typing) {
  std::u16string removed = text_.substr(start, end - start);
  if (undoable) {
    // Typing right after typed text extends the same step.
    const bool joins = typing && undo_.valid && undo_.typing && removed.empty() &&
                       undo_.position + undo_.inserted.size() == start;
    if (joins) {
      Reserve(undo_.inserted, undo_.inserted.size() + insert.size());
      undo_.inserted += insert;
    } else {
      EmptyUndo();
      undo_ = UndoStep{true, start, removed, insert, typing};
    }
  } else {
    // A change that cannot be undone leaves nothing earlier to undo: the recorded step's
    // positions no longer describe the text.
    EmptyUndo();
  }
  Wipe(removed);
  const size_t old_size = text_.size();
  // With the room made beforehand, the replacement below does not have to reallocate and free the
  // old characters unwiped.
  Reserve(text_, old_size - (end - start) + insert.size());
  text_.replace(start, end - start, insert);
  // What a shorter text no longer covers is overwritten too.
  if (text_.size() < old_size) {
    ::explicit_bzero(text_.data() + text_.size() + 1, (old_size - text_.size()) * sizeof(char16_t));
  }
  // One step per recorded change: EditLineWidths follows last_change_ only if its widths are
  // exactly one revision behind.
  ++revision_;
  last_change_ = Change{start, end - start, insert.size(), false};
  anchor_ = caret_ = start + insert.size();
}

// The cut at a line break is not reported as truncation; only the limit is. With a limit of 10 and
// 2 of 9 characters selected, 7 remain and 3 fit. With no room at all a selection is still
// deleted, and the result is kTruncated.
EditText::Result EditText::ReplaceSelection(std::u16string insert, bool undoable, bool typing) {
  if (!multiline_) {
    const size_t line_break = insert.find_first_of(u"\r\n");
    if (line_break != std::u16string::npos) insert.resize(line_break);
  }
  const size_t start = selection_start();
  const size_t end = selection_end();
  const size_t remaining = text_.size() - (end - start);
  const size_t room = limit_ > remaining ? limit_ - remaining : 0;
  bool truncated = false;
  if (insert.size() > room) {
    size_t keep = room;
    // Never keep half of a CR LF pair or of a surrogate pair.
    if (InsidePair(insert, keep)) --keep;
    insert.resize(keep);
    truncated = true;
  }
  // Returns before Replace, so an edit without effect keeps the undo step and the revision.
  if (insert.empty() && start == end) return truncated ? Result::kFull : Result::kUnchanged;
  Replace(start, end, insert, undoable, typing);
  return truncated ? Result::kTruncated : Result::kChanged;
}

EditText::Result EditText::DeleteBackward() {
  if (!has_selection()) {
    if (caret_ == 0) return Result::kUnchanged;
    // Selects the character before the caret, so that Replace removes a CR LF or surrogate pair
    // whole.
    anchor_ = PreviousBoundary(caret_);
  }
  Replace(selection_start(), selection_end(), u"", true, false);
  return Result::kChanged;
}

EditText::Result EditText::DeleteForward() {
  if (!has_selection()) {
    if (caret_ >= text_.size()) return Result::kUnchanged;
    anchor_ = NextBoundary(caret_);
  }
  Replace(selection_start(), selection_end(), u"", true, false);
  return Result::kChanged;
}

bool EditText::Undo() {
  if (!undo_.valid) return false;
  const size_t start = std::min(undo_.position, text_.size());
  const size_t end = std::min(start + undo_.inserted.size(), text_.size());
  const size_t restored = undo_.removed.size();
  const size_t old_size = text_.size();
  Reserve(text_, old_size - (end - start) + restored);
  text_.replace(start, end - start, undo_.removed);
  if (text_.size() < old_size) {
    ::explicit_bzero(text_.data() + text_.size() + 1, (old_size - text_.size()) * sizeof(char16_t));
  }
  ++revision_;
  last_change_ = Change{start, end - start, restored, false};
  // The exchanged step now describes the reverse change, so a second Undo redoes the first.
  std::swap(undo_.removed, undo_.inserted);
  // Otherwise text typed at the same place would join the reversed step, whose removed part is the
  // text just undone.
  undo_.typing = false;
  anchor_ = start;
  caret_ = start + restored;
  return true;
}

// Line breaks are skipped like spaces here: from the end of "one\r\n" the result is 0.
size_t EditText::PreviousWordStart(size_t position) const {
  position = std::min(position, text_.size());
  while (position > 0 && IsBreak(text_[position - 1])) --position;
  while (position > 0 && !IsBreak(text_[position - 1])) --position;
  return position;
}

// Stops before a line break: in "one \r\ntwo", 0 leads to 4, and 4 to 6.
size_t EditText::NextWordStart(size_t position) const {
  position = std::min(position, text_.size());
  const size_t n = text_.size();
  if (position < n && (text_[position] == u'\r' || text_[position] == u'\n')) {
    // A line break is a stop of its own.
    while (position < n && (text_[position] == u'\r' || text_[position] == u'\n')) ++position;
    return position;
  }
  while (position < n && !IsBreak(text_[position])) ++position;
  while (position < n && (text_[position] == u' ' || text_[position] == u'\t')) ++position;
  return position;
}

// Finds the run of word characters or of blanks around the position; at the end of the text the
// last character decides which. In "one two", 1 gives 0 to 3 and 3 gives 3 to 4. CR and LF never
// belong to a run, so the range can be empty.
void EditText::WordAt(size_t position, size_t* start, size_t* end) const {
  position = std::min(position, text_.size());
  size_t s = position;
  size_t e = position;
  const bool on_break = position < text_.size() ? IsBreak(text_[position])
                                                : position > 0 && IsBreak(text_[position - 1]);
  auto same = [&](char16_t c) { return IsBreak(c) == on_break && c != u'\r' && c != u'\n'; };
  while (s > 0 && same(text_[s - 1])) --s;
  while (e < text_.size() && same(text_[e])) ++e;
  *start = s;
  *end = e;
}

// Counts CR LF pairs only, so "a\r\n" has two lines, the last one empty.
size_t EditText::LineCount() const {
  if (!multiline_) return 1;
  size_t count = 1;
  for (size_t i = 0; i + 1 < text_.size(); ++i)
    if (text_[i] == u'\r' && text_[i + 1] == u'\n') ++count;
  return count;
}

size_t EditText::LineFromChar(size_t position) const {
  if (!multiline_) return 0;
  position = std::min(position, text_.size());
  size_t line = 0;
  for (size_t i = 0; i + 1 < text_.size() && i < position; ++i)
    if (text_[i] == u'\r' && text_[i + 1] == u'\n' && i + 2 <= position) ++line;
  return line;
}

// A line past the last one starts at the end of the text, which makes its LineLength 0.
size_t EditText::LineStart(size_t line) const {
  if (!multiline_ || line == 0) return 0;
  size_t current = 0;
  for (size_t i = 0; i + 1 < text_.size(); ++i)
    if (text_[i] == u'\r' && text_[i + 1] == u'\n' && ++current == line) return i + 2;
  return text_.size();
}

size_t EditText::LineLength(size_t line) const {
  const size_t start = LineStart(line);
  if (!multiline_) return text_.size();
  const size_t end = text_.find(u"\r\n", start);
  return (end == std::u16string::npos ? text_.size() : end) - start;
}

}  // namespace platform::controls
