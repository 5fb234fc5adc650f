/*
 * Sorts the result of a transfer into a QueryFailure group and builds the reason shown with it. A
 * complete answer with a status other than 200 is unusable; an incomplete one is grouped by its
 * libcurl code, then regrouped if a status had already arrived.
 */
#include "querylib/exchange/transfer_failure.h"

namespace querylib {

QueryFailure FailureOfTransferCode(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return kFailureNone;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return kFailureUnreachable;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return kFailureIdentity;
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return kFailureSetting;
    // Codes not listed above land here, for example CURLE_PARTIAL_FILE, where the service did
    // answer but the body was cut short.
    default:
      return kFailureUnusableAnswer;
  }
}

bool DescribeFailedTransfer(const TransferResult& result, std::string_view service,
                            std::string_view requested_path, QueryOutcome& outcome) {
  // Status 200 alone is not enough, since the status line arrives before a body that may still
  // break off.
  if (result.complete && result.status == 200) return false;
  std::string reason(service);
  reason += ": ";
  if (result.complete) {
    outcome.failure = kFailureUnusableAnswer;
    reason += "the service answered with status " + std::to_string(result.status);
  } else {
    outcome.failure = FailureOfTransferCode(result.code);
    // A service that began an answer was reached: what it sent is not usable.
    if (outcome.failure == kFailureUnreachable && result.status != 0)
      outcome.failure = kFailureUnusableAnswer;
    // libcurl's own words, unless they repeat the requested path.
    const bool names_path =
        !requested_path.empty() && result.error.find(requested_path) != std::string::npos;
    // A message that repeats a path such as "/range/ABCDE" would carry digits of the digest into
    // the reason, so a fixed text replaces it; the code added below still tells the cause.
    if (!result.error.empty() && !names_path) {
      reason += result.error;
    } else {
      reason += "the transfer failed";
    }
    reason += " (libcurl error " + std::to_string(static_cast<int>(result.code)) + ")";
    // A refused URL or protocol is a setting failure too, so the code is tested as well before
    // this variable is named.
    if (outcome.failure == kFailureSetting && result.code == CURLE_SSL_CACERT_BADFILE)
      reason = "CHECKPASS_CA_FILE: " + reason;
  }
  outcome.reason = std::move(reason);
  return true;
}

}  // namespace querylib
