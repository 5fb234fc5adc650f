// One HTTP POST with libcurl's easy interface: a fresh handle, the body handed out by a read
// callback, the answer collected in memory, the status read whatever the transfer's outcome.
#pragma once

#include <cstddef>
#include <string>

namespace querylib {

// Answers longer than this are cut off: the transfer then fails as one cut short.
inline constexpr std::size_t kMaxAnswerBytes = 1 << 20;

// The collected answer body when the status is 200, otherwise empty. The transfer's own
// result is not consulted, so a body cut short after a 200 status line is still returned.
std::string PostRequest(const std::string& url, const char* body, std::size_t body_length);

}  // namespace querylib
