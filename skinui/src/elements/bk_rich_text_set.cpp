// Replacing a rich text's content from markup text, for the dialog host.
#include <string>

#include <tinyxml.h>

#include <skinui/bk_rich_text.h>
#include <skinui/bk_values.h>
#include <skinui/bk_xml.h>

BOOL BkSetRichText(const BkElementFinder& find, int id, std::string_view markup) {
  CBkWindow* element = find ? find(id) : nullptr;
  if (element == nullptr || !element->MatchesTag(CBkRichText::kTagName)) return FALSE;
  auto* rich_text = dynamic_cast<CBkRichText*>(element);
  if (rich_text == nullptr) return FALSE;

  // A caller that sets the same message again (on every key, say) pays nothing for it: the
  // same text is not even parsed, and text that parses to the content shown changes nothing.
  if (!markup.empty() && rich_text->GetSourceText() == markup) return TRUE;
  std::string text = "<richtext>";
  text.append(markup);
  text += "</richtext>";
  TiXmlDocument document;
  if (!BkParseXml(document, text.c_str()) || document.RootElement() == nullptr) return FALSE;

  if (rich_text->HasContentOf(*document.RootElement())) {
    rich_text->SetSourceText(markup);
    return TRUE;
  }
  rich_text->LoadMarkup(document.RootElement());
  rich_text->SetSourceText(markup);
  rich_text->RequestRepaint(rich_text->GetRect());
  if (rich_text->IsVisible()) rich_text->SendElementMessage(WM_SHOWWINDOW, TRUE);
  return TRUE;
}

BOOL BkSetRichText(const BkElementFinder& find, int id, std::u16string_view markup) {
  return BkSetRichText(find, id, std::string_view(BkUtf16ToUtf8(std::u16string(markup))));
}
