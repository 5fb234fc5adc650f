/*
 * Extracts the digest from a request body in stages: decode UTF-8, parse the JSON object, walk to
 * the md5 text, then parse its hexadecimal digits. The first stage that fails decides the
 * RequestProblem returned, and DescribeRequestProblem turns that into the reply text.
 */
#include "query_request.h"

#include "querylib/json/json_reader.h"
#include "utf8_decode.h"

namespace checkpass::server {

namespace {

// The "md5" text of data → data → first element, or null when the shape differs.
const std::u16string* FindDigestText(const querylib::JsonObject& request) {
  // A null at any step is carried through the rest of the chain, so one check by the caller covers
  // every mismatch. In {"data":{"data":[{"md5":"..."}]}} the md5 text is returned; elements after
  // the first are ignored.
  const querylib::JsonValue* outer = request.Find(u"data");
  const querylib::JsonObject* data = outer != nullptr ? outer->GetObject() : nullptr;
  const querylib::JsonValue* inner = data != nullptr ? data->Find(u"data") : nullptr;
  const querylib::JsonArray* items = inner != nullptr ? inner->GetArray() : nullptr;
  const querylib::JsonValue* first = items != nullptr ? items->At(0) : nullptr;
  const querylib::JsonObject* item = first != nullptr ? first->GetObject() : nullptr;
  const querylib::JsonValue* md5 = item != nullptr ? item->Find(u"md5") : nullptr;
  return md5 != nullptr ? md5->GetString() : nullptr;
}

}  // namespace

std::string_view DescribeRequestProblem(RequestProblem problem) {
  switch (problem) {
    case RequestProblem::kNotUtf8:
      return "bad request: the body is not UTF-8 text\n";
    case RequestProblem::kNotJsonObject:
      return "bad request: the body is not a JSON object\n";
    case RequestProblem::kWrongShape:
      return "bad request: no data.data[0].md5 string in the request\n";
    case RequestProblem::kBadDigest:
      return "bad request: md5 is not 32 hexadecimal digits\n";
  }
  // Reached only for a value outside the enumerators.
  return "bad request\n";
}

std::variant<Md5Digest, RequestProblem> ReadQueryDigest(std::string_view body) {
  const auto text = DecodeUtf8(body);
  if (!text) return RequestProblem::kNotUtf8;
  const auto request = querylib::ParseObject(*text);
  if (request == nullptr) return RequestProblem::kNotJsonObject;
  const std::u16string* digest_text = FindDigestText(*request);
  if (digest_text == nullptr) return RequestProblem::kWrongShape;
  // digest_text points into the parsed request, which therefore has to stay alive until here.
  const auto digest = ParseHexDigest(std::u16string_view(*digest_text));
  if (!digest) return RequestProblem::kBadDigest;
  return *digest;
}

}  // namespace checkpass::server
