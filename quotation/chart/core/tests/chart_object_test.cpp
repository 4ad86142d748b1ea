/*
 * Exercises chart objects, the manager that groups several of them, and the page files that store
 * a view's objects. Views and regions are handed plain pointers, so the tests keep the objects on
 * the stack or in a separate list of owners while the view is in use. Ids come from a counter
 * shared by the whole process, which is why automatic ids are compared with one another and not
 * with fixed numbers. The drag tests queue their mouse and key messages before the button press,
 * because the press runs a message loop of its own.
 */
#include "chart/chart_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "base/archive.h"
#include "base/file.h"
#include "chart/chart_view.h"
#include "chart/drawing_object.h"
#include "chart/page_file.h"
#include "chart/region_base.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/styles.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

// A view that records what it is asked to repaint.
class RecordingView : public CQXView {
  public:
    // The rectangle is copied during the call, because the object clears it again once the view
    // has been told. A null object is recorded as (-1, -1, -1, -1), so such a request still counts
    // as one repaint.
    void InvalidateObject(CQXBase* object) override {
        repaints.push_back(object ? object->GetInvalidRect() : ui::Rect(-1, -1, -1, -1));
    }
    std::vector<ui::Rect> repaints;
};

TEST(ChartObjectIds, AutomaticIdsGrowAndSkipTheFixedBand) {
    CQXBase a;
    CQXBase b;
    // Holds because no other chart object is created between a and b; one constructed in between
    // would take this id.
    EXPECT_EQ(b.GetId(), a.GetId() + 1);
    EXPECT_FALSE(a.GetId() >= kFixedIdFirst && a.GetId() <= kFixedIdLast);
    // A small chosen id below the counter is refused and the automatic one stays.
    const uint32_t before = a.GetId();
    EXPECT_EQ(a.SetFixedId(1, 1), 0);
    EXPECT_EQ(a.GetId(), before);
    // Ids of the fixed band are always accepted, also twice.
    EXPECT_EQ(a.SetFixedId(0x10000, 1), 1);
    EXPECT_EQ(b.SetFixedId(0x10000, 1), 1);
    EXPECT_EQ(a.GetId(), 0x10000u);
    EXPECT_EQ(a.GetKind(), 1);
}

TEST(ChartObjectIds, LoadedIdsAreNeverGivenAgain) {
    CQXBase source;
    // The id lies 1000 above the counter, since SetFixedId refuses ids below it outside the fixed
    // band. The few objects made afterwards cannot pass that gap by counting alone, so next gets a
    // greater id only if the counter was moved up.
    source.SetFixedId(CQXBase::LastAutomaticId() + 1000, 2);
    std::string bytes;
    {
        base::Archive ar(&bytes);
        source.Serialize(ar);
        ar.Close();
    }
    CQXBase loaded;
    base::Archive in{std::string_view(bytes)};
    loaded.Serialize(in);
    EXPECT_EQ(loaded.GetId(), source.GetId());
    CQXBase next;
    EXPECT_GT(next.GetId(), loaded.GetId());
}

TEST(ChartObject, AStoredRectangleBeyondAnyScreenIsADamagedFile) {
    CQXBase source;
    std::string bytes;
    {
        base::Archive ar(&bytes);
        source.Serialize(ar);
        ar.Close();
    }
    // The rectangle follows the 4-byte id: left, top, right, bottom.
    auto withRect = [&](int32_t left, int32_t right) {
        // Each case patches its own copy of the good stream. With the id at offset 0, left is at
        // 4, top at 8 and right at 12, so top and bottom stay as they were saved.
        std::string b = bytes;
        std::memcpy(b.data() + 4, &left, 4);
        std::memcpy(b.data() + 12, &right, 4);
        return b;
    };
    // A right edge of 65536 still loads and 65537 does not. The extreme cases would overflow a
    // 32-bit width: 2000000000 - (-2000000000) is 4000000000, and 0 - INT32_MIN is 2147483648.
    struct Case {
        int32_t left, right;
        bool loads;
    } cases[] = {{0, 1920, true}, {-65536, 65536, true}, {-2000000000, 2000000000, false},
                 {0, 65537, false}, {INT32_MIN, 0, false}};
    for (const Case& c : cases) {
        const std::string b = withRect(c.left, c.right);
        CQXBase loaded;
        base::Archive in{std::string_view(b)};
        if (c.loads) {
            EXPECT_NO_THROW(loaded.Serialize(in)) << c.left << " " << c.right;
            EXPECT_EQ(loaded.GetRect().Width(), c.right - c.left);
        } else {
            EXPECT_THROW(loaded.Serialize(in), base::ArchiveException) << c.left << " " << c.right;
        }
    }
}

