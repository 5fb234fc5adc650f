/*
 * Reads three environment variables into a fresh QuerySettings on each call, keeping nothing
 * between queries. Text that names no known exchange or hash kind is recorded as such, and
 * RunPasswordQuery then refuses the query.
 */
#include "querylib/exchange/query_settings.h"

#include <strings.h>

#include <cstdlib>

namespace querylib {

QuerySettings ReadQuerySettings() {
  QuerySettings settings;
  const char* exchange = std::getenv("CHECKPASS_QUERY");
  if (exchange && *exchange) {
    if (strcasecmp(exchange, "range") == 0) {
      settings.exchange = QueryExchange::kRange;
    } else if (strcasecmp(exchange, "digest") == 0) {
      settings.exchange = QueryExchange::kDigest;
    } else {
      settings.exchange = QueryExchange::kUnknown;
    }
  }
  settings.range_kind = RangeKindNamed(std::getenv(kRangeModeVariable));
  if (const char* ca_file = std::getenv("CHECKPASS_CA_FILE")) settings.ca_file = ca_file;
  return settings;
}

}  // namespace querylib
