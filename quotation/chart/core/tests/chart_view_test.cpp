/*
 * Checks the chart view's period cycle, option bits, created records, object list, layout stream,
 * background and line commands. The panel word and the colour table are shared by all views, so
 * the tests that change them put them back for the tests that follow. Objects live on the stack
 * and the view refers to them by pointer. In the stream test the layout goes before the page
 * object, and reading has to keep that order.
 */
#include "chart/chart_view.h"

#include <gtest/gtest.h>

#include "base/archive.h"
#include "chart/drawing_object.h"
#include "chart/public_data.h"
#include "ui/dc.h"

namespace {

// Counts requests with a null object, which ask for the whole view; repaints of single objects are
// ignored.
class CountingView : public CQXView {
  public:
    void InvalidateObject(CQXBase* object) override {
        if (!object) ++wholeRepaints;
    }
    int wholeRepaints = 0;
};

TEST(ChartView, PeriodCycle) {
    CQXView view;
    EXPECT_EQ(view.GetNextPeriodKind(9), 1);
    EXPECT_EQ(view.GetPrevPeriodKind(1), 9);
    EXPECT_EQ(view.GetNextPeriodKind(4), 5);
    // The cycle runs from 1 to 9 and wraps at both ends. The values just outside it, 0 and 10, do
    // not wrap but give 6 in both directions.
    for (int odd : {0, 10}) {
        EXPECT_EQ(view.GetNextPeriodKind(odd), 6);
        EXPECT_EQ(view.GetPrevPeriodKind(odd), 6);
    }
    view.SetPeriodKind(5);
    EXPECT_EQ(view.GetPeriodKind(), 5);
    // The stored code is not the period kind itself: kind 5 is kept as 3 in bits 16 to 23, and
    // GetPeriodKind turns it back into 5.
    EXPECT_EQ((view.GetPageParam()->kind >> 16) & 0xFF, 3u);
    EXPECT_EQ(view.GetNextPeriodKind(-1), 6);
}

TEST(ChartView, OptionsRepaintAndPanelSwitches) {
    CountingView view;
    EXPECT_EQ(view.TestOption(0x30), 0x30u);
    // The second argument asks for the repaint. ClearOption below passes false, so the bit changes
    // and the count stays at 1.
    view.SetOption(kViewOptionTrendAlways, true);
    EXPECT_EQ(view.wholeRepaints, 1);
    view.ClearOption(kViewOptionTrendAlways, false);
    EXPECT_EQ(view.wholeRepaints, 1);
    EXPECT_EQ(view.TestOption(kViewOptionTrendAlways), 0u);

    CQXView::PanelWord() = 0;
    CQXView::SetPanel(40031, true);
    EXPECT_EQ(CQXView::PanelWord(), 1u << 11);  // byte 1 bit 3
    EXPECT_TRUE(CQXView::IsPanelOn(40031, nullptr));
    CQXView::SetPanel(40009, true);  // unknown: not stored
    EXPECT_EQ(CQXView::PanelWord(), 1u << 11);
    EXPECT_FALSE(CQXView::IsPanelOn(40009, nullptr));
    // The panel word still holds just the bit of 40031, so 40001 counts as on through this view's
    // option.
    view.SetOption(kViewOptionAllPanels, false);
    EXPECT_TRUE(CQXView::IsPanelOn(40001, &view));
    CQXView::PanelWord() = 0;
}

TEST(ChartView, CreatedRecordsFoundAndTakenWithTheirNeighbours) {
    CQXView view;
    CQXDrawObj a, b, c;
    for (CQXBase* o : {static_cast<CQXBase*>(&a), static_cast<CQXBase*>(&b),
                       static_cast<CQXBase*>(&c)}) {
        auto info = std::make_unique<CreatedDrawObjInfo>();
        info->object = o;
        // The three ids follow one another, so their remainders by 50 differ and the word tells
        // the records apart when searched by source.
        info->source.word = 100 + o->GetId() % 50;
        view.CreatedObjects().push_back(std::move(info));
    }
    StockSourceItem source = view.CreatedObjects()[2]->source;
    EXPECT_EQ(view.FindCreatedInfo(nullptr, nullptr, &source)->object, &c);
    std::unique_ptr<CreatedDrawObjInfo> taken;
    // The record of b moves into taken, and the return value is the neighbour before it, which is
    // still in the list.
    CreatedDrawObjInfo* previous = view.TakeCreatedInfo(nullptr, &b, &taken, 1);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->object, &a);
    EXPECT_EQ(taken->object, &b);
    EXPECT_EQ(view.CreatedObjects().size(), 2u);
    EXPECT_EQ(view.TakeCreatedInfo(nullptr, &a, &taken, 1), nullptr);  // no neighbour before

    // Another view borrows the records.
    CQXView borrower;
    borrower.TakeRegionsFrom(&view);
    EXPECT_EQ(borrower.FindCreatedInfo(nullptr, &c, nullptr)->object, &c);
}

