// Scroll bars (control and window bars), tab control, progress bar, slider, spin button, date
// picker, month calendar, animation and rich edit: their notifications and the rules the
// system relies on.
#include "ui/ctl_misc.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTextEdit>

#include "ctl_test_util.h"
#include "ui/ctl_richedit.h"

namespace ctltest {
namespace {

// Works the smaller controls from both sides: through their wrappers, as a program does, and
// through the Qt widget or simulated input, as a user does. The parent window records what it is
// told, and the tests compare those notes with the control's state afterwards. Several tests also
// check that a change made by code stays silent. Wrappers are attached right after the window is
// made and detached at the end, for rich edit in the fixture's TearDown.
class MiscTest : public CtlTest {};

TEST_F(MiscTest, ScrollBarControlTellsTheParentAndKeepsItsPosition) {
    HWND h = Make(WC_SCROLLBAR, SBS_HORZ, Rect(10, 10, 210, 27), "", 7);
    ScrollBar sb;
    ASSERT_TRUE(sb.Attach(h));
    SCROLLINFO si;
    // The mask tells which fields count, so range, page and position are all set in one call.
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 10;
    si.nPos = 200;  // clamped to max - page + 1
    sb.SetScrollInfo(&si);
    EXPECT_EQ(sb.GetScrollPos(), 90);
    // The limit is the last position that can be reached: 99 - 10 + 1 = 90, the value that 200 was
    // cut down to.
    EXPECT_EQ(sb.GetScrollLimit(), 90);
    sb.SetScrollPos(5);
    auto* q = qobject_cast<QScrollBar*>(Widget(h));
    ASSERT_NE(q, nullptr);
    parent.notes.clear();
    q->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // the arrow
    ASSERT_EQ(parent.notes.size(), 1u);
    EXPECT_EQ(parent.notes[0].message, UINT(WM_HSCROLL));
    EXPECT_EQ(parent.notes[0].code, SB_LINEDOWN);
    // The control names itself as the sender, which tells it apart from a window's own bar.
    EXPECT_EQ(parent.notes[0].from, h);
    EXPECT_EQ(sb.GetScrollPos(), 5);  // the owner moves it, or it stays
    // The Qt slider must be back at 5 as well, or the picture would drift away from the stored
    // position.
    EXPECT_EQ(q->sliderPosition(), 5);
    SetFocus(h);
    test::KeyPress(VK_NEXT);
    Pump();
    EXPECT_EQ(parent.Codes(WM_HSCROLL).back(), SB_PAGEDOWN);
    sb.Detach();
}

TEST_F(MiscTest, WindowBarsKeepInfoAndScrollTheirWindow) {
    Parent view;
    // The view is itself a recording window, so what its bar sends lands in view.notes and not in
    // parent.notes.
    ASSERT_TRUE(view.CreateEx(0, nullptr, "v", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 10, 200, 150,
                              parent.m_hWnd, 9));
    Pump();
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    si.nMax = 1000;
    si.nPage = 100;
    si.nPos = 50;
    // The result is the position now in force.
    EXPECT_EQ(SetScrollInfo(view.m_hWnd, SB_VERT, &si), 50);
    SCROLLINFO got;
    got.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(view.m_hWnd, SB_VERT, &got));
    EXPECT_EQ(got.nMax, 1000);
    EXPECT_EQ(got.nPage, 100u);
    EXPECT_EQ(got.nPos, 50);
    // SetScrollPos returns the position before the call, 50. The new one is cut to 1000 - 100 + 1
    // = 901.
    EXPECT_EQ(SetScrollPos(view.m_hWnd, SB_VERT, 2000), 50);
    EXPECT_EQ(GetScrollPos(view.m_hWnd, SB_VERT), 901);
    // The bar sits in the window's band and scrolls the window itself (lParam 0).
    QScrollBar* bar = nullptr;
    auto d = core::Find(view.m_hWnd);
    ASSERT_TRUE(d && d->widget);
    // The bar belongs to the window and has no handle of its own here, so it is looked for among
    // the children of the window's Qt widget.
    for (QObject* o : d->widget->children())
        if (auto* b = qobject_cast<QScrollBar*>(o)) bar = b;
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    ASSERT_FALSE(view.notes.empty());
    EXPECT_EQ(view.notes.back().message, UINT(WM_VSCROLL));
    EXPECT_EQ(view.notes.back().code, SB_PAGEUP);
    EXPECT_EQ(view.notes.back().from, 0u);
}

TEST_F(MiscTest, TabSelectionChangingCanBeRefused) {
    HWND h = Make(WC_TABCONTROL, 0, Rect(10, 10, 310, 210), "", 11);
    TabCtrl tab;
    ASSERT_TRUE(tab.Attach(h));
    EXPECT_EQ(tab.InsertItem(0, "行情"), 0);
    EXPECT_EQ(tab.InsertItem(1, "交易"), 1);
    TCITEM it;
    // Only the data is named in the mask, so the title must stay as it was; it is read back
    // further down.
    it.mask = TCIF_PARAM;
    it.lParam = 77;
    tab.SetItem(1, &it);
    EXPECT_EQ(tab.GetCurSel(), 0);
    Rect r1;
    ASSERT_TRUE(tab.GetItemRect(1, &r1));
    EXPECT_GT(r1.Height(), 0);
    bool refuse = true;
    parent.onNotify = [&](NMHDR* nm) -> std::optional<LRESULT> {
        // An answer of 1 keeps the old tab, 0 lets the change go on.
        if (nm->code == TCN_SELCHANGING) return refuse ? 1 : 0;
        return std::nullopt;
    };
    const Point p((r1.left + r1.right) / 2, (r1.top + r1.bottom) / 2);
    test::Click(h, p);
    Pump();
    EXPECT_EQ(tab.GetCurSel(), 0);
    refuse = false;
    parent.notes.clear();
    test::Click(h, p);
    Pump();
    EXPECT_EQ(tab.GetCurSel(), 1);
    // The order counts: the question first, then the change, and the click last.
    EXPECT_EQ(parent.Codes(WM_NOTIFY),
              (std::vector<int>{TCN_SELCHANGING, TCN_SELCHANGE, NM_CLICK}));
    TCITEM back;
    back.mask = TCIF_PARAM | TCIF_TEXT;
    char buf[16];
    back.pszText = buf;
    back.cchTextMax = sizeof buf;
    ASSERT_TRUE(tab.GetItem(1, &back));
    EXPECT_EQ(back.lParam, 77);
    EXPECT_STREQ(buf, "交易");
    // By code: no notification.
    parent.notes.clear();
    // SetCurSel returns the tab that was selected before, here 1.
    EXPECT_EQ(tab.SetCurSel(0), 1);
    EXPECT_TRUE(parent.notes.empty());
    Rect area(0, 0, 300, 200);
    // With false the call turns the control's full rectangle into the area left for the page, so
    // its top must lie below the top of the tabs.
    tab.AdjustRect(false, &area);
    EXPECT_GT(area.top, r1.top);
    tab.Detach();
}

TEST_F(MiscTest, ProgressKeepsItsSixteenBitRangeAndClips) {
    HWND h = Make(PROGRESS_CLASS, PBS_SMOOTH, Rect(10, 10, 210, 30));
    ProgressCtrl pc;
    ASSERT_TRUE(pc.Attach(h));
    // As a short, 60000 becomes -5536 with the same sixteen bits. The control has to read them as
    // unsigned to get 60000 back.
    pc.SetRange(0, short(60000));  // an unsigned word, not a negative number
    int lo = 0, hi = 0;
    pc.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 60000);
    // SetPos returns the position before the call, 0, while the new one is cut to the upper end.
    EXPECT_EQ(pc.SetPos(70000), 0);
    EXPECT_EQ(pc.GetPos(), 60000);
    pc.SetPos(-5);
    EXPECT_EQ(pc.GetPos(), 0);
    pc.SetRange(0, 100);
    pc.SetPos(95);
    pc.SetStep(10);
    pc.StepIt();
    // 95 + 10 = 105 is 5 past the end of 100, and the bar lands on 5.
    EXPECT_EQ(pc.GetPos(), 5);  // past the end it starts again
    pc.Detach();
}

