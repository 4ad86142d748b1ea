// The chart pages' pictures drawn in code: the cursors of the display settings and the icon
// strip of the formula bridge load from the module's resources without the failure box.
#include "chart/chart_pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "chart/public_data.h"
#include "chart_test_env.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/image_list.h"
#include "ui/message_box.h"

namespace {

// Makes a module with the chart pictures current for the length of a test. Message boxes are
// answered with 1 by a hook and counted in boxes_, so a picture that fails to load shows as a
// count instead of a waiting box.
class ChartPicturesTest : public ChartCoreTest {
  protected:
    void SetUp() override {
        ChartCoreTest::SetUp();
        RegisterChartPictures(module_);
        ui::SetResourceHandle(module_);
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall&) {
            ++boxes_;
            return 1;
        });
    }
    void TearDown() override {
        // The hook captures this fixture, so it is removed before the fixture is destroyed.
        ui::test::SetMessageBoxHook(nullptr);
        ui::SetResourceHandle(saved_);
        ChartCoreTest::TearDown();
    }
    static std::string OutPath(const std::string& name) {
        // With CHART_PNG_DIR set the pictures are kept there for viewing; otherwise they go to the
        // test's temporary folder.
        const char* dir = std::getenv("CHART_PNG_DIR");
        return (std::filesystem::path(dir ? dir : ::testing::TempDir()) / name).string();
    }
    // The first module made becomes the current one; the other tests run without pictures.
    ui::HINSTANCE saved_ = ui::GetResourceHandle();
    // Must stay below saved_, because members are initialised in the order they are declared. Made
    // first, this module could end up in saved_, and TearDown would then leave it current.
    ui::ResourceModule* module_ = ui::GetResourceModule("ChartPicturesTest");
    int boxes_ = 0;
};

}  // namespace

TEST_F(ChartPicturesTest, EveryCursorOfTheSettingsLoads) {
    const ui::UINT ids[] = {28541, 28542, 28543, 28544, 28545, 28546, 28547, 28548, 28558, 28559};
    // The cursors side by side, three times their size, over grey.
    ui::test::Image sheet;
    sheet.width = 10 * 60;
    sheet.height = 60;
    sheet.pixels.assign(std::size_t(sheet.width) * sheet.height, 0xC0C0C0);
    for (int n = 0; n < 10; ++n)
        if (const ui::PixelImage* picture = module_->FindCursor(ids[n]))
            for (int y = 0; y < picture->height * 3 && y < 60; ++y)
                for (int x = 0; x < picture->width * 3 && x < 60; ++x) {
                    // Dividing by 3 repeats each source pixel in a block of 3 by 3.
                    const std::uint32_t argb = picture->At(x / 3, y / 3);
                    // Pixels with zero alpha leave the grey visible. The others change from ARGB
                    // to the sheet's order with red lowest: 0xFF112233 becomes 0x332211.
                    if (argb >> 24)
                        sheet.pixels[std::size_t(y) * sheet.width + n * 60 + x] =
                            ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
                }
    // Saved before the checks, so the sheet can be looked at when one of them fails; a missing
    // cursor leaves its cell grey.
    ASSERT_TRUE(ui::test::SavePng(sheet, OutPath("chart_cursors.png")));
    for (ui::UINT id : ids) {
        const ui::PixelImage* picture = module_->FindCursor(id);
        ASSERT_NE(picture, nullptr) << id;
        int drawn = 0;
        for (std::uint32_t p : picture->pixels) drawn += (p >> 24) != 0;
        EXPECT_GT(drawn, 10) << id;
        EXPECT_NE(ui::LoadCursor(module_, id), 0u) << id;
    }
    CPublicData data;
    data.InitDefaultColorsAndFonts();
    const int loaded[] = {0, 1, 2, 4, 7, 8, 9, 10, 12, 13, 14, 15};
    for (int slot : loaded) EXPECT_NE(data.cursors[slot], 0u) << slot;
    EXPECT_EQ(data.cursors[3], 0u);
    EXPECT_EQ(data.cursors[16], 0u);  // 28562 has no picture
    // The empty slots 3 and 16 must not have raised a box either.
    EXPECT_EQ(boxes_, 0);
}

TEST_F(ChartPicturesTest, ImageStripFillsTheFormulaImageListWithoutTheBox) {
    CPublicData data;
    data.BuildFormulaSharedContext({});
    EXPECT_EQ(boxes_, 0);
    ASSERT_NE(data.imageList, nullptr);
    ASSERT_EQ(data.imageList->GetImageCount(), kChartStripCells);

    // Every cell drawn over white: none is blank, and the mask colour never shows.
    constexpr int kColumns = 17, kRows = 7, kCell = 20;
    ui::DC screen;
    screen.CreateCompatibleDC(nullptr);
    ui::DC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    ui::Bitmap bitmap;
    // Room for 17 * 7 = 119 cells; with a longer strip the grid has to grow too.
    bitmap.CreateCompatibleBitmap(&dc, kColumns * kCell, kRows * kCell);
    ui::HGDIOBJ old = dc.SelectObject(bitmap);
    dc.FillSolidRect(ui::Rect(0, 0, kColumns * kCell, kRows * kCell), 0xFFFFFF);
    // Cells run row by row with a small margin: cell 20 is in column 3 of row 1 and is drawn at
    // (62, 21).
    for (int i = 0; i < kChartStripCells; ++i)
        data.imageList->Draw(&dc, i, ui::Point(i % kColumns * kCell + 2, i / kColumns * kCell + 1),
                             ui::ILD_TRANSPARENT);
    ui::test::Image image;
    image.width = kColumns * kCell;
    image.height = kRows * kCell;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) image.pixels.push_back(dc.GetPixel(x, y));
    // The bitmap is declared after the DC and so is destroyed first; it has to be selected out
    // before that.
    dc.SelectObject(old);
    ASSERT_TRUE(ui::test::SavePng(image, OutPath("chart_image_strip.png")));
    for (int i = 0; i < kChartStripCells; ++i) {
        int inked = 0, masked = 0;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                const ui::COLORREF p =
                    image.Pixel(i % kColumns * kCell + x, i / kColumns * kCell + y);
                // Of the 400 pixels in a cell more than 20 must differ from the white ground,
                // which a stray dot would not reach.
                inked += p != 0xFFFFFF;
                masked += p == 0x808000;
            }
        EXPECT_GT(inked, 20) << i;
        EXPECT_EQ(masked, 0) << i;
    }
}
