/*
 * Limits what the kernel lets out of the process's memory.
 */
#include "core_dumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

void DisableCoreDumps() {
  // Soft and hard limit: with both zero, an unprivileged process cannot raise it again.
  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}
