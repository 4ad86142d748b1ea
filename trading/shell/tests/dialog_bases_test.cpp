// The picture pop-up base and the option-page base: the background picture, centring, Escape,
// and the change notice of a page.
#include <gtest/gtest.h>

#include "shell_ui_fixture.h"
#include "trading/shell/option_page_base.h"
#include "trading/shell/popup_base.h"
#include "ui/bitmap_io.h"
#include "ui/gdi.h"
#include "ui/keys.h"

using namespace trading::shell;

namespace {

class Popup : public CPopupBaseDlg {
  public:
    // The template is built in memory, so the test needs no dialog resource. CreateIndirect
    // returns at once and leaves the pop-up modeless.
    bool Open(ui::Window* parent) {
        ui::DialogTemplate t = ShellTemplate(160, "登录", ui::kDialogStyle, 200, 100);
        return CreateIndirect(t, parent);
    }
};

class DialogBasesTest : public shelltest::ShellUiTest {};

}  // namespace

TEST_F(DialogBasesTest, PopupDrawsItsPictureAndIgnoresEscape) {
    // A picture file of one colour.
    std::vector<std::uint8_t> px(40 * 20 * 4);
    // Four bytes for each pixel with blue first, 3200 bytes in all.
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = 0x30;      // blue
        px[i + 1] = 0x90;  // green
        px[i + 2] = 0xC0;  // red
        px[i + 3] = 0xFF;
    }
    const ui::HBITMAP bmp = ui::CreateBitmapFromPixels(40, 20, px.data(), false, false);
    const std::string file = dir_ + "login.bmp";
    ASSERT_TRUE(ui::SaveBitmapFile(bmp, file));
    // The handle can go here because the pop-up is given the file's path, not the bitmap.
    ui::DeleteObject(bmp);

    // Without a picture file the window still has to open.
    Popup plain;
    ASSERT_TRUE(plain.Open(&host));
    EXPECT_FALSE(plain.HasPicture());

    Popup pictured;
    // Set before Open, so that the path is known while the window is created.
    pictured.pictureFile = file;
    ASSERT_TRUE(pictured.Open(&host));
    pictured.ShowWindow(ui::SW_SHOW);
    Pump();
    ASSERT_TRUE(pictured.HasPicture());
    ui::Rect client;
    pictured.GetClientRect(&client);
    EXPECT_GE(pictured.drawWidth, client.Width());  // stretched over the window
    const ui::test::Image img = ui::test::RenderWindow(pictured.m_hWnd);
    // One colour survives any stretching, so a single pixel at the centre is enough. The bytes 30
    // 90 C0 read back as red C0, green 90, blue 30.
    EXPECT_EQ(img.Pixel(client.Width() / 2, client.Height() / 2), ui::RGB(0xC0, 0x90, 0x30));

    ui::MSG esc{};
    esc.hwnd = pictured.m_hWnd;
    esc.message = ui::WM_KEYDOWN;
    esc.wParam = ui::VK_ESCAPE;
    // The message is handed over directly. True means it was consumed, so the usual dialog
    // handling never turns Escape into a cancel.
    EXPECT_TRUE(pictured.PreTranslateMessage(&esc));
    esc.message = ui::WM_KEYUP;
    EXPECT_TRUE(pictured.PreTranslateMessage(&esc));
}

TEST_F(DialogBasesTest, PageTellsItsParentAndEscapeClosesNothing) {
    auto* page = new CModelessBaseDlg(180, &host);  // deletes itself with its window
    ASSERT_TRUE(page->CreatePage(&host));
    EXPECT_FALSE(page->IsModified());
    // Drops what creation logged, so the count below covers SetModified alone.
    host.log.clear();
    page->SetModified();
    EXPECT_TRUE(page->IsModified());
    EXPECT_EQ(host.Count(kMsgOptionChanged), 1);
    // Escape reaches a dialog as IDCANCEL, and the page has to survive it.
    page->SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
    EXPECT_TRUE(ui::IsWindow(page->m_hWnd));
    page->SetModifiedFlag(false);
    EXPECT_FALSE(page->IsModified());
    // This also frees the page, so the pointer must not be used afterwards.
    page->DestroyWindow();
}
