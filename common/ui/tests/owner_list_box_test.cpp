// The settings list and the drag list: the picture of every item kind, the swatch actions with
// the colour palette's results, keys and private messages, the pop-up list and dragging.
#include "common/ui/owner_list_box.h"

#include <map>

#include "common/ui/control_pictures.h"
#include "common/ui/settings_list_services.h"
#include "ui/common_dialogs.h"
#include "ui/keys.h"
#include "ui/resources.h"
#include "ui/system.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

using namespace ui;

// Display settings and page frames of a test.
class FakeServices : public SettingsListServices {
  public:
    // Settings by id. A test fills these maps and later reads them to see what the list changed.
    std::map<int, ColourSettingView> colours;
    std::map<int, FontSettingView> fonts;
    std::map<int, OptionSettingView> options;
    std::uint64_t optionWord = 0;
    HWND frame = 0;
    HWND cutPage = 0;
    // Counts how often the settings were sent to all frames; the tests use it to tell actions that
    // apply a change everywhere from those that do not.
    int pushes = 0;
    std::vector<std::pair<UINT, int>> pageCommands;
    int lineStyleEdits = 0;

    std::optional<ColourSettingView> FindColour(int id) const override {
        auto it = colours.find(id);
        return it == colours.end() ? std::nullopt : std::optional(it->second);
    }
    // Changes the colour alone, so an entry keeps its line style and width.
    void SetColour(int id, COLORREF c) override { colours[id].colour = c; }
    std::optional<FontSettingView> FindFont(int id) const override {
        auto it = fonts.find(id);
        return it == fonts.end() ? std::nullopt : std::optional(it->second);
    }
    bool ReplaceFont(int id, const LOGFONT& lf) override {
        fonts[id].font = lf;
        return true;
    }
    std::optional<OptionSettingView> FindOption(int index) const override {
        auto it = options.find(index);
        return it == options.end() ? std::nullopt : std::optional(it->second);
    }
    std::uint64_t GetOptionWord() const override { return optionWord; }
    void SetOptionWord(std::uint64_t w) override { optionWord = w; }
    COLORREF GetDisplayBackground() const override { return RGB(255, 255, 255); }
    COLORREF GetListBackground() const override { return RGB(250, 250, 240); }
    COLORREF GetCommandTextColour() const override { return RGB(0, 0, 160); }
    const ImageList* GetSettingIcons() const override { return nullptr; }
    void EditSystemParameter(int) override {}
    bool EditLineStyle(int) override {
        ++lineStyleEdits;
        return true;
    }
    HWND GetActiveFrame() const override { return frame; }
    void ApplySettingsToAllFrames() override { ++pushes; }
    void RunPageCommand(UINT command, int param) override {
        pageCommands.push_back({command, param});
    }
    // The window that is handed the keys a command item does not use itself; it is 0 unless a test
    // sets one.
    HWND ActivateCutPage() override { return cutPage; }
};