TEST(ChartView, ObjectListAndStyles) {
    CQXView view;
    CQXDrawObj a, b;
    view.AddObject(&a);
    view.AddObject(&a);
    view.AddObject(&b);
    EXPECT_EQ(view.GetObjectList().size(), 2u);
    view.AddObjectStyle(0x100, false);
    EXPECT_TRUE(b.TestStyle(0x100));
    view.SetPageObject(&a);
    // With true the change is confined to the page object: a loses the style while b keeps it.
    view.RemoveObjectStyle(0x100, true);
    EXPECT_FALSE(a.TestStyle(0x100));
    EXPECT_TRUE(b.TestStyle(0x100));
    EXPECT_EQ(view.PageObjectTestStyle(0x100), 0u);
    view.RemoveObject(&a);
    EXPECT_EQ(view.GetObjectList().size(), 1u);
    // Without true the view would be asked to delete a and b, which are on the stack.
    view.ClearPage(true);  // keeps the objects alive
    EXPECT_TRUE(view.GetObjectList().empty());
    EXPECT_EQ(view.GetPageObject(), nullptr);
}

TEST(ChartView, LayoutAndPageObjectRoundTrip) {
    CQXView view;
    view.SetLayoutKind(4);
    view.SetSavedLayout(1);
    view.GetPageParam()->word = 105;
    CQXDrawObj page(ui::Rect(1, 2, 3, 4));
    view.SetPageObject(&page);
    std::string bytes;
    {
        base::Archive ar(&bytes);
        view.SerializeLayout(ar);
        view.SerializePageObject(ar);
        ar.Close();
    }
    CQXView back;
    CQXDrawObj target;
    // The stream is read into a page object that already exists, so one has to be set before
    // SerializePageObject is called.
    back.SetPageObject(&target);
    base::Archive in{std::string_view(bytes)};
    back.SerializeLayout(in);
    back.SerializePageObject(in);
    EXPECT_EQ(back.GetLayoutKind(nullptr), 4);
    EXPECT_EQ(back.GetSavedLayout(), 1);
    EXPECT_EQ(back.GetPageParam()->word, 105u);
    EXPECT_EQ(target.GetRect(), ui::Rect(1, 2, 3, 4));
    // A cut stream raises the archive's end-of-file error.
    base::Archive cut{std::string_view(bytes).substr(0, 40)};
    // The layout takes 88 bytes, so a stream of 40 ends in the middle of it.
    EXPECT_THROW(back.SerializeLayout(cut), base::ArchiveException);
}

TEST(ChartView, BackgroundTakesColourItemFourExceptWhenPrinting) {
    ColorProperty& item = GetPublicData()->colors[4];
    // A copy, because item refers to the shared colour table and is overwritten next.
    const ColorProperty saved = item;
    item.id = 4;
    item.colour = 0x00332211;
    const ui::COLORREF background = CQXView::GetBackgroundColor();
    CQXView view;
    view.SetViewRect(ui::Rect(0, 0, 8, 8));
    ui::DC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    ui::Bitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 8, 8);
    dc.SelectObject(bitmap);
    // A ground unlike the background colour shows whether DrawBackground painted; when printing,
    // this colour has to survive.
    dc.FillSolidRect(ui::Rect(0, 0, 8, 8), 0x123456);
    view.DrawBackground(&dc, ui::Rect());
    EXPECT_EQ(background, 0x00332211u);
    EXPECT_EQ(dc.GetPixel(4, 4), background);
    dc.FillSolidRect(ui::Rect(0, 0, 8, 8), 0x123456);
    dc.SetPrinting(true);
    view.DrawBackground(&dc, ui::Rect());
    EXPECT_EQ(dc.GetPixel(4, 4), 0x123456u);
    item = saved;
}

}  // namespace

namespace {

class LineObject : public CQXDrawObj {
  public:
    int DoLineCommand(CQXView*, int n, int flag) override {
        // Packs both arguments into one number: 21 stands for n 2 with flag 1.
        calls.push_back(n * 10 + flag);
        return 1;
    }
    std::vector<int> calls;
};

TEST(ChartView, LineCommandsReachThePageObject) {
    CQXView view;
    EXPECT_EQ(view.LineCommand(0), 0);  // no page object
    LineObject page;
    view.SetPageObject(&page);
    // Commands 0 to 2 arrive with flag 0 and 3 to 5 with flag 1, n starting again at 0. Command 4
    // thus becomes n 1, flag 1, recorded as 11.
    for (int n = 0; n < 6; ++n) view.LineCommand(n);
    EXPECT_EQ(page.calls, (std::vector<int>{0, 10, 20, 1, 11, 21}));
    EXPECT_TRUE(view.IsPageObject(&page, nullptr, nullptr));
    EXPECT_FALSE(view.IsPageObject(nullptr, nullptr, &page));
    EXPECT_TRUE(view.IsCurrentRegion(nullptr));  // layout kind 0
    EXPECT_EQ(view.GetTechRegion(4), nullptr);
    view.SetLastMouseMessage(0x0201);
    EXPECT_TRUE(view.IsLastMouseMessage(0x0201));
}

}  // namespace
