#include "http/header_screen.h"

#include <strings.h>

namespace checkpass::server {

namespace {

bool SameName(std::string_view name, std::string_view wanted) {
  return name.size() == wanted.size() &&
         ::strncasecmp(name.data(), wanted.data(), wanted.size()) == 0;
}

bool IsFramingName(std::string_view name) {
  return SameName(name, "Content-Length") || SameName(name, "Transfer-Encoding");
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

void HeaderScreen::Add(std::string_view name, std::string_view value) {
  const auto refuse = [this](std::string_view reason, bool framing_unknown) {
    if (!first_) first_ = HeaderRefusal{reason, false};
    first_->framing_unknown = first_->framing_unknown || framing_unknown;
  };
  if (name.empty() || name.find_first_of(" \t") != std::string_view::npos) {
    refuse("whitespace in a header name", IsFramingName(Trimmed(name)));
    return;
  }
  if (value.find('\0') != std::string_view::npos) {
    refuse("a NUL in a header value", IsFramingName(name));
    return;
  }
  if (SameName(name, "Host")) {
    ++hosts_;
  } else if (SameName(name, "Content-Length")) {
    if (content_length_ && *content_length_ != value) {
      refuse("differing Content-Length headers", true);
    }
    content_length_ = value;
  } else if (SameName(name, "Transfer-Encoding")) {
    if (!SameName(Trimmed(value), "chunked")) {
      refuse("a transfer coding other than chunked", true);
    } else if (++chunked_codings_ > 1) {
      refuse("the chunked transfer coding twice", true);
    }
  }
}

std::optional<HeaderRefusal> HeaderScreen::Verdict(bool http_1_1) const {
  if (first_) return first_;
  if (hosts_ > 1) return HeaderRefusal{"more than one Host header", false};
  if (http_1_1 && hosts_ == 0) return HeaderRefusal{"no Host header", false};
  return std::nullopt;
}

}  // namespace checkpass::server
