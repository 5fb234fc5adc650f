// The service in process on an ephemeral port of 127.0.0.1, for the tests that talk to it.
#pragma once

#include <memory>

#include "http/query_service.h"

namespace checkpass::server::testing {

// Starts a service answering from leaks (which must outlive it) with the given options,
// listening on 127.0.0.1 with a port the system picks.
std::unique_ptr<QueryService> StartLoopbackService(const LeakStore& leaks,
                                                   QueryServiceOptions options);

}  // namespace checkpass::server::testing