TEST_F(MiscTest, SliderScrollsItsParent) {
    HWND h = Make(TRACKBAR_CLASS, TBS_HORZ | TBS_AUTOTICKS, Rect(10, 10, 210, 40));
    SliderCtrl sl;
    ASSERT_TRUE(sl.Attach(h));
    sl.SetRange(0, 50);
    sl.SetPos(10);
    EXPECT_EQ(sl.GetPos(), 10);
    EXPECT_TRUE(parent.notes.empty());
    auto* q = qobject_cast<QSlider*>(Widget(h));
    ASSERT_NE(q, nullptr);
    q->triggerAction(QAbstractSlider::SliderPageStepAdd);
    ASSERT_EQ(parent.notes.size(), 1u);
    EXPECT_EQ(parent.notes[0].message, UINT(WM_HSCROLL));
    EXPECT_EQ(parent.notes[0].code, TB_PAGEDOWN);
    EXPECT_EQ(parent.notes[0].from, h);
    // Unlike the scroll bar, the slider moves by itself and does not wait for its owner.
    EXPECT_GT(sl.GetPos(), 10);
    sl.Detach();
}

TEST_F(MiscTest, SpinWritesItsBuddyWithThousandsSeparators) {
    HWND buddy = Make(WC_EDIT, 0, Rect(10, 10, 90, 32), "", 22);
    HWND h = Make(UPDOWN_CLASS, UDS_SETBUDDYINT | UDS_ALIGNRIGHT, Rect(90, 10, 106, 32), "", 23);
    SpinButtonCtrl spin;
    ASSERT_TRUE(spin.Attach(h));
    Window b;
    b.Attach(buddy);
    spin.SetBuddy(&b);
    spin.SetRange32(-10000000, 10000000);
    // The cases stand on both sides of the first separator, 999 and 1,000, and show that a minus
    // sign takes no part in the grouping by threes.
    const std::pair<int, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {-1234567, "-1,234,567"}, {123456, "123,456"}};
    for (const auto& [pos, text] : cases) {
        spin.SetPos32(pos);
        EXPECT_EQ(GetWindowText(buddy), text) << pos;
    }
    b.Detach();
    spin.Detach();
}

