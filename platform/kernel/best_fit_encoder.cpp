#include "kernel/best_fit_encoder.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <iterator>
#include <mutex>

#include "kernel/icu_library.h"
#include "kernel/single_byte_code_pages.h"

namespace platform {
namespace {

// Code pages converted by ICU, whose fallbacks for them are Windows' best fit. ICU also
// has fallbacks to control bytes that are IBM's (U+FFE9 -> 0x1B in code page 936); Windows
// has none, so they give the default character.
struct IcuTable {
  UINT code_page;
  const char* icu_name;
};

constexpr IcuTable kIcuTables[] = {{936, "windows-936"}};

struct Substitution {
  const IcuLibrary* icu;
  const std::string* default_char;
  bool used = false;
};

// ICU's own callbacks drop unassigned default-ignorable characters and write one
// substitute per code point; Win32 writes the default character for each UTF-16 unit.
void SubstituteEachUnit(const void* context, UConverterFromUnicodeArgs* args,
                        const UChar* /*units*/, int32_t length, UChar32 /*code_point*/,
                        UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close, clone: nothing to write
  auto* substitution = static_cast<Substitution*>(const_cast<void*>(context));
  substitution->used = true;
  *error = U_ZERO_ERROR;
  const std::string& value = *substitution->default_char;
  for (int32_t i = 0; i < length && U_SUCCESS(*error); ++i)
    substitution->icu->callback_write_bytes(args, value.data(), static_cast<int32_t>(value.size()),
                                            0, error);
}

struct Replacement {
  const IcuLibrary* icu;
  bool* invalid;
};

// Each byte of a sequence that is no character of the table becomes one '?'.
void QuestionMarkEachByte(const void* context, UConverterToUnicodeArgs* args, const char* /*bytes*/,
                          int32_t length, UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close, clone: nothing to write
  const auto* replacement = static_cast<const Replacement*>(context);
  *replacement->invalid = true;
  *error = U_ZERO_ERROR;
  const UChar mark = u'?';
  for (int32_t i = 0; i < length && U_SUCCESS(*error); ++i)
    replacement->icu->callback_write_units(args, &mark, 1, 0, error);
}

const IcuTable* IcuTableFor(UINT code_page) {
  for (const IcuTable& table : kIcuTables)
    if (table.code_page == code_page) return &table;
  return nullptr;
}

// One converter a table for the whole process, opened at its first use, used by one
// conversion at a time, and never closed: a static object's destructor may still convert at
// exit, after every thread-local object is gone. A conversion is a few characters long, so
// the lock costs less than a converter for each thread.
struct SharedConverter {
  std::mutex lock;
  UConverter* converter = nullptr;
  bool opened = false;
};

// The converter of a code page's table, reset for a new conversion and held for it; no
// converter when ICU has no table for the code page or cannot be loaded.
struct ConverterLease {
  std::unique_lock<std::mutex> hold;
  const IcuLibrary* icu = nullptr;
  UConverter* converter = nullptr;
};

ConverterLease ConverterFor(UINT code_page) {
  ConverterLease lease;
  const IcuTable* table = IcuTableFor(code_page);
  lease.icu = table ? LoadIcu() : nullptr;
  if (!lease.icu) return lease;
  static auto* const shared = new SharedConverter[std::size(kIcuTables)];
  SharedConverter& slot = shared[table - kIcuTables];
  lease.hold = std::unique_lock(slot.lock);
  if (!slot.opened) {
    slot.opened = true;
    UErrorCode error = U_ZERO_ERROR;
    slot.converter = lease.icu->open(table->icu_name, &error);
    if (U_FAILURE(error) && slot.converter) {
      lease.icu->close(slot.converter);
      slot.converter = nullptr;
    }
  }
  lease.converter = slot.converter;
  if (lease.converter) lease.icu->reset(lease.converter);
  return lease;
}

}  // namespace

EncodeResult EncodeForCodePage(UINT code_page, std::u16string_view input, bool best_fit,
                               const std::string& default_char, std::string& out,
                               bool& used_default) {
  if (const SingleByteCodePage* page = SingleByteCodePageFor(code_page)) {
    EncodeSingleByte(*page, input, best_fit, default_char, out, used_default);
    return EncodeResult::kDone;
  }
  const ConverterLease lease = ConverterFor(code_page);
  const IcuLibrary* icu = lease.icu;
  UConverter* converter = lease.converter;
  if (!converter) return EncodeResult::kNoConverter;
  UErrorCode error = U_ZERO_ERROR;
  icu->set_fallback(converter, best_fit ? 1 : 0);
  Substitution substitution{icu, &default_char};
  icu->set_from_unicode_callback(converter, SubstituteEachUnit, &substitution, nullptr, nullptr,
                                 &error);
  if (U_FAILURE(error)) return EncodeResult::kFailed;

  const auto* begin = reinterpret_cast<const UChar*>(input.data());
  const UChar* source = begin;
  const UChar* source_end = begin + input.size();
  char buffer[4096];
  int32_t offsets[sizeof buffer];
  for (;;) {
    char* target = buffer;
    const auto consumed = static_cast<std::size_t>(source - begin);
    error = U_ZERO_ERROR;
    icu->from_unicode(converter, &target, buffer + sizeof buffer, &source, source_end, offsets, 1,
                      &error);
    const auto written = static_cast<std::size_t>(target - buffer);
    for (std::size_t i = 0; i < written; ++i) {
      const auto byte = static_cast<unsigned char>(buffer[i]);
      const bool control = byte < 0x20 || byte == 0x7F;
      if (control && offsets[i] >= 0 && input[consumed + offsets[i]] >= 0x80) {
        out += default_char;
        substitution.used = true;
      } else {
        out += buffer[i];
      }
    }
    if (error == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_FAILURE(error)) return EncodeResult::kFailed;
    break;
  }
  used_default = used_default || substitution.used;
  return EncodeResult::kDone;
}

EncodeResult DecodeForCodePage(UINT code_page, std::string_view bytes, std::u16string& out,
                               bool& invalid) {
  if (const SingleByteCodePage* page = SingleByteCodePageFor(code_page)) {
    DecodeSingleByte(*page, bytes, out, invalid);
    return EncodeResult::kDone;
  }
  const ConverterLease lease = ConverterFor(code_page);
  const IcuLibrary* icu = lease.icu;
  UConverter* converter = lease.converter;
  if (!converter) return EncodeResult::kNoConverter;
  UErrorCode error = U_ZERO_ERROR;
  // Decoding takes the table's round-trip mappings only, whatever an encoding set.
  icu->set_fallback(converter, 0);
  const Replacement replacement{icu, &invalid};
  icu->set_to_unicode_callback(converter, QuestionMarkEachByte, &replacement, nullptr, nullptr,
                               &error);
  if (U_FAILURE(error)) return EncodeResult::kFailed;

  const char* source = bytes.data();
  const char* source_end = bytes.data() + bytes.size();
  UChar buffer[2048];
  for (;;) {
    UChar* target = buffer;
    error = U_ZERO_ERROR;
    icu->to_unicode(converter, &target, buffer + std::size(buffer), &source, source_end, nullptr, 1,
                    &error);
    out.append(reinterpret_cast<const char16_t*>(buffer),
               static_cast<std::size_t>(target - buffer));
    if (error == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_FAILURE(error)) return EncodeResult::kFailed;
    break;
  }
  return EncodeResult::kDone;
}

}  // namespace platform
