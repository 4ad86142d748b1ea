// Common dialogs answered by script: filters, the default extension, the overwrite prompt and
// the must-exist checks, the caller's buffers, multi-selection, folders, colours with custom
// colours, fonts on the logical-font record, print and page set-up; and the toolkit's own file
// dialog driven once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "base/path.h"
#include "core.h"
#include "dlg_test_util.h"
#include "ui/common_dialogs.h"

namespace dlgtest {
namespace {

using Call = ui::test::CommonDialogCall;

// The tests run the common dialogs with no user: a hook stands in for the screen, and each test
// queues answers that act as the user's choices. For each showing the hook records the request,
// then takes the oldest answer from the queue and lets it fill in the result. An empty queue makes
// the hook return false, which the dialogs report as a cancel. Answers must therefore be queued
// before the dialog runs, in the order of the showings expected. Message boxes raised on the way
// are checked through the recorded boxes and answered from boxAnswer.
class CommonDialogTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        // mkdtemp writes the real name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/cdlg_testXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        native_ = tmpl;
        // The same directory is kept in two forms: folder_ for paths that go through the dialogs,
        // native_ for streams and for Qt.
        folder_ = base::WinPath(native_);
        ui::test::SetCommonDialogHook([this](Call& c) {
            // The copy is taken before the answer runs, so calls shows what the dialog asked for
            // and not what the script replied.
            calls.push_back(c);
            if (answers.empty()) return false;
            // The answer leaves the queue before it is called, so a dialog that asks again gets
            // the next one.
            auto a = answers.front();
            answers.erase(answers.begin());
            return a(c);
        });
    }
    void TearDown() override {
        // The hook captures this fixture, so it has to be gone before the fixture is destroyed.
        ui::test::SetCommonDialogHook(nullptr);
        base::DeleteTree(folder_);
        DialogTest::TearDown();
    }
    std::string Win(const std::string& name) const { return folder_ + "\\" + name; }
    void Touch(const std::string& name) { std::ofstream(native_ + "/" + name) << "x"; }

    std::string native_, folder_;
    std::vector<Call> calls;
    std::vector<std::function<bool(Call&)>> answers;
};

TEST_F(CommonDialogTest, FiltersInBothForms) {
    // The closing double bar ends the list and adds no empty third pair.
    const auto f = ParseFilter("Text Files(*.txt)|*.txt|All Files(*.*)|*.*||");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0], (std::pair<std::string, std::string>{"Text Files(*.txt)", "*.txt"}));
    EXPECT_EQ(f[1].second, "*.*");
    // The list ends at an empty string: the last written NUL closes "*.*", and the one the
    // compiler adds to the literal supplies the end mark. Because of the NULs inside, the array
    // must not be turned into a std::string by its pointer.
    const char pairs[] = "数据文件 (*.day;*.min)\0*.day;*.min\0所有文件 (*.*)\0*.*\0";
    const auto g = ParseFilterPairs(pairs);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].second, "*.day;*.min");
    EXPECT_EQ(g[1].first, "所有文件 (*.*)");
    EXPECT_TRUE(ParseFilter("").empty());
    EXPECT_TRUE(ParseFilterPairs(nullptr).empty());
}