TEST_F(MiscTest, SpinAsksDeltaPosWritesItsBuddyAndClamps) {
    HWND buddy = Make(WC_EDIT, 0, Rect(10, 10, 90, 32), "", 20);
    HWND h = Make(UPDOWN_CLASS, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS,
                  Rect(90, 10, 106, 32), "", 21);
    SpinButtonCtrl spin;
    ASSERT_TRUE(spin.Attach(h));
    Window b;
    b.Attach(buddy);
    spin.SetBuddy(&b);
    // A range this narrow puts both ends one step from 0, so the second click already meets the
    // limit.
    spin.SetRange32(-1, 1);
    spin.SetPos32(0);
    EXPECT_EQ(GetWindowText(buddy), "0");
    bool refuse = false;
    std::vector<NMUPDOWN> asked;
    parent.onNotify = [&](NMHDR* nm) -> std::optional<LRESULT> {
        // Notifications other than the question about the step go the usual way. The question
        // arrives with the old position and the intended step, before anything moves.
        if (nm->code != UDN_DELTAPOS) return std::nullopt;
        asked.push_back(*reinterpret_cast<NMUPDOWN*>(nm));
        return refuse ? 1 : 0;
    };
    Rect c;
    GetClientRect(h, &c);
    // Two pixels from the top is inside the upper arrow; the later click two pixels from the
    // bottom hits the lower one.
    test::Click(h, Point(c.Width() / 2, 2));  // the up arrow
    Pump();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].iPos, 0);
    EXPECT_EQ(asked[0].iDelta, 1);
    EXPECT_EQ(spin.GetPos32(), 1);
    EXPECT_EQ(GetWindowText(buddy), "1");
    EXPECT_EQ(parent.Codes(WM_VSCROLL).front(), SB_THUMBPOSITION);
    test::Click(h, Point(c.Width() / 2, 2));
    Pump();
    // 1 + 1 = 2 lies outside the range, so the position stays at 1.
    EXPECT_EQ(spin.GetPos32(), 1);  // clamped
    refuse = true;
    test::Click(h, Point(c.Width() / 2, c.Height() - 2));
    Pump();
    EXPECT_EQ(spin.GetPos32(), 1);  // refused
    // The buddy's own text is read back.
    SetWindowText(buddy, "-1");
    // The position was 1 until the text changed, so -1 can only come from the buddy.
    EXPECT_EQ(spin.GetPos32(), -1);
    spin.Detach();
    b.Detach();
}

