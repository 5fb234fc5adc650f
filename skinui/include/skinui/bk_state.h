// Element state bits: what an element is (hovered, pushed, checked, hidden, disabled), set
// by the elements and read by the skins that paint them.
#pragma once

#define ELEM_HOVER 0x1
#define ELEM_PUSHED 0x2
#define ELEM_CHECKED 0x4
#define ELEM_HIDDEN 0x8
#define ELEM_DISABLED 0x10