TEST(ChartObject, VisibilityStyleAndLookups) {
    CQXBase object;
    EXPECT_EQ(object.IsVisible(), 1);
    object.AddStyle(kStyleZoomHidden);
    EXPECT_EQ(object.IsVisible(), 0);
    // State 1 is not enough by itself: IsVisibleAndActive stays 0 until the hiding style is
    // removed as well.
    object.SetState(1);
    EXPECT_EQ(object.IsVisibleAndActive(), 0);
    object.RemoveStyle(kStyleZoomHidden);
    EXPECT_NE(object.IsVisibleAndActive(), 0);
    object.ShowTitle(false);
    EXPECT_TRUE(object.TestStyle(kStyleTitleHidden));
    EXPECT_DOUBLE_EQ(object.GetPercentTop(), 50.0);
    EXPECT_DOUBLE_EQ(object.GetPercentBottom(), -50.0);

    CQXBase child;
    // An empty slot comes first. FindChildById has to step over it, while GetChildAt counts it, so
    // the child is at index 1. Indexes outside the list, here 2 and -1, give null.
    object.Children() = {nullptr, &child};
    EXPECT_EQ(object.FindChildById(child.GetId()), &child);
    EXPECT_EQ(object.GetChildAt(1), &child);
    EXPECT_EQ(object.GetChildAt(2), nullptr);
    EXPECT_EQ(object.GetChildAt(-1), nullptr);
    EXPECT_TRUE(object.IsSubType(0));
    object.SetSubType(-3);
    EXPECT_TRUE(object.IsSubType(-3));
}

TEST(ChartObject, CreatedByClassName) {
    auto object = base::CreateObject("CQXDrawObj");
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsKindOf(CQXBase::StaticClass()));
    EXPECT_EQ(base::CreateObject("CCutBase"), nullptr);  // abstract
}

TEST(ChartObject, RepaintOfAGivenAreaRestoresTheInvalidRectangle) {
    RecordingView view;
    // The object's own rectangle differs from the area asked for, so a repaint of the wrong one
    // would show. The area serves as invalid rectangle while the view is called, and the empty one
    // is back afterwards.
    CQXDrawObj object(ui::Rect(1, 2, 3, 4));
    object.SetView(&view);
    object.InvalidateRect(10, 20, 30, 40);
    ASSERT_EQ(view.repaints.size(), 1u);
    EXPECT_EQ(view.repaints[0], ui::Rect(10, 20, 30, 40));
    EXPECT_EQ(object.GetInvalidRect(), ui::Rect());
}

TEST(DragObjManager, MembersFollowTheManagersRectangle) {
    class Region : public CCutBase {};
    Region region;
    CQXDrawObj a(ui::Rect(0, 0, 10, 10));
    CQXDrawObj b(ui::Rect(20, 20, 30, 40));
    // The manager is given ids, not pointers, and looks them up among this region's children, so a
    // and b are listed here before they become members.
    region.Children() = {&a, &b};
    CDragObjManager manager(ui::Rect(), nullptr, &region);
    EXPECT_TRUE(manager.TestStyle(kStyleSelected));
    manager.AddMember(a.GetId(), false);
    manager.AddMember(b.GetId(), true);
    manager.AddMember(999999, false);  // missing objects are skipped
    // The union of the members found: (0, 0, 10, 10) and (20, 20, 30, 40) give (0, 0, 30, 40). The
    // id 999999 adds nothing to the rectangle but does stay in the member list.
    EXPECT_EQ(manager.GetRect(), ui::Rect(0, 0, 30, 40));
    int pos = -1;
    EXPECT_EQ(manager.FindMemberIndex(b.GetId(), &pos), 1);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(manager.GetLastMember(), nullptr);  // the missing id
    // GetLastMember resolves the last id of the list, so b comes back as the last member once the
    // unknown id is gone.
    manager.RemoveMember(999999, false);
    EXPECT_EQ(manager.GetLastMember(), &b);
    EXPECT_EQ(base::CreateObject("CDragObjManager"), nullptr);
}

// ---- page files ----

std::string TempPath(const char* name) {
    // The process id keeps test programs that run side by side from writing the same file; the
    // name separates the files within one process.
    return (std::filesystem::temp_directory_path() /
            (std::string("chart_page_") + std::to_string(getpid()) + name))
        .string();
}

