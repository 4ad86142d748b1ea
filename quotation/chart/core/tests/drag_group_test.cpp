// The drag group's operations over the figures it holds, through a stand-in figure.
#include <gtest/gtest.h>

#include "chart/chart_object.h"
#include "chart/chart_view.h"
#include "chart/figure_interface.h"
#include "chart/region_base.h"
#include "formula/expression.h"

namespace {

// Records what the group does to a scale. SetFlags replaces the whole word, so older bits that
// survive a call show that they were read and merged first.
class FakeScale : public FigureScale {
  public:
    uint32_t GetFlags() const override { return flags; }
    void SetFlags(uint32_t f) override { flags = f; }
    void SetScaleKind(int k) override { kind = k; }
    void Reset() override { ++resets; }
    uint32_t flags = 0;
    int kind = 0;
    int resets = 0;
};

// The fixture fills this by position, as in {false, true, true, true}, so a change in the order of
// the fields silently changes the kinds of its figures.
struct FigureKind {
    bool minute = false;
    bool tech = false;
    bool overlay = false;
    bool hasScale = true;
};

// Both a drawing object, which gives it an id and a place among the region's children, and a
// figure with settable answers. The group gets ids only and has to find the figure behind each
// one.
class FakeFigure : public CQXDrawObj, public ChartFigure {
  public:
    explicit FakeFigure(FigureKind k) : kind_(k) {}
    // A null scale is a valid answer that the group's scale operations must pass over.
    FigureScale* GetScale() override { return kind_.hasScale ? &scale : nullptr; }
    bool IsMinuteFigure() const override { return kind_.minute; }
    bool IsTechKLine() const override { return kind_.tech; }
    bool IsOverlay() const override { return kind_.overlay; }
    // Keeps just the argument. The number of entries tells how often the figure was reached.
    void ScrollTo(CQXView*, intptr_t argument, FigureScrollCommand) override {
        scrolled.push_back(argument);
    }
    const CExpression* GetCurrentFormula() const override { return formula; }
    bool GetIndicatorKind(uint32_t* k) const override {
        // Leaves *k untouched when there is no indicator, so the result must be checked before the
        // kind is used.
        if (!hasIndicator) return false;
        *k = indicatorKind;
        return true;
    }
    uint16_t GetOptionWord() const override { return options; }
    void SetOptionWord(uint16_t w) override { options = w; }

    FakeScale scale;
    std::vector<intptr_t> scrolled;
    const CExpression* formula = nullptr;
    bool hasIndicator = false;
    uint32_t indicatorKind = 0;
    uint16_t options = 0;

  private:
    FigureKind kind_;
};

class Region : public CCutBase {};

// A group of an intraday figure, two technical panes (the second an overlay), a figure without
// scale and a plain object.
struct GroupFixture : ::testing::Test {
    // The region and the view stand before the group because it is constructed with their
    // addresses; it is also destroyed before them.
    Region region;
    FakeFigure minute{{true, false, false, true}};
    FakeFigure pane{{false, true, false, true}};
    FakeFigure overlay{{false, true, true, true}};
    FakeFigure bare{{false, true, false, false}};
    CQXDrawObj plain{ui::Rect(0, 0, 5, 5)};
    CQXView view;
    CDragObjManager group{ui::Rect(), &view, &region};

    void SetUp() override {
        region.Children() = {&minute, &pane, &overlay, &bare, &plain};
        // Members join in the order minute, pane, overlay, bare, plain. The searches and the
        // bring-to-front test below depend on that order.
        for (CQXBase* o : region.Children()) group.AddMember(o->GetId(), false);
        group.AddMember(999999, false);  // a vanished object is skipped
    }
};

}  // namespace

TEST_F(GroupFixture, ScaleFlagsReachTheFiguresTheyAreFor) {
    // A bit set beforehand shows that SetScaleFlags leaves the technical pane's word alone.
    pane.scale.flags = 0x10;
    group.SetScaleFlags(0x3);
    EXPECT_EQ(minute.scale.flags, 0x3u);
    EXPECT_EQ(pane.scale.flags, 0x10u);  // only intraday figures
    group.ClearScaleFlags(0x1);
    EXPECT_EQ(minute.scale.flags, 0x2u);

    // Unlike SetScaleFlags, this reaches the technical panes too and keeps what is there: 0x2
    // becomes 0x102 and 0x10 becomes 0x110. The figure without a scale and the plain object are
    // passed over.
    group.ChangeScaleFlags(CDragObjManager::ScaleChange::Set, 0x100);
    EXPECT_EQ(minute.scale.flags, 0x102u);
    EXPECT_EQ(pane.scale.flags, 0x110u);
    EXPECT_EQ(overlay.scale.flags, 0x100u);
    group.ChangeScaleFlags(CDragObjManager::ScaleChange::Clear, 0x10);
    EXPECT_EQ(pane.scale.flags, 0x100u);
    // For Kind the number is no bit mask: it goes to SetScaleKind as it is.
    group.ChangeScaleFlags(CDragObjManager::ScaleChange::Kind, 4);
    EXPECT_EQ(minute.scale.kind, 4);
    EXPECT_EQ(overlay.scale.kind, 4);
}

