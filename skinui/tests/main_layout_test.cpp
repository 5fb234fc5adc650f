// The program's main window layout with its real skins, styles and images: read by a dialog
// view without a window, which places it in a 320 × 200 area and paints it into a memory DC.
#include <gtest/gtest.h>

#include <string>

#include <skinui/bk_bmp_pool.h>
#include <skinui/bk_dialog_view.h>
#include <skinui/bk_font_pool.h>
#include <skinui/bk_resource.h>
#include <skinui/bk_skins.h>
#include <skinui/bk_string.h>
#include <skinui/bk_values.h>
#include <skinui/bk_window_registry.h>

#include "element_fixture.h"
#include "test_canvas.h"

namespace {

// The program's strings as built (Chinese), and its English ones loaded over them.
constexpr UINT kEnglishStrings = 104;
// The program's texts shown in the message area: strings 10 to 15.
constexpr UINT kFirstMessage = 10, kLastMessage = 21;

class MainLayout : public ::testing::Test {
 protected:
  explicit MainLayout(bool english = false) : english_(english) {}

  void SetUp() override {
    BkFontPool::ResetDefaultFont();
    ASSERT_TRUE(BkSkinPool::Load());
    ASSERT_TRUE(BkStylePool::Load());
    ASSERT_TRUE(BkString::Load());
    if (english_) {
      ASSERT_TRUE(BkString::LoadResource(kEnglishStrings));
    }
    ASSERT_TRUE(view_.LoadLayoutResource(BKRES_MAIN_LAYOUT));
    canvas_ = std::make_unique<TestCanvas>(320, 200, RGB(0, 0, 0));
    view_.RenderInto(canvas_->dc(), RECT{0, 0, 320, 200});
  }

  CBkWindow* Find(int id) { return view_.FindElement(id); }

  // The pixel of the program's 11 × 37 frame bitmap, as 0xRRGGBB.
  static std::uint32_t FrameSource(int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    // The bitmap comes from the pool, so it is only deselected here and not deleted; deselecting
    // matters because GDI allows a bitmap in one DC at a time.
    HGDIOBJ old = SelectObject(dc, BkBmpPool::GetBitmap(4));
    const COLORREF pixel = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return RgbOf(pixel);
  }

  static void ExpectRect(const RECT& rect, LONG left, LONG top, LONG right, LONG bottom,
                         const char* what) {
    EXPECT_EQ(rect.left, left) << what;
    EXPECT_EQ(rect.top, top) << what;
    EXPECT_EQ(rect.right, right) << what;
    EXPECT_EQ(rect.bottom, bottom) << what;
  }

  // PtInRect leaves out the right and bottom edges, so the icon at 5 to 21 covers columns 5 to 20.
  bool CoveredByAChild(const CBkPanel& section, int x, int y) const {
    for (std::size_t i = 0; i < section.GetChildCount(); ++i) {
      if (PtInRect(&section.GetChild(i)->GetRect(), POINT{x, y})) return true;
    }
    return false;
  }

