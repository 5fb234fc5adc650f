// The folder of the named mutexes' lock files: /tmp/checkpass-<uid>, which every process of
// the user finds whatever its environment. Another user can make that name first in /tmp;
// the lock would then be lost (each copy would run on its own), so the user's runtime
// folder, /run/user/<uid>, which no other user can make, takes its place when it exists and
// is the user's: every copy of the user sees the same two folders and makes the same choice.
#pragma once

#include <string>

#include <sys/types.h>

namespace platform {

// A folder, not a link, owned by uid and open to nobody else.
bool IsPrivateFolder(const std::string& path, uid_t uid);

// The lock folder under these roots ("/tmp" and "/run/user" for the process): root/
// checkpass-<uid> when it is private or can be made so, else <runtime_root>/<uid>/checkpass
// when <runtime_root>/<uid> is a folder of the user's; empty when neither can be had.
std::string LockFolderUnder(const std::string& temporary_root, const std::string& runtime_root,
                            uid_t uid);

}  // namespace platform
