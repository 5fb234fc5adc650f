#include "tools/range_sync.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <random>
#include <strings.h>
#include <vector>

namespace checkpass::server {
namespace {

using Clock = std::chrono::steady_clock;

// A range answer holds about a thousand lines; far more is not a range.
constexpr std::size_t kMaxBodyBytes = 8u << 20;
constexpr long kConnectTimeoutSeconds = 15;
constexpr long kTransferTimeoutSeconds = 120;
constexpr auto kTagSavePeriod = std::chrono::seconds(60);
constexpr int kPollMilliseconds = 100;
// Failures told one by one; the rest only in the final count.
constexpr std::uint64_t kFailuresShown = 10;

struct Transfer {
  std::uint32_t range = 0;
  unsigned attempt = 0;  // 0 for the first try
  std::string body;
  bool body_too_long = false;
  std::string tag;       // the ETag of the answer
  std::string sent_tag;  // If-None-Match, when one was sent
  bool has_length = false;
  bool chunked = false;
  curl_slist* headers = nullptr;
  CURL* easy = nullptr;

  ~Transfer() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }
};

struct Retry {
  Clock::time_point at;
  std::uint32_t range;
  unsigned attempt;
};

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

bool HeaderIs(std::string_view line, std::string_view name) {
  return line.size() > name.size() && line[name.size()] == ':' &&
         strncasecmp(line.data(), name.data(), name.size()) == 0;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A new answer (after an interim one): what the last said does not hold.
    transfer->tag.clear();
    transfer->has_length = false;
    transfer->chunked = false;
  } else if (HeaderIs(line, "etag")) {
    transfer->tag = std::string(Trimmed(line.substr(5)));
  } else if (HeaderIs(line, "content-length")) {
    transfer->has_length = true;
  } else if (HeaderIs(line, "transfer-encoding")) {
    const std::string_view value = Trimmed(line.substr(18));
    transfer->chunked =
        value.size() >= 7 && strncasecmp(value.data() + value.size() - 7, "chunked", 7) == 0;
  }
  return size * count;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  if (transfer->body.size() + size * count > kMaxBodyBytes) {
    transfer->body_too_long = true;
    return 0;
  }
  transfer->body.append(data, size * count);
  return size * count;
}

