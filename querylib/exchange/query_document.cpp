/*
 * Builds the request as a tree of JSON values and prints it to the text that the digest exchange
 * posts.
 */
#include "querylib/exchange/query_document.h"

#include <memory>
#include <utility>

#include <widejson/json_writer.h>

namespace querylib {

// Built from the inside out, each container moved into its place once it is complete.
JsonObject BuildQueryDocument(const QueryIdentity& identity, std::u16string_view digest) {
  JsonObject entry;
  entry.SetMember(u"md5", std::make_unique<JsonValue>(std::u16string(digest)));
  auto entries = std::make_unique<JsonValue>(JsonType::Array);
  // The array holds this one entry, so a document asks about a single digest.
  entries->GetArray()->Append(std::make_unique<JsonValue>(std::move(entry)));

  JsonObject data;
  data.SetMember(u"type", u"password");
  data.SetMember(u"data", std::move(entries));

  JsonObject document;
  // The printed form shown in the header has its members in key order, data first, not in the
  // order of these calls.
  document.SetMember(u"type", u"password");
  // The identity is const here and stays intact for the next query.
  document.SetMember(u"uid", identity.uid);
  document.SetMember(u"pid", identity.pid);
  document.SetMember(u"key", identity.key);
  document.SetMember(u"ver", u"2.0");
  document.SetMember(u"data", std::make_unique<JsonValue>(std::move(data)));
  return document;
}

std::u16string QueryDocumentText(const QueryIdentity& identity, std::u16string_view digest) {
  return WriteObjectText(BuildQueryDocument(identity, digest), u"\n", u"");
}

}  // namespace querylib
