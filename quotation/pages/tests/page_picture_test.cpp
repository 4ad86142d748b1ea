/*
 * Checks that the picture file of a page matches the page on screen pixel by pixel, drawn objects
 * included, and that a save that fails reports it. A split page with a table, a chart and a drawn
 * box is saved as a bitmap, read back into an image and compared with a rendering of the window.
 */
#include "pages/page_picture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/file.h"
#include "chart/drawing_object.h"
#include "common/gdi_helpers.h"
#include "pages/page_objects.h"
#include "pages_fixture.h"
#include "ui/dc.h"
#include "ui/gdi.h"

namespace pagestest {
namespace {

// A filled box among the page's drawn objects.
class Box : public CQXDrawObj {
  public:
    explicit Box(const ui::Rect& r) : CQXDrawObj(r) {}
    // The fill colour is the one the test later looks for in the saved file.
    void Draw(ui::DC* dc, const ui::Rect&) override { dc->FillSolidRect(GetRect(), 0x00C0FF); }
};

StockSourceItem Source(uint32_t word) {
    StockSourceItem s;
    s.word = word;
    s.code = CodeInfo(0x5100, "AU9999");
    std::strcpy(s.name, "黄金9999");
    return s;
}

// The pixels of a bitmap file.
ui::test::Image ReadBitmapFile(const std::string& path) {
    // Stays empty when the file cannot be loaded, which the size checks of the caller then report.
    ui::test::Image image;
    const ui::HBITMAP bitmap = LoadImageFileBitmap(path);
    std::string bytes;
    if (!bitmap || !ui::GetBitmapPixels(bitmap, &bytes)) return image;
    // The size has to be asked for while the bitmap still exists.
    const ui::Size size = ui::GetBitmapDimension(bitmap);
    ui::DeleteObject(bitmap);
    image.width = size.cx;
    image.height = size.cy;
    // Four bytes a pixel in the order blue, green, red and one unused here, hence the reversed
    // indexes.
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        image.pixels.push_back(ui::RGB(uint8_t(bytes[i + 2]), uint8_t(bytes[i + 1]),
                                       uint8_t(bytes[i])));
    return image;
}

using PagePictureTest = PagesTest;

TEST_F(PagePictureTest, ThePictureIsThePageAsItShowsWithItsDrawnObjects) {
    CViewCutPage* page = TopPage();
    ASSERT_TRUE(page->SplitPage(SplitKind::kColumns));
    ASSERT_TRUE(page->GetFirstPane()->ShowTable(1, Source(130), "CViewReport"));
    CViewCutPage* right = page->GetSecondPane();
    ASSERT_TRUE(right->SplitPage(SplitKind::kRows));
    ASSERT_TRUE(right->GetFirstPane()->ShowChart(4, Source(105),
                                                 std::make_unique<TestRegion>("日K线", 6)));
    // The empty cell below holds a drawn object.
    Box box(ui::Rect(20, 20, 120, 60));
    // The list holds a plain pointer to a local object, so it is emptied at the end of the test,
    // before the box goes away.
    right->GetSecondPane()->GetObjects().Objects().push_back(&box);
    // Lets the new panes settle and paint before the page is saved and rendered.
    ui::test::PumpUntilIdle(300);

    const std::string path = base::ProgramFolderNative() + "/page.bmp";
    ASSERT_TRUE(SavePagePicture(*page, path));
    const ui::test::Image shown = ui::test::RenderWindow(page->m_hWnd);
    ui::test::SavePng(shown, PicturePath("page_picture_screen"));
    const ui::test::Image saved = ReadBitmapFile(path);
    ui::test::SavePng(saved, PicturePath("page_picture_file"));
    // The loop below indexes both images with one counter, so it must not run on different sizes.
    ASSERT_EQ(saved.width, shown.width);
    ASSERT_EQ(saved.height, shown.height);
    int differ = 0;
    // Differences are counted, so a mismatch gives one failure with its extent and not one for
    // each pixel.
    for (size_t i = 0; i < shown.pixels.size(); ++i) differ += saved.pixels[i] != shown.pixels[i];
    EXPECT_EQ(differ, 0);
    // The box is in the file at its place in the lower right cell.
    ui::Rect cell;
    // The cell's area goes from its own client coordinates through the screen to those of the
    // page, which are also those of the picture. ToDevice answers relative to the cell, so the
    // cell's corner is added to the centre of the box.
    right->GetSecondPane()->GetClientRect(&cell);
    right->GetSecondPane()->ClientToScreen(&cell);
    page->ScreenToClient(&cell);
    const ui::Rect boxPx = right->GetSecondPane()->GetObjects().ToDevice(box.GetRect());
    EXPECT_EQ(saved.Pixel(cell.left + boxPx.CenterPoint().x, cell.top + boxPx.CenterPoint().y),
              0x00C0FFu);
    right->GetSecondPane()->GetObjects().Objects().clear();
}

TEST_F(PagePictureTest, AFailedWriteKeepsTheFileThatWasThere) {
    CViewCutPage* page = TopPage();
    const std::string path = base::ProgramFolderNative() + "/page.bmp";
    ASSERT_TRUE(SavePagePicture(*page, path));
    std::string before;
    ASSERT_TRUE(base::ReadWholeFile(path, &before));
    EXPECT_FALSE(SavePagePicture(*page, base::ProgramFolderNative() + "/none/page.bmp"));
    // A page without a window has no picture.
    CViewCutPage unmade(nullptr);
    // This call names the path of the good picture, so the byte comparison below shows that a page
    // without a window is turned down without changing the file.
    EXPECT_FALSE(SavePagePicture(unmade, path));
    std::string after;
    ASSERT_TRUE(base::ReadWholeFile(path, &after));
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace pagestest
