// Containers: children from XML and the factory, search by id, showing, destruction and
// the depth limit.
#include <gtest/gtest.h>

#include <string>

#include <skinui/bk_real_wnd.h>
#include <skinui/bk_text_elements.h>
#include <skinui/bk_window_registry.h>

#include "element_fixture.h"
#include "test_canvas.h"

namespace {

// Checks how element trees come into being, are searched and end. Children are created by tag name
// from XML, unknown tags are dropped with all they contain, and loading again or destroying
// deletes the old subtree. Deleted elements are detected through the window registry: a handle
// saved beforehand must no longer resolve. The last tests build very deep trees to show that
// nesting stops at kBkMaxElementDepth and that shallower trees are kept whole.
TEST(CreateElement, KnowsTheTagTableExactly) {
  const char* tags[] = {"dlg",      "text", "button",  "img",        "progress", "imgbtn",
                        "realwnd",  "hr",   "check",   "icon",       "tabctrl",  "radio",
                        "richtext", "link", "wtledit", "wtllistctrl"};
  for (const char* tag : tags) {
    std::unique_ptr<CBkWindow> element(CreateElement(tag));
    ASSERT_NE(element, nullptr) << tag;
    EXPECT_STREQ(element->GetTagName(), tag);
    EXPECT_TRUE(element->MatchesTag(tag));
  }
  // Matching is exact: a capital letter or a trailing space is enough to make a tag unknown, and
  // the empty name creates nothing.
  for (const char* tag :
       {"div", "tab", "Text", "text ", "list", "item", "scroll", "scrollbt", ""}) {
    EXPECT_EQ(CreateElement(tag), nullptr) << '"' << tag << '"';
  }
  std::unique_ptr<CBkWindow> button(CreateElement("imgbtn"));
  // The whole tag must match; sharing the first three letters is not enough.
  EXPECT_FALSE(button->MatchesTag("img"));
}

TEST(CBkPanel, UnknownTagsAreSkippedWithTheirSubtree) {
  auto dialog = LoadDialog(
      "<dlg><div><text id=\"1\"/></div><tab><text id=\"2\"/></tab><Text id=\"3\"/>"
      "<!-- a comment --><text id=\"4\">t</text>loose text<dlg id=\"5\"/></dlg>");
  ASSERT_NE(dialog, nullptr);
  // Only 4 and 5 remain. Texts 1 and 2 sit inside unknown tags and are not lifted up to the
  // dialog, and neither the comment nor the loose text becomes a child.
  ASSERT_EQ(dialog->GetChildCount(), 2u);
  EXPECT_EQ(dialog->GetChild(0)->GetId(), 4);
  EXPECT_EQ(dialog->GetChild(1)->GetId(), 5);
  EXPECT_EQ(dialog->FindChildById(1), nullptr);
  EXPECT_EQ(dialog->GetChild(0)->GetParentHandle(), dialog->GetHandle());
}

TEST(CBkPanel, LoadChildrenReplacesTheWholeSubtree) {
  auto dialog = LoadDialog("<dlg><dlg><text id=\"1\"/></dlg></dlg>");
  // The handle is saved because the element is deleted by the next load; a pointer to it would
  // dangle.
  const UINT inner = dialog->GetChild(0)->GetHandle();
  TiXmlDocument document;
  ASSERT_TRUE(BkParseXml(document, "<x><text id=\"9\"/></x>"));
  dialog->LoadChildren(document.RootElement()->FirstChildElement());
  EXPECT_EQ(BkWindowRegistry::GetWindow(inner), nullptr);
  ASSERT_EQ(dialog->GetChildCount(), 1u);
  EXPECT_EQ(dialog->GetChild(0)->GetId(), 9);
  // A null first child is valid input and leaves the container empty.
  dialog->LoadChildren(nullptr);
  EXPECT_EQ(dialog->GetChildCount(), 0u);
}

TEST(CBkPanel, OnlyDrawChildIsAPanelAttribute) {
  auto dialog = LoadDialog(R"(<dlg onlydrawchild="1" crbg="FFFFFF"/>)");
  EXPECT_EQ(dialog->GetOnlyDrawChild(), 1);
  // Attribute names must match in full, and an element that does not know the attribute answers
  // E_FAIL.
  EXPECT_EQ(dialog->ApplyAttribute("onlydrawchildren", "1", TRUE), E_FAIL);
  EXPECT_EQ(LoadElement("<text/>")->ApplyAttribute("onlydrawchild", "1", TRUE), E_FAIL);
}

TEST(CBkPanel, FindChildByIdPrefersDirectChildrenThenDocumentOrder) {
  auto dialog = LoadDialog(
      "<dlg><dlg id=\"1\"><text id=\"5\">deep</text><text id=\"6\">first</text></dlg>"
      "<text id=\"5\">direct</text><text>no id</text>"
      "<dlg><text id=\"6\">second</text><text id=\"9\" show=\"0\">hidden</text></dlg></dlg>");
  ASSERT_NE(dialog, nullptr);
  // The nested 5 comes first in the document, but the direct child is preferred. With two nested
  // candidates for 6 the earlier one wins, hidden elements are found too, and an element without
  // an id answers to 0.
  EXPECT_EQ(dialog->FindChildById(5)->GetInnerText(), u"direct");
  EXPECT_EQ(dialog->FindChildById(6)->GetInnerText(), u"first");
  EXPECT_EQ(dialog->FindChildById(9)->GetInnerText(), u"hidden");
  EXPECT_EQ(dialog->FindChildById(0)->GetInnerText(), u"no id");
  EXPECT_EQ(dialog->FindChildById(1234), nullptr);
}

TEST(CBkPanel, ShowWindowHidesTheContainerAndSetHostWindowReachesEveryElement) {
  auto dialog = LoadDialog("<dlg><dlg><text id=\"3\"/></dlg></dlg>");
  dialog->SendElementMessage(WM_SHOWWINDOW, 0);
  EXPECT_TRUE(dialog->GetState() & ELEM_HIDDEN);
  EXPECT_FALSE(dialog->FindChildById(3)->IsVisible());
  dialog->SendElementMessage(WM_SHOWWINDOW, 1);
  EXPECT_TRUE(dialog->FindChildById(3)->IsVisible());
  // An invented handle value: the test only compares it and needs no window behind it.
  HWND host = reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x1234));
  dialog->SetHostWindow(host);
  EXPECT_EQ(dialog->FindChildById(3)->GetHostWindow(), host);
}

