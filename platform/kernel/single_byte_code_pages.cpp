#include "kernel/single_byte_code_pages.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <span>

namespace platform {
namespace {

// A character and the byte it becomes: its own byte, or its best fit.
struct Mapping {
  char16_t unit;
  unsigned char byte;
};

struct SingleByteData {
  UINT code_page;
  std::span<const char16_t, 256> decode;
  std::span<const unsigned char> invalid;  // bytes MB_ERR_INVALID_CHARS rejects
  std::span<const Mapping> best_fit;       // sorted by unit
};

#include "kernel/single_byte_code_pages.inc"

}  // namespace

struct SingleByteCodePage {
  const SingleByteData* data = nullptr;
  // The decoding read backwards, sorted by unit: the first byte of a unit is its own.
  std::array<Mapping, 256> round_trips{};
  std::size_t round_trip_count = 0;
  std::array<bool, 256> invalid{};
};

namespace {

SingleByteCodePage Build(const SingleByteData& data) {
  SingleByteCodePage page;
  page.data = &data;
  for (unsigned byte = 0; byte < 256; ++byte)
    page.round_trips[byte] = Mapping{data.decode[byte], static_cast<unsigned char>(byte)};
  auto by_unit = [](const Mapping& a, const Mapping& b) { return a.unit < b.unit; };
  // Stable, so that among the bytes of one unit the first stays first.
  std::stable_sort(page.round_trips.begin(), page.round_trips.end(), by_unit);
  auto end = std::unique(page.round_trips.begin(), page.round_trips.end(),
                         [](const Mapping& a, const Mapping& b) { return a.unit == b.unit; });
  page.round_trip_count = static_cast<std::size_t>(end - page.round_trips.begin());
  for (unsigned char byte : data.invalid) page.invalid[byte] = true;
  return page;
}

const std::array<SingleByteCodePage, std::size(kSingleByteData)>& Pages() {
  static const auto pages = [] {
    std::array<SingleByteCodePage, std::size(kSingleByteData)> built;
    for (std::size_t i = 0; i < built.size(); ++i) built[i] = Build(kSingleByteData[i]);
    return built;
  }();
  return pages;
}

const Mapping* Find(std::span<const Mapping> sorted, char16_t unit) {
  auto found = std::lower_bound(sorted.begin(), sorted.end(), unit,
                                [](const Mapping& pair, char16_t u) { return pair.unit < u; });
  return found != sorted.end() && found->unit == unit ? &*found : nullptr;
}

}  // namespace

const SingleByteCodePage* SingleByteCodePageFor(UINT code_page) {
  for (const SingleByteCodePage& page : Pages())
    if (page.data->code_page == code_page) return &page;
  return nullptr;
}

void EncodeSingleByte(const SingleByteCodePage& page, std::u16string_view input, bool best_fit,
                      const std::string& default_char, std::string& out, bool& used_default) {
  const std::span<const Mapping> round_trips(page.round_trips.data(), page.round_trip_count);
  out.reserve(out.size() + input.size());
  for (char16_t unit : input) {
    const Mapping* found = Find(round_trips, unit);
    if (!found && best_fit) found = Find(page.data->best_fit, unit);
    if (found) {
      out += static_cast<char>(found->byte);
    } else {
      // Surrogates are among these: a pair takes the default character twice, as on Win32.
      out += default_char;
      used_default = true;
    }
  }
}

void DecodeSingleByte(const SingleByteCodePage& page, std::string_view bytes, std::u16string& out,
                      bool& invalid) {
  out.reserve(out.size() + bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += page.data->decode[byte];
    invalid = invalid || page.invalid[byte];
  }
}

}  // namespace platform
