/*
 * Turns a JSON value tree into UTF-16 text on a char16_t stream. WriteObjectText owns the stream
 * and starts WriteObject; from there WriteValue picks a writer by type, and objects and arrays
 * call it back for their contents, so the recursion goes as deep as the nesting. The caller's line
 * break and indent travel down as arguments, the break growing on the way; with an empty indent it
 * is the same at each depth.
 */
#include "querylib/json/json_writer.h"

#include <charconv>
#include <sstream>

namespace querylib {
namespace {

// Unformatted output: the length comes from the view, so no terminator is needed and no stream
// width or fill applies.
void Put(WideOStream& stream, std::u16string_view text) {
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Numbers are formatted as narrow ASCII and widened: a char16_t stream has no numeric facets.
void PutAscii(WideOStream& stream, const char* text, std::size_t length) {
  // The plain cast is right only for ASCII: a negative char would widen to 0xFFxx.
  for (std::size_t i = 0; i < length; ++i) stream.put(static_cast<char16_t>(text[i]));
}

void WriteInteger(std::int64_t number, WideOStream& stream) {
  // The longest value, -9223372036854775808, takes 20 characters; to_chars adds no terminator,
  // hence the length from result.ptr.
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  PutAscii(stream, buffer, static_cast<std::size_t>(result.ptr - buffer));
}

// The default stream form: the general conversion with 6 significant digits, as in the "C"
// locale whatever the process locale says about decimal points.
void WriteReal(double number, WideOStream& stream) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::general, 6);
  PutAscii(stream, buffer, static_cast<std::size_t>(result.ptr - buffer));
}

void WriteArray(const JsonArray& array, WideOStream& stream, std::u16string_view line_break,
                std::u16string_view indent) {
  std::u16string inner_break(line_break);
  inner_break += indent;
  stream.put(u'[');
  bool first = true;
  for (const auto& element : array.elements()) {
    if (!first) stream.put(u',');
    first = false;
    WriteValue(*element, stream, inner_break, indent);
  }
  stream.put(u']');
}

}  // namespace

// An empty object still gets both breaks: with "\n" it comes out as a brace, two line breaks and a
// brace.
void WriteObject(const JsonObject& object, WideOStream& stream, std::u16string_view line_break,
                 std::u16string_view indent) {
  std::u16string member_break(line_break);
  member_break += indent;
  stream.put(u'{');
  Put(stream, line_break);
  bool first = true;
  for (const auto& [key, value] : object.members()) {
    if (!first) {
      stream.put(u',');
      Put(stream, line_break);
    }
    first = false;
    Put(stream, indent);
    WriteString(key, stream);
    stream.put(u':');
    WriteValue(*value, stream, member_break, indent);
  }
  Put(stream, line_break);
  stream.put(u'}');
}

void WriteValue(const JsonValue& value, WideOStream& stream, std::u16string_view line_break,
                std::u16string_view indent) {
  // Each getter is dereferenced unchecked because the type was just matched.
  switch (value.type()) {
    case JsonType::Null:
      Put(stream, u"null");
      return;
    case JsonType::Bool:
      Put(stream, *value.GetBool() ? u"true" : u"false");
      return;
    case JsonType::String:
      WriteString(*value.GetString(), stream);
      return;
    case JsonType::Integer:
      WriteInteger(*value.GetInteger(), stream);
      return;
    case JsonType::Real:
      WriteReal(*value.GetReal(), stream);
      return;
    case JsonType::Object: {
      // Coming from WriteObject, line_break already holds the parent's step, and one more is
      // added: with "\n" and a two-blank indent, top members start 2 blanks in, those of an object
      // directly inside 6.
      std::u16string nested_break(line_break);
      nested_break += indent;
      WriteObject(*value.GetObject(), stream, nested_break, indent);
      return;
    }
    case JsonType::Array:
      WriteArray(*value.GetArray(), stream, line_break, indent);
      return;
  }
}

void WriteString(std::u16string_view text, WideOStream& stream) {
  stream.put(u'"');
  for (char16_t unit : text) {
    const char16_t* escape = nullptr;
    // Units not listed pass unchanged, surrogate halves included; the slash becomes \/, which JSON
    // reads back as a plain slash.
    switch (unit) {
      case 0x08: escape = u"\\b"; break;
      case 0x09: escape = u"\\t"; break;
      case 0x0A: escape = u"\\n"; break;
      case 0x0C: escape = u"\\f"; break;
      case 0x0D: escape = u"\\r"; break;
      case 0x22: escape = u"\\\""; break;
      case 0x2F: escape = u"\\/"; break;
      case 0x5C: escape = u"\\\\"; break;
      default: break;
    }
    if (escape)
      Put(stream, escape);
    else
      stream.put(unit);
  }
  stream.put(u'"');
}

std::u16string WriteObjectText(const JsonObject& object, std::u16string_view line_break,
                               std::u16string_view indent) {
  std::basic_ostringstream<char16_t> stream;
  WriteObject(object, stream, line_break, indent);
  return stream.str();
}

}  // namespace querylib