// Runs the settings list against FakeServices, with a hidden window as the active frame. The ids
// entered in SetUp are the ones MakeList gives its items, which is how an item finds its setting.
class OwnerListBoxTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        RegisterSharedControlPictures();
        // The services are reached through a global pointer to a member of this fixture, so
        // TearDown has to clear it before the fixture is gone.
        SetSettingsListServices(&services);
        services.frame = frameWnd.CreateEx(0, nullptr, "frame", WS_POPUP, 0, 0, 10, 10, 0, 0)
                             ? frameWnd.m_hWnd
                             : 0;
        services.colours[101] = {RGB(0, 0, 255), PS_SOLID, 2};  // the line shows on the swatch
        // The style -1 stands for no line style: the palette opened for this colour then has no
        // line-style button.
        services.colours[102] = {RGB(0, 128, 0), -1, 0};
        services.fonts[201] = {"表格字体", LOGFONT()};
        // 0x4 is the bit in the option word that this check option switches.
        services.options[3] = {1, 0x4, ""};
        services.options[4] = {0, 0, "每五秒"};
    }
    void TearDown() override {
        SetSettingsListServices(nullptr);
        UiTest::TearDown();
    }
    // Adds eight items in a fixed order that the tests address by index: 0 and 1 are colours, 2 a
    // font, 3 a check option, 4 a text option, 5 a command with parameter 7, 6 a command without
    // one, and 7 a page command.
    void MakeList(CQXListBox& list) {
        ASSERT_TRUE(
            list.Create(WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED,
                        Rect(10, 10, 330, 250), &host, 3001));
        auto add = [&](std::int8_t type, std::int8_t sub, int id, int value, const char* text) {
            ListData d;
            d.m_cType = type;
            d.m_cSubType = sub;
            d.m_nID = id;
            d.m_nValue = value;
            d.m_strText = text;
            list.AddItem(list.GetCount(), d);
        };
        // The record's own colour is red while setting 101 is blue, so a picture shows which of
        // the two was used for the swatch's fill and which for its line.
        add(LIST_COLOUR, 0, 101, int(RGB(255, 0, 0)), "上涨颜色");
        add(LIST_COLOUR, 0, 102, int(RGB(0, 128, 0)), "下跌颜色");
        add(LIST_FONT, 0, 201, 0, "表格字体");
        add(LIST_OPTION, LIST_OPTION_CHECK, 3, 0, "显示网格线");
        add(LIST_OPTION, 0, 4, 0, "刷新间隔");
        add(LIST_COMMAND, 0, 7, 0, "打开报价表");
        add(LIST_COMMAND, 0, 0, 0, "说明文字");
        add(LIST_PAGE_COMMAND, 0, 0, 0, "进入技术分析");
        Pump();
    }
    // The middle of the swatch, or of the text, of an item.
    Point At(CQXListBox& list, int index, bool swatch) {
        Rect r;
        list.GetItemRect(index, &r);
        const int w = list.SwatchWidth(*list.GetRecord(index));
        // For a swatch 40 wide this gives 20 pixels from the left edge, or 70 for the text. The
        // minimum of 3 keeps the point inside the item even if the swatch has no width.
        return Point(swatch ? r.left + std::max(3, w / 2) : r.left + w + 30, r.CenterPoint().y);
    }
    FakeServices services;
    Host frameWnd;
};

TEST_F(OwnerListBoxTest, EveryItemKindDrawsItsSwatchAndText) {
    CQXListBox list;
    MakeList(list);
    services.optionWord = 0x4;  // the check option is on
    // The record was changed directly, behind the list's back, so the list is invalidated below
    // before its picture is taken.
    list.GetRecord(3)->m_nValue = 0x4;
    list.SetCurSel(0);
    list.Invalidate();
    Pump();
    auto img = test::RenderWindow(list.m_hWnd);
    test::SavePng(img, PicturePath("settings_list"));
    auto item = [&](int i) {
        Rect r;
        list.GetItemRect(i, &r);
        return r;
    };
    const Rect red = item(0);
    // Looks only at the left end of the swatch, clear of the part further right where the blue
    // line is searched for.
    EXPECT_GT(CountColour(img, Rect(red.left + 2, red.top + 2, red.left + 12, red.bottom - 2),
                          RGB(255, 0, 0)),
              20);
    // Its line style shows as a line through the swatch's middle.
    EXPECT_GT(
        CountColour(img, Rect(red.left + 14, red.top, red.left + 46, red.bottom), RGB(0, 0, 255)),
        20);
    EXPECT_GT(CountColour(img, item(1), RGB(0, 128, 0)), 100);
    // The first five items write their text in black. The search starts behind the swatch, so a
    // picture or caption in the swatch cannot pass for the text.
    for (int i = 0; i < 5; ++i) {
        const Rect r = item(i);
        ExpectTextIn(img,
                     Rect(r.left + list.SwatchWidth(*list.GetRecord(i)), r.top, r.right, r.bottom),
                     RGB(0, 0, 0));
    }
    // The caption of the font and option swatches, the tick of the check option.
    ExpectTextIn(img,
                 Rect(item(2).left, item(2).top,
                      item(2).left + list.SwatchWidth(*list.GetRecord(2)), item(2).bottom),
                 GetSysColor(COLOR_BTNTEXT));
    // The tick is looked for in the first 18 pixels only, since the item's own text is black too.
    EXPECT_GT(CountColour(img, Rect(item(3).left, item(3).top, item(3).left + 18, item(3).bottom),
                          RGB(0, 0, 0)),
              6);
    // Commands with a parameter and page commands in the command colour, plain texts black.
    ExpectTextIn(img, item(5), RGB(0, 0, 160));
    ExpectTextIn(img, item(6), RGB(0, 0, 0));
    ExpectTextIn(img, item(7), RGB(0, 0, 160));
    // The selection frame.
    EXPECT_GT(CountColour(img, red, RGB(0, 125, 250)), 2 * (red.Width() - 100));
}

