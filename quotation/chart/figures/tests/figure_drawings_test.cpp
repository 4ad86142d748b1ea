// User drawings of a figure: creation by tool, the line commands, copies, the list's archive
// form and the instrument's drawing file.
#include "figures/figure_drawings.h"

#include <gtest/gtest.h>

#include "base/archive.h"
#include "base/file.h"
#include "common/stock_user_info.h"
#include "figures_test_env.h"
#include "kline_page.h"

namespace figures_test {
namespace {

// Drawings come into being here by a press: a test puts a tool command into the view's tool word,
// then HitTest on the pane, with 1 as its last argument, appends a drawing to that pane's list.
// The pane gets the object through the maker that SetUp registers, and TestLine gives it a plain
// shape, the diagonal of its rect. Lists built this way then go through copying, deletion, the
// instrument's drawing file and the archive. File tests rely on the base fixture's new program
// folder, so no earlier drawing file can be found.
class TestLine : public CDrawLine {
  public:
    using CDrawLine::CDrawLine;
    bool GetSegment(LineSegment* out, int n) const override {
        // A diagonal is a single segment, so index 0 alone is answered; for other indexes out
        // stays untouched.
        if (n != 0) return false;
        out->a = rect.TopLeft();
        out->b = rect.BottomRight();
        out->empty = false;
        return true;
    }
    void DrawShape(ui::DC* dc) override {
        dc->MoveTo(rect.TopLeft());
        dc->LineTo(rect.BottomRight());
    }
};

// The command is ignored, so every tool yields the same shape. The toolCommand and toolText that
// the tests read are therefore not set here but by the code that calls the maker.
std::unique_ptr<CDrawLine> MakeTestLine(int, const ui::Rect& rect, DrawLineFigure* figure) {
    return std::make_unique<TestLine>(rect, figure);
}

class FigureDrawingsTest : public FiguresTest {
  protected:
    void SetUp() override {
        FiguresTest::SetUp();
        SetDrawLineMaker(&MakeTestLine);
        instrument_.codeInfo = CodeInfo(0x4000, "AU9999");
    }
    void TearDown() override {
        // The maker is registered process-wide, so it is taken back before the next test.
        SetDrawLineMaker(nullptr);
        FiguresTest::TearDown();
    }
    StockUserInfo instrument_;
};

TEST_F(FigureDrawingsTest, ChoosingAToolCreatesTheDrawingAtThePress) {
    KLinePage page(600, 300, {{"KLINE", 0}});
    page.SetBars(GoldBars(50));
    CDrawTechKLine* pane = page.Pane(0);
    TestView& view = page.View();
    view.SetDrawToolWord(30097);  // "线段"
    EXPECT_EQ(pane->HitTest(50, 60, &view, 1), kHitDrawing);
    ASSERT_EQ(pane->GetDrawLines().size(), 1u);
    const CDrawLine* line = pane->GetDrawLines()[0].get();
    // The tool starts with a 100 by 100 box at the press: (50, 60) to (150, 160).
    EXPECT_EQ(line->rect, ui::Rect(50, 60, 150, 160));
    EXPECT_EQ(line->toolCommand, 30097);
    EXPECT_STREQ(line->toolText, "线段");
    EXPECT_EQ(pane->GetCurrentDrawLine(), line);
    // The press used up the command: the low word is 0 again, while the high word keeps 0x75A2
    // (30114), the drawing mode in which the next press is made.
    EXPECT_EQ(view.GetDrawToolWord(), 0x75A20000u);
    // While the drawing mode alone is set a press creates nothing.
    EXPECT_EQ(pane->HitTest(80, 90, &view, 1), 0);
    EXPECT_EQ(pane->GetDrawLines().size(), 1u);
    view.SetDrawToolWord(30113);
    pane->HitTest(10, 10, &view, 1);
    // This tool has its own starting size, 12 by 18, so a press at (10, 10) ends at (22, 28).
    EXPECT_EQ(pane->GetDrawLines()[1]->rect, ui::Rect(10, 10, 22, 28));
    EXPECT_STREQ(pane->GetDrawLines()[1]->toolText, "向下箭头");
}

TEST_F(FigureDrawingsTest, LineCommandsCopyAndDelete) {
    KLinePage page(600, 300, {{"KLINE", 0}});
    CDrawTechKLine* pane = page.Pane(0);
    TestView& view = page.View();
    EXPECT_EQ(pane->DoLineCommand(&view, 3, 1), 0);  // nothing to delete
    view.SetDrawToolWord(30097);
    pane->HitTest(50, 60, &view, 1);
    CDrawLine* first = pane->GetCurrentDrawLine();
    EXPECT_EQ(pane->CopyLine(first, &view), 1);
    EXPECT_EQ(pane->CopyLine(first, &view), 1);
    ASSERT_EQ(pane->GetDrawLines().size(), 3u);
    EXPECT_EQ(pane->GetDrawLines()[1]->rect, ui::Rect(60, 70, 160, 170));
    // Both copies are taken from first, which does not move, so each lies 10 pixels right and down
    // of it and the two coincide; the offset does not add up.
    EXPECT_EQ(pane->GetDrawLines()[2]->rect, ui::Rect(60, 70, 160, 170));
    // Command 6 answers the length of the list and removes nothing, as the next command still
    // finds three drawings and leaves two.
    EXPECT_EQ(pane->DoLineCommand(&view, 6, 1), 3);
    EXPECT_EQ(pane->DoLineCommand(&view, 2, 0), 1);  // the current copy goes
    EXPECT_EQ(pane->GetDrawLines().size(), 2u);
    EXPECT_EQ(pane->GetCurrentDrawLine(), nullptr);
    EXPECT_EQ(pane->DoLineCommand(&view, 3, 1), 1);
    EXPECT_TRUE(pane->GetDrawLines().empty());
}

TEST_F(FigureDrawingsTest, TheDrawingFileReplacesTheListOnLoad) {
    KLinePage page(600, 300, {{"KLINE", 0}});
    CDrawTechKLine* pane = page.Pane(0);
    pane->SetParamName("A");
    TestView& view = page.View();
    for (int x : {20, 40}) {
        // Each press clears the command, so the tool has to be chosen again for every drawing.
        view.SetDrawToolWord(30097);
        pane->HitTest(x, 30, &view, 1);
    }
    // Taken by value, because loading replaces the drawings and a reference into the list would
    // not outlive it.
    const LineDataPoint second = pane->GetDrawLines()[1]->points[0];
    ASSERT_EQ(pane->SaveDrawLines(&instrument_, 1), 1);
    // The name is made of the instrument's code, an underscore and the pane's parameter name.
    const std::string path = base::ProgramFolder() + "SaveDrawInfo\\AU9999_A.dawline";
    std::string bytes;
    ASSERT_TRUE(base::ReadWholeFile(path, &bytes));
    int32_t count = 0, command = 0;
    // The file opens with a 32-bit count, followed directly by the tool command of the first
    // record.
    std::memcpy(&count, bytes.data(), 4);
    std::memcpy(&command, bytes.data() + 4, 4);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(command, 30097);
    // Loading again (a new answer of the same instrument) does not double the drawings.
    EXPECT_EQ(pane->SaveDrawLines(&instrument_, 0), 1);
    EXPECT_EQ(pane->SaveDrawLines(&instrument_, 0), 1);
    EXPECT_EQ(pane->GetDrawLines().size(), 2u);
    EXPECT_EQ(pane->GetDrawLines()[1]->points[0].position, second.position);
    EXPECT_EQ(pane->GetDrawLines()[1]->points[0].value, second.value);
    // The page archive keeps appending.
    base::Archive ar{std::string_view(bytes)};
    // Unlike the drawing file, this adds the two archived drawings to the two present, giving
    // four.
    pane->Serialize(ar);
    EXPECT_EQ(pane->GetDrawLines().size(), 4u);
}

TEST_F(FigureDrawingsTest, OnlyTheMainPaneUsesAFileAndNamesAreChecked) {
    KLinePage page(600, 300, {{"KLINE", 150}, {"KLINE", 0}});
    EXPECT_EQ(page.Pane(1)->SaveDrawLines(&instrument_, 1), 0);
    // Pane 1 has no parameter name, so a file written for it would have nothing after the
    // underscore.
    EXPECT_FALSE(base::File::Exists(base::ProgramFolder() + "SaveDrawInfo\\AU9999_.dawline"));
    // The parameter name becomes part of a path, and this one would lead out of SaveDrawInfo; the
    // save is refused with 0.
    page.Pane(0)->SetParamName("..\\x");
    EXPECT_EQ(page.Pane(0)->SaveDrawLines(&instrument_, 1), 0);
    CQXMinuteFigure plain(ui::Rect(0, 0, 10, 10), ui::Rect());
    EXPECT_EQ(plain.GetDrawFileName("600000"), "600000.dawline");
    EXPECT_TRUE(IsSafeFileNamePart("AU9999"));
    for (const char* bad : {"a/b", "a\\b", "..", "c:", "x\x01"}) EXPECT_FALSE(IsSafeFileNamePart(bad)) << bad;
}

TEST_F(FigureDrawingsTest, AStoreThatCannotWriteAnswersFailure) {
    KLinePage page(600, 300, {{"KLINE", 0}});
    CDrawTechKLine* pane = page.Pane(0);
    // A file where the folder should be: the target cannot be written.
    ASSERT_TRUE(base::AtomicReplaceFile(base::ProgramFolder() + "SaveDrawInfo", "x"));
    EXPECT_EQ(pane->SaveDrawLines(&instrument_, 1), 0);
}

TEST_F(FigureDrawingsTest, UnknownToolsAndDamagedFilesStopTheLoad) {
    KLinePage page(600, 300, {{"KLINE", 0}});
    CDrawTechKLine* pane = page.Pane(0);
    TestView& view = page.View();
    view.SetDrawToolWord(30097);
    pane->HitTest(20, 30, &view, 1);
    std::string bytes;
    {
        base::Archive ar(&bytes);
        pane->Serialize(ar);
        ar.Close();
    }
    // Two records claimed, the second of an unknown tool.
    std::string two = bytes;
    const int32_t count = 2, unknown = 12345;
    // The count goes from 1 to 2 and the appended four bytes stand where the second record's
    // command is read. The maker would accept 12345, so the refusal has to come from the loading
    // code.
    std::memcpy(two.data(), &count, 4);
    two.append(reinterpret_cast<const char*>(&unknown), 4);
    CQXMinuteFigure target(ui::Rect(0, 0, 100, 100), ui::Rect());
    base::Archive ar{std::string_view(two)};
    EXPECT_THROW(target.Serialize(ar), base::ArchiveException);
    EXPECT_EQ(target.GetDrawLines().size(), 1u);  // the drawing read before stays
    // A damaged file is deleted after the drawings before the damage were read.
    const std::string path = base::ProgramFolder() + "broken.dawline";
    // Three bytes short, the only record is incomplete although the count still promises it.
    ASSERT_TRUE(base::AtomicReplaceFile(path, bytes.substr(0, bytes.size() - 3)));
    EXPECT_EQ(SerializeObjectToFile(&target, path, true), 0);
    EXPECT_FALSE(base::File::Exists(path));
}

}  // namespace
}  // namespace figures_test
