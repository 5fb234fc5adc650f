#include "http/query_request.h"

// RapidJSON: a strict parser (no comments, trailing commas or data after the root), fast,
// and one that reads string contents as bytes unless asked to check their encoding. Its
// iterative mode bounds the stack whatever the nesting.
#include <rapidjson/document.h>

#include <algorithm>
#include <vector>

namespace checkpass::server {

namespace {

using JsonValue = rapidjson::Value;

constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag;

std::string_view NameOf(const JsonValue::Member& member) {
  return {member.name.GetString(), member.name.GetStringLength()};
}

// Whether any object in the document names a member twice: such a document has no single
// meaning (readers differ on which member counts). Walked with a list, not recursion.
bool HasDuplicateNames(const JsonValue& root) {
  std::vector<const JsonValue*> pending{&root};
  std::vector<std::string_view> names;
  while (!pending.empty()) {
    const JsonValue* value = pending.back();
    pending.pop_back();
    if (value->IsArray()) {
      for (const JsonValue& element : value->GetArray()) pending.push_back(&element);
    } else if (value->IsObject()) {
      names.clear();
      for (const auto& member : value->GetObject()) {
        names.push_back(NameOf(member));
        pending.push_back(&member.value);
      }
      std::sort(names.begin(), names.end());
      if (std::adjacent_find(names.begin(), names.end()) != names.end()) return true;
    }
  }
  return false;
}

const JsonValue* FindMember(const JsonValue* object, std::string_view name) {
  if (object == nullptr || !object->IsObject()) return nullptr;
  for (const auto& member : object->GetObject()) {
    if (NameOf(member) == name) return &member.value;
  }
  return nullptr;
}

// The "md5" value of data → data → first element, or null when the shape differs.
const JsonValue* FindDigestValue(const JsonValue& request) {
  const JsonValue* items = FindMember(FindMember(&request, "data"), "data");
  if (items == nullptr || !items->IsArray() || items->Empty()) return nullptr;
  const JsonValue* md5 = FindMember(&(*items)[0], "md5");
  return md5 != nullptr && md5->IsString() ? md5 : nullptr;
}

}  // namespace

std::string_view DescribeRequestProblem(RequestProblem problem) {
  switch (problem) {
    case RequestProblem::kNotJsonObject:
      return "bad request: the body is not one JSON object\n";
    case RequestProblem::kWrongShape:
      return "bad request: no data.data[0].md5 string in the request\n";
    case RequestProblem::kBadDigest:
      return "bad request: md5 is not 32 hexadecimal digits\n";
  }
  return "bad request\n";
}

std::variant<Md5Digest, RequestProblem> ReadQueryDigest(std::string_view body) {
  // The object starts at the first byte: no leading space, no byte order mark.
  if (body.empty() || body.front() != '{') return RequestProblem::kNotJsonObject;
  rapidjson::Document request;
  request.Parse<kParseFlags>(body.data(), body.size());
  if (request.HasParseError() || !request.IsObject() || HasDuplicateNames(request)) {
    return RequestProblem::kNotJsonObject;
  }
  const JsonValue* md5 = FindDigestValue(request);
  if (md5 == nullptr) return RequestProblem::kWrongShape;
  const auto digest = ParseHexDigest(std::string_view(md5->GetString(), md5->GetStringLength()));
  if (!digest) return RequestProblem::kBadDigest;
  return *digest;
}

}  // namespace checkpass::server
