// The host of the query service, passed unchanged to every query.
#pragma once

#include <string>

// CHECKPASS_SERVER ("host" or "host:port") when it is set and not empty, otherwise
// 127.0.0.1:8391. Read from the environment each time it is called; the main window
// calls it once.
std::u16string QueryServerAddress();
