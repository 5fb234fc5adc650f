// "Answer body -> verdict" of both exchanges, apart from the HTTP transfer.
//
// Input: a byte picks the exchange. Digest exchange: the rest is the body, and a second
// document is built whose trust is a piece of it. Range exchange: 27 bytes of the suffix
// asked for, then the body.
//
// Beyond "no crash": a digest answer's verdict is 2 exactly when the body is empty, and
// reading stops at a NUL byte; a document built with any trust text says "not leaked"
// unless that text is "no". A range answer that is an answer at all (verdict not 2) says
// "leaked" once a line of the asked suffix with a count above 0 is added, and does not
// change for a count-0 line or for the suffix asked in the other case: a listed digest is
// always found.
#include <cstdint>
#include <string>

#include "fuzz/support/fuzz_input.h"
#include "querylib/exchange/answer_verdict.h"
#include <widejson/json_value.h>
#include <widejson/json_writer.h>

namespace {

constexpr const char* kTarget = "answer_verdict";
using fuzzing::Expect;

std::u16string Widened(std::string_view bytes) {
  std::u16string text;
  for (char byte : bytes) text.push_back(static_cast<unsigned char>(byte));
  return text;
}

std::string Narrowed(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) bytes.push_back(static_cast<char>(unit));
  return bytes;
}

// {"data":{"info":[{"report":{"trust":trust}}]}}, printed.
std::string AnswerWithTrust(std::string_view trust) {
  querylib::JsonObject report;
  report.SetMember(u"trust", Widened(trust));
  querylib::JsonObject first;
  first.SetMember(u"report", report);
  querylib::JsonArray info;
  info.Append(std::make_unique<querylib::JsonValue>(std::move(first)));
  querylib::JsonObject data;
  data.SetMember(u"info", info);
  querylib::JsonObject answer;
  answer.SetMember(u"data", data);
  return Narrowed(querylib::WriteObjectText(answer, u"\n", u""));
}

void DigestExchange(fuzzing::FuzzInput& input) {
  const std::string_view trust = input.Piece(16);
  const std::string_view body = input.Rest();
  const std::int32_t verdict = querylib::DigestAnswerVerdict(body);
  Expect(body.empty() ? verdict == 2 : verdict == 0 || verdict == 1, kTarget,
         "a digest answer's verdict out of its range");
  if (!body.empty()) {
    const std::string cut = std::string(body) + '\0' + "{}";
    Expect(querylib::DigestAnswerVerdict(cut) == verdict, kTarget,
           "bytes after a NUL changed the verdict");
  }
  // Bytes above 0x7F are not ASCII: they may not survive the thread code page as they are.
  for (char c : trust) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\0') return;
  }
  const std::int32_t built = querylib::DigestAnswerVerdict(AnswerWithTrust(trust));
  Expect(built == (trust == "no" ? 1 : 0), kTarget, "the trust of a built answer misread");
}

std::string FlipCase(std::string_view text) {
  std::string flipped(text);
  for (char& c : flipped) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 32);
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + 32);
  }
  return flipped;
}

void RangeExchange(fuzzing::FuzzInput& input) {
  std::string suffix;
  for (std::size_t i = 0; i < querylib::kRangeSuffixLength; ++i)
    suffix.push_back(static_cast<char>(input.Byte()));
  const std::string body(input.Rest());
  const std::int32_t verdict = querylib::RangeAnswerVerdict(body, suffix);
  Expect(verdict >= 0 && verdict <= 2, kTarget, "a range answer's verdict out of its range");
  if (verdict == 2) return;
  Expect(querylib::RangeAnswerVerdict(body, FlipCase(suffix)) == verdict, kTarget,
         "the suffix's case changed the verdict");
  // The body is well-formed lines; one more line goes after its last line end.
  const std::string joined = body.empty() || body.back() == '\n' ? body : body + "\r\n";
  Expect(querylib::RangeAnswerVerdict(joined + FlipCase(suffix) + ":1", suffix) == 1, kTarget,
         "a listed suffix was not found");
  Expect(querylib::RangeAnswerVerdict(joined + suffix + ":000\n", suffix) == verdict, kTarget,
         "a count-0 line changed the verdict");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput input(data, size);
  if (input.Byte() & 1) {
    RangeExchange(input);
  } else {
    DigestExchange(input);
  }
  return 0;
}
