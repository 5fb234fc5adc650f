// Check texts for the controller's tests, told apart by their words; the program's own
// come from its string table.
#pragma once

#include "check_messages.h"

inline const CheckMessages kTestMessages{u"<c color=008000>not leaked</c>",
                                         u"<c color=FF0000>leaked</c>",
                                         u"network error",
                                         u"password missing",
                                         u"digest missing",
                                         u"about",
                                         u"query running",
                                         u"<c color=008000>not among %2 of %1</c>",
                                         u"setting %1 wrong",
                                         u"unreachable",
                                         u"identity unverified",
                                         u"unusable answer",
                                         u"<c color=FF0000>leaked, seen %count% times</c>",
                                         u"<c color=FF0000>leaked, seen once</c>"};