TEST_F(MiscTest, DatePickerRangeFormatAndChange) {
    HWND h = Make(DATETIMEPICK_CLASS, DTS_SHORTDATEFORMAT, Rect(10, 10, 210, 34), "", 30);
    DateTimeCtrl dt;
    ASSERT_TRUE(dt.Attach(h));
    // The fields run year, month, day of week, day, then the time. The third is left at 0 here,
    // and the picker works it out itself when asked.
    SYSTEMTIME lo{1978, 1, 0, 1, 0, 0, 0, 0}, hi{2038, 1, 0, 1, 0, 0, 0, 0};
    ASSERT_TRUE(dt.SetRange(&lo, &hi));
    SYSTEMTIME t{2024, 3, 0, 15, 9, 30, 5, 0};
    ASSERT_TRUE(dt.SetTime(&t));
    SYSTEMTIME got;
    EXPECT_EQ(dt.GetTime(&got), GDT_VALID);
    EXPECT_EQ(got.wYear, 2024);
    EXPECT_EQ(got.wDay, 15);
    EXPECT_EQ(got.wHour, 9);  // the time of day stays with the date
    EXPECT_EQ(got.wSecond, 5);
    // Days of the week count from Sunday as 0.
    EXPECT_EQ(got.wDayOfWeek, 5);  // a Friday
    SYSTEMTIME tooLate{2040, 1, 0, 1, 0, 0, 0, 0};
    // 2040 lies past the upper bound of 2038. The date is refused, not moved to the bound, and the
    // text checked below still shows the earlier one.
    EXPECT_FALSE(dt.SetTime(&tooLate));
    EXPECT_TRUE(parent.notes.empty());  // by code: no notification
    dt.SetFormat("yyyy年MM月dd日 dddd");
    EXPECT_EQ(dt.GetWindowText(), "2024年03月15日 星期五");
    auto* q = qobject_cast<QDateTimeEdit*>(Widget(h));
    ASSERT_NE(q, nullptr);
    q->setDate(QDate(2024, 3, 16));  // as the user's change arrives
    ASSERT_EQ(parent.Count(WM_NOTIFY, DTN_DATETIMECHANGE), 1);
    EXPECT_EQ(dt.GetTime(&got), GDT_VALID);
    EXPECT_EQ(got.wDay, 16);
    dt.Detach();
}

TEST_F(MiscTest, MonthCalendarSelection) {
    HWND h = Make(MONTHCAL_CLASS, 0, Rect(10, 10, 260, 200), "", 31);
    MonthCalCtrl mc;
    ASSERT_TRUE(mc.Attach(h));
    // The last day of a year would show a month or day that is off by one.
    SYSTEMTIME t{2023, 12, 0, 31, 0, 0, 0, 0};
    ASSERT_TRUE(mc.SetCurSel(&t));
    SYSTEMTIME got;
    ASSERT_TRUE(mc.GetCurSel(&got));
    EXPECT_EQ(got.wMonth, 12);
    EXPECT_EQ(got.wDay, 31);
    EXPECT_TRUE(parent.notes.empty());
    auto* q = qobject_cast<QCalendarWidget*>(Widget(h));
    ASSERT_NE(q, nullptr);
    q->setSelectedDate(QDate(2024, 1, 2));
    EXPECT_EQ(parent.Count(WM_NOTIFY, MCN_SELCHANGE), 1);
    mc.Detach();
}