// Gives the view a layout and n objects whose values all depend on the index, so that swapped or
// lost fields show up in a comparison. The view gets plain pointers; keep owns the objects and has
// to live as long as the view uses them.
void FillPage(CQXView& view, std::vector<std::unique_ptr<CQXBase>>& keep, int n) {
    StockSourceItem source;
    source.word = 36;
    source.kind = 0x00030006;
    source.code = CodeInfo(0x6101, "AUTD");
    view.SetPageParam(source);
    view.SetLayoutKind(5);
    view.SetSavedLayout(2);
    for (int i = 0; i < n; ++i) {
        // Odd indexes make a CQXDrawObj and even ones a CQXBase, so a page holds both classes.
        // Index 3 gives the rectangle (3, 3, 8, 12), index 2 gives (-2, 0, 7, 2) with a negative
        // left edge.
        auto object = (i % 2) ? std::unique_ptr<CQXBase>(new CQXDrawObj(ui::Rect(i, i, i + 5, i + 9)))
                              : std::make_unique<CQXBase>(ui::Rect(-i, 0, 7, i));
        object->SetTag(uint32_t(i), 0xFFFFFFFFu - uint32_t(i));
        object->AddStyle(uint32_t(i) << 4);
        object->InvalidateRect(0, 0, 0, 0);
        // Pages of four or more objects thus contain one that went through ShowObject(false),
        // which gives the visible byte another path to be tested.
        if (i == 3) object->ShowObject(false, nullptr);
        view.AddObject(object.get());
        keep.push_back(std::move(object));
    }
}

TEST(PageFile, WrittenPageReadsBackIdentical) {
    CQXView first;
    std::vector<std::unique_ptr<CQXBase>> keep;
    FillPage(first, keep, 6);
    const std::string path = TempPath("a");
    std::string error;
    ASSERT_TRUE(SavePageFile(path, first, &error)) << error;

    CQXView second;
    ASSERT_TRUE(LoadPageFile(path, second, &error)) << error;
    EXPECT_EQ(second.GetLayoutKind(nullptr), 5);
    EXPECT_EQ(second.GetSavedLayout(), 2);
    EXPECT_TRUE(SameSource(*second.GetPageParam(), *first.GetPageParam()));
    ASSERT_EQ(second.GetObjectList().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        CQXBase* a = first.GetObjectList()[i];
        CQXBase* b = second.GetObjectList()[i];
        EXPECT_STREQ(a->GetRuntimeClass()->className, b->GetRuntimeClass()->className);
        // Loaded objects take over their saved ids although the originals are still alive, so two
        // live objects share each id here.
        EXPECT_EQ(a->GetId(), b->GetId());
        EXPECT_EQ(a->GetRect(), b->GetRect());
        EXPECT_EQ(a->GetInvalidRect(), b->GetInvalidRect());
        EXPECT_EQ(a->GetTagLow(), b->GetTagLow());
        EXPECT_EQ(a->GetTagHigh(), b->GetTagHigh());
        EXPECT_EQ(a->GetStyle(), b->GetStyle());
        EXPECT_EQ(a->GetVisibleByte(), b->GetVisibleByte());
    }
    // Saving the loaded page gives the same bytes.
    std::string bytesA, bytesB;
    // The byte comparison also covers stored fields that the getters above do not read.
    ASSERT_TRUE(base::ReadWholeFile(path, &bytesA));
    const std::string pathB = TempPath("b");
    ASSERT_TRUE(SavePageFile(pathB, second, &error));
    ASSERT_TRUE(base::ReadWholeFile(pathB, &bytesB));
    EXPECT_EQ(bytesA, bytesB);
    base::File::Remove(path);
    base::File::Remove(pathB);
}

TEST(PageFile, DamagedPageIsRefusedAndTheShowingPageStays) {
    CQXView source;
    std::vector<std::unique_ptr<CQXBase>> keep;
    FillPage(source, keep, 4);
    const std::string good = EncodePage({5, 2, *source.GetPageParam(), {}}, source.GetObjectList());

    std::vector<std::string> damaged;
    // The cuts give an empty file, an end inside the layout, an end right after the count (88 + 2
    // = 90) with no object following, a half page, and a page short of its last byte.
    for (size_t cut : {size_t(0), size_t(5), size_t(90), good.size() / 2, good.size() - 1})
        damaged.push_back(good.substr(0, cut));
    std::string badClass = good;
    badClass[91] = 'Z';  // after the layout (88 bytes) and count (2): "CQXBase" -> "ZQXBase"
    damaged.push_back(badClass);
    std::string hugeCount = good;
    // Six bytes take the place of the two-byte count. The load has to fail on a count that the
    // rest of the file cannot fill.
    hugeCount.replace(88, 2, std::string("\xFF\xFF\xFF\xFF\xFF\x7F", 6));
    damaged.push_back(hugeCount);
    // One byte too many is refused as well, so a page must end exactly where its last object ends.
    damaged.push_back(good + "x");

    CQXView showing;
    std::vector<std::unique_ptr<CQXBase>> keepShowing;
    // Two objects here against four in the damaged pages: a load that had replaced the list, even
    // partly, would change the size checked below.
    FillPage(showing, keepShowing, 2);
    const std::string path = TempPath("bad");
    for (const std::string& bytes : damaged) {
        ASSERT_TRUE(base::AtomicReplaceFile(path, bytes));
        std::string error;
        EXPECT_FALSE(LoadPageFile(path, showing, &error)) << bytes.size();
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(showing.GetObjectList().size(), 2u);
        EXPECT_EQ(showing.GetLayoutKind(nullptr), 5);
        EXPECT_TRUE(showing.CreatedObjects().empty());
    }
    base::File::Remove(path);
}

}  // namespace

