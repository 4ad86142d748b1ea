/*
 * Drives the property sheet of a drawn line from inside and checks what OK and Cancel leave in the
 * line, in the ratio array and in the tool's stored settings. A test parks its step in g_step and
 * starts a timer, then makes a call that returns only when the sheet closes; FireStep runs the
 * step while that call is still waiting. The step works the controls and has to end with IDOK or
 * IDCANCEL, because nothing else closes the sheet. Stored settings are checked by letting a fresh
 * Segment read them back.
 */
#include "pages/object_properties.h"

#include <gtest/gtest.h>

#include <functional>

#include "chart/drawing_object.h"
#include "chart/user_line_base.h"
#include "chart/window_styles.h"
#include "common/ui/shared_resources.h"
#include "pages_fixture.h"
#include "ui/controls.h"
#include "ui/message_box.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace pagestest {
namespace {

// A straight drawing between its two points.
class Segment : public CDrawLine {
  public:
    Segment() : CDrawLine(ui::Rect(10, 10, 80, 60), nullptr) {}
    bool GetSegment(LineSegment* out, int) const override {
        *out = LineSegment{rect.TopLeft(), rect.BottomRight(), false};
        return true;
    }
    void DrawShape(ui::DC*) override {}
};

// The steps run once the sheet shows, then the sheet is closed by the step.
std::function<void(ui::HWND)> g_step;
// Looks for the visible top-level window titled "属性" (properties). While there is none it returns
// with the timer still running, so the next tick tries again.
void FireStep(ui::HWND, ui::UINT, std::uintptr_t id, std::uint32_t) {
    for (ui::HWND h : ui::GetTopLevelWindows()) {
        if (!ui::IsWindowVisible(h) || ui::GetWindowText(h) != "属性") continue;
        // The timer stops before the step runs: steps pump messages, and another tick during that
        // time would find the same sheet and start a second step.
        ui::KillTimer(0, id);
        auto step = std::move(g_step);
        step(h);
        return;
    }
}

// Gives null when the page at `index` is of another class. The tests count on the style page at 0
// and the ratio page at 1.
template <class T>
T* PageOf(ui::PropertySheet* sheet, int index) {
    return dynamic_cast<T*>(sheet->GetPage(index));
}

class ObjectPropertiesTest : public PagesTest {
  protected:
    // Every test starts from a settings file with nothing but an empty [golden] section, so
    // whatever is read from it later was stored during that test.
    void SetUp() override {
        PagesTest::SetUp();
        RegisterCommonUiResources(ui::GetResourceModule("Quotation"));
        // The tools' settings file the program ships.
        ASSERT_TRUE(base::AtomicReplaceFile(GetPrivateProfilePath(), "[golden]\r\n"));
    }
    // Runs the sheet; `step` sees the sheet and its pages while it shows.
    bool Run(const ObjectPropertyItems& items,
             const std::function<void(ui::PropertySheet*)>& step, int* redraws = nullptr) {
        // Arming comes first, since EditObjectProperties does not return until the sheet is
        // closed.
        Arm(step);
        return EditObjectProperties(Host(), items, [redraws](CQXDrawObj*) {
            if (redraws) ++*redraws;
        });
    }
    bool EditDrawLinePropertiesWith(CDrawLine& line,
                                    const std::function<void(ui::PropertySheet*)>& step) {
        Arm(step);
        return EditDrawLineProperties(Host(), &line, std::string(), false);
    }
    // The step is copied into g_step, but what it captures by reference stays with the test; that
    // holds because the test is still inside the blocking call when the step runs.
    static void Arm(const std::function<void(ui::PropertySheet*)>& step) {
        g_step = [step](ui::HWND h) {
            auto* sheet = dynamic_cast<ui::PropertySheet*>(ui::Window::FromHandle(h));
            ASSERT_NE(sheet, nullptr);
            step(sheet);
        };
        // The timer belongs to no window, so its ticks come through whichever message loop is
        // running, the sheet's own included. FireStep gets the timer's id as an argument and needs
        // it to stop the timer.
        ui::SetTimer(0, 0, 30, &FireStep);
    }
    // Writes through the page's window handle, so the page must already have its window; the tests
    // activate the ratio page before they use this.
    static void SetEdit(ui::Window* page, int id, const char* text) {
        ui::SetDlgItemText(page->m_hWnd, id, text);
    }
};

TEST_F(ObjectPropertiesTest, OkWritesTheStyleAndTheGivenRatiosFirst) {
    Segment line;
    LineStyleRecord style = StyleOfLine(line);
    // The slots after the third are zero, and zero means that no ratio is given there.
    double ratios[kLineStatCount] = {0.382, 0.5, 0.618};
    CQXDrawObj object(ui::Rect(0, 0, 10, 10));
    ObjectPropertyItems items;
    items.object = &object;
    items.style = &style;
    items.styleSection = "golden";
    items.values = ratios;
    items.valueCount = kLineStatCount;
    items.line = &line;
    int redraws = 0;
    std::vector<std::string> tabs;
    const bool ok = Run(items, [&](ui::PropertySheet* sheet) {
        ASSERT_EQ(sheet->GetPageCount(), 2);
        for (int i = 0; i < 2; ++i) tabs.push_back(sheet->GetPage(i)->TabText());
        auto* pen = PageOf<CLineStylePage>(sheet, 0);
        // Stands in for the colour dialog, which would otherwise wait for a user; returning true
        // reports a colour as chosen.
        pen->chooseColour = [](ui::COLORREF* c) {
            *c = 0x00A000;
            return true;
        };
        // Index 1 of the style list is expected back as PS_DASH, and index 2 of the width list as
        // width 3.
        ui::DlgItemRef<ui::ComboBox>(pen, kLineStyleComboId)->SetCurSel(1);
        ui::DlgItemRef<ui::ComboBox>(pen, kLineWidthComboId)->SetCurSel(2);
        ui::DlgItemRef<ui::Button>(pen, kLineRightOpenId)->SetCheck(1);
        pen->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(kLineColourButtonId, ui::BN_CLICKED),
                         0);
        ui::test::PumpUntilIdle(100);
        ui::test::SavePng(ui::test::RenderTopLevelWindow(sheet->m_hWnd),
                          PicturePath("object_properties_style"));
        sheet->SetActivePage(1);
        auto* stat = PageOf<CLineStatPage>(sheet, 1);
        // The first ratio emptied, a fourth one given: the given ones close up in order.
        SetEdit(stat, kLineStatFirstEditId, "0");
        // The first four slots now read 0, 0.5, 0.618, 1.5. OK drops the zero and moves the others
        // down, giving 0.5, 0.618, 1.5, 0.
        SetEdit(stat, kLineStatFirstEditId + 3, "1.5");
        ui::test::PumpUntilIdle(100);
        ui::test::SavePng(ui::test::RenderTopLevelWindow(sheet->m_hWnd),
                          PicturePath("object_properties_ratios"));
        sheet->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
    }, &redraws);
    ASSERT_TRUE(ok);
    EXPECT_EQ(tabs, (std::vector<std::string>{"线型", "比例"}));
    const LineStyleRecord want{ui::PS_DASH, 3, 0x00A000, false, true};
    EXPECT_EQ(style, want);
    EXPECT_EQ(StyleOfLine(line), want);
    EXPECT_EQ(std::vector<double>(ratios, ratios + 4), (std::vector<double>{0.5, 0.618, 1.5, 0}));
    // Style and ratios both changed, yet OK asks for a single redraw.
    EXPECT_EQ(redraws, 1);
    // The tool's next line starts with the stored style and ratios.
    Segment next;
    next.ReadLineSettings("golden");
    EXPECT_EQ(StyleOfLine(next), want);
    double stored[4] = {};
    next.ReadPercentValues("golden", stored, 4);
    EXPECT_EQ(std::vector<double>(stored, stored + 4), (std::vector<double>{0.5, 0.618, 1.5, 0}));
}

