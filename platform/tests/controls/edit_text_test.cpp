// The EDIT control's text model: selection, limit, undo, word boundaries and lines as a
// Windows edit box has them.
#include <gtest/gtest.h>

#include "controls/edit_text.h"

using platform::controls::EditText;

namespace {

// Builds a single-line model, since the constructor's flag chooses multi-line. SetText leaves no
// undo step behind, so a test's own edits are the first ones that can be undone.
EditText Single(const std::u16string& text) {
  EditText t(false);
  t.SetText(text);
  return t;
}

EditText Multi(const std::u16string& text) {
  EditText t(true);
  t.SetText(text);
  return t;
}

TEST(EditText, CtrlArrowWordMovesStopAtWordStarts) {
  struct Case {
    const char16_t* text;
    size_t from;
    size_t next;
    size_t previous;
  };
  // Each row gives the offset, the next stop and the previous one. In "one two three", 5 lies
  // inside "two": next is 8, previous is 4, the start of the same word. From 4 itself the previous
  // stop is 0, and from the end at 13 the next stays 13.
  const Case cases[] = {
      {u"one two three", 0, 4, 0}, {u"one two three", 2, 4, 0},   {u"one two three", 4, 8, 0},
      {u"one two three", 5, 8, 4}, {u"one two three", 13, 13, 8}, {u"one   two", 3, 6, 0},
      {u"one   two", 6, 9, 0},     {u"  lead", 0, 2, 0},          {u"tab\tsep", 0, 4, 0},
  };
  for (const Case& c : cases) {
    const EditText t = Single(c.text);
    EXPECT_EQ(t.NextWordStart(c.from), c.next) << "next from " << c.from;
    EXPECT_EQ(t.PreviousWordStart(c.from), c.previous) << "previous from " << c.from;
  }
}

TEST(EditText, LineBreakIsAWordStopOfItsOwn) {
  const EditText t = Multi(u"ab\r\ncd");
  // The break occupies 2 and 3. Moving right stops before it at 2 and then behind it at 4, while
  // moving left from 4 goes straight to the start of "ab".
  EXPECT_EQ(t.NextWordStart(0), 2u);
  EXPECT_EQ(t.NextWordStart(2), 4u);
  EXPECT_EQ(t.PreviousWordStart(4), 0u);
}

TEST(EditText, WordAtSelectsTheWordOrTheSpaceRunUnderThePosition) {
  struct Case {
    size_t at;
    size_t start;
    size_t end;
  };
  // The two spaces take 5 and 6, so they form a run from 5 to 7. Offset 12 is the end of the text
  // and still yields the last word.
  const Case cases[] = {{0, 0, 5}, {3, 0, 5}, {5, 5, 7}, {6, 5, 7}, {7, 7, 12}, {12, 7, 12}};
  const EditText t = Single(u"hello  world");
  for (const Case& c : cases) {
    // 99 lies outside the text, so an output that WordAt leaves unset is noticed.
    size_t s = 99, e = 99;
    t.WordAt(c.at, &s, &e);
    EXPECT_EQ(s, c.start) << "at " << c.at;
    EXPECT_EQ(e, c.end) << "at " << c.at;
  }
}

TEST(EditText, InsertedTextIsCutToTheLimit) {
  EditText t = Single(u"ab");
  t.set_limit(5);
  t.MoveCaret(2, false);
  // Two characters are there and the limit is 5, so three of the five new ones fit.
  EXPECT_EQ(t.ReplaceSelection(u"cdefg", true), EditText::Result::kTruncated);
  EXPECT_EQ(t.text(), u"abcde");
  EXPECT_EQ(t.caret(), 5u);
  // Nothing at all fits now, which is reported differently from a partial insertion.
  EXPECT_EQ(t.ReplaceSelection(u"x", true), EditText::Result::kFull);
  EXPECT_EQ(t.text(), u"abcde");
  // Replacing a selection makes room for what replaces it.
  t.Select(0, 2);
  // Removing the two selected characters leaves 3, and the two new ones bring the length back to
  // exactly 5.
  EXPECT_EQ(t.ReplaceSelection(u"XY", true), EditText::Result::kChanged);
  EXPECT_EQ(t.text(), u"XYcde");
}

TEST(EditText, SetTextIgnoresTheLimitAsOnWindows) {
  EditText t(false);
  t.set_limit(2);
  t.SetText(u"longer");
  EXPECT_EQ(t.text(), u"longer");
}

TEST(EditText, SingleLineTakesInsertedTextUpToItsFirstLineBreak) {
  EditText t(false);
  t.ReplaceSelection(u"first\r\nsecond", true);
  EXPECT_EQ(t.text(), u"first");
  EditText m(true);
  m.ReplaceSelection(u"first\r\nsecond", true);
  EXPECT_EQ(m.text(), u"first\r\nsecond");
}

TEST(EditText, TypingRunIsOneUndoStepAndUndoTwiceRedoes) {
  EditText t(false);
  // The second flag marks the text as typed, which joins the characters into one run. A single
  // Undo therefore removes all three.
  for (char16_t c : std::u16string(u"abc")) t.ReplaceSelection(std::u16string(1, c), true, true);
  ASSERT_TRUE(t.CanUndo());
  EXPECT_TRUE(t.Undo());
  EXPECT_EQ(t.text(), u"");
  EXPECT_TRUE(t.Undo());
  EXPECT_EQ(t.text(), u"abc");
  EXPECT_EQ(t.selection_start(), 0u);
  EXPECT_EQ(t.selection_end(), 3u);
}

TEST(EditText, UndoOfAReplacementRestoresAndSelectsTheOldText) {
  EditText t = Single(u"hello world");
  t.Select(6, 11);
  t.ReplaceSelection(u"there", true);
  EXPECT_EQ(t.text(), u"hello there");
  EXPECT_TRUE(t.Undo());
  EXPECT_EQ(t.text(), u"hello world");
  EXPECT_EQ(t.selection_start(), 6u);
  EXPECT_EQ(t.selection_end(), 11u);
}

TEST(EditText, DeletingEndsATypingRunAndIsItsOwnStep) {
  EditText t(false);
  t.ReplaceSelection(u"a", true, true);
  t.ReplaceSelection(u"b", true, true);
  // The typing run and the deletion are separate steps. If they were merged, the Undo below would
  // empty the text instead of bringing back the "b".
  t.DeleteBackward();
  EXPECT_EQ(t.text(), u"a");
  t.Undo();
  EXPECT_EQ(t.text(), u"ab");
}

TEST(EditText, SetTextAndEmptyUndoForgetTheUndoStep) {
  EditText t(false);
  t.ReplaceSelection(u"a", true);
  t.EmptyUndo();
  EXPECT_FALSE(t.CanUndo());
  t.ReplaceSelection(u"b", true);
  t.SetText(u"new");
  EXPECT_FALSE(t.CanUndo());
  EXPECT_FALSE(t.Undo());
}

TEST(EditText, AChangeThatCannotBeUndoneForgetsTheEarlierStep) {
  EditText t(false);
  for (char16_t c : std::u16string(u"abc")) t.ReplaceSelection(std::u16string(1, c), true, true);
  t.SelectAll();
  // False means that this change records no undo step. The earlier step has to go too, since it
  // describes a text that is no longer there.
  t.ReplaceSelection(u"xyz", false);
  EXPECT_FALSE(t.CanUndo());
  EXPECT_FALSE(t.Undo());
  EXPECT_EQ(t.text(), u"xyz");
}

TEST(EditText, CrLfPairsAreDeletedAndSteppedOverAsOne) {
  EditText t = Multi(u"ab\r\ncd");
  t.MoveCaret(4, false);
  t.DeleteBackward();
  EXPECT_EQ(t.text(), u"abcd");
  t = Multi(u"ab\r\ncd");
  t.MoveCaret(2, false);
  t.DeleteForward();
  EXPECT_EQ(t.text(), u"abcd");
  t = Multi(u"ab\r\ncd");
  // Offset 3 would split the pair, so the caret is moved back to 2, in front of the CR.
  t.MoveCaret(3, false);  // between CR and LF
  EXPECT_EQ(t.caret(), 2u);
}

TEST(EditText, SurrogatePairsAreOneCharacterForCaretDeleteAndLimit) {
  const std::u16string face = u"\U0001F600";  // one character, two code units
  // The face takes offsets 1 and 2, and "b" is at 3.
  EditText t = Single(u"a" + face + u"b");
  EXPECT_EQ(t.NextBoundary(1), 3u);
  EXPECT_EQ(t.PreviousBoundary(3), 1u);
  t.MoveCaret(2, false);  // between the halves
  EXPECT_EQ(t.caret(), 1u);
  t.MoveCaret(3, false);
  t.DeleteBackward();
  EXPECT_EQ(t.text(), u"ab");
  t = Single(u"a" + face);
  t.MoveCaret(1, false);
  t.DeleteForward();
  EXPECT_EQ(t.text(), u"a");
  EditText limited(false);
  // The limit counts code units: "x" and the face need 3. Cutting at 2 would leave half a pair, so
  // the whole face is dropped.
  limited.set_limit(2);
  limited.ReplaceSelection(u"x" + face, true);
  EXPECT_EQ(limited.text(), u"x");
}

TEST(EditText, LinesAreSplitAtCrLf) {
  // The lines start at 0, 5, 10 and 12. The third is empty because two breaks follow each other.
  const EditText t = Multi(u"one\r\ntwo\r\n\r\nfour");
  EXPECT_EQ(t.LineCount(), 4u);
  EXPECT_EQ(t.LineStart(1), 5u);
  EXPECT_EQ(t.LineLength(1), 3u);
  EXPECT_EQ(t.LineLength(2), 0u);
  EXPECT_EQ(t.LineFromChar(0), 0u);
  EXPECT_EQ(t.LineFromChar(5), 1u);
  EXPECT_EQ(t.LineFromChar(12), 3u);
  // A single-line model does not split at a break, and an empty multi-line text still has one
  // line.
  EXPECT_EQ(Single(u"a\r\nb").LineCount(), 1u);
  EXPECT_EQ(Multi(u"").LineCount(), 1u);
}

}  // namespace