TEST_F(GroupFixture, ScrollCommandsReachTheirPanes) {
    struct Case {
        FigureScrollCommand command;
        // Expected number of ScrollTo calls. The first two commands reach the overlay as well, the
        // two shifts leave it where it is, and the value 9 moves neither.
        size_t pane, overlay;
    } cases[] = {
        {FigureScrollCommand::None, 1, 1},      {FigureScrollCommand::FirstIndex, 1, 1},
        {FigureScrollCommand::ShiftFree, 1, 0}, {FigureScrollCommand::ShiftOther, 1, 0},
        {FigureScrollCommand(9), 0, 0},
    };
    for (const Case& c : cases) {
        // The logs grow with each call, so they are emptied to let each case count from zero.
        pane.scrolled.clear();
        overlay.scrolled.clear();
        minute.scrolled.clear();
        group.ScrollMembers(&view, 42, c.command);
        EXPECT_EQ(pane.scrolled.size(), c.pane) << int(c.command);
        EXPECT_EQ(overlay.scrolled.size(), c.overlay) << int(c.command);
        EXPECT_TRUE(minute.scrolled.empty());  // not a technical pane
        if (!pane.scrolled.empty()) {
            EXPECT_EQ(pane.scrolled[0], 42);
        }
    }
}

TEST_F(GroupFixture, MembersFoundByFormulaAndKind) {
    CExpression onMain, onMainToo, own;
    onMain.SetFlags(kFormulaOverMainChart);
    onMainToo.SetFlags(kFormulaOverMainChart | 0x1);
    own.SetFlags(0x1);
    overlay.formula = &onMain;
    bare.formula = &own;
    // With true the very same formula object is wanted. onMainToo also lies over the main chart
    // but is another object, so the strict search misses it.
    EXPECT_EQ(group.FindMemberByFormula(&onMain, true), overlay.GetId());
    EXPECT_EQ(group.FindMemberByFormula(&onMainToo, true), std::nullopt);
    // With false it is enough that both formulas carry kFormulaOverMainChart; the extra 0x1 does
    // not matter. A formula without that flag still finds its own figure, as the next line shows.
    EXPECT_EQ(group.FindMemberByFormula(&onMainToo, false), overlay.GetId());
    EXPECT_EQ(group.FindMemberByFormula(&own, false), bare.GetId());
    // The pane's formula is null as well, yet a null argument must not match it.
    EXPECT_EQ(group.FindMemberByFormula(nullptr, false), std::nullopt);

    // The intraday figure comes first in the group and has the same kind as the overlay, so
    // finding the overlay for 0x4 proves that it was skipped.
    minute.hasIndicator = true;  // not a technical pane
    minute.indicatorKind = 0x4;
    pane.hasIndicator = true;
    pane.indicatorKind = 0x102;  // only the low byte counts
    overlay.hasIndicator = true;
    overlay.indicatorKind = 0x4;
    EXPECT_EQ(group.FindMemberByKind(0x4), overlay.GetId());
    EXPECT_EQ(group.FindMemberByKind(0x2), pane.GetId());
    EXPECT_EQ(group.FindMemberByKind(0x1), std::nullopt);
}

TEST_F(GroupFixture, PanesBroughtToTheFrontInMemberOrder) {
    CQXDrawObj other(ui::Rect(0, 0, 1, 1));
    view.GetObjectList() = {&other, &bare, &overlay, &pane};
    group.BringMembersToFront();
    // The pane and the bare figure come to the front in member order, although the view had them
    // the other way round. The overlay is not moved and keeps its place after the other object.
    // Members absent from the view's list, such as the intraday figure, are not inserted.
    const std::vector<CQXBase*> expected = {&pane, &bare, &other, &overlay};
    EXPECT_EQ(view.GetObjectList(), expected);
    // A pane that is moved also gets its scale reset, once.
    EXPECT_EQ(pane.scale.resets, 1);
    EXPECT_EQ(overlay.scale.resets, 0);

    CDragObjManager single(ui::Rect(), &view, &region);  // one member: nothing moves
    single.AddMember(overlay.GetId(), false);
    view.GetObjectList() = {&other, &overlay};
    single.BringMembersToFront();
    EXPECT_EQ(view.GetObjectList().front(), &other);
}

TEST_F(GroupFixture, Flag8TogglesOnEveryFigure) {
    // Bit 0x8 is flipped in each figure on its own, not set to one common value: 0x9 becomes 0x1
    // while 0x0 becomes 0x8. The other bits stay, and a second toggle restores the word.
    pane.options = 0x0009;
    group.ToggleMemberFlag8();
    EXPECT_EQ(pane.options, 0x0001);
    EXPECT_EQ(minute.options, 0x0008);
    group.ToggleMemberFlag8();
    EXPECT_EQ(minute.options, 0x0000);
}