// Goes through every way the palette can answer: a picked cell, the line-style button, a cancel
// and the full colour dialog. After each, the setting and the number of pushes show what was
// applied; the record must follow the setting.
TEST_F(OwnerListBoxTest, ColourSwatchOpensThePaletteWhosePickChangesTheSetting) {
    CQXListBox list;
    MakeList(list);
    // Selects another item first, so that the click on item 0 changes the selection.
    list.SetCurSel(1);
    Pump();
    // Moving the selection may have been reported already; only the click is to be counted.
    host.log.clear();
    // A click on the text only tells the parent.
    test::Click(list.m_hWnd, At(list, 0, false));
    Pump();
    EXPECT_EQ(list.GetPalette(), nullptr);
    ASSERT_EQ(host.Count(WM_LISTITEM_SELECTED), 1);
    EXPECT_EQ(reinterpret_cast<ListData*>(host.Of(WM_LISTITEM_SELECTED)[0].wParam),
              list.GetRecord(0));

    // Item 0 is selected by now, so the selection is moved away again before its swatch is
    // clicked.
    list.SetCurSel(1);
    test::Click(list.m_hWnd, At(list, 0, true));
    Pump();
    CFOPopupColorPaletteWnd* palette = list.GetPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->GetControl()->IsLineStyleEnabled());  // the colour has a line style
    // The palette opens with the setting's blue, not with the red that the record was created
    // with.
    EXPECT_EQ(palette->GetControl()->GetCurrentColor(), RGB(0, 0, 255));
    const Point cell = palette->GetControl()->GetCellRect(20).CenterPoint();  // 0, 255, 0
    test::MouseDown(palette->m_hWnd, cell);
    test::MouseUp(palette->m_hWnd, cell);
    Pump();
    EXPECT_EQ(services.colours[101].colour, RGB(0, 255, 0));
    // The record has to take the new colour too, since the swatch is drawn from it.
    EXPECT_EQ(COLORREF(list.GetRecord(0)->m_nValue), RGB(0, 255, 0));
    EXPECT_EQ(services.pushes, 1);

    // The line-style button goes to the line-style dialog.
    list.SendMessage(WM_PALETTE_LINESTYLE, RGB(0, 255, 0), 0);
    EXPECT_EQ(services.lineStyleEdits, 1);
    // Two pushes so far, the picked colour and the line style. The cancel below must not add one:
    // the full dialog then makes it exactly 3.
    EXPECT_EQ(services.pushes, 2);
    // A cancel changes nothing.
    list.SendMessage(WM_PALETTE_CANCEL, RGB(9, 9, 9), 0);
    EXPECT_EQ(services.colours[101].colour, RGB(0, 255, 0));
    // "更多颜色..." opens the full colour dialog from the setting's colour.
    COLORREF startedWith = 0;
    test::SetCommonDialogHook([&](test::CommonDialogCall& c) {
        startedWith = c.color;
        c.color = RGB(10, 20, 30);
        return true;
    });
    list.SendMessage(WM_PALETTE_MORECOLORS, RGB(0, 255, 0), 0);
    // The hook refers to local variables, so it is removed as soon as the dialog has answered.
    test::SetCommonDialogHook(nullptr);
    EXPECT_EQ(startedWith, RGB(0, 255, 0));
    EXPECT_EQ(services.colours[101].colour, RGB(10, 20, 30));
    EXPECT_EQ(COLORREF(list.GetRecord(0)->m_nValue), RGB(10, 20, 30));
    EXPECT_EQ(services.pushes, 3);

    // A colour without a line style gets no line-style button.
    list.SetCurSel(0);
    test::Click(list.m_hWnd, At(list, 1, true));
    Pump();
    ASSERT_NE(list.GetPalette(), nullptr);
    EXPECT_FALSE(list.GetPalette()->GetControl()->IsLineStyleEnabled());
}