  // Every text of the window fits the place the layout gives it: the title before the
  // minimise button, the labels before their panels, the button's and the check box's
  // texts inside them, and every message within the message area's height.
  void ExpectTextsFit() {
    const CBkWindow* title = view_.Header().GetChild(1);
    EXPECT_FALSE(title->GetInnerText().empty());
    EXPECT_LE(title->GetRect().right, Find(60003)->GetRect().left) << "title";
    auto* form = static_cast<CBkPanel*>(view_.Body().GetChild(0));
    for (std::size_t label : {0u, 2u}) {
      EXPECT_FALSE(form->GetChild(label)->GetInnerText().empty());
      EXPECT_LE(form->GetChild(label)->GetRect().right, form->GetChild(label + 1)->GetRect().left)
          << "label " << label;
    }
    const CBkWindow* button = Find(2);
    EXPECT_LE(TextSize(button->GetInnerText()).cx,
              Width(button->GetRect()) - 2 * button->GetStyle().xMargin)
        << "query button";
    constexpr int kCheckGlyphAndGap = 20;
    const CBkWindow* check = Find(3);
    EXPECT_LE(TextSize(check->GetInnerText()).cx + kCheckGlyphAndGap, Width(check->GetRect()))
        << "show-password box";

    const RECT area = Find(1010)->GetRect();
    for (UINT id = kFirstMessage; id <= kLastMessage; ++id) {
      ASSERT_NE(BkString::Get(id), nullptr) << id;
      // The message laid out in a box as wide as the area but taller: no ink below the
      // area's height.
      // With the longest names the program fills in: the public service's, a list size of
      // a billion digests and the longest setting name.
      std::string text = Utf8(BkString::Get(id));
      for (const auto& [mark, value] :
           {std::pair<std::string, std::string>{"%1", "api.pwnedpasswords.com"},
            {"%2", "1,000,000,000"}})
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
          text.replace(at, 2, value);
      const std::string xml = "<richtext>" + text + "</richtext>";
      std::unique_ptr<CBkWindow> rich = LoadElement(xml);
      ASSERT_NE(rich, nullptr) << id;
      const std::string pos = "0,0," + std::to_string(Width(area)) + ",400";
      rich->ApplyAttribute("pos", pos.c_str(), FALSE);
      Place(*rich, 0, 0, Width(area), 400);
      TestCanvas canvas(Width(area), 400, RGB(255, 255, 255));
      rich->PaintInRegion(canvas.dc(), nullptr);
      auto ink = [](std::uint32_t rgb) { return rgb != 0xFFFFFFu; };
      EXPECT_GT(canvas.CountPixels(RECT{0, 0, Width(area), Height(area)}, ink), 0) << id;
      EXPECT_EQ(canvas.CountPixels(RECT{0, Height(area), Width(area), 400}, ink), 0)
          << "message " << id << " runs past the message area";
    }
  }

  // The length is passed explicitly, so neither the measured size nor the result includes a
  // terminating zero. Empty text gives size 0 and an empty string.
  static std::string Utf8(const std::u16string& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
  }

