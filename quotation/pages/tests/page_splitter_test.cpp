#include "pages/page_splitter.h"

#include "pages_fixture.h"
#include "ui/keys.h"

namespace pagestest {
namespace {

class PageSplitterTest : public PagesTest {
  protected:
    // A static splitter of rows x cols over a child of the host, with plain panes.
    CQXSplitterWnd* Make(int rows, int cols, int width, int height) {
        splitter_ = std::make_unique<CQXSplitterWnd>();
        EXPECT_TRUE(splitter_->CreateStatic(Host(), rows, cols));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                panes_.push_back(std::make_unique<ui::Window>());
                EXPECT_TRUE(panes_.back()->Create(nullptr, "pane", ui::WS_CHILD | ui::WS_VISIBLE,
                                                  ui::Rect(0, 0, 10, 10), splitter_.get(),
                                                  splitter_->IdFromRowCol(r, c)));
            }
        splitter_->MoveWindow(ui::Rect(0, 0, width, height));
        return splitter_.get();
    }
    void TearDown() override {
        panes_.clear();
        if (splitter_ && splitter_->m_hWnd) splitter_->DestroyWindow();
        splitter_.reset();
        PagesTest::TearDown();
    }
    std::unique_ptr<CQXSplitterWnd> splitter_;
    std::vector<std::unique_ptr<ui::Window>> panes_;
};

TEST_F(PageSplitterTest, CutPagesScaleTheirPanesWithTheirSize) {
    CQXSplitterWnd* s = Make(1, 2, 400, 300);
    s->SetSplitterKind(SplitterKind::kCutPage);
    s->SetColumnInfo(0, 100, 0);
    s->SetColumnInfo(1, 299, 0);
    s->SetRowInfo(0, 300, 0);
    s->KeepSizesOnNextLayout();
    s->RecalcLayout();  // the first layout remembers the size and scales nothing
    int cur = 0, min = 0;
    s->GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 100);
    s->MoveWindow(ui::Rect(0, 0, 800, 300));
    s->RecalcLayout();
    EXPECT_EQ(s->ColumnInfo(0).nIdealSize, 200);
    EXPECT_EQ(s->ColumnInfo(1).nIdealSize, 600);

    // A page that does not scale keeps its first column.
    bool scale = false;
    s->SetAutoScaleQuery([&] { return scale; });
    s->MoveWindow(ui::Rect(0, 0, 400, 300));
    s->RecalcLayout();
    s->GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 200);
}

TEST_F(PageSplitterTest, TabAndArrowsWalkThePanesAndWrap) {
    CQXSplitterWnd* s = Make(2, 2, 400, 300);
    ui::Window* p00 = s->GetPaneWindow(0, 0);
    ui::Window* p01 = s->GetPaneWindow(0, 1);
    ui::Window* p10 = s->GetPaneWindow(1, 0);
    ui::Window* p11 = s->GetPaneWindow(1, 1);
    EXPECT_EQ(s->FindNeighbourPane(p00, 'R'), p01);
    EXPECT_EQ(s->FindNeighbourPane(p01, 'R'), p10);
    EXPECT_EQ(s->FindNeighbourPane(p11, 'R'), p00);
    EXPECT_EQ(s->FindNeighbourPane(p00, 'L'), p11);
    EXPECT_EQ(s->FindNeighbourPane(p00, 'B'), p10);
    EXPECT_EQ(s->FindNeighbourPane(p10, 'T'), p00);
    EXPECT_EQ(s->FindNeighbourPane(p01, 'T'), p10);
    EXPECT_EQ(s->FindNeighbourPane(p00, 'X'), nullptr);
    EXPECT_EQ(s->FindNeighbourPane(nullptr, 'R'), nullptr);
}

TEST_F(PageSplitterTest, KindsAndKeys) {
    ColorProperty* bar = GetPublicData()->GetColorItem(kSplitterBarColourId);
    ASSERT_NE(bar, nullptr);
    bar->penWidth = 0;
    CQXSplitterWnd* s = Make(2, 1, 200, 200);
    s->SetSplitterKind(SplitterKind::kCutPage, kChartFrameColourId);
    EXPECT_EQ(bar->penWidth, 1);
    EXPECT_EQ(s->m_cySplitter, 1);
    for (ui::UINT vk : {ui::UINT('0'), ui::UINT('9'), ui::UINT('A'), ui::UINT('Z'),
                        ui::UINT(ui::VK_NUMPAD0 + 9)})
        EXPECT_TRUE(CQXSplitterWnd::IsForwardedKey(vk)) << vk;
    for (ui::UINT vk : {ui::UINT(0x82), ui::UINT(0x9B), ui::UINT(ui::VK_TAB), ui::UINT(0x5B)})
        EXPECT_FALSE(CQXSplitterWnd::IsForwardedKey(vk)) << vk;
}


}  // namespace
}  // namespace pagestest

namespace pagestest {
namespace {

TEST_F(PageSplitterTest, APanesTabMessageMovesTheFocusAroundTheSplitter) {
    CQXSplitterWnd* s = Make(2, 2, 400, 300);
    s->SetSplitterKind(SplitterKind::kCutPage);
    ui::Window* focus = s->GetPaneWindow(1, 1);
    ui::Window* activated = nullptr;
    s->SetFocusPaneQuery([&] { return focus; });
    s->SetPaneActivation([&](ui::Window* pane) { activated = pane; });
    auto send = [&](int key) {
        int32_t record[7] = {0, 256, key};
        return s->SendMessage(CQXSplitterWnd::ParentMessageId(), ui::PackPtr(focus),
                              ui::PackPtr(record));
    };
    // Tab in the last pane wraps to the first; Shift+Tab in the first goes to the last.
    EXPECT_EQ(send(ui::VK_TAB), 1);
    EXPECT_EQ(activated, s->GetPaneWindow(0, 0));
    focus = s->GetPaneWindow(0, 0);
    ui::test::KeyDown(ui::VK_SHIFT);
    ui::test::PumpUntilIdle(100);
    EXPECT_EQ(send(ui::VK_TAB), 1);
    // Shift with Down from the first pane goes down its column.
    EXPECT_EQ(activated, s->GetPaneWindow(1, 1));
    EXPECT_EQ(send(ui::VK_DOWN), 1);
    EXPECT_EQ(activated, s->GetPaneWindow(1, 0));
    ui::test::KeyUp(ui::VK_SHIFT);
    ui::test::PumpUntilIdle(100);
    // Other keys and kinds go on to the parent, which takes none here.
    activated = nullptr;
    EXPECT_EQ(send(ui::VK_F5), 0);
    EXPECT_EQ(activated, nullptr);
    // A message without its record does nothing.
    EXPECT_EQ(s->SendMessage(CQXSplitterWnd::ParentMessageId(), 0, 0), 0);
}

}  // namespace
}  // namespace pagestest
