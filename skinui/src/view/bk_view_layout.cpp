// Reading a layout into the view's sections, finding elements and the owner's operations.
#include <cstdio>
#include <string>

#include <skinui/bk_resource.h>
#include <skinui/bk_string.h>
#include <skinui/bk_values.h>
#include <skinui/bk_view.h>
#include <skinui/bk_window_registry.h>
#include <skinui/bk_xml.h>

CBkViewImpl::CBkViewImpl() = default;

// The sections are told of their destruction while all of them still exist, before the members
// themselves are torn down.
CBkViewImpl::~CBkViewImpl() {
  header_.SendElementMessage(WM_DESTROY);
  body_.SendElementMessage(WM_DESTROY);
  footer_.SendElementMessage(WM_DESTROY);
  if (update_region_) ::DeleteObject(update_region_);
  update_region_ = nullptr;
  DeleteBackBuffer();
}

// Returns to the default styles and empties the sections. LoadLayoutXml only adds style bits, so
// without this a resizable layout would pass its frame bits on to the next one.
void CBkViewImpl::ResetLayout() {
  layout_loaded_ = FALSE;
  dlg_style_ = WS_POPUP | WS_SYSMENU;
  dlg_ex_style_ = 0;
  header_.SendElementMessage(WM_DESTROY);
  body_.SendElementMessage(WM_DESTROY);
  footer_.SendElementMessage(WM_DESTROY);
  has_header_ = has_body_ = has_footer_ = FALSE;
}

// Loads one strip and then sets its position from its height, overriding one read from the XML. A
// height of 30 makes "0,0,-0,30" for the header and "0,-30,-0,-0" for the footer.
void CBkViewImpl::LoadSection(CBkDialog& section, const TiXmlElement* element,
                              const char* pos_format, BOOL& loaded) {
  loaded = element ? section.LoadFromXml(element) : FALSE;
  if (!loaded) return;
  char pos[48];
  std::snprintf(pos, sizeof pos, pos_format, BkDecimal(element->Attribute("height")));
  section.ApplyAttribute("pos", pos, TRUE);
}

BOOL CBkViewImpl::LoadLayoutXml(LPCSTR xml) {
  // The reset comes before any check, so bad XML still discards the earlier layout.
  ResetLayout();
  TiXmlDocument document;
  if (!xml || !BkParseXml(document, xml)) {
    InvalidateAll();
    return FALSE;
  }
  const TiXmlElement* layer = document.RootElement();
  if (!layer || std::string(layer->Value()) != "layer") {
    InvalidateAll();
    return FALSE;
  }
  const char* title = layer->Attribute("title");
  // The title takes %strN% markers as inner texts do, so that it can follow the string
  // table's language.
  title_ = title ? BkUtf8ToUtf16(title) : std::u16string();
  BkString::Substitute(title_);
  layout_width_ = BkDecimal(layer->Attribute("width"));
  layout_height_ = BkDecimal(layer->Attribute("height"));
  if (BkDecimal(layer->Attribute("appwin")) != 0) dlg_ex_style_ |= WS_EX_APPWINDOW;
  resizable_ = BkDecimal(layer->Attribute("resize")) != 0;
  if (resizable_) dlg_style_ |= WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  const char* noborder = layer->Attribute("noborder");
  // A missing attribute counts as 0 and gives the window its edge styles instead of the topmost
  // tool window ones.
  if (noborder && BkDecimal(noborder) != 0)
    dlg_ex_style_ |= WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
  else
    dlg_ex_style_ |= WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;

  LoadSection(header_, layer->FirstChildElement("header"), "0,0,-0,%d", has_header_);
  LoadSection(footer_, layer->FirstChildElement("footer"), "0,-%d,-0,-0", has_footer_);
  const TiXmlElement* body = layer->FirstChildElement("body");
  has_body_ = body ? body_.LoadFromXml(body) : FALSE;
  if (has_body_) body_.ApplyAttribute("pos", "0,0,-0,-0", TRUE);

  layout_loaded_ = TRUE;
  // The hover and push handles belong to the discarded elements, so they are dropped together with
  // the repaint.
  if (view_ && ::IsWindow(view_)) {
    InvalidateAll();
    hover_ = 0;
    pushed_ = 0;
  }
  return TRUE;
}

BOOL CBkViewImpl::LoadLayoutResource(UINT id) {
  std::string xml;
  // Unreadable resources return before the reset, so here the current layout stays.
  if (!BkResource::LoadXml(id, xml)) return FALSE;
  return LoadLayoutXml(xml.c_str());
}

// With duplicate ids the header wins over the body and the body over the footer; an unknown id
// gives null, which the setters ignore.
CBkWindow* CBkViewImpl::FindElement(int id) {
  if (CBkWindow* found = header_.FindChildById(id)) return found;
  if (CBkWindow* found = body_.FindChildById(id)) return found;
  return footer_.FindChildById(id);
}

void CBkViewImpl::RedrawElement(CBkWindow* element) {
  if (element && element->IsVisible()) InvalidateRectangle(element->GetRect());
}

void CBkViewImpl::SetItemText(int id, LPCWSTR text) {
  CBkWindow* element = FindElement(id);
  if (!element) return;
  // The rectangle is invalidated before and after the change, because new text may alter the
  // element's size and both areas then need repainting.
  RedrawElement(element);
  element->SetText(text);
  RedrawElement(element);
}

void CBkViewImpl::SetItemAttribute(int id, LPCSTR name, LPCSTR value) {
  CBkWindow* element = FindElement(id);
  if (!element) return;
  // The first call also covers a change that hides the element, as RedrawElement skips invisible
  // ones.
  RedrawElement(element);
  element->ApplyAttribute(name, value, FALSE);
  RedrawElement(element);
}

BOOL CBkViewImpl::IsItemChecked(int id) {
  CBkWindow* element = FindElement(id);
  // An unknown id reads as unchecked.
  return element && (element->GetState() & ELEM_CHECKED) ? TRUE : FALSE;
}

// The view and its three sections must share one host window, so a new handle is set on them
// together.
void CBkViewImpl::AttachViewWindow(HWND view) {
  view_ = view;
  header_.SetHostWindow(view);
  body_.SetHostWindow(view);
  footer_.SetHostWindow(view);
}
