// What the framework's fuzz targets share: a process set up as the program's window side
// runs (the headless backend, an isolated home, the program's fonts, skins, styles and
// strings), a view whose mouse handling a target can drive without a window, and the
// paintings every layout gets.
#pragma once

#include <string_view>

#include <win32/windows.h>

#include <skinui/bk_view.h>

namespace fuzzing {

// Once per process, before any input.
void StartSkinSession();

// The program's skins, styles and strings as built, loaded again (a target that loads
// tables of its own puts them back with this).
void LoadProgramTables();

// A view without a window: the mouse handlers are open to the target, and a link never
// starts the desktop's opener.
class FuzzView : public CBkViewImpl {
 public:
  // Moves to, presses and releases at the point, as the view's window would relay it.
  void ClickAt(POINT point);
  void MoveTo(POINT point);
  void Leave() { OnViewMouseLeave(); }

 protected:
  void OpenLinkTarget(const std::u16string& target) override {}
};

// Paints the loaded layout whole at 320 x 200, clipped to a region (checking that nothing
// outside the region changed), and into a rectangle of 3 x 2 pixels. target names the
// caller in a broken property's message.
void PaintEverywhere(CBkViewImpl& view, const char* target);

// Moves over, presses and releases at points across the 320 x 200 window.
void ClickAcross(FuzzView& view);

// A NUL-terminated copy of the text, as the framework's XML loaders take it.
std::string Terminated(std::string_view text);

}  // namespace fuzzing