TEST_F(CommonDialogTest, SaveAppendsTheDefaultExtensionAndAsksBeforeReplacing) {
    Touch("report.txt");
    FileDialog dlg(false, "txt", "alarmamalyse.txt", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                   "文本文件(*.txt)|*.txt|所有文件|*.*||");
    const std::string start = folder_;
    dlg.m_ofn.lpstrInitialDir = start.c_str();
    // The user types "report" (an existing file once the extension is added), refuses to
    // replace it, then types "new".
    answers.push_back([&](Call& c) {
        // "report" has no extension, so "txt" is added first and the check for an existing file
        // sees report.txt, the one created above.
        c.paths = {Win("report")};
        return true;
    });
    answers.push_back([&](Call& c) {
        c.paths = {native_ + "/new"};  // the toolkit's form is taken too
        // The second filter is "*.*", yet the default extension is still added and "new" comes
        // back as new.txt.
        c.filterIndex = 2;
        return true;
    });
    // One answer serves all boxes, but only the first name exists, so just one prompt is expected.
    boxAnswer = IDNO;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, Call::Kind::Save);
    EXPECT_EQ(calls[0].title, "另存为");
    EXPECT_EQ(calls[0].folder, folder_);
    EXPECT_EQ(calls[0].fileName, "alarmamalyse.txt");
    EXPECT_EQ(calls[0].defExt, "txt");
    ASSERT_EQ(calls[0].filters.size(), 2u);
    EXPECT_EQ(calls[0].filters[1], (std::pair<std::string, std::string>{"所有文件", "*.*"}));
    // The prompt named the file; the second showing starts where the first ended.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Win("report.txt") + " 已存在。\n要替换它吗？");
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(calls[1].fileName, "report.txt");
    EXPECT_EQ(dlg.GetPathName(), Win("new.txt"));
    EXPECT_EQ(dlg.GetFileName(), "new.txt");
    EXPECT_EQ(dlg.GetFileExt(), "txt");
    EXPECT_EQ(dlg.GetFileTitle(), "new");
    EXPECT_EQ(dlg.GetFolderPath(), folder_);
    EXPECT_EQ(dlg.m_ofn.nFilterIndex, 2u);
    // Both offsets index into lpstrFile: nFileOffset points at the first character of the name,
    // nFileExtension at the one after the dot.
    EXPECT_EQ(std::string(dlg.m_ofn.lpstrFile + dlg.m_ofn.nFileOffset), "new.txt");
    EXPECT_EQ(std::string(dlg.m_ofn.lpstrFile + dlg.m_ofn.nFileExtension), "txt");
    EXPECT_EQ(std::string(dlg.m_ofn.lpstrFileTitle), "new.txt");

    // Saying yes replaces; without the prompt flag nothing is asked.
    boxes.clear();
    boxAnswer = IDYES;
    answers.push_back([&](Call& c) {
        c.paths = {Win("report.txt")};
        return true;
    });
    FileDialog again(false, "txt", nullptr, OFN_OVERWRITEPROMPT, "文本文件(*.txt)|*.txt||");
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(boxes.size(), 1u);
    answers.push_back([&](Call& c) {
        c.paths = {Win("report.txt")};
        return true;
    });
    // With no flags, the existing file is accepted at once and the box count stays at the 1 left
    // by the dialog before.
    FileDialog silent(false, "txt", nullptr, 0, nullptr);
    EXPECT_EQ(silent.DoModal(), IDOK);
    EXPECT_EQ(boxes.size(), 1u);
    // Cancel.
    FileDialog cancelled(false);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
}