namespace {

// A view over a real window, so that the drag loop can capture the mouse.
class WindowView : public CQXView {
  public:
    explicit WindowView(ui::HWND hwnd) : hwnd_(hwnd) {}
    ui::HWND GetSafeHwnd() const override { return hwnd_; }

  private:
    ui::HWND hwnd_;
};

// Collects the children reported as moved, so that the drag test can compare their number with the
// answer of the button press.
class MovedRegion : public CCutBase {
  public:
    void OnChildMoved(CQXBase* child) override { moved.push_back(child); }
    std::vector<CQXBase*> moved;
};

struct DragCase {
    int8_t kind;
    std::vector<std::pair<int, int>> moves;  // mouse positions before the end
    unsigned end;                            // WM_KEYDOWN (Escape) or WM_LBUTTONUP
    // Returned by OnLButtonDown: 1 when the object was moved, 0 when not. It is also the number of
    // OnChildMoved calls expected.
    int answer;
    ui::Rect result;
};

TEST(ChartObjectDrag, DragLoopMovesByTheMouseAndEscapeCommits) {
    ui::test::InitHeadless();
    ui::Window window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "page", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 300, 200,
                                0, 0));
    const ui::HWND hwnd = window.GetSafeHwnd();
    // The button goes down at (20, 20) and the last mouse position decides. In the first case (30,
    // 60) is 10 right and 40 down; kind 1 drops the 10, so top and bottom go from 10 and 30 to 50
    // and 70. Kind 0 keeps only the horizontal 5 of (25, 40), and kind 2 keeps both 5 and 20.
    const DragCase cases[] = {
        {1, {{25, 40}, {30, 60}}, ui::WM_KEYDOWN, 1, ui::Rect(10, 50, 50, 70)},  // vertical only
        {0, {{25, 40}}, ui::WM_LBUTTONUP, 1, ui::Rect(15, 10, 55, 30)},          // horizontal only
        {2, {{25, 40}}, ui::WM_LBUTTONUP, 1, ui::Rect(15, 30, 55, 50)},
        {2, {}, ui::WM_KEYDOWN, 0, ui::Rect(10, 10, 50, 30)},  // Escape before any move
    };
    for (const DragCase& c : cases) {
        WindowView view(hwnd);
        MovedRegion region;
        CQXDrawObj object(ui::Rect(10, 10, 50, 30));  // the base alone does not move its rectangle
        object.SetView(&view);
        object.SetKind(c.kind);
        object.SetParentCut(&region);
        for (auto [x, y] : c.moves)
            ui::PostMessage(hwnd, ui::WM_MOUSEMOVE, ui::MK_LBUTTON, ui::MAKELPARAM(uint16_t(x), uint16_t(y)));
        // The end message must be in the queue before OnLButtonDown is called, since the drag loop
        // inside it takes its messages from there and runs until it meets this one. After a move
        // Escape keeps the new place; it does not put the object back.
        ui::PostMessage(hwnd, c.end, c.end == ui::WM_KEYDOWN ? ui::VK_ESCAPE : 0, 0);
        EXPECT_EQ(object.OnLButtonDown(ui::MK_LBUTTON, 20, 20, &view), c.answer);
        EXPECT_EQ(object.GetRect(), c.result);
        EXPECT_EQ(region.moved.size(), size_t(c.answer));
        // The mouse capture has to be released whichever way the drag ended.
        EXPECT_EQ(ui::GetCapture(), 0u);
    }
    // Hidden objects are not dragged.
    WindowView view(hwnd);
    // No messages are queued for this press, so it must return 0 without entering the drag loop.
    CQXBase hidden(ui::Rect(10, 10, 50, 30));
    hidden.AddStyle(kStyleZoomHidden);
    EXPECT_EQ(hidden.OnLButtonDown(0, 20, 20, &view), 0);
    window.DestroyWindow();
}

}  // namespace
