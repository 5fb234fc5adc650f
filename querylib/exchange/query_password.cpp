#include "querylib/exchange/query_password.h"

#include <string>

#include "querylib/exchange/evaluate_response.h"
#include "querylib/exchange/post_request.h"
#include "querylib/exchange/thread_ansi_text.h"
#include "querylib/json/json_reader.h"

namespace querylib {

std::int32_t RunPasswordQuery(const QueryIdentity& identity, std::u16string_view server,
                              const char16_t* digest) {
  if (!digest) return -1;

  const std::string body = ToThreadAnsi(QueryDocumentText(identity, digest));
  const std::string url = "http://" + ToThreadAnsi(server) + "/cloud2";
  const std::string answer = PostRequest(url, body.data(), body.size());
  if (answer.empty()) return 2;

  const std::u16string answer_text = FromThreadAnsi(answer);
  std::size_t consumed = 0;
  auto parsed = ParseObject(answer_text.data(), answer_text.size(), consumed);
  if (!parsed) return 1;
  return EvaluateResponse(*parsed) ? 0 : 1;
}

}  // namespace querylib
