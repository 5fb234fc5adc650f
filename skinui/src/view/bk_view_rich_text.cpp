// The owner's way to replace a rich-text element's content: the element is looked up in
// the view's own search order (header, body, footer).
#include <skinui/bk_rich_text.h>
#include <skinui/bk_view.h>

namespace {

BkElementFinder FinderOf(CBkViewImpl& view) {
  return [&view](int id) { return view.FindElement(id); };
}

}  // namespace

BOOL CBkViewImpl::SetRichText(int id, LPCWSTR markup) {
  if (markup == nullptr) return FALSE;
  return BkSetRichText(FinderOf(*this), id, std::u16string_view(markup));
}

BOOL CBkViewImpl::SetRichText(int id, LPCSTR markup) {
  if (markup == nullptr) return FALSE;
  return BkSetRichText(FinderOf(*this), id, std::string_view(markup));
}