TEST(CBkPanel, DestroyDeletesTheWholeSubtree) {
  auto dialog = LoadDialog(R"(<dlg><dlg><text id="3"/></dlg><text id="4"/></dlg>)");
  // Both handles are taken before WM_DESTROY, since the elements behind them are gone afterwards.
  // The dialog itself survives the message and stays registered.
  const UINT deep = dialog->FindChildById(3)->GetHandle();
  const UINT inner = dialog->GetChild(0)->GetHandle();
  dialog->SendElementMessage(WM_DESTROY);
  EXPECT_EQ(dialog->GetChildCount(), 0u);
  EXPECT_EQ(BkWindowRegistry::GetWindow(deep), nullptr);
  EXPECT_EQ(BkWindowRegistry::GetWindow(inner), nullptr);
  EXPECT_EQ(BkWindowRegistry::GetWindow(dialog->GetHandle()), dialog.get());
}

// Counts levels along the first children only, the element itself included, so a leaf gives 1 and
// null gives 0. It loops instead of recursing, which keeps very deep trees from using up the
// stack.
int TreeDepth(CBkWindow* element) {
  int depth = 0;
  while (element != nullptr) {
    ++depth;
    auto* panel = dynamic_cast<CBkPanel*>(element);
    element = (panel != nullptr && panel->GetChildCount() > 0) ? panel->GetChild(0) : nullptr;
  }
  return depth;
}

TEST(CBkPanel, DeeplyNestedLayoutsStopAtTheDepthLimit) {
  std::string xml;
  // Far more levels than the limit allows. The two checks below accept a tree exactly at the limit
  // or one level short of it.
  const int levels = 100000;
  for (int i = 0; i < levels; ++i) xml += R"(<dlg pos="1,1,-1,-1" crbg="FFFFFF">)";
  for (int i = 0; i < levels; ++i) xml += "</dlg>";
  auto root = LoadDialog(xml);
  ASSERT_NE(root, nullptr);
  EXPECT_LE(TreeDepth(root.get()), kBkMaxElementDepth);
  EXPECT_GE(TreeDepth(root.get()), kBkMaxElementDepth - 1);
  // Every level is inset by one pixel on each side, so 600 pixels leave room for about 300 levels
  // around the centre (300, 300), the point that is then painted and hit.
  Place(*root, 0, 0, 600, 600);
  TestCanvas canvas(600, 600);
  EXPECT_TRUE(root->PaintInRegion(canvas.dc(), nullptr));
  EXPECT_EQ(canvas.Rgb(300, 300), 0xFFFFFFu);
  EXPECT_NE(root->HitTest(POINT{300, 300}), 0u);
  EXPECT_EQ(root->FindChildById(42), nullptr);
}

TEST(CBkPanel, ContainersRefuseChildrenBelowTheDepthLimit) {
  // A document built in memory is not bounded by the parser: the tree stops itself.
  TiXmlElement root("dlg");
  TiXmlElement* parent = &root;
  for (int i = 1; i < 300; ++i) {
    // LinkEndChild hands each node to its parent, so the whole chain is freed together with root.
    // The loop adds 299 nodes below root, 300 levels in all.
    parent = parent->LinkEndChild(new TiXmlElement("dlg"))->ToElement();
  }
  CBkDialog dialog;
  ASSERT_TRUE(dialog.LoadFromXml(&root));
  EXPECT_EQ(TreeDepth(&dialog), kBkMaxElementDepth);
}

TEST(CBkPanel, TreesWithinTheLimitAreLoadedWhole) {
  std::string xml;
  const int levels = 200;
  for (int i = 0; i < levels; ++i) xml += "<dlg>";
  xml += "<text id=\"7\"/>";
  for (int i = 0; i < levels; ++i) xml += "</dlg>";
  auto root = LoadDialog(xml);
  ASSERT_NE(root, nullptr);
  // 200 nested dialogs plus the text at the bottom make 201 levels.
  EXPECT_EQ(TreeDepth(root.get()), levels + 1);
  EXPECT_NE(root->FindChildById(7), nullptr);
}

}  // namespace