TEST_F(ObjectPropertiesTest, ATextThatIsNoNumberKeepsTheSheetAndCancelChangesNothing) {
    Segment line;
    const LineStyleRecord before = StyleOfLine(line);
    double ratios[kLineStatCount] = {0.25};
    ObjectPropertyItems items;
    items.values = ratios;
    items.valueCount = kLineStatCount;
    items.line = &line;
    items.styleSection = "golden";
    bool stillOpen = false;
    const bool ok = Run(items, [&](ui::PropertySheet* sheet) {
        // A valid change on the other page, made before the bad entry, shows that the refused OK
        // does not write half of the input.
        ui::DlgItemRef<ui::ComboBox>(PageOf<CLineStylePage>(sheet, 0), kLineWidthComboId)
            ->SetCurSel(4);
        sheet->SetActivePage(1);
        SetEdit(PageOf<CLineStatPage>(sheet, 1), kLineStatFirstEditId + 1, "黄金");
        // The page says what is wrong with the entry; the sheet stays.
        std::vector<std::string> boxes;
        // The hook answers the message box at once, so the IDOK below can return. It is removed
        // right after, as it refers to the local `boxes`.
        ui::test::SetMessageBoxHook([&](const ui::test::MessageBoxCall& call) {
            boxes.push_back(call.text);
            return ui::IDOK;
        });
        sheet->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
        ui::test::SetMessageBoxHook(nullptr);
        EXPECT_EQ(boxes.size(), 1u);
        ui::test::PumpUntilIdle(100);
        // Has to be read before IDCANCEL, which closes the sheet.
        stillOpen = ui::IsWindow(sheet->m_hWnd) && ui::IsWindowVisible(sheet->m_hWnd);
        sheet->SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(StyleOfLine(line), before);
    EXPECT_EQ(ratios[0], 0.25);
    // Nothing was stored for the tool either.
    Segment next;
    // ReadLineSettings leaves a field alone when the section holds no value for it, so the
    // surviving colour proves that nothing was written.
    next.colour = 0x123456;
    next.ReadLineSettings("golden");
    EXPECT_EQ(next.colour, 0x123456u);
}

TEST_F(ObjectPropertiesTest, WithoutRatiosOnlyTheStylePageShows) {
    Segment line;
    line.penStyle = 9;  // from an old file: shown as the first entry
    // Start values that the checks below reject, so a step that did not run cannot pass.
    int pages = 0, shownStyle = -1;
    const bool ok = EditDrawLinePropertiesWith(line, [&](ui::PropertySheet* sheet) {
        pages = sheet->GetPageCount();
        shownStyle =
            ui::DlgItemRef<ui::ComboBox>(PageOf<CLineStylePage>(sheet, 0), kLineStyleComboId)
                ->GetCurSel();
        sheet->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(shownStyle, 0);
    // OK writes back the entry that was shown: 9 appeared as index 0 and becomes PS_SOLID without
    // the user choosing anything.
    EXPECT_EQ(line.penStyle, ui::PS_SOLID);
}

// A chart cell whose figure has a line the user works on.
class LineRegion : public TestRegion {
  public:
    // Keeps the commands in order of arrival, so the test can see which number each menu id is
    // turned into.
    int OnLineCommand(int command) override {
        commands.push_back(command);
        return 1;
    }
    CDrawLine* GetCurrentDrawLine() const override { return current; }
    CDrawLine* current = nullptr;
    std::vector<int> commands;
};

TEST_F(ObjectPropertiesTest, ThePagesLineCommandsReachTheCellsRegionAndPropertiesOpenTheSheet) {
    CViewCutPage* page = TopPage();
    auto owned = std::make_unique<LineRegion>();
    // ShowChart takes ownership of the region; this pointer stays usable while the page keeps it.
    LineRegion* region = owned.get();
    StockSourceItem source;
    source.word = 105;
    ASSERT_TRUE(page->ShowChart(4, source, std::move(owned)));
    Segment line;
    // The tool's command number forms the name of its settings section, "DrawLine30095", read at
    // the end.
    line.toolCommand = 30095;
    // 30115 delete all, 30117 copy, 30114 list; properties without a current line do nothing.
    for (ui::UINT id : {30115u, 30117u, 30114u, 30116u}) page->SendMessage(ui::WM_COMMAND, id, 0);
    // 30115 arrives as 3, 30117 as 1 and 30114 as 4. 30116 adds nothing, because `current` is
    // still null.
    EXPECT_EQ(region->commands, (std::vector<int>{3, 1, 4}));

    region->current = &line;
    int pages = 0;
    // The page opens the sheet itself on 30116, so the step is armed directly instead of through
    // Run.
    Arm([&](ui::PropertySheet* sheet) {
        pages = sheet->GetPageCount();
        ui::DlgItemRef<ui::ComboBox>(PageOf<CLineStylePage>(sheet, 0), kLineStyleComboId)
            ->SetCurSel(2);
        sheet->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
    });
    page->SendMessage(ui::WM_COMMAND, 30116, 0);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(line.penStyle, ui::PS_DOT);
    // The tool's next line starts dotted.
    Segment next;
    next.ReadLineSettings("DrawLine30095");
    EXPECT_EQ(next.penStyle, ui::PS_DOT);
    // Still the three from before: the page handles the properties command itself and does not
    // pass it to the region.
    EXPECT_EQ(region->commands.size(), 3u);
}

}  // namespace
}  // namespace pagestest
