/*
 * Makes buttons repaint on any state change, whatever their style.
 */
#include <skinui/bk_text_elements.h>

BOOL CBkButton::RepaintsOnStateChange() {
  return TRUE;
}
