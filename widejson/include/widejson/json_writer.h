// Prints wide JSON values to a UTF-16 text stream. Objects put every member on a line of its
// own (line break, then indent, then the member); arrays stay on one line; strings escape
// eight units and write every other unit unchanged.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include <widejson/json_value.h>

namespace querylib {

using WideOStream = std::basic_ostream<char16_t>;

void WriteObject(const JsonObject& object, WideOStream& stream, std::u16string_view line_break,
                 std::u16string_view indent);
void WriteValue(const JsonValue& value, WideOStream& stream, std::u16string_view line_break,
                std::u16string_view indent);
void WriteString(std::u16string_view text, WideOStream& stream);

// The text WriteObject prints, for callers that want it as a string.
std::u16string WriteObjectText(const JsonObject& object, std::u16string_view line_break,
                               std::u16string_view indent);

}  // namespace querylib
