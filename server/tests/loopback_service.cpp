/*
 * Overrides whatever listen address the options carry, then starts the service before returning
 * it, so its port is already known.
 */
#include "loopback_service.h"

namespace checkpass::server::testing {

std::unique_ptr<QueryService> StartLoopbackService(const LeakStore& leaks,
                                                   QueryServiceOptions options) {
  options.listen = {"127.0.0.1", 0};
  auto service = std::make_unique<QueryService>(leaks, options);
  service->Start();
  return service;
}

}  // namespace checkpass::server::testing
