// Reads wide JSON text into values. Every parser takes a UTF-16 text of a given length that
// starts exactly where its product starts (no whitespace is skipped before it), returns the
// product or nothing, and reports through `consumed` how many units it used. Failures carry
// no message or position; a failed parser releases whatever it had built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <widejson/json_value.h>

namespace querylib {

// Objects and arrays nested deeper than this fail to parse, so that a hostile text cannot
// exhaust the stack of the recursive reader.
inline constexpr std::size_t kMaxJsonNesting = 512;

std::unique_ptr<JsonObject> ParseObject(const char16_t* text, std::size_t length,
                                        std::size_t& consumed);
std::unique_ptr<JsonArray> ParseArray(const char16_t* text, std::size_t length,
                                      std::size_t& consumed);
std::unique_ptr<JsonValue> ParseValue(const char16_t* text, std::size_t length,
                                      std::size_t& consumed);
std::optional<std::u16string> ParseString(const char16_t* text, std::size_t length,
                                          std::size_t& consumed);
std::optional<std::int64_t> ParseInteger(const char16_t* text, std::size_t length,
                                         std::size_t& consumed);
std::optional<double> ParseReal(const char16_t* text, std::size_t length, std::size_t& consumed);

// ParseObject over a whole text, for callers that do not need the count.
std::unique_ptr<JsonObject> ParseObject(std::u16string_view text);

}  // namespace querylib
