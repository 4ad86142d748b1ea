// The folder tree: its two roots, lazy filling once per folder, sorting, the selected folder's
// path by mouse and by code, a folder gone meanwhile, and its picture with Chinese names.
#include "common/ui/folder_tree.h"

#include <filesystem>
#include <fstream>

#include "base/path.h"
#include "base/text.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

using namespace ui;
namespace fs = std::filesystem;

// The folder dialog's part: the tree and its notifications.
class FolderDialog : public Host {
  public:
    // The tree sends its notifications to its parent, so this dialog has to pass them on to
    // CTavFolderTree, whose handlers are static and get the tree with each call.
    TreeCtrl tree;
    // The preset is no path, so a test can tell that a selection has really been reported.
    std::string folderField = "未选择";
    int expansions = 0;

    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_NOTIFY) {
            auto* nm = reinterpret_cast<NMTREEVIEW*>(l);
            LRESULT r = 0;
            switch (nm->hdr.code) {
                case TVN_ITEMEXPANDING:
                    ++expansions;
                    // The children are added during this notification, before the branch opens.
                    CTavFolderTree::OnFolderExpanding(tree, nm, &r);
                    return r;
                case TVN_SELCHANGED: {
                    std::string path;
                    // A false answer means the item has no usable folder; the field then keeps the
                    // last good path.
                    if (CTavFolderTree::OnFolderSelected(tree, nm, &r, &path)) folderField = path;
                    return r;
                }
                case TVN_DELETEITEM:
                    // The control sends this for items it removes, also when the whole tree is
                    // destroyed, so it is the last chance to release what an item carries.
                    CTavFolderTree::OnDeleteShellItem(nm, &r);
                    return r;
                case NM_RCLICK:
                    CTavFolderTree::OnRightClick(tree, &r);
                    return r;
                default:
                    break;
            }
        }
        return Host::WindowProc(m, w, l);
    }
};

// The fixture builds a small disk with a program and a home folder, points the process at both and
// only then fills the tree. TearDown goes the other way: windows first, then the old settings,
// then the files.
class FolderTreeTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // The process id keeps test programs running side by side out of each other's folders.
        root_ = fs::temp_directory_path() / ("folder_tree_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        // Each folder serves a check: 数据 has two sub-folders, Setting has none, .cache is hidden,
        // and 文档 and 下载 lie below home for the selection tests.
        for (const char* d : {"prog/数据/上海", "prog/数据/深圳", "prog/Setting", "prog/.cache/x",
                              "home/文档/报表", "home/下载"})
            fs::create_directories(root_ / base::Utf8FromGbk(d));  // the disk's names are UTF-8
        std::ofstream(root_ / "prog/readme.txt") << "x";
        savedProgram_ = base::ProgramFolderNative();
        // The program folder and HOME must be set before PopulateTree, which takes the two roots
        // from them.
        base::SetProgramFolder((root_ / "prog").string());
        const char* h = std::getenv("HOME");
        savedHome_ = h ? h : "";
        setenv("HOME", (root_ / "home").c_str(), 1);
        ASSERT_TRUE(dlg.CreateEx(0, nullptr, "选择目录", WS_POPUP | WS_VISIBLE, 30, 30, 320, 300, 0, 0));
        ASSERT_TRUE(dlg.tree.Create(WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                        TVS_SHOWSELALWAYS,
                                    Rect(10, 10, 310, 290), &dlg, 26115));
        CTavFolderTree::EnableImages(dlg.tree);
        CTavFolderTree::PopulateTree(dlg.tree);
        Pump();
    }
    void TearDown() override {
        dlg.DestroyWindow();
        UiTest::TearDown();
        base::SetProgramFolder(savedProgram_);
        setenv("HOME", savedHome_.c_str(), 1);
        fs::remove_all(root_);
    }
    // This lists what the tree holds at the moment and expands nothing, so a folder not filled yet
    // gives an empty list.
    std::vector<std::string> Children(HTREEITEM item) {
        std::vector<std::string> out;
        for (HTREEITEM c = dlg.tree.GetChildItem(item); c; c = dlg.tree.GetNextSiblingItem(c))
            out.push_back(dlg.tree.GetItemText(c));
        return out;
    }
    HTREEITEM Child(HTREEITEM item, const std::string& name) {
        for (HTREEITEM c = dlg.tree.GetChildItem(item); c; c = dlg.tree.GetNextSiblingItem(c))
            if (dlg.tree.GetItemText(c) == name) return c;
        return nullptr;
    }
    std::string Win(const fs::path& p) const { return base::WinPath(p.string()); }
    // The tail is GBK already and is added after the conversion, so only the part that comes from
    // the disk is converted. For the home folder and 文档 the result is the home path followed by
    // \文档.
    std::string Win(const fs::path& p, const std::string& gbkTail) const {
        return Win(p) + "\\" + gbkTail;
    }

    fs::path root_;
    std::string savedProgram_, savedHome_;
    FolderDialog dlg;
};