class Syncer {
 public:
  Syncer(MirrorFolder& folder, const SyncOptions& options, const std::atomic<bool>* stop,
         ProgressReport* progress)
      : folder_(folder),
        options_(options),
        stop_(stop),
        progress_(progress),
        next_(options.first),
        random_(std::random_device{}()) {
    multi_ = curl_multi_init();
    if (multi_ == nullptr) throw MirrorError("cannot start the transfers");
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(options.parallel));
  }
  ~Syncer() {
    for (auto& transfer : running_) curl_multi_remove_handle(multi_, transfer->easy);
    running_.clear();
    curl_multi_cleanup(multi_);
  }
  Syncer(const Syncer&) = delete;
  Syncer& operator=(const Syncer&) = delete;

  // Whatever ends the run, the tags of the files written so far are kept.
  SyncSummary Run() {
    try {
      TransferAll();
    } catch (const MirrorError&) {
      try {
        folder_.SaveTags();
      } catch (const MirrorError&) {
      }
      throw;
    }
    folder_.SaveTags();
    return summary_;
  }

 private:
  void TransferAll() {
    const std::uint64_t total = std::uint64_t{options_.last} - options_.first + 1;
    if (progress_ != nullptr) progress_->Begin("syncing ranges", total);
    Clock::time_point saved = Clock::now();
    while (!Stopped() && (next_ <= options_.last || !retries_.empty() || !running_.empty())) {
      StartTransfers();
      int active = 0;
      if (curl_multi_perform(multi_, &active) != CURLM_OK)
        throw MirrorError("the transfers failed");
      FinishTransfers();
      if (progress_ != nullptr)
        progress_->Update(done_, summary_.fetched + summary_.unchanged, "ranges");
      if (Clock::now() - saved > kTagSavePeriod) {
        folder_.SaveTags();
        saved = Clock::now();
      }
      if (!running_.empty() || !retries_.empty())
        curl_multi_poll(multi_, nullptr, 0, kPollMilliseconds, nullptr);
    }
    summary_.stopped = Stopped();
    if (progress_ != nullptr) progress_->End();
  }

  bool Stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }

  void StartTransfers() {
    const Clock::time_point now = Clock::now();
    while (running_.size() < options_.parallel) {
      // Retries that are due go first, so that a failing range does not wait for the end.
      auto due = std::min_element(retries_.begin(), retries_.end(),
                                  [](const Retry& a, const Retry& b) { return a.at < b.at; });
      if (due != retries_.end() && due->at <= now) {
        const Retry retry = *due;
        retries_.erase(due);
        Start(retry.range, retry.attempt);
      } else if (next_ <= options_.last) {
        Start(next_++, 0);
      } else {
        return;
      }
    }
  }

  void Start(std::uint32_t range, unsigned attempt) {
    auto transfer = std::make_unique<Transfer>();
    transfer->range = range;
    transfer->attempt = attempt;
    transfer->easy = curl_easy_init();
    if (transfer->easy == nullptr) throw MirrorError("cannot start a transfer");
    CURL* easy = transfer->easy;
    const std::string url = options_.base_url + "/range/" +
                            MirrorFolder::RangeFileName(range).substr(0, 5) +
                            "?mode=" + std::string(MirrorModeName(options_.kind));
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "checkpass-server-sync");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, kTransferTimeoutSeconds);
    if (!options_.ca_file.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options_.ca_file.c_str());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    transfer->sent_tag = folder_.TagFor(range);
    if (!transfer->sent_tag.empty()) {
      transfer->headers =
          curl_slist_append(nullptr, ("If-None-Match: " + transfer->sent_tag).c_str());
      curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    }
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK)
      throw MirrorError("cannot start a transfer");
    running_.push_back(std::move(transfer));
  }

  void FinishTransfers() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      const CURLcode result = message->data.result;
      curl_multi_remove_handle(multi_, easy);
      auto found = std::find_if(running_.begin(), running_.end(),
                                [&](const auto& transfer) { return transfer->easy == easy; });
      if (found == running_.end()) continue;
      std::unique_ptr<Transfer> transfer = std::move(*found);
      running_.erase(found);
      Judge(*transfer, result);
    }
  }

  // What the answer is worth: written, unchanged, or a reason to try again.
  void Judge(Transfer& transfer, CURLcode result) {
    long status = 0;
    long version = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(transfer.easy, CURLINFO_HTTP_VERSION, &version);
    std::string problem;
    if (transfer.body_too_long) {
      problem = "answer too long for a range";
    } else if (result != CURLE_OK) {
      problem = curl_easy_strerror(result);
    } else if (status == 304 && !transfer.sent_tag.empty()) {
      folder_.KeepTag(transfer.range, transfer.tag.empty() ? transfer.sent_tag : transfer.tag);
      ++summary_.unchanged;
      ++done_;
      return;
    } else if (status != 200) {
      problem = "HTTP status " + std::to_string(status);
    } else if (version < CURL_HTTP_VERSION_2_0 && !transfer.has_length && !transfer.chunked) {
      // Ended by closing the connection: a cut body would look the same.
      problem = "answer without a length";
    } else {
      problem = RangeLinesProblem(transfer.body, options_.kind);
    }
    if (problem.empty()) {
      folder_.Replace(transfer.range, transfer.body, transfer.tag);
      ++summary_.fetched;
      ++done_;
      return;
    }
    if (transfer.attempt < options_.retries) {
      retries_.push_back(
          {Clock::now() + Backoff(transfer.attempt), transfer.range, transfer.attempt + 1});
      return;
    }
    ++summary_.failed;
    ++done_;
    if (summary_.failed <= kFailuresShown) {
      std::fprintf(stderr, "checkpass-server: sync: range %s failed: %s\n",
                   MirrorFolder::RangeFileName(transfer.range).substr(0, 5).c_str(),
                   problem.c_str());
    }
  }

  // The delay doubled with each try, with up to a quarter more at random so that ranges
  // that failed together do not come back together.
  Clock::duration Backoff(unsigned attempt) {
    const auto base = options_.retry_delay * (1u << std::min(attempt, 10u));
    std::uniform_int_distribution<long long> extra(0, base.count() / 4);
    return base + std::chrono::milliseconds(extra(random_));
  }

  MirrorFolder& folder_;
  const SyncOptions& options_;
  const std::atomic<bool>* stop_;
  ProgressReport* progress_;
  CURLM* multi_ = nullptr;
  std::uint32_t next_;
  std::vector<std::unique_ptr<Transfer>> running_;
  std::deque<Retry> retries_;
  SyncSummary summary_;
  std::uint64_t done_ = 0;
  std::minstd_rand random_;
};

}  // namespace

SyncSummary SyncRanges(MirrorFolder& folder, const SyncOptions& options,
                       const std::atomic<bool>* stop, ProgressReport* progress) {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) throw MirrorError("cannot start libcurl");
  Syncer syncer(folder, options, stop, progress);
  return syncer.Run();
}

}  // namespace checkpass::server
