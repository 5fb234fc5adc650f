// The hash of the password that the range exchange asks for, by the kind the setting
// CHECKPASS_RANGE_MODE chooses: SHA-1 of the UTF-8 form and NTLM (MD4 of the UTF-16LE form)
// as the public corpus was hashed, next to the MD5 of the code page's bytes that the window
// shows.
#pragma once

#include <string>

#include <querylib/range_kind.h>

// The kind the setting names now; MD5 when it is unset or names none (the query library,
// which reads the same setting, then sends nothing).
RangeKind RangeKindSetting();

// The 40 (SHA-1) or 32 (NTLM) lower-case hexadecimal digits of the kind's hash of the
// password, trimmed of surrounding white space as for the MD5; empty for MD5, whose digest
// the digest box holds, and when the hash library cannot be loaded (said on stderr). An unpaired
// surrogate counts as U+FFFD in the UTF-8 form. Every copy of the password made on the way is
// overwritten before it is let go.
std::u16string KindHashText(const std::u16string& password, RangeKind kind);