TEST_F(CommonDialogTest, OpenChecksTheFileAndFillsTheCallersBuffer) {
    Touch("a.dfx");
    Touch("b.dfx");
    OPENFILENAME ofn;
    char buf[260] = {};
    const char filter[] = "远帆通数据 (*.dfx)\0*.dfx\0所有文件 (*.*)\0*.*\0";
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = buf;
    ofn.nMaxFile = sizeof(buf);
    ofn.lpstrTitle = "打开数据文件";
    ofn.lpstrDefExt = "dfx";
    ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    answers.push_back([&](Call& c) {
        // A missing file under OFN_FILEMUSTEXIST brings up a box and then the dialog again, which
        // is why two answers are queued for one call.
        c.paths = {Win("missing.dfx")};
        return true;
    });
    answers.push_back([&](Call& c) {
        c.paths = {Win("a")};  // the default extension finds a.dfx
        return true;
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].title, "打开数据文件");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              Win("missing.dfx") + "\n找不到文件。\n请检查文件名是否正确，然后重试。");
    EXPECT_EQ(std::string(buf), Win("a.dfx"));
    // The flag stays clear because the chosen file ends in the default extension.
    EXPECT_EQ(ofn.Flags & OFN_EXTENSIONDIFFERENT, 0u);

    // A folder that does not exist.
    boxes.clear();
    answers.push_back([&](Call& c) {
        c.paths = {folder_ + "\\nowhere\\x.dfx"};
        return true;
    });
    EXPECT_FALSE(GetOpenFileName(&ofn));  // asked again, then cancelled
    EXPECT_EQ(boxes.size(), 1u);

    // Several files: the folder, then the names.
    std::vector<char> many(260, '\0');
    ofn.lpstrFile = many.data();
    ofn.nMaxFile = 260;
    ofn.Flags = OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_EXPLORER;
    answers.push_back([&](Call& c) {
        c.paths = {Win("a.dfx"), Win("b.dfx")};
        return true;
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(std::string(many.data()), folder_);
    EXPECT_EQ(std::string(many.data() + ofn.nFileOffset), "a.dfx");
    FileDialog view(true);
    // The copied record still points at many, so the buffer has to outlive view. Each step joins
    // the folder to the next name, and the position turns 0 after the last one, which ends the
    // loop.
    view.m_ofn = ofn;
    std::uintptr_t pos = view.GetStartPosition();
    std::vector<std::string> got;
    while (pos) got.push_back(view.GetNextPathName(pos));
    EXPECT_EQ(got, (std::vector<std::string>{Win("a.dfx"), Win("b.dfx")}));

    // A buffer too small fails and says so.
    char tiny[8] = {};
    ofn.lpstrFile = tiny;
    ofn.nMaxFile = sizeof(tiny);
    ofn.Flags = 0;
    answers.push_back([&](Call& c) {
        c.paths = {Win("a.dfx")};
        return true;
    });
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
}

TEST_F(CommonDialogTest, FolderColourFontPrintAndPageSetup) {
    // Folder: the caller's limit holds.
    std::string chosen = "unchanged";
    answers.push_back([&](Call& c) {
        EXPECT_EQ(c.kind, Call::Kind::Folder);
        EXPECT_EQ(c.folder, "\\start");
        // The trailing backslash is dropped from the result, so chosen equals folder_ exactly.
        c.paths = {folder_ + "\\"};
        return true;
    });
    ASSERT_TRUE(BrowseForFolder(0, "浏览文件夹", "\\start", &chosen, 128));
    EXPECT_EQ(chosen, folder_);
    answers.push_back([&](Call& c) {
        // This path is 201 characters long, over the limit of 128. The call fails and chosen keeps
        // the folder from the call before.
        c.paths = {"\\" + std::string(200, 'x')};
        return true;
    });
    EXPECT_FALSE(BrowseForFolder(0, "", "", &chosen, 128));
    EXPECT_EQ(chosen, folder_);

    // Colour with custom colours in and out.
    ColorDialog colour(RGB(10, 20, 30), CC_FULLOPEN);
    // The custom colours belong to the class and not to one dialog: slot 3 is set after colour was
    // built and still reaches the hook, and slot 0 is read back the same way.
    ColorDialog::GetSavedCustomColors()[3] = RGB(1, 2, 3);
    answers.push_back([&](Call& c) {
        EXPECT_EQ(c.color, RGB(10, 20, 30));
        EXPECT_EQ(c.customColors[3], RGB(1, 2, 3));
        c.color = RGB(200, 100, 50);
        c.customColors[0] = RGB(9, 9, 9);
        return true;
    });
    ASSERT_EQ(colour.DoModal(), IDOK);
    EXPECT_EQ(colour.GetColor(), RGB(200, 100, 50));
    EXPECT_EQ(ColorDialog::GetSavedCustomColors()[0], RGB(9, 9, 9));

    // Font: what the chooser does not offer keeps its value.
    LOGFONT lf;
    // A negative height is the character height in pixels. At 96 pixels to the inch, 12 pixels are
    // 12 * 72 / 96 = 9 points, passed as 90 tenths.
    lf.lfHeight = -12;
    lf.lfEscapement = 900;
    lf.lfCharSet = 134;
    lf.lfQuality = 3;
    SetFaceName(&lf, "宋体");
    FontDialog font(&lf, CF_EFFECTS | CF_SCREENFONTS);
    font.m_cf.rgbColors = RGB(0, 0, 255);
    answers.push_back([&](Call& c) {
        EXPECT_EQ(std::string(c.font.lfFaceName), "宋体");
        EXPECT_EQ(c.pointSize, 90);
        // Only the height is changed and pointSize is left at 90, so the size of 120 read later
        // comes from the height: 16 * 72 / 96 = 12 points.
        c.font.lfHeight = -16;
        c.font.lfWeight = FW_BOLD;
        c.font.lfUnderline = 1;
        c.font.lfCharSet = 0;  // not the user's to change
        c.fontColor = RGB(255, 0, 0);
        return true;
    });
    ASSERT_EQ(font.DoModal(), IDOK);
    EXPECT_EQ(font.GetFaceName(), "宋体");
    EXPECT_EQ(font.m_lf.lfHeight, -16);
    EXPECT_TRUE(font.IsBold());
    EXPECT_TRUE(font.IsUnderline());
    EXPECT_EQ(font.GetSize(), 120);
    EXPECT_EQ(font.GetColor(), RGB(255, 0, 0));
    EXPECT_EQ(font.m_lf.lfCharSet, 134);
    EXPECT_EQ(font.m_lf.lfEscapement, 900);
    EXPECT_EQ(font.m_lf.lfQuality, 3);

    // Print: the range stays inside the document.
    PrintDialog print(false, PD_ALLPAGES | PD_USEDEVMODECOPIES);
    print.m_pd.nMinPage = 1;
    print.m_pd.nMaxPage = 5;
    answers.push_back([&](Call& c) {
        EXPECT_EQ(c.kind, Call::Kind::Print);
        c.print.Flags |= PD_PAGENUMS | PD_COLLATE;
        c.print.nFromPage = 2;
        // Page 9 lies beyond nMaxPage, so the end of the range is cut to 5, while the start at 2
        // is inside 1 to 5 and stays.
        c.print.nToPage = 9;
        c.print.nCopies = 3;
        c.print.printerName = "测试打印机";
        return true;
    });
    ASSERT_EQ(print.DoModal(), IDOK);
    EXPECT_TRUE(print.PrintRange());
    EXPECT_EQ(print.GetFromPage(), 2);
    EXPECT_EQ(print.GetToPage(), 5);
    EXPECT_EQ(print.GetCopies(), 3);
    EXPECT_TRUE(print.PrintCollate());
    EXPECT_EQ(print.GetDeviceName(), "测试打印机");
    // The count is taken first so that GetDefaults can be shown to make no call to the hook.
    const std::size_t before = calls.size();
    EXPECT_TRUE(print.GetDefaults());  // shows nothing
    EXPECT_EQ(calls.size(), before);

    // Page set-up in hundredths of millimetres and in thousandths of inches; the choice becomes
    // the process's page set-up, which printer contexts are made with.
    const PageSetup saved = GetPageSetup();
    PageSetupDialog mm;
    answers.push_back([](Call& c) {
        // A4 is 210 by 297 mm, which is 21000 by 29700 in hundredths. The margins below are 20 mm
        // at the sides and 15 mm at top and bottom.
        EXPECT_EQ(c.pageSetup.ptPaperSize, Size(21000, 29700));
        c.pageSetup.rtMargin = Rect(2000, 1500, 2000, 1500);
        c.pageSetup.orientation = DMORIENT_LANDSCAPE;
        return true;
    });
    ASSERT_EQ(mm.DoModal(), IDOK);
    Rect margins;
    mm.GetMargins(&margins, nullptr);
    EXPECT_EQ(margins, Rect(2000, 1500, 2000, 1500));
    EXPECT_EQ(mm.m_psd.orientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(GetPageSetup().orientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(GetPageSetup().margins, Rect(2000, 1500, 2000, 1500));
    EXPECT_EQ(GetPageSetup().paperSize, DMPAPER_A4);
    EXPECT_EQ(GetPageSetup().copies, 3);  // from the print dialog above
    // PSD_RETURNDEFAULT answers without asking: the queue is empty, yet DoModal gives IDOK. In
    // thousandths of an inch, 210 / 25.4 is 8.2677, rounded to 8268, and 297 / 25.4 is 11.6929,
    // rounded to 11693.
    PageSetupDialog inches(PSD_INTHOUSANDTHSOFINCHES | PSD_RETURNDEFAULT);
    ASSERT_EQ(inches.DoModal(), IDOK);
    EXPECT_EQ(inches.GetPaperSize(), Size(8268, 11693));
    SetPageSetup(saved);
}

TEST_F(CommonDialogTest, TheToolkitFileDialogAnswers) {
    // Without the hook the dialog goes through to the real QFileDialog.
    ui::test::SetCommonDialogHook(nullptr);
    QStringList filters;
    bool seen = false;
    // The type is spelled out as std::function because the lambda passes itself to the timer
    // again, which a variable declared with auto could not do.
    std::function<void()> answer = [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The timer may fire before the dialog is up, so it tries again every 10 ms until a modal
        // file dialog is active.
        if (!dlg) {
            QTimer::singleShot(10, answer);
            return;
        }
        seen = true;
        filters = dlg->nameFilters();
        dlg->selectFile(QString::fromUtf8((native_ + "/quote").c_str()));
        // QFileDialog declares accept as protected, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(dlg, "accept");
    };
    // The timer has to be started before DoModal, which blocks; it fires inside the event loop the
    // modal dialog runs.
    QTimer::singleShot(10, answer);
    FileDialog dlg(false, "exh", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                   "评测文件(*.exh)|*.exh|所有文件(*.*)|*.*||");
    const std::string start = folder_;
    dlg.m_ofn.lpstrInitialDir = start.c_str();
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(seen);
    EXPECT_EQ(dlg.GetPathName(), Win("quote.exh"));
    ASSERT_EQ(filters.size(), 2);
    // The toolkit gets the description, a space, then the pattern in brackets, and the pattern
    // already written in the description is not repeated.
    EXPECT_EQ(filters[0], ui::core::ToQt("评测文件 (*.exh)"));
}

}  // namespace
}  // namespace dlgtest
