#include "store/mapped_read_guard.h"

#include <csignal>

namespace checkpass::server {

namespace mapped_read_guard_detail {

thread_local Frame* current_frame = nullptr;

namespace {

void OnBusError(int /*signal*/, siginfo_t* /*info*/, void* /*context*/) {
  if (Frame* frame = current_frame; frame != nullptr) siglongjmp(frame->jump, 1);
  // Not inside a guard: the default action, once the faulting read runs again.
  ::signal(SIGBUS, SIG_DFL);
}

}  // namespace

}  // namespace mapped_read_guard_detail

void InstallMappedReadGuard() {
  struct sigaction action {};
  action.sa_sigaction = &mapped_read_guard_detail::OnBusError;
  // SA_NODEFER: the jump out of the handler leaves SIGBUS unblocked, as the guard's
  // sigsetjmp does not restore the mask.
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, nullptr);
}

}  // namespace checkpass::server