TEST_F(OwnerListBoxTest, CheckOptionTogglesTheOptionWordWithoutPushing) {
    CQXListBox list;
    MakeList(list);
    // Bits 0x11 belong to other options and must survive: 0x11 with 0x4 switched on is 0x15, and
    // switching it off gives 0x11 again.
    services.optionWord = 0x11;
    test::Click(list.m_hWnd, At(list, 3, true));
    Pump();
    EXPECT_EQ(services.optionWord, 0x15u);
    // The record holds only its own bit, 4, not the whole word.
    EXPECT_EQ(list.GetRecord(3)->m_nValue, 4);
    // Takes the selection away, so that the second click selects the item anew as the first one
    // did.
    list.SetCurSel(0);
    test::Click(list.m_hWnd, At(list, 3, true));
    Pump();
    EXPECT_EQ(services.optionWord, 0x11u);
    EXPECT_EQ(list.GetRecord(3)->m_nValue, 0);
    // Unlike colours and fonts, a check option writes the word but sends nothing to the frames.
    EXPECT_EQ(services.pushes, 0);
}

// The swatch action depends on where the pointer is when the selection changes, not on a click:
// moving onto an item with the arrow key is enough if the pointer rests on its swatch.
TEST_F(OwnerListBoxTest, AKeySelectionUnderTheRestingMouseRunsTheSwatchAction) {
    CQXListBox list;
    MakeList(list);
    list.SetCurSel(2);
    // KeyPress goes to the window with the focus, so without this the Down key would not reach the
    // list.
    list.SetFocus();
    // The pointer rests over the check option's swatch while the selection moves onto it.
    test::MouseMove(list.m_hWnd, At(list, 3, true));
    Pump();
    test::KeyPress(VK_DOWN);
    Pump();
    EXPECT_EQ(list.GetCurSel(), 3);
    EXPECT_EQ(services.optionWord, 0x4u);
}

