/*
 * Follows a fixed chain of members in a parsed answer, with a null pointer standing for a missing
 * or mistyped step, so the first gap ends it in false.
 */
#include "querylib/exchange/evaluate_response.h"

namespace querylib {
namespace {

const JsonObject* ObjectMember(const JsonObject* object, const char16_t* key) {
  if (!object) return nullptr;
  const JsonValue* member = object->Find(key);
  return member ? member->GetObject() : nullptr;
}

}  // namespace

bool EvaluateResponse(const JsonObject& answer) {
  const JsonObject* data = ObjectMember(&answer, u"data");
  if (!data) return false;
  const JsonValue* info = data->Find(u"info");
  const JsonArray* entries = info ? info->GetArray() : nullptr;
  // At(0) needs an element, so an empty array leaves here.
  if (!entries || entries->empty()) return false;
  const JsonObject* report = ObjectMember(entries->At(0)->GetObject(), u"report");
  if (!report) return false;
  const JsonValue* trust = report->Find(u"trust");
  const std::u16string* verdict = trust ? trust->GetString() : nullptr;
  if (!verdict) return false;
  // The comparison is exact: "No" or an empty string gives true.
  return *verdict != u"no";
}

}  // namespace querylib
