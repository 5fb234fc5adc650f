// The query library's HTTP client (libcurl) is loaded at the first transfer, which makes the
// first query several milliseconds slower than later ones. A program that sees a query
// coming (the user started typing a password) loads it ahead on a thread of its own; the
// library's own loading then finds it in place. A run that never asks pays nothing.
#pragma once

namespace querylib {

// Starts loading the HTTP client on a background thread, once per process; returns at once.
void PreloadHttpClientInBackground();

}  // namespace querylib