TEST_F(OwnerListBoxTest, FontSwatchReplacesTheFontAndNamesItInTheText) {
    CQXListBox list;
    MakeList(list);
    int asked = 0;
    // Plays the user of the font dialog: it fills in the chosen font, and returning true stands
    // for OK.
    test::SetCommonDialogHook([&](test::CommonDialogCall& c) {
        ++asked;
        EXPECT_EQ(c.kind, test::CommonDialogCall::Kind::Font);
        c.font = LOGFONT();
        c.font.lfHeight = -14;
        std::snprintf(c.font.lfFaceName, sizeof c.font.lfFaceName, "%s", "宋体");
        c.pointSize = 105;
        return true;
    });
    test::Click(list.m_hWnd, At(list, 2, true));
    Pump();
    test::SetCommonDialogHook(nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(services.fonts[201].font.lfHeight, -14);
    // The text is rebuilt from the setting's name, the face name and the height as stored, here
    // -14 with its sign, and not from the point size.
    EXPECT_EQ(list.GetRecord(2)->m_strText, " 表格字体 ( 宋体,-14. ) ");
    EXPECT_EQ(services.pushes, 1);
}

TEST_F(OwnerListBoxTest, CommandItemsAnswerEnterAndPassOtherKeysToThePage) {
    CQXListBox list;
    MakeList(list);
    // The same string gives the same message number everywhere, so the test can recognise what the
    // list sends without sharing a constant with it.
    const UINT commData = RegisterWindowMessage("TAV Comm Data");
    Host page;
    ASSERT_TRUE(page.CreateEx(0, nullptr, "page", WS_POPUP, 0, 0, 10, 10, 0, 0));
    // The page stands ready for the keys that the command items do not use.
    services.cutPage = page.m_hWnd;

    list.SetCurSel(5);
    list.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_EQ(host.Count(commData), 1);
    // The receiver gets the list object's address in wParam and the item's id, 7, in lParam.
    EXPECT_EQ(host.Of(commData)[0].wParam, PackPtr<WPARAM>(&list));
    EXPECT_EQ(host.Of(commData)[0].lParam, 7);

    // A double-click acts as Enter; a command without parameter sends nothing.
    list.SetCurSel(6);
    // Cleared after the selection has moved, so that only what the double-click sends is looked
    // at.
    host.log.clear();
    test::DoubleClick(list.m_hWnd, At(list, 6, false));
    Pump();
    EXPECT_EQ(host.Count(commData), 0);

    list.SetCurSel(7);
    list.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    // A page command goes straight to the services and not to the parent; the item's id 0 is
    // passed as the parameter.
    EXPECT_EQ(services.pageCommands, (std::vector<std::pair<UINT, int>>{{30030, 0}}));

    list.SendMessage(WM_KEYDOWN, 'A', 0);
    ASSERT_EQ(page.Count(WM_KEYDOWN), 1);
    EXPECT_EQ(page.Of(WM_KEYDOWN)[0].wParam, WPARAM('A'));
    EXPECT_EQ(std::uint32_t(page.Of(WM_KEYDOWN)[0].lParam), 0xFFFF0000u);
}

// Three messages set the colour of the selected item, here item 1 with setting 102, and each one
// pushes the settings. Only the first and last colours are checked, as the second is overwritten
// at once.
TEST_F(OwnerListBoxTest, PrivateMessagesSetTheSelectedColourAndFreeTheRecords) {
    CQXListBox list;
    MakeList(list);
    list.SetCurSel(1);
    EXPECT_EQ(list.SendMessage(WM_LISTITEM_SETCOLOR, RGB(1, 2, 3), 0), 1);
    EXPECT_EQ(services.colours[102].colour, RGB(1, 2, 3));
    list.SendMessage(WM_LISTITEM_SETCOLOR2, RGB(4, 5, 6), 0);
    list.SendMessage(WM_LISTITEM_SELECTED, RGB(7, 8, 9), 0);
    EXPECT_EQ(services.colours[102].colour, RGB(7, 8, 9));
    EXPECT_EQ(services.pushes, 3);
    // The items go before their records, so at no time does an item point to a freed record.
    list.SendMessage(LB_RESETCONTENT);
    EXPECT_EQ(list.SendMessage(WM_LISTITEM_FREEDATA), 0);
    EXPECT_EQ(list.GetRecordCount(), 0);
}

TEST_F(OwnerListBoxTest, PopupListSendsTheChosenTextAndDeletesItselfWhenItLosesTheFocus) {
    const UINT dragData = RegisterWindowMessage("Compile Drag Data");
    std::string received;
    // Listens in on the frame. Returning nullopt leaves the message to its normal handling, and
    // the text is copied at once because lParam is only a pointer.
    frameWnd.answer = [&](UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (m == dragData && w == 0x1006) received = UnpackPtr<const char>(l);
        return std::nullopt;
    };
    // The pop-up list is made with new and never deleted here, because it deletes itself when it
    // loses the focus.
    CQXListBox* popup = new CQXListBox;
    CQXListBox* keep = popup;
    // Takes the address of keep, the owner's pointer, so that the list can set it to null when it
    // goes.
    ASSERT_TRUE(popup->CreatePopupList(&keep, 0x10200083, Rect(50, 50, 110, 150), &host));
    EXPECT_TRUE(popup->GetStyle() & WS_POPUP);
    Rect placed;
    popup->GetWindowRect(&placed);
    EXPECT_EQ(placed, Rect(50, 50, 110, 150));  // on the screen, wherever its owner is
    popup->AddString("日线");
    popup->AddString("周线");
    popup->SetCurSel(popup->FindStringExact(-1, "周线"));
    popup->SetFocus();
    Pump();
    popup->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(received, "周线");
    popup->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);  // swallowed
    // Neither Enter nor Escape may close the list; so far it has to be alive.
    ASSERT_EQ(keep, popup);
    // Taking the focus away ends the list. From here on popup points to a deleted object and only
    // keep may be looked at.
    host.SetFocus();
    Pump();
    EXPECT_EQ(keep, nullptr);
    frameWnd.answer = nullptr;  // it holds the test's locals, which end here
}

