/*
 * Limits what the process can leave behind or do: core dumps off, descriptor limit raised, root
 * given up. For the change of user, ServingUser picks a name, ResolveUser turns it into ids and
 * fails early when the switch would need root, and BecomeUser makes the switch. An empty name from
 * ServingUser leaves the other two nothing to do.
 */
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
  // The hard limit goes to zero as well, so the process cannot raise it again without privilege.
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

ServingIdentity ResolveUser(const std::string& name) {
  if (name.empty()) return {};
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // An unknown name is not an error here: the call returns 0 and leaves found null.
  const int error = ::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
  if (found == nullptr) {
    throw PrivilegeError("cannot serve as user " + name + ": " +
                         (error != 0 ? std::strerror(error) : "no such user"));
  }
  ServingIdentity identity{name, found->pw_uid, found->pw_gid};
  const bool already = ::geteuid() == identity.uid && ::getegid() == identity.gid;
  if (!already && ::geteuid() != 0) {
    throw PrivilegeError("cannot serve as user " + name + ": only root can change user");
  }
  return identity;
}

void BecomeUser(const ServingIdentity& identity) {
  if (identity.name.empty()) return;
  if (::geteuid() == identity.uid && ::getegid() == identity.gid) return;
  const std::string& name = identity.name;
  // The order matters: setgroups and setgid need the root rights that setuid gives away. The first
  // failure skips the rest, so errno belongs to it.
  if (::setgroups(0, nullptr) != 0 || ::setgid(identity.gid) != 0 || ::setuid(identity.uid) != 0) {
    throw PrivilegeError("cannot serve as user " + name + ": " + std::strerror(errno));
  }
  // Root must be gone for good, not only set aside.
  if (identity.uid != 0 && ::setuid(0) == 0) {
    throw PrivilegeError("cannot serve as user " + name + ": root could be taken back");
  }
  // A change of user makes the process dumpable again.
  DisableCoreDumps();
}

}  // namespace checkpass::server
