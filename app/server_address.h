// The query service, passed unchanged to every query.
#pragma once

#include <string>

// CHECKPASS_SERVER when it is set and is "host", "host:port" or an http:// or https:// URL
// (which the query library checks itself), otherwise 127.0.0.1:8391. Read from the
// environment each time it is called; the main window calls it once.
std::u16string QueryServerAddress();