// Plays both parts the drag list needs from its parent: the window it sits in and the interface it
// calls when a field is moved.
class DragHost : public Host, public DragListParent {
  public:
    int stores = 0;
    int moves = 0;
    void StoreEditedItem(int) override { ++stores; }
    void MoveField(CQXDragListBox*, const std::string&) override { ++moves; }
};

// Calls Dropped directly to check the reordering rule, and then repeats a move with real mouse
// events to check the way that leads there.
TEST(OwnerDragListTest, DroppingMovesAnItemAndDroppingOnItselfOrBelowChangesNothing) {
    // This test has no fixture, so it has to set up the headless system itself before creating a
    // window.
    test::InitHeadless();
    DragHost host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "drag", WS_POPUP | WS_VISIBLE, 20, 20, 300, 300, 0, 0));
    CQXDragListBox list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_NOTIFY | LBS_OWNERDRAWFIXED, Rect(10, 10, 200, 250),
                            &host, 3002));
    DragListRecord recs[4] = {{1, "开盘价"}, {2, "最高价"}, {3, "最低价"}, {4, "收盘价"}};
    // The item's data is a pointer to the record, not a text. The records therefore have to stay
    // in place as long as the list uses them, which the array on the stack does until the list is
    // destroyed below.
    for (auto& r : recs)
        list.SetItemDataPtr(list.InsertString(list.GetCount(), reinterpret_cast<const char*>(&r)),
                            &r);
    // Reads the order back through the items' data, which shows that each pointer moved along with
    // its item.
    auto order = [&] {
        std::vector<int> v;
        for (int i = 0; i < list.GetCount(); ++i)
            v.push_back(reinterpret_cast<DragListRecord*>(list.GetItemData(i))->value);
        return v;
    };
    // Asks the list anew on each call, so the point belongs to whatever item stands at that index
    // now.
    auto itemPoint = [&](int i) {
        Rect r;
        list.GetItemRect(i, &r);
        return r.CenterPoint();
    };
    list.Dropped(1, itemPoint(1));
    // Dropping on an item means inserting before it. Item 1 already stands before item 2, so
    // nothing changes.
    list.Dropped(1, itemPoint(2));
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4}));
    list.Dropped(0, itemPoint(3));  // before the last one
    // Item 1 is put before item 4. Taking it out of the top first moves the others up, so it ends
    // at index 2 and not 3, and the selection goes with it.
    EXPECT_EQ(order(), (std::vector<int>{2, 3, 1, 4}));
    EXPECT_EQ(list.GetCurSel(), 2);
    list.Dropped(3, itemPoint(0));
    // Upwards nothing shifts before the target: the last item, 1 being its value, should not be
    // confused with its index; the item with value 4 at index 3 lands at index 0.
    EXPECT_EQ(order(), (std::vector<int>{4, 2, 3, 1}));

    // By the mouse.
    test::MouseDown(list.m_hWnd, itemPoint(3));
    test::PumpUntilIdle(200);
    // A move on the way, while the button is down, makes this a drag rather than a click.
    test::MouseMove(list.m_hWnd, Point(itemPoint(1).x, itemPoint(1).y + 5));
    test::PumpUntilIdle(200);
    test::MouseUp(list.m_hWnd, itemPoint(1));
    test::PumpUntilIdle(200);
    // The item at index 3, with value 1, was released on index 1 and pushes 2 and 3 down by one.
    EXPECT_EQ(order(), (std::vector<int>{4, 1, 2, 3}));

    auto img = test::RenderWindow(list.m_hWnd);
    test::SavePng(img, PicturePath("drag_list"));
    Rect r;
    list.GetItemRect(0, &r);
    ExpectTextIn(img, r, RGB(0, 0, 0));

    // A double-click in the column-group mode moves the field.
    test::DoubleClick(list.m_hWnd, itemPoint(0));
    test::PumpUntilIdle(200);
    EXPECT_EQ(host.moves, 1);
    // Destroyed by hand, list before host, while the records its items point to still exist.
    list.DestroyWindow();
    host.DestroyWindow();
}

}  // namespace
}  // namespace uitest
