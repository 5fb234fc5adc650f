// What the service does to its own process so that it keeps no secret where it should not
// and holds no power it does not need: no core dumps (a dump would hold queried digests and
// identities), enough descriptors for its connections, and no root once it is set up.
#pragma once

#include <stdexcept>
#include <string>

namespace checkpass::server {

// A user that cannot be served as; the message says why.
class PrivilegeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Turns core dumps off for this process: a zero core size limit, and not dumpable (which
// also keeps other processes of the same user from reading its memory).
void DisableCoreDumps();

// Raises the soft limit of open files to the hard limit; returns the soft limit then held.
unsigned long RaiseOpenFileLimit();

// The user to serve as: requested when given, else "nobody" when running as root, else
// empty (stay who we are).
std::string ServingUser(const std::string& requested);

// A user to serve as, looked up before the service loads anything.
struct ServingIdentity {
  std::string name;  // empty: stay who we are
  unsigned uid = 0;
  unsigned gid = 0;
};

// Looks the user up; throws PrivilegeError when it is unknown, or when changing to it
// needs root and this process is not root.
ServingIdentity ResolveUser(const std::string& name);

// Becomes the user (its group, and no supplementary groups); throws PrivilegeError when
// the change is refused. Nothing to do when already that user.
void BecomeUser(const ServingIdentity& identity);

}  // namespace checkpass::server