TEST_F(MiscTest, AnimationPlaysABusyIndicatorForResources) {
    HWND h = Make(ANIMATE_CLASS, ACS_CENTER, Rect(10, 10, 60, 60), "", 32);
    AnimateCtrl an;
    ASSERT_TRUE(an.Attach(h));
    EXPECT_TRUE(an.Open(7075u));
    // Opening alone does not start it; that takes Play.
    EXPECT_FALSE(an.IsPlaying());
    EXPECT_TRUE(an.Play());
    EXPECT_TRUE(an.IsPlaying());
    an.Stop();
    EXPECT_FALSE(an.IsPlaying());
    EXPECT_EQ(parent.Codes(), (std::vector<int>{ACN_START, ACN_STOP}));
    an.Detach();
}

class RichEditTest : public CtlTest {
  protected:
    // Attaches re to a multi-line control, so it must run before re is used.
    HWND MakeRich() {
        HWND h = Make(RICHEDIT_CLASS, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL,
                      Rect(10, 10, 360, 260), "", 40);
        re.Attach(h);
        return h;
    }
    void TearDown() override {
        re.Detach();
        // The opener is global and may hold references to a test's local variables, so it must be
        // reset before the next test.
        SetWebLinkOpenerForTests(nullptr);
        CtlTest::TearDown();
    }
    RichEditCtrl re;
};

TEST_F(RichEditTest, AppendWithColoursAndFontsCountingCharacters) {
    HWND h = MakeRich();
    re.SetEventMask(ENM_CHANGE);
    re.AppendText("行情");
    CHARFORMAT cf;
    cf.dwMask = CFM_COLOR | CFM_BOLD;
    cf.crTextColor = RGB(255, 0, 0);
    cf.dwEffects = CFE_BOLD;
    // With nothing selected, the format set next is taken on by the text that ReplaceSel inserts,
    // while "行情" before it keeps its default colour.
    re.SetSel(-1, -1);
    re.SetSelectionCharFormat(cf);
    re.ReplaceSel("red\r\n");
    re.AppendText("next");
    EXPECT_EQ(re.GetWindowText(), "行情red\r\nnext");
    // 2 for "行情", 3 for "red", 1 for the line break and 4 for "next" make 10, although the
    // returned text holds more bytes.
    EXPECT_EQ(re.GetTextLength(), 10);  // double-byte characters and the break count once
    EXPECT_EQ(re.GetLineCount(), 2);
    // The second line starts after 2 + 3 + 1 = 6 characters, so position 7 is in it.
    EXPECT_EQ(re.LineIndex(1), 6);
    EXPECT_EQ(re.LineFromChar(7), 1);
    EXPECT_EQ(re.GetTextRange(0, 2), "行情");
    re.SetSel(2, 5);
    EXPECT_EQ(re.GetSelText(), "red");
    CHARFORMAT back;
    re.GetSelectionCharFormat(back);
    EXPECT_EQ(back.crTextColor, RGB(255, 0, 0));
    EXPECT_TRUE(back.dwEffects & CFE_BOLD);
    // A bit in the returned mask means that the whole selection agrees on that property, so both
    // are set for "red".
    EXPECT_EQ(back.dwMask & (CFM_COLOR | CFM_BOLD), CFM_COLOR | CFM_BOLD);
    re.SetSel(0, 1);
    re.GetSelectionCharFormat(back);
    EXPECT_TRUE(back.dwEffects & CFE_AUTOCOLOR);
    // A selection of mixed colours and weights reports neither as common to it.
    re.SetSel(1, 3);
    // Positions 1 to 3 take in the plain "情" and the bold red "r", so colour and weight both
    // differ.
    EXPECT_EQ(re.GetSelectionCharFormat(back) & (CFM_COLOR | CFM_BOLD), 0u);
    // Two calls of AppendText and one of ReplaceSel have changed the text by now.
    EXPECT_GE(parent.Count(WM_COMMAND, EN_CHANGE), 3);
    // Deleting a range.
    re.SetSel(0, 2);
    re.ReplaceSel("");
    EXPECT_EQ(re.GetWindowText(), "red\r\nnext");
    (void)h;
}

