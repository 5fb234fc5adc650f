// Registers the standard controls' classes when the program starts, before any window can
// be created. This object is linked into every program that links the platform library.
#include "controls/system_classes.h"

namespace {

const bool kRegistered = (platform::controls::RegisterControlClasses(), true);

}  // namespace
