// Keeps tests away from the user's files and from proxies: HOME and the XDG folders point
// into a fresh temporary folder, and proxy variables are cleared so that loopback traffic
// goes straight to the servers the tests start.
#pragma once

#include <string>

namespace testsupport {

// Sets the variables and returns the temporary folder, which is removed when the process
// exits normally.
std::string IsolateTestEnvironment();

}  // namespace testsupport
