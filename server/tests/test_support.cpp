/*
 * Gives the service's tests their client side, along with small helpers for files, digests and
 * header text. SendHttp makes one libcurl request per call and collects the answer through
 * callbacks, with PostQuery as its short form, while QueryPassword goes through the query library
 * instead. LoopbackConnection works on a bare socket, for tests that send raw bytes, read several
 * answers from one connection or watch for the peer's close. Network failures come back as values
 * (status 0, false or an empty string), so a test has to check connected() or the result itself.
 */
#include "test_support.h"

#include <curl/curl.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "store/digest.h"
#include "store/md5_hasher.h"

namespace checkpass::server::testing {

// An existing file of that name is replaced. The stream closes on return, so the contents are
// written out before the caller can pass the path on.
std::string TemporaryFolder::WriteFile(std::string_view name, std::string_view contents) const {
  const std::filesystem::path file = path() / name;
  std::ofstream out(file, std::ios::binary);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  return file.string();
}

// The digest appears twice, as md5 and as key. It is inserted unescaped, so a quote or backslash
// in it would change the JSON.
std::string QueryBody(std::string_view md5) {
  const std::string digest(md5);
  return "{\n\"data\":{\n\"data\":[{\n\"md5\":\"" + digest +
         "\"\n}],\n\"type\":\"password\"\n},\n\"key\":\"" + digest +
         "\",\n\"pid\":\"checkpass\",\n\"type\":\"password\",\n\"uid\":\"0f1e2d3c-4b5a-6978\",\n"
         "\"ver\":\"2.0\"\n}";
}

std::string Md5Hex(std::string_view text) {
  Md5Hasher hasher;
  return DigestToHex(hasher.Hash(text));
}

std::string ReadFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Upper(std::string text) {
  // toupper is undefined for negative values, which bytes above 127 can be as plain char, hence
  // the cast.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

namespace {

// Serves both body and header block. curl may deliver either in several pieces, without a
// terminating zero, and treats any return value other than the full size as an error that ends the
// transfer.
std::size_t AppendTo(char* data, std::size_t size, std::size_t count, void* sink) {
  static_cast<std::string*>(sink)->append(data, size * count);
  return size * count;
}

struct BodySource {
  std::string_view rest;
};

std::size_t ReadFrom(char* buffer, std::size_t size, std::size_t count, void* source) {
  auto& body = *static_cast<BodySource*>(source);
  // With 10 bytes left and a larger buffer, this copies 10 and the next call returns 0, which
  // tells curl that the body is complete.
  const std::size_t length = std::min(size * count, body.rest.size());
  body.rest.copy(buffer, length);
  body.rest.remove_prefix(length);
  return length;
}

}  // namespace

HttpAnswer SendHttp(std::uint16_t port, const HttpRequest& request) {
  HttpAnswer answer;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return answer;
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + request.path;
  BodySource source{request.body};
  curl_slist* headers = nullptr;
  // An empty Expect line removes the header. Otherwise curl may announce a larger body with
  // "Expect: 100-continue" and wait for a reply before sending it.
  headers = curl_slist_append(headers, "Expect:");
  if (request.chunked) headers = curl_slist_append(headers, "Transfer-Encoding: chunked");
  for (const std::string& line : request.headers)
    headers = curl_slist_append(headers, line.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Keeps proxy settings in the environment from diverting loopback requests.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 5L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendTo);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &AppendTo);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer.headers);
  if (request.method == "POST") {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadFrom);
    curl_easy_setopt(curl, CURLOPT_READDATA, &source);
    // A declared size gives the request a Content-Length; a chunked request has to go without one.
    if (!request.chunked) {
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body.size()));
    }
  } else if (request.method == "HEAD") {
    // Makes it a HEAD request and keeps curl from waiting for the body that a Content-Length in
    // the answer announces.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (request.method != "GET") {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  // The result code is not needed: without a response the status read next is 0, which HttpAnswer
  // uses for no answer.
  curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
  return answer;
}

HttpAnswer PostQuery(std::uint16_t port, std::string_view body) {
  HttpRequest request;
  request.body = body;
  return SendHttp(port, request);
}

INT32 QueryPassword(testsupport::QueryLibrary& library, const std::string& server,
                    std::string_view password) {
  const std::string digest = Md5Hex(password);
  // Widens byte by byte, which is correct only for ASCII; the digest always is, and the server
  // address must be.
  return library.Query(std::u16string(server.begin(), server.end()),
                       std::u16string(digest.begin(), digest.end()));
}

std::string HeaderValue(const std::string& headers, std::string_view name) {
  std::string lower = headers;
  std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
  // The leading line feed ties the match to the start of a line, so "Tag" does not find "ETag:".
  // The status line comes first, so every header has a line feed before it.
  std::string key = std::string(name).insert(0, 1, '\n').append(":");
  std::transform(key.begin(), key.end(), key.begin(), ::tolower);
  const std::size_t at = lower.find(key);
  if (at == std::string::npos) return "";
  std::size_t start = at + key.size();
  while (start < headers.size() && headers[start] == ' ') ++start;
  // The search ran on a lower-case copy of equal length, so the position also fits the original,
  // whose case is kept in the value.
  return headers.substr(start, headers.find('\r', start) - start);
}

LoopbackConnection::LoopbackConnection(std::uint16_t port, const char* source) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ >= 0 && source != nullptr) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    // The port is left at 0, so the system picks one. If the bind fails, fd_ becomes -1, the
    // connect below is skipped and connected() reports false.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

LoopbackConnection::~LoopbackConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool LoopbackConnection::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // connection into an error instead of a SIGPIPE that would end the test process.
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

namespace {

// Reads into text until the peer closes (true) or the limit passes (false).
bool ReadUntilClose(int fd, std::chrono::milliseconds limit, std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char buffer[4096];
  for (;;) {
    // The time left is computed anew on each round, so a peer that keeps sending small pieces
    // cannot stretch the limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) return false;
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    // An orderly close (0) and an error such as a reset (-1) both count as closed.
    if (got <= 0) return true;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

bool LoopbackConnection::WaitForClose(std::chrono::milliseconds limit) {
  std::string ignored;
  return ReadUntilClose(fd_, limit, ignored);
}

std::string LoopbackConnection::ReadAnswer(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string text;
  char byte;
  // Byte by byte, so nothing of a following answer is taken.
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd waiting{fd_, POLLIN, 0};
    // Waits in slices of 100 ms, so the method can return up to that much after the limit.
    if (::poll(&waiting, 1, 100) <= 0) continue;
    if (::recv(fd_, &byte, 1, 0) != 1) return {};
    text.push_back(byte);
    const std::size_t end = text.find("\r\n\r\n");
    if (end == std::string::npos) continue;
    const std::size_t field = text.find("Content-Length: ");
    // Without a length in the head, the head alone is the answer.
    if (field == std::string::npos || field > end) return text;
    const std::size_t length = std::stoul(text.substr(field + 16));
    // With the blank line found at 80 and a length of 42, the answer is complete at 80 + 4 + 42 =
    // 126 bytes. A length of 0 returns as soon as the head ends.
    if (text.size() == end + 4 + length) return text;
  }
  return {};
}

std::string LoopbackConnection::ReadFor(std::chrono::milliseconds limit) {
  std::string text;
  ReadUntilClose(fd_, limit, text);
  return text;
}

}  // namespace checkpass::server::testing