TEST_F(FolderTreeTest, RootsAreTheProgramAndHomeFoldersAndFillOnceWhenExpanded) {
    TreeCtrl& t = dlg.tree;
    const HTREEITEM prog = t.GetRootItem();
    ASSERT_NE(prog, nullptr);
    const HTREEITEM home = t.GetNextSiblingItem(prog);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(t.GetNextSiblingItem(home), nullptr);
    EXPECT_EQ(t.GetItemText(prog), Win(root_ / "prog"));
    EXPECT_EQ(t.GetItemText(home), Win(root_ / "home"));
    // Filling the tree also selects the first root, and that selection is reported like a user's,
    // which is why the field below is already set.
    EXPECT_EQ(t.GetSelectedItem(), prog);
    EXPECT_EQ(dlg.folderField, Win(root_ / "prog"));
    // Folders only, hidden ones left out, in name order.
    EXPECT_EQ(Children(prog), (std::vector<std::string>{"Setting", "数据"}));
    EXPECT_EQ(Children(home), std::vector<std::string>{});  // not filled before it is expanded

    // A folder with sub-folders shows the button, one without none.
    TVITEM it;
    it.mask = TVIF_CHILDREN;
    it.hItem = Child(prog, "数据");
    ASSERT_TRUE(t.GetItem(&it));
    // The value is a flag and not a count: 数据 has two sub-folders and still gives 1. It is known
    // before the folder is filled, so the button can be drawn early.
    EXPECT_EQ(it.cChildren, 1);
    it.hItem = Child(prog, "Setting");
    ASSERT_TRUE(t.GetItem(&it));
    EXPECT_EQ(it.cChildren, 0);

    const HTREEITEM data = Child(prog, "数据");
    t.Expand(data, TVE_EXPAND);
    t.Expand(data, TVE_COLLAPSE);
    // A second filling would list the names twice, giving four children where two are expected.
    t.Expand(data, TVE_EXPAND);
    Pump();
    EXPECT_EQ(Children(data), (std::vector<std::string>{"上海", "深圳"}));
    // The control keeps this state through a collapse, so it still tells that the folder was
    // opened before.
    EXPECT_TRUE(t.GetItemState(data, TVIS_EXPANDEDONCE) & TVIS_EXPANDEDONCE);
}

TEST_F(FolderTreeTest, TheSelectedFolderGivesItsPathAndAFolderGoneGivesNone) {
    TreeCtrl& t = dlg.tree;
    const HTREEITEM home = t.GetNextSiblingItem(t.GetRootItem());
    t.Expand(home, TVE_EXPAND);
    Pump();
    const HTREEITEM docs = Child(home, "文档");
    ASSERT_NE(docs, nullptr);
    Rect r;
    // The true asks for the rectangle of the label alone, so its centre hits the text and not the
    // indent or the button.
    ASSERT_TRUE(t.GetItemRect(docs, &r, true));
    test::Click(t.m_hWnd, r.CenterPoint());
    Pump();
    EXPECT_EQ(t.GetSelectedItem(), docs);
    EXPECT_EQ(dlg.folderField, Win(root_ / "home", "文档"));
    // A mouse selection fills the folder's children at once.
    EXPECT_EQ(Children(docs), std::vector<std::string>{"报表"});

    auto img = test::RenderWindow(dlg.m_hWnd);
    test::SavePng(img, PicturePath("folder_tree"));
    Rect tr;
    t.GetWindowRect(&tr);
    // The picture starts at the dialog's corner, so the tree's screen rectangle has to be turned
    // into the dialog's coordinates first.
    dlg.ScreenToClient(&tr);
    ExpectTextIn(img, tr, RGB(0, 0, 0));

    // The download folder is removed meanwhile: its selection leaves the field as it was.
    fs::remove_all(root_ / "home" / base::Utf8FromGbk("下载"));
    // The item is still in the tree, which was filled before the folder went. Selecting it finds
    // no folder, so the field keeps the path of 文档.
    t.SelectItem(Child(home, "下载"));
    Pump();
    EXPECT_EQ(dlg.folderField, Win(root_ / "home", "文档"));
}

}  // namespace
}  // namespace uitest
