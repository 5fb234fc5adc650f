// The query service, passed unchanged to every query.
#pragma once

#include <string>

// CHECKPASS_SERVER when it is set and is "host", "host:port" or an http:// or https:// URL
// (which the query library checks itself); http://127.0.0.1:8391 (the range exchange with
// the service on this machine) when it is unset or empty. A value that is set but none of
// these gives an empty text, after saying so once on stderr: no query is sent anywhere,
// and above all not to the default address. Read from the environment each time it is
// called; the main window calls it once.
std::u16string QueryServerAddress();
