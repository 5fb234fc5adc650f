#include "process_guard.h"

#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace checkpass::server {

void DisableCoreDumps() {
  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

unsigned long RaiseOpenFileLimit() {
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return 1024;
  if (files.rlim_cur < files.rlim_max) {
    rlimit raised = files;
    raised.rlim_cur = files.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
  }
  return static_cast<unsigned long>(files.rlim_cur);
}

std::string ServingUser(const std::string& requested) {
  if (!requested.empty()) return requested;
  return ::geteuid() == 0 ? "nobody" : "";
}

void BecomeUser(const std::string& name) {
  if (name.empty()) return;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  const int error = ::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
  if (found == nullptr) {
    throw PrivilegeError("cannot serve as user " + name + ": " +
                         (error != 0 ? std::strerror(error) : "no such user"));
  }
  if (::geteuid() == found->pw_uid && ::getegid() == found->pw_gid) return;
  if (::geteuid() != 0) {
    throw PrivilegeError("cannot serve as user " + name + ": only root can change user");
  }
  if (::setgroups(0, nullptr) != 0 || ::setgid(found->pw_gid) != 0 ||
      ::setuid(found->pw_uid) != 0) {
    throw PrivilegeError("cannot serve as user " + name + ": " + std::strerror(errno));
  }
  // Root must be gone for good, not only set aside.
  if (found->pw_uid != 0 && ::setuid(0) == 0) {
    throw PrivilegeError("cannot serve as user " + name + ": root could be taken back");
  }
  // A change of user makes the process dumpable again.
  DisableCoreDumps();
}

}  // namespace checkpass::server