  bool english_;
  // No window: the view places and paints its sections into the canvas itself.
  CBkDialogView view_;
  std::unique_ptr<TestCanvas> canvas_;
};

class MainLayoutInEnglish : public MainLayout {
 protected:
  // TEST_F needs a fixture it can construct without arguments, so the language choice is fixed
  // here before SetUp runs.
  MainLayoutInEnglish() : MainLayout(true) {}
  void TearDown() override { BkString::Load(); }  // the table as built for the next tests
};

TEST_F(MainLayout, TextsFitTheirPlaces) {
  ExpectTextsFit();
}

TEST_F(MainLayoutInEnglish, TextsFitTheirPlaces) {
  EXPECT_EQ(view_.Header().GetChild(1)->GetInnerText(), u"Qelmor Online Password Check");
  ExpectTextsFit();
}

TEST_F(MainLayout, SectionsSplitTheClientArea) {
  ExpectRect(view_.Header().GetRect(), 0, 0, 320, 32, "header");
  ExpectRect(view_.Body().GetRect(), 0, 32, 320, 165, "body");
  ExpectRect(view_.Footer().GetRect(), 0, 165, 320, 200, "footer");
  EXPECT_EQ(view_.Header().GetChildCount(), 4u);
  EXPECT_EQ(view_.Footer().GetChildCount(), 2u);
  ASSERT_EQ(view_.Body().GetChildCount(), 1u);
  EXPECT_EQ(static_cast<CBkPanel*>(view_.Body().GetChild(0))->GetChildCount(), 5u);
}

TEST_F(MainLayout, ElementsLandWhereTheLayoutPutsThem) {
  ASSERT_NE(Find(1007), nullptr);
  // The boxes leave room for the English label "Password:"; the message is inset from its
  // panel's border.
  ExpectRect(Find(1007)->GetRect(), 66, 44, 305, 64, "password panel");
  ExpectRect(Find(1005)->GetRect(), 67, 47, 301, 59, "password box");
  ExpectRect(Find(1008)->GetRect(), 66, 74, 305, 94, "digest panel");
  ExpectRect(Find(1006)->GetRect(), 67, 77, 301, 89, "digest box");
  ExpectRect(Find(1009)->GetRect(), 10, 104, 305, 160, "message panel");
  ExpectRect(Find(1010)->GetRect(), 14, 105, 301, 159, "message area");
  ExpectRect(Find(3)->GetRect(), 10, 168, 170, 193, "show-password box");
  ExpectRect(Find(2)->GetRect(), 230, 170, 310, 195, "query button");
  ExpectRect(Find(60001)->GetRect(), 287, 2, 315, 22, "close button");
  ExpectRect(Find(60003)->GetRect(), 259, 2, 287, 22, "minimise button");
  EXPECT_STREQ(Find(1005)->GetTagName(), "wtledit");
  EXPECT_STREQ(Find(1010)->GetTagName(), "richtext");
  EXPECT_STREQ(Find(60001)->GetTagName(), "imgbtn");

  const CBkWindow* icon = view_.Header().GetChild(0);
  ExpectRect(icon->GetRect(), 5, 7, 21, 23, "icon");
  const CBkWindow* title = view_.Header().GetChild(1);
  EXPECT_EQ(title->GetRect().left, 25);
  EXPECT_EQ(title->GetRect().top, 10);
  EXPECT_GT(Width(title->GetRect()), 100);
  EXPECT_LT(title->GetRect().right, 259);
  EXPECT_EQ(title->GetInnerText(), u"Qelmor口令安全在线验证工具");
}

TEST_F(MainLayout, HeaderShowsTheTopOfTheFrame) {
  // Rows 0 .. 31 of the frame: corners at the sides, the stretch column between.
  for (int y = 0; y < 32; ++y) {
    for (int x : {0, 2, 4}) EXPECT_EQ(canvas_->Rgb(x, y), FrameSource(x, y)) << x << "," << y;
    for (int x : {315, 317, 319}) {
      EXPECT_EQ(canvas_->Rgb(x, y), FrameSource(x - 309, y)) << x << "," << y;
    }
    for (int x : {240, 250, 255}) {
      ASSERT_FALSE(CoveredByAChild(view_.Header(), x, y)) << x << "," << y;
      EXPECT_EQ(canvas_->Rgb(x, y), FrameSource(5, y)) << x << "," << y;
    }
  }
  const std::uint32_t title_blue = canvas_->Rgb(240, 15);
  EXPECT_GT(title_blue & 0xFF, 0x80u);
  EXPECT_LT(title_blue >> 16, 0x40u);
  EXPECT_NE(canvas_->Rgb(240, 0), canvas_->Rgb(240, 30)) << "the title bar is a gradient";
}

// Bitmap row 32 is the one stretched over the body's height, so every sampled row is compared with
// that same row.
TEST_F(MainLayout, BodyIsWhiteBetweenBlueSideBorders) {
  for (int y = 32; y < 165; y += 7) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(canvas_->Rgb(x, y), FrameSource(x, 32)) << x << "," << y;
    for (int x = 315; x < 320; ++x) {
      EXPECT_EQ(canvas_->Rgb(x, y), FrameSource(x - 309, 32)) << x << "," << y;
    }
    // Columns 5 and 312 are clear of the panels, which span 10 to 305, so the plain background
    // shows.
    EXPECT_EQ(canvas_->Rgb(5, y), 0xFDFDFDu) << y;
    EXPECT_EQ(canvas_->Rgb(312, y), 0xFDFDFDu) << y;
  }
  const std::uint32_t border = canvas_->Rgb(0, 100);
  EXPECT_GT(border & 0xFF, 0xC0u);
  EXPECT_LT(border >> 16, 0x40u);
}

