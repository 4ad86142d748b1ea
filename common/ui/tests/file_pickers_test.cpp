// The file dialog base's record and the folder picker on the folder tree: the folder shown for
// the selection, OK and Cancel, and its look.
#include "common/ui/file_pickers.h"

#include <base/text.h>
#include <ui/commctrl.h>

#include <filesystem>

#include "dialog_test_fixture.h"

namespace dlgbase {
namespace {

using namespace ui;
namespace fs = std::filesystem;

// The picker builds its tree from the program folder and the HOME folder, so the fixture gives
// both a known content before a dialog is made. The HOME variable and the dialog hook belong to
// the whole process and are put back in TearDown.
class FilePickersTest : public DialogBaseTest {
  protected:
    void SetUp() override {
        DialogBaseTest::SetUp();
        RegisterPathDialogTemplate(GetResourceHandle());
        // Texts in the program are GBK while names on disk are UTF-8, hence the conversion.
        fs::create_directories(fs::path(native_) / base::Utf8FromGbk("数据/上海"));
        home_ = native_ + "_home";
        fs::create_directories(fs::path(home_) / base::Utf8FromGbk("文档"));
        const char* h = std::getenv("HOME");
        // The value is copied, because setenv may invalidate the pointer that getenv returned.
        savedHome_ = h ? h : "";
        setenv("HOME", home_.c_str(), 1);
    }
    void TearDown() override {
        ui::test::SetCommonDialogHook(nullptr);
        setenv("HOME", savedHome_.c_str(), 1);
        fs::remove_all(home_);
        DialogBaseTest::TearDown();
    }
    // The box is found by its title among the visible windows, which works only while DoModal is
    // running; before and after that the answer is 0.
    static HWND FindDialog() {
        for (HWND h : GetTopLevelWindows())
            if (IsWindowVisible(h) && GetWindowText(h) == "浏览文件夹") return h;
        return 0;
    }
    std::string home_, savedHome_;
};

TEST_F(FilePickersTest, FileDialogUsesThisPlatformsRecordSize) {
    CTavFileDialogBase dlg(false, "txt", "行情.txt", 0, "文本文件 (*.txt)|*.txt||");
    EXPECT_EQ(dlg.m_ofn.lStructSize, CTavFileDialogBase::kRecordSizeNT);
    // The hook answers in place of the real dialog. The false given to the constructor arrives as
    // Kind::Save, and returning true counts as OK.
    ui::test::SetCommonDialogHook([](ui::test::CommonDialogCall& c) {
        EXPECT_EQ(c.kind, ui::test::CommonDialogCall::Kind::Save);
        c.paths = {"/tmp/export.txt"};
        return true;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_NE(dlg.GetPathName().find("export.txt"), std::string::npos);
}

TEST_F(FilePickersTest, FolderPickerShowsTheSelectedFolderAndAnswersItOnOk) {
    // A preset value tells a result that was written from one left alone.
    std::string result = "unchanged";
    CPathDialog dlg(nullptr, &result);
    std::string shown, afterSub, afterPlain;
    // DoModal blocks, so the steps are queued first and run from a timer inside its loop. They
    // store what they see in locals, which are compared after the dialog has closed.
    Script::Get().Then([&] {
        const HWND box = FindDialog();
        ASSERT_NE(box, 0u);
        // The program folder starts selected.
        shown = GetDlgItemText(box, kPathEditId);
        HTREEITEM prog = dlg.m_tree.GetRootItem();
        // Children may be added only when a folder is expanded, so this comes before the search
        // for one.
        dlg.m_tree.Expand(prog, TVE_EXPAND);
        HTREEITEM data = dlg.m_tree.GetChildItem(prog);
        while (data && dlg.m_tree.GetItemText(data) != "数据") data = dlg.m_tree.GetNextSiblingItem(data);
        ASSERT_NE(data, nullptr);
        dlg.m_tree.Select(data, TVGN_CARET);
        afterSub = GetDlgItemText(box, kPathEditId);
        // An item the tree cannot turn into a folder leaves the path.
        HTREEITEM plain = dlg.m_tree.InsertItem("无路径", TVI_ROOT);
        dlg.m_tree.Select(plain, TVGN_CARET);
        afterPlain = GetDlgItemText(box, kPathEditId);
        const ui::test::Image image = ui::test::RenderWindow(box);
        SavePicture(image, "path_dialog");
        EXPECT_GT(ColourCount(image), 4u);
        dlg.m_tree.Select(data, TVGN_CARET);
        // IDOK ends the modal loop, so it has to be the last step.
        SendMessage(box, WM_COMMAND, IDOK, 0);
    }, 200);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // ProgramFolder ends with a separator and the box shows the folder without it, so the last
    // character is cut off.
    EXPECT_EQ(base::TrimText(shown), base::TrimText(base::ProgramFolder().substr(
                                         0, base::ProgramFolder().size() - 1)));
    EXPECT_EQ(afterSub, shown + "\\数据");
    EXPECT_EQ(afterPlain, afterSub);
    EXPECT_EQ(result, afterSub);
}

TEST_F(FilePickersTest, CancelLeavesTheResult) {
    std::string result = "unchanged";
    CPathDialog dlg(nullptr, &result);
    // The result is written on OK only, so cancelling must leave the preset text.
    Script::Get().Then([&] { SendMessage(FindDialog(), WM_COMMAND, IDCANCEL, 0); }, 150);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(result, "unchanged");
}

}  // namespace
}  // namespace dlgbase
