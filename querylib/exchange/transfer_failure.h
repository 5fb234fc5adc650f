// Why a transfer gave no usable answer, in the groups a user can act on, with the full
// reason for stderr.
#pragma once

#include <string>
#include <string_view>

#include "querylib/exchange/post_request.h"
#include "querylib/exchange/query_password.h"

namespace querylib {

// The group of libcurl's result: the service could not be reached or never answered
// (name resolution, connection, time limit, nothing received); its identity could not be
// verified (TLS handshake and certificate errors); a setting is wrong (an unreadable CA
// file, a URL or protocol libcurl refuses); anything else is an unusable answer.
QueryFailure FailureOfTransferCode(CURLcode code);

// Fills outcome's failure and reason for a transfer that did not give a complete
// status-200 answer; false, with outcome untouched, when it did. service names the service
// in the reason (its base address: never the requested path, which may hold a part of the
// digest).
bool DescribeFailedTransfer(const TransferResult& result, std::string_view service,
                            std::string_view requested_path, QueryOutcome& outcome);

}  // namespace querylib
