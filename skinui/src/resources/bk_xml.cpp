#include <skinui/bk_xml.h>

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Index just past the first occurrence of `terminator` at or after `from`, or the end.
std::size_t SkipPast(const std::string_view text, std::size_t from, std::string_view terminator) {
  std::size_t found = text.find(terminator, from);
  return found == std::string_view::npos ? text.size() : found + terminator.size();
}

// Index just past the '>' closing the tag that starts at `from`, honouring quoted values.
std::size_t SkipTag(const std::string_view text, std::size_t from, bool& self_closing) {
  char quote = 0;
  for (std::size_t i = from + 1; i < text.size(); ++i) {
    char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      self_closing = text[i - 1] == '/';
      return i + 1;
    }
  }
  self_closing = false;
  return text.size();
}

}  // namespace

std::string BkPruneXmlDepth(const char* source, int max_depth) {
  const std::string_view text(source == nullptr ? "" : source);
  std::vector<std::pair<std::size_t, std::size_t>> cuts;
  int depth = 0;
  int cut_depth = -1;  // the depth outside the element being cut, -1 when not cutting
  std::size_t cut_start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t lt = text.find('<', i);
    if (lt == std::string_view::npos) break;
    std::string_view rest = text.substr(lt);
    if (rest.starts_with("<!--")) {
      i = SkipPast(text, lt + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      i = SkipPast(text, lt + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      i = SkipPast(text, lt + 2, "?>");
    } else if (rest.starts_with("<!")) {
      i = SkipPast(text, lt + 2, ">");
    } else if (rest.starts_with("</")) {
      i = SkipPast(text, lt + 2, ">");
      if (depth > 0) --depth;
      if (cut_depth >= 0 && depth == cut_depth) {
        cuts.emplace_back(cut_start, i);
        cut_depth = -1;
      }
    } else {
      bool self_closing = false;
      i = SkipTag(text, lt, self_closing);
      if (cut_depth < 0 && depth + 1 > max_depth) {
        if (self_closing) {
          cuts.emplace_back(lt, i);
        } else {
          cut_depth = depth;
          cut_start = lt;
        }
      }
      if (!self_closing) ++depth;
    }
  }
  if (cut_depth >= 0) cuts.emplace_back(cut_start, text.size());
  if (cuts.empty()) return std::string(text);
  std::string kept;
  kept.reserve(text.size());
  std::size_t from = 0;
  for (const auto& [start, end] : cuts) {
    kept.append(text.substr(from, start - from));
    from = end;
  }
  kept.append(text.substr(from));
  return kept;
}

bool BkParseXml(TiXmlDocument& document, const char* text) {
  std::string bounded = BkPruneXmlDepth(text, kBkMaxXmlDepth);
  // TinyXML steps over a whole UTF-8 sequence at its lead byte (up to four bytes) without
  // looking for the end: a lead byte among the last bytes would carry it past the buffer.
  // Zero bytes after the text stop it wherever such a step lands; the text itself ends at
  // the first of them as before.
  constexpr std::size_t kLongestSequence = 4;
  bounded.append(kLongestSequence, '\0');
  document.Parse(bounded.c_str(), nullptr, TIXML_ENCODING_UTF8);
  return !document.Error();
}

const char* BkFirstTextOf(const TiXmlElement* element) {
  if (element == nullptr) return nullptr;
  const TiXmlNode* first = element->FirstChild();
  if (first == nullptr) return nullptr;
  const TiXmlText* text = first->ToText();
  return text == nullptr ? nullptr : text->Value();
}
