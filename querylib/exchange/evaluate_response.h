// Reads the verdict of a parsed answer at data -> info -> first element -> report -> trust.
#pragma once

#include <widejson/json_value.h>

namespace querylib {

// True when the answer says the digest is not among the leaked ones: "trust" is a string
// other than "no". Any missing step or member of another kind gives false.
bool EvaluateResponse(const JsonObject& answer);

}  // namespace querylib
