#include "querylib/exchange/query_document.h"

#include <sstream>

#include "querylib/json/json_writer.h"

namespace querylib {

JsonObject BuildQueryDocument(const QueryIdentity& identity, std::u16string_view digest) {
  JsonObject document;
  document.SetMember(u"type", u"password");
  document.SetMember(u"uid", identity.uid);
  document.SetMember(u"pid", identity.pid);
  document.SetMember(u"key", identity.key);
  document.SetMember(u"ver", u"2.0");
  document.SetMember(u"data", JsonObject());

  // SetMember stores copies of containers: fill the members found again.
  JsonObject* data = document.Find(u"data")->GetObject();
  data->SetMember(u"type", u"password");
  data->SetMember(u"data", JsonArray());
  JsonObject entry;
  entry.SetMember(u"md5", std::u16string(digest));
  data->Find(u"data")->GetArray()->Append(std::make_unique<JsonValue>(std::move(entry)));
  return document;
}

std::u16string QueryDocumentText(const QueryIdentity& identity, std::u16string_view digest) {
  std::basic_ostringstream<char16_t> stream;
  WriteObject(BuildQueryDocument(identity, digest), stream, u"\n", u"");
  return stream.str();
}

}  // namespace querylib
