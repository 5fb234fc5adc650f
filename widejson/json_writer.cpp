/*
 * Turns a JSON tree into char16_t text. Each public function creates a builder, lets it append the
 * whole text to one string, recursing through values, objects and arrays, and then writes that
 * string to the stream or moves it out. Layout comes from two strings, the indent and a line break
 * that grows by the indent on the way down; when both are empty the output is compact. Objects
 * emit the line breaks, while arrays put only commas between their elements.
 */
#include <widejson/json_writer.h>

#include <array>
#include <charconv>
#include <utility>

namespace querylib {
namespace {

// The writer builds its text in memory and hands it to the stream in one piece: a char16_t
// stream is slow unit by unit.
class TextBuilder {
 public:
  void Object(const JsonObject& object, std::u16string_view line_break, std::u16string_view indent);
  void Value(const JsonValue& value, std::u16string_view line_break, std::u16string_view indent);
  void String(std::u16string_view text);
  TextBuilder() { text_.reserve(256); }  // a request document fits without regrowing

  void FlushTo(WideOStream& stream) const {
    stream.write(text_.data(), static_cast<std::streamsize>(text_.size()));
  }
  // Moves the text out, so it must be the last call on the builder.
  std::u16string Take() { return std::move(text_); }

 private:
  void Array(const JsonArray& array, std::u16string_view line_break, std::u16string_view indent);
  void Integer(std::int64_t number);
  void Real(double number);
  // Numbers are formatted as ASCII and widened.
  void Ascii(const char* text, const char* end) {
    for (; text != end; ++text) text_.push_back(static_cast<char16_t>(*text));
  }

  std::u16string text_;
};

std::u16string Extended(std::u16string_view line_break, std::u16string_view indent) {
  std::u16string extended;
  extended.reserve(line_break.size() + indent.size());
  extended.append(line_break);
  extended.append(indent);
  return extended;
}

void TextBuilder::Object(const JsonObject& object, std::u16string_view line_break,
                         std::u16string_view indent) {
  // Kept as a local because the nested calls receive only views of it.
  const std::u16string member_break = Extended(line_break, indent);
  text_.push_back(u'{');
  text_.append(line_break);
  // The comma goes before each member but the first, so none trails. An empty object still gets
  // both line breaks, the one above and the one before the closing brace.
  bool first = true;
  for (const auto& [key, value] : object.members()) {
    if (!first) {
      text_.push_back(u',');
      text_.append(line_break);
    }
    first = false;
    text_.append(indent);
    String(key);
    text_.push_back(u':');
    Value(*value, member_break, indent);
  }
  text_.append(line_break);
  text_.push_back(u'}');
}

void TextBuilder::Value(const JsonValue& value, std::u16string_view line_break,
                        std::u16string_view indent) {
  switch (value.type()) {
    case JsonType::Null:
      text_.append(u"null");
      return;
    case JsonType::Bool:
      text_.append(*value.GetBool() ? u"true" : u"false");
      return;
    case JsonType::String:
      String(*value.GetString());
      return;
    case JsonType::Integer:
      Integer(*value.GetInteger());
      return;
    case JsonType::Real:
      Real(*value.GetReal());
      return;
    case JsonType::Object:
      // The break already includes the parent's indent and gains another here, so nested objects
      // move in by two steps: if WriteObject starts with a newline and a one-tab indent, a nested
      // object's members sit at three tabs and its closing brace at two. The temporary string
      // lives until the call returns, so the view stays valid.
      Object(*value.GetObject(), Extended(line_break, indent), indent);
      return;
    case JsonType::Array:
      Array(*value.GetArray(), line_break, indent);
      return;
  }
}

void TextBuilder::Array(const JsonArray& array, std::u16string_view line_break,
                        std::u16string_view indent) {
  const std::u16string element_break = Extended(line_break, indent);
  text_.push_back(u'[');
  bool first = true;
  for (const auto& element : array.elements()) {
    if (!first) text_.push_back(u',');
    first = false;
    Value(*element, element_break, indent);
  }
  text_.push_back(u']');
}

// The escape letter of a unit that is written with a backslash, or 0.
constexpr char16_t EscapeLetter(char16_t unit) {
  switch (unit) {
    case 0x08:
      return u'b';
    case 0x09:
      return u't';
    case 0x0A:
      return u'n';
    case 0x0C:
      return u'f';
    case 0x0D:
      return u'r';
    case 0x22:
      return u'"';
    case 0x2F:
      // The slash is escaped as well, so a/b comes out as a\/b, which JSON readers take as the
      // same text.
      return u'/';
    case 0x5C:
      return u'\\';
    default:
      return 0;
  }
}

// EscapeLetter of every unit below 0x80 (no unit above has one), looked up in the loop.
constexpr auto kEscapeLetters = [] {
  std::array<char16_t, 0x80> letters{};
  for (size_t unit = 0; unit < letters.size(); ++unit)
    letters[unit] = EscapeLetter(static_cast<char16_t>(unit));
  return letters;
}();

void TextBuilder::String(std::u16string_view text) {
  text_.push_back(u'"');
  // Runs of units written unchanged are appended whole.
  const char16_t* run = text.data();
  const char16_t* const end = run + text.size();
  for (const char16_t* unit = run; unit != end; ++unit) {
    // The size test comes before the lookup, so units from 0x80 up, surrogates included, do not
    // index the table and are copied as they are.
    const char16_t letter = *unit < kEscapeLetters.size() ? kEscapeLetters[*unit] : 0;
    if (!letter) continue;
    // For a"b the quote flushes the run a, the escape follows, and the run restarts at b, which
    // the append after the loop writes.
    text_.append(run, static_cast<std::size_t>(unit - run));
    const char16_t escaped[2] = {u'\\', letter};
    text_.append(escaped, 2);
    run = unit + 1;
  }
  text_.append(run, static_cast<std::size_t>(end - run));
  text_.push_back(u'"');
}

void TextBuilder::Integer(std::int64_t number) {
  // The longest value, -9223372036854775808, takes 20 characters. to_chars adds no terminator, so
  // result.ptr marks the end.
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  Ascii(buffer, result.ptr);
}

// The default stream form: the general conversion with 6 significant digits, as in the "C"
// locale whatever the process locale says about decimal points.
void TextBuilder::Real(double number) {
  // Six digits can lose precision: 1234567.0 becomes 1.23457e+06. A whole number has no decimal
  // point, so 2.0 becomes 2 and reads like an integer.
  char buffer[32];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::general, 6);
  Ascii(buffer, result.ptr);
}

}  // namespace

void WriteObject(const JsonObject& object, WideOStream& stream, std::u16string_view line_break,
                 std::u16string_view indent) {
  TextBuilder builder;
  builder.Object(object, line_break, indent);
  builder.FlushTo(stream);
}

void WriteValue(const JsonValue& value, WideOStream& stream, std::u16string_view line_break,
                std::u16string_view indent) {
  TextBuilder builder;
  // An object passed here starts one indent deeper than in WriteObject, because Value extends the
  // break before it calls Object.
  builder.Value(value, line_break, indent);
  builder.FlushTo(stream);
}

void WriteString(std::u16string_view text, WideOStream& stream) {
  TextBuilder builder;
  builder.String(text);
  builder.FlushTo(stream);
}

std::u16string WriteObjectText(const JsonObject& object, std::u16string_view line_break,
                               std::u16string_view indent) {
  TextBuilder builder;
  builder.Object(object, line_break, indent);
  return builder.Take();
}

}  // namespace querylib
