// The texts the check shows in the message area, in rich-text markup.
#pragma once

#include <win32/types.h>

// Each text stands on one line, exactly as shown to the user.
// clang-format off
inline constexpr const char16_t* kMessageNotLeaked =
    u"<c color=008000>亲，您的口令尚未在公开泄漏的数据当中，但您仍应注意密码的长度、字符的混合以保证密码的安全。</c>";
inline constexpr const char16_t* kMessageLeaked =
    u"<c color=FF0000>亲，真的灰常遗憾，您的口令已经被曝光了，请换新的口令。</c>";
inline constexpr const char16_t* kMessageNetworkError = u"亲，你的网络错误，请检查网络连接。";
inline constexpr const char16_t* kMessagePasswordMissing =
    u"亲，你需要先输入待查口令，我们为你计算MD5才能查询。";
inline constexpr const char16_t* kMessageDigestMissing = u"未填写MD5。";
inline constexpr const char16_t* kMessageAbout =
    u"亲，这是一款在线查询您的口令是否已经在被泄漏的数据当中的小工具，它不会直接发送您的口令，而是用口令生成的HASH数据来查询。大家可以抓包验证。";
// clang-format on

// The string-table id of the message shown while a query runs ("正在查询…" in
// resources/strings.xml); the string table makes it translatable.
inline constexpr UINT kStringQueryRunning = 2001;