TEST_F(RichEditTest, FindAndReadOnly) {
    MakeRich();
    re.SetWindowText("abc 中文 abc");
    FINDTEXTEX ft;
    // Starting at 1 passes over the match at 0; -1 as the end means up to the end of the text.
    ft.chrg = CHARRANGE{1, -1};
    ft.lpstrText = "abc";
    // Counted in characters, "abc " takes 0 to 3, "中文" 4 and 5, the space 6, so the second "abc"
    // runs from 7 to 10.
    EXPECT_EQ(re.FindText(FR_DOWN, &ft), 7);
    EXPECT_EQ(ft.chrgText.cpMax, 10);
    ft.lpstrText = "中文";
    ft.chrg = CHARRANGE{0, -1};
    EXPECT_EQ(re.FindText(FR_DOWN, &ft), 4);
    ft.lpstrText = "zzz";
    EXPECT_EQ(re.FindText(FR_DOWN, &ft), -1);
    re.SetReadOnly(true);
    SetFocus(re.m_hWnd);
    // Read-only stops the user's typing, so the text must come back unchanged.
    test::TypeText("x");
    Pump();
    EXPECT_EQ(re.GetWindowText(), "abc 中文 abc");
    // The owner writes into a read-only log all the same.
    re.AppendText("!");
    EXPECT_EQ(re.GetWindowText(), "abc 中文 abc!");
}

TEST_F(RichEditTest, LinksGoToTheParentAndOpenOnlyWebAddresses) {
    MakeRich();
    std::vector<std::string> opened;
    // Stands in for the real opener, so the test notes what would be opened and starts no program.
    SetWebLinkOpenerForTests([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    re.SetAutoURLDetect(true);
    // Without this mask bit the control would not send EN_LINK to its parent.
    re.SetEventMask(ENM_LINK);
    re.SetWindowText("see https://example.com/x now");
    std::vector<ENLINK> links;
    LRESULT answer = 0;
    parent.onNotify = [&](NMHDR* nm) -> std::optional<LRESULT> {
        if (nm->code != EN_LINK) return std::nullopt;
        links.push_back(*reinterpret_cast<ENLINK*>(nm));
        return answer;
    };
    // Character 8 lies inside the link, and the small offset moves the click from the corner of
    // the character into it.
    const Point at = re.PosFromChar(8);
    const Point p(at.x + 2, at.y + 4);
    answer = 1;  // the parent handles it
    test::Click(re.m_hWnd, p);
    Pump();
    ASSERT_FALSE(links.empty());
    // "see " fills positions 0 to 3, so the link starts at 4; it is 21 characters long and ends at
    // 25.
    EXPECT_EQ(links.back().chrg.cpMin, 4);
    EXPECT_EQ(links.back().chrg.cpMax, 25);
    // The parent's nonzero answer took the click, so the opener was not called.
    EXPECT_TRUE(opened.empty());
    answer = 0;  // left alone: opened, being a web address
    test::Click(re.m_hWnd, p);
    Pump();
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/x"});
    // Only http and https are ever opened.
    EXPECT_FALSE(OpenWebLink("file:///etc/passwd"));
    EXPECT_FALSE(OpenWebLink("/usr/bin/xterm"));
    EXPECT_FALSE(OpenWebLink("ftp://host/file"));
    EXPECT_TRUE(OpenWebLink("http://host/"));
    // One address came from the click and one from the direct call just above; the refused ones
    // did not reach the opener.
    EXPECT_EQ(opened.size(), 2u);
}

}  // namespace
}  // namespace ctltest
