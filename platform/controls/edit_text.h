// The text of an EDIT control and what editing does to it: the selection, the length
// limit, the single-step undo, word boundaries and lines. It knows nothing of windows or
// drawing, so that it can be driven and checked on its own.
#pragma once

#include <cstddef>
#include <string>

namespace platform::controls {

class EditText {
 public:
  // A single-line control cuts inserted text at its first line break; a multi-line one
  // keeps lines separated by CR LF.
  explicit EditText(bool multiline) : multiline_(multiline) {}
  // Every buffer that held text is overwritten when the text leaves it: a password box's
  // text stays in its one live buffer only.
  ~EditText();
  EditText(EditText&&) = default;
  EditText& operator=(EditText&&) = default;

  const std::u16string& text() const { return text_; }
  // Changes whenever the text does.
  unsigned revision() const { return revision_; }
  // The latest change, so that what depends on the text can follow it without a full pass:
  // `removed` units at `start` became `inserted` units; `whole`: the text was set anew.
  struct Change {
    size_t start = 0;
    size_t removed = 0;
    size_t inserted = 0;
    bool whole = true;
  };
  const Change& last_change() const { return last_change_; }
  size_t length() const { return text_.size(); }

  // The selection: `anchor` stays put while `caret` moves with Shift.
  size_t anchor() const { return anchor_; }
  size_t caret() const { return caret_; }
  size_t selection_start() const { return anchor_ < caret_ ? anchor_ : caret_; }
  size_t selection_end() const { return anchor_ < caret_ ? caret_ : anchor_; }
  bool has_selection() const { return anchor_ != caret_; }
  std::u16string selected_text() const;

  // The character boundaries either side of a position: a CR LF pair and a surrogate pair
  // each count as one character.
  size_t NextBoundary(size_t position) const;
  size_t PreviousBoundary(size_t position) const;

  // Positions are clamped to the text; a position inside a CR LF pair or a surrogate pair
  // moves before it.
  void Select(size_t anchor, size_t caret);
  void MoveCaret(size_t position, bool extend);
  void SelectAll() { Select(0, text_.size()); }

  // Replaces the whole text; the selection goes to the start and undo is forgotten. The
  // limit does not apply, as on Win32.
  void SetText(const std::u16string& text);

  // kTruncated: changed, but not all of it fitted; kFull: nothing fitted.
  enum class Result { kUnchanged, kChanged, kTruncated, kFull };
  // Replaces the selection with `insert`, cut to what the limit leaves room for, and leaves
  // the caret after it. `undoable` records the change for Undo (otherwise the undo step is
  // forgotten); a run of typed characters joins one undo step.
  Result ReplaceSelection(std::u16string insert, bool undoable, bool typing = false);
  // Deletes the selection, or else the character before / after the caret (a CR LF pair
  // counts as one).
  Result DeleteBackward();
  Result DeleteForward();

  size_t limit() const { return limit_; }
  void set_limit(size_t limit) { limit_ = limit; }

  bool CanUndo() const { return undo_.valid; }
  // Restores the text the last change replaced and selects it; the step becomes its own
  // inverse, so a second Undo does the change again.
  bool Undo();
  void EmptyUndo();

  // Word boundaries as the default word-break rule sees them: words are runs of characters
  // other than spaces, tabs and line breaks.
  size_t PreviousWordStart(size_t position) const;
  size_t NextWordStart(size_t position) const;
  // The word (or the run of spaces) around a position, for a double click.
  void WordAt(size_t position, size_t* start, size_t* end) const;

  // Lines, split at CR LF.
  size_t LineCount() const;
  size_t LineFromChar(size_t position) const;
  size_t LineStart(size_t line) const;
  size_t LineLength(size_t line) const;

 private:
  struct UndoStep {
    bool valid = false;
    size_t position = 0;
    std::u16string removed;   // what the change took out
    std::u16string inserted;  // what it put in
    bool typing = false;      // more typed characters may join
  };

  size_t Clamp(size_t position) const;
  void Replace(size_t start, size_t end, const std::u16string& insert, bool undoable, bool typing);

  bool multiline_;
  std::u16string text_;
  size_t anchor_ = 0;
  size_t caret_ = 0;
  size_t limit_ = 0x7FFFFFFE;
  unsigned revision_ = 0;
  Change last_change_;
  UndoStep undo_;
};

}  // namespace platform::controls