TEST_F(MainLayout, FooterClosesTheFrameWithTheBottomLine) {
  for (int x : {5, 100, 200, 314}) {
    // The last four rows map to the bitmap's last four: 196 - 163 = 33 up to 199 - 163 = 36.
    for (int y = 196; y < 200; ++y)
      EXPECT_EQ(canvas_->Rgb(x, y), FrameSource(5, y - 163)) << x << "," << y;
  }
  EXPECT_EQ(canvas_->Rgb(160, 199), 0x1574EAu);
  // Above the closing line the footer still shows the side borders of the stretched row 32.
  for (int y = 165; y < 196; y += 5) {
    EXPECT_EQ(canvas_->Rgb(2, y), FrameSource(2, 32)) << y;
    EXPECT_EQ(canvas_->Rgb(317, y), FrameSource(8, 32)) << y;
  }
  EXPECT_EQ(canvas_->Rgb(200, 180), 0xFDFDFDu);
  for (int x : {0, 2, 317, 319}) {
    // Both bottom corners are read from the bitmap's last row, 36; the right ones shift as before,
    // 319 - 309 = 10.
    EXPECT_EQ(canvas_->Rgb(x, 199), FrameSource(x > 300 ? x - 309 : x, 36)) << x;
  }
}

TEST_F(MainLayout, PanelsAndTheButtonDrawTheirSkins) {
  EXPECT_EQ(canvas_->Rgb(66, 44), 0xA3BAD2u);
  EXPECT_EQ(canvas_->Rgb(150, 44), 0xA3BAD2u);
  EXPECT_EQ(canvas_->Rgb(304, 63), 0xA3BAD2u);
  EXPECT_EQ(canvas_->Rgb(150, 55), 0xFDFDFDu);
  EXPECT_EQ(canvas_->Rgb(10, 130), 0xA3BAD2u);
  EXPECT_EQ(canvas_->Rgb(230, 170), 0x7D9EBCu);
  EXPECT_EQ(canvas_->Rgb(309, 194), 0x7D9EBCu);
  EXPECT_EQ(canvas_->Rgb(231, 171), 0xFDFDFDu);
  EXPECT_EQ(canvas_->Rgb(232, 172), 0xFEFEFEu);
}

TEST_F(MainLayout, CaptionButtonsShowTheFirstPictureOfTheirStrips) {
  // Inside the rounded corners and clear of the glyph: the strip's normal shade.
  EXPECT_EQ(canvas_->Rgb(289, 12), 0x2A7BE4u);
  // The minimise button starts at 259,2, so this samples its picture at offset 2,4.
  EXPECT_EQ(canvas_->Rgb(261, 6), 0x2A7BE4u);
  // The corner pixel outside the rounding shows the title bar through it.
  EXPECT_EQ(canvas_->Rgb(287, 2), FrameSource(5, 2));
}

TEST_F(MainLayout, HitTestsFindTheElementsUnderThePoint) {
  EXPECT_EQ(BkWindowRegistry::GetWindow(view_.Body().HitTest(POINT{100, 50}))->GetId(), 1005);
  EXPECT_EQ(BkWindowRegistry::GetWindow(view_.Body().HitTest(POINT{66, 44}))->GetId(), 1007);
  EXPECT_EQ(BkWindowRegistry::GetWindow(view_.Footer().HitTest(POINT{250, 180}))->GetId(), 2);
  EXPECT_EQ(BkWindowRegistry::GetWindow(view_.Header().HitTest(POINT{290, 5}))->GetId(), 60001);
  EXPECT_EQ(view_.Header().HitTest(POINT{240, 5}), view_.Header().GetHandle());
  EXPECT_EQ(view_.Header().HitTest(POINT{240, 32}), 0u);
}

}  // namespace
