#include "kernel/best_fit_encoder.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <iterator>
#include <memory>

namespace platform {
namespace {

struct Table {
  UINT code_page;
  const char* icu_name;
  // Whether ICU's fallbacks for this table agree with Windows' best fit. For the ISO and
  // KOI8 tables they come from IBM's mappings and give bytes Windows does not.
  bool fallbacks_agree;
  // Whether a fallback to a control byte is IBM's rather than Windows' (code page 936 has
  // U+FFE9 -> 0x1B from IBM; code page 874's U+00A7 -> 0x15 is Windows' own).
  bool control_fallbacks_foreign = false;
};

constexpr Table kTables[] = {
    {936, "windows-936", true, true}, {874, "windows-874", true},   {1250, "windows-1250", true},
    {1251, "windows-1251", true},     {1252, "windows-1252", true}, {1253, "windows-1253", true},
    {1254, "windows-1254", true},     {1255, "windows-1255", true}, {1256, "windows-1256", true},
    {1257, "windows-1257", true},     {1258, "windows-1258", true}, {20127, "US-ASCII", true},
    {20866, "KOI8-R", false},         {21866, "KOI8-U", false},     {28591, "ISO-8859-1", true},
    {28592, "ISO-8859-2", false},     {28595, "ISO-8859-5", true},  {28597, "ISO-8859-7", false},
    {28605, "ISO-8859-15", true},
};

struct CloseConverter {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

struct Substitution {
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
    ucnv_cbFromUWriteBytes(args, value.data(), static_cast<int32_t>(value.size()), 0, error);
}

// Each byte of a sequence that is no character of the table becomes one '?'.
void QuestionMarkEachByte(const void* context, UConverterToUnicodeArgs* args, const char* /*bytes*/,
                          int32_t length, UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close, clone: nothing to write
  *static_cast<bool*>(const_cast<void*>(context)) = true;
  *error = U_ZERO_ERROR;
  const UChar mark = u'?';
  for (int32_t i = 0; i < length && U_SUCCESS(*error); ++i)
    ucnv_cbToUWriteUChars(args, &mark, 1, 0, error);
}

const Table* TableFor(UINT code_page) {
  for (const Table& table : kTables)
    if (table.code_page == code_page) return &table;
  return nullptr;
}

// The table's converter for this thread, reset for a new conversion; null when ICU has
// none. Kept, so that a keystroke's conversion does not open a converter each time.
UConverter* ConverterFor(const Table& table) {
  thread_local std::unique_ptr<UConverter, CloseConverter> converters[std::size(kTables)];
  auto& converter = converters[&table - kTables];
  if (!converter) {
    UErrorCode error = U_ZERO_ERROR;
    converter.reset(ucnv_open(table.icu_name, &error));
    if (U_FAILURE(error)) converter.reset();
  }
  if (converter) ucnv_reset(converter.get());
  return converter.get();
}

}  // namespace

EncodeResult EncodeForCodePage(UINT code_page, std::u16string_view input, bool best_fit,
                               const std::string& default_char, std::string& out,
                               bool& used_default) {
  const Table* table = TableFor(code_page);
  UConverter* converter = table ? ConverterFor(*table) : nullptr;
  if (!converter) return EncodeResult::kNoConverter;
  UErrorCode error = U_ZERO_ERROR;
  ucnv_setFallback(converter, best_fit && table->fallbacks_agree ? 1 : 0);
  Substitution substitution{&default_char};
  ucnv_setFromUCallBack(converter, SubstituteEachUnit, &substitution, nullptr, nullptr, &error);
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
    ucnv_fromUnicode(converter, &target, buffer + sizeof buffer, &source, source_end, offsets, 1,
                     &error);
    const auto written = static_cast<std::size_t>(target - buffer);
    for (std::size_t i = 0; i < written; ++i) {
      const auto byte = static_cast<unsigned char>(buffer[i]);
      const bool control = table->control_fallbacks_foreign && (byte < 0x20 || byte == 0x7F);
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
  const Table* table = TableFor(code_page);
  UConverter* converter = table ? ConverterFor(*table) : nullptr;
  if (!converter) return EncodeResult::kNoConverter;
  UErrorCode error = U_ZERO_ERROR;
  // Decoding takes the table's round-trip mappings only, whatever an encoding set.
  ucnv_setFallback(converter, 0);
  ucnv_setToUCallBack(converter, QuestionMarkEachByte, &invalid, nullptr, nullptr, &error);
  if (U_FAILURE(error)) return EncodeResult::kFailed;

  const char* source = bytes.data();
  const char* source_end = bytes.data() + bytes.size();
  UChar buffer[2048];
  for (;;) {
    UChar* target = buffer;
    error = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, buffer + std::size(buffer), &source, source_end, nullptr, 1,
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
