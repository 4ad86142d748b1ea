/*
 * Tests the page frame with fake views: gathering their requests, refreshing, focus, and the way
 * of received answers to views, quote tables, the local store or the login handler. A packet is
 * wrapped in a CommNotifyData record and passed on by RouteReceivedRecord or by a message to the
 * main window. Request sending, the routes, the store link and the login handler are shared by the
 * whole process, so a test that sets one puts it back before it ends. The PageFrameWindow tests
 * use the fixture's real windows, the others bare frames.
 */
#include "frame/child_frame.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/archive.h"
#include "chart/chart_object.h"
#include "frame/answer_check.h"
#include "frame/answer_router.h"
#include "frame/quote_sender.h"
#include "grid/grid_resources.h"
#include "grid/quote_table.h"
#include "qdata/qx_disk_comm.h"
#include "frame_fixture.h"
#include "page_frame_fixture.h"
#include "shell/messages.h"
#include "shell/process_values.h"
#include "ui/resources.h"

using frametest::FakeView;
using frametest::Packet;
using frametest::PageFrameWindow;

namespace {

using frametest::Received;

TEST(PageFrame, CollectsTheRequestsOfEveryViewOfItsPage) {
    CQXChildFrame frame;
    FakeView a(1), b(2);
    frame.AddPageView(&a);
    frame.AddPageView(&b);
    frame.AddPageView(&a);  // listed once

    std::vector<StockUserInfo*> instruments;
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    // The result counts the packets. Instruments, packets and lengths stay parallel in the order
    // the views were added, and the first byte of a fake packet is its view's number.
    EXPECT_EQ(frame.CollectViewRequests(&instruments, 3, &packets, &lengths), 2);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0][0], 1);
    EXPECT_EQ(packets[1][0], 2);
    EXPECT_EQ(lengths, (std::vector<int16_t>{28, 28}));
    EXPECT_EQ(instruments, (std::vector<StockUserInfo*>{a.Instrument(), b.Instrument()}));
    EXPECT_EQ(a.kindAsked, 3);

    // Kind -1 without arrays: instruments only, the packets freed.
    instruments.clear();
    EXPECT_EQ(frame.CollectViewRequests(&instruments, -1, nullptr, nullptr), 0);
    EXPECT_EQ(instruments.size(), 2u);
}

TEST(PageFrame, BroadcastGathersAllPageFrames) {
    CQXChildFrame first, second;
    FakeView a(1), b(2), c(3);
    first.AddPageView(&a);
    second.AddPageView(&b);
    second.AddPageView(&c);
    std::vector<StockUserInfo*> instruments;
    // On a single frame these arguments gave 0; here the result is 3, one for each view of the two
    // frames.
    EXPECT_EQ(first.BroadcastViewRequests(&instruments, -1, nullptr, nullptr), 3);
    // Closing is allowed because a second page frame exists; a lone one refuses.
    EXPECT_EQ(first.CanClosePage(), true);
}

TEST(PageFrame, RefreshAsksTheActiveViewOrEveryUnitOfASplitPage) {
    CQXChildFrame frame;
    FakeView a(1), b(2);
    frame.AddPageView(&a);
    frame.AddPageView(&b);
    EXPECT_FALSE(frame.CanClosePage());  // the only page

    frame.RefreshPage();  // no active view: the first
    EXPECT_EQ(a.refreshed, 1);
    frame.SetActivePageView(&b);
    frame.RefreshPage();
    EXPECT_EQ(b.refreshed, 1);
    // An active view that is not usable gives way to the focus view.
    b.usable = false;
    frame.SetFocusView(&a);
    EXPECT_EQ(frame.GetActivePageView(), &a);

    frame.SetPageKind(kSplitPageKind);
    // On a split page both units refresh, even b, which is marked unusable, so each count goes
    // from 1 to 2.
    frame.AnswerFromStore(0);
    EXPECT_EQ(a.refreshed, 2);
    EXPECT_EQ(b.refreshed, 2);

    // With sending off a refresh must not reach the views, so a stays at 2. It is switched on
    // again at once because the later tests depend on it.
    shell::EnableRequestSending(false);
    frame.RefreshPage();
    shell::EnableRequestSending(true);
    EXPECT_EQ(a.refreshed, 2);

    // Removing the focus view also clears the focus, so the frame keeps no pointer to a view that
    // has left.
    frame.RemovePageView(&a);
    EXPECT_EQ(frame.GetFocusView(), nullptr);
    FakeView stranger(9);
    frame.SetActivePageView(&stranger);  // not of this page: ignored
    // With a gone, b is the active view again although it is still unusable.
    EXPECT_EQ(frame.GetActivePageView(), &b);
}

// A view that hears what its analysis-unit page tells it.
class UnitView : public FakeView {
  public:
    using FakeView::FakeView;
    void OnUnitActivation(UnitActivation code) override { heard.push_back(int(code)); }
    std::vector<int> heard;
};

TEST(PageFrame, TheFocusViewsOfAnAnalysisUnitPageHearTheChange) {
    // The second kind is simply one that is not the split page: focus moves there in the same way,
    // but the views are told nothing.
    for (const int kind : {kSplitPageKind, 29867}) {
        CQXChildFrame frame;
        frame.SetPageKind(kind);
        UnitView a(1), b(2), stranger(3);
        frame.AddPageView(&a);
        frame.AddPageView(&b);
        frame.SetFocusView(&a);
        frame.SetFocusView(&a);  // no change: nothing to tell
        frame.SetFocusView(&b);
        frame.SetFocusView(&stranger);  // not of this page: ignored
        EXPECT_EQ(frame.GetFocusView(), &b);
        frame.SetFocusView(nullptr);
        EXPECT_EQ(frame.GetFocusView(), nullptr);
        const bool units = kind == kSplitPageKind;
        // Code 1 comes with gaining the focus and 2 with losing it. View a hears 1 when first
        // focused and 2 when b takes over; b hears 1 then, and 2 when the focus is set to null.
        EXPECT_EQ(a.heard, units ? (std::vector<int>{1, 2}) : std::vector<int>{}) << kind;
        EXPECT_EQ(b.heard, units ? (std::vector<int>{1, 2}) : std::vector<int>{}) << kind;
        EXPECT_TRUE(stranger.heard.empty());
    }
}

TEST(AnswerRoute, CheckedAnswersReachEveryPageFrameBadOnesNone) {
    CQXChildFrame first, second;
    FakeView a(1), b(2);
    first.AddPageView(&a);
    second.AddPageView(&b);
    // Must stay alive while the records are routed, or the keyed answer would be refused like the
    // orphan.
    CQXBase requester;

    auto answer = Packet(0x0402, 40, requester.GetRequesterKey());
    auto push = Packet(0x0A01, 40);
    auto orphan = Packet(0x0402, 40, requester.GetRequesterKey() + 1000);
    // The head promises 9 ticks, which need 20 + 9 * 24 = 236 bytes, but the packet has 30.
    auto cut = Packet(0x0601, 30, 0, 9);
    auto odd = Packet(0x4401, 30);
    for (const auto* p : {&answer, &push, &orphan, &cut, &odd}) {
        CommNotifyData record = Received(*p);
        RouteReceivedRecord(&record);
    }
    // A progress record carries no answer.
    CommNotifyData part = Received(answer, kProgressPart);
    EXPECT_EQ(RouteReceivedRecord(&part), 0);
    // Of five records two get through, in the order they were sent; the orphan, the cut one and
    // the unknown type reach no view.
    EXPECT_EQ(a.answers, (std::vector<uint16_t>{0x0402, 0x0A01}));
    EXPECT_EQ(b.answers, a.answers);
}

// Keeps the answers handed to the local store.
class StoringRoutes : public QuoteRoutes {
  public:
    // The codes go to a vector of the test, because the routes object is given away and the vector
    // is read after it has been replaced.
    explicit StoringRoutes(std::vector<uint16_t>* out) : stored(out) {}
    std::vector<uint16_t>* stored;
    int SendToServer(int, const uint8_t*, int, bool) override { return 0; }
    bool AnyServerConnected() override { return true; }
    bool LocalStoreOpen() override { return true; }
    int SendToLocalStore(const uint8_t*, int, int) override { return 0; }
    void StoreAnswer(const uint8_t* data, int) override {
        // The type is stored low byte first: bytes 01 0A make 0x0A01.
        stored->push_back(uint16_t(data[0] | (data[1] << 8)));
    }
};

TEST(AnswerRoute, ServerAnswersAreKeptByTheLocalStoreItsOwnAreNot) {
    std::vector<uint16_t> stored;
    SetQuoteRoutes(std::make_unique<StoringRoutes>(&stored));
    // The fake routes stand for the store; only the link's handle is read here.
    SetLocalStoreLink(reinterpret_cast<CQXDiskCommunication*>(&stored), 0x1D15C);
    auto push = Packet(0x0A01, 40);
    auto cut = Packet(0x0601, 30, 0, 9);
    CommNotifyData fromServer = Received(push);
    CommNotifyData bad = Received(cut);
    CommNotifyData fromStore = Received(push);
    // The session equals the link's handle, which marks the record as the store's own answer, so
    // it is not stored a second time.
    fromStore.session = 0x1D15C;
    for (const CommNotifyData* r : {&fromServer, &bad, &fromStore}) RouteReceivedRecord(r);
    // The link points at a local vector of this test, so it must be cleared before the test
    // returns.
    SetLocalStoreLink(nullptr, 0);
    SetQuoteRoutes(nullptr);
    EXPECT_EQ(stored, (std::vector<uint16_t>{0x0A01}));
}

TEST(AnswerRoute, LoginGroupGoesToTheServiceStart) {
    CQXChildFrame frame;
    FakeView a(1);
    frame.AddPageView(&a);
    std::vector<uint16_t> init;
    SetInitAnswerHandler([&](const CommData& d, const CommNotifyData&) {
        init.push_back(uint16_t(d.data[0] | (d.data[1] << 8)));
    });
    auto login = Packet(0x0101, 40, 0, 1);
    CommNotifyData record = Received(login);
    EXPECT_EQ(RouteReceivedRecord(&record), 1);
    // The handler refers to the local vector, so it is removed before that goes. Routing the same
    // record again then gives 0 and adds no second entry.
    SetInitAnswerHandler(nullptr);
    EXPECT_EQ(RouteReceivedRecord(&record), 0);
    EXPECT_EQ(init, (std::vector<uint16_t>{0x0101}));
    EXPECT_TRUE(a.answers.empty());
}

TEST_F(PageFrameWindow, MainWindowNamesThePageFramesHost) {
    // The cast comes before the packing because the base part may lie at another address than the
    // whole object, and the receiver unpacks a plain pointer.
    EXPECT_EQ(Send(shell::SuiteMessage::kGetTavMain, 0, 0),
              ui::PackPtr(static_cast<CQXBaseMainFrame*>(page_.get())));
    EXPECT_EQ(page_->GetFrameHwnd(), page_->GetSafeHwnd());
    EXPECT_EQ(GetBaseMainFrame(nullptr), page_.get());
}

TEST_F(PageFrameWindow, CommDataRecordsReachThePageViews) {
    FakeView view(1);
    page_->AddPageView(&view);
    auto push = Packet(0x0A01, 40);
    // One tick needs 44 bytes and the packet has 21, so only the push may reach the view.
    auto cut = Packet(0x0601, 21, 0, 1);
    for (const auto* p : {&push, &cut}) {
        CommNotifyData record = Received(*p);
        Send(shell::SuiteMessage::kCommData, 0, ui::PackPtr(&record));
    }
    EXPECT_EQ(view.answers, (std::vector<uint16_t>{0x0A01}));
}

// A quote table that notes the answers it is handed; handling one, it may destroy another
// table. Its window deletes it, as the pages' tables do.
class RecordingTable : public CQXGridTable {
  public:
    RecordingTable(int name, std::vector<std::pair<int, CommData>>* seen)
        : name_(name), seen_(seen) {}
    ui::HWND victim = 0;
    void HandleCommData(const CommData& answer) override {
        // Noted before the victim is destroyed, so the record shows that this table was served.
        seen_->emplace_back(name_, answer);
        if (ui::IsWindow(victim)) ui::DestroyWindow(victim);
    }

  private:
    int name_;
    std::vector<std::pair<int, CommData>>* seen_;
};

TEST_F(PageFrameWindow, AnswersReachItsQuoteTablesAtAnyDepthAsTheyArrived) {
    // The tables' columns and their names, as the program has them before any table is made.
    RegisterGridResources(ui::GetResourceModule("Quotation"));
    std::vector<std::pair<int, CommData>> seen;
    ui::Window holder;
    ASSERT_TRUE(
        holder.CreateEx(0, nullptr, "", ui::WS_CHILD, 0, 0, 200, 100, page_->GetSafeHwnd(), 0));
    // Made with new and not deleted here, since each table is deleted by its own window. One is a
    // direct child of the page, one sits inside the holder, and one belongs to the main window
    // outside the page.
    auto* direct = new RecordingTable(1, &seen);
    auto* nested = new RecordingTable(2, &seen);
    auto* elsewhere = new RecordingTable(3, &seen);
    ASSERT_NE(direct->Create(ui::Rect(0, 0, 100, 50), page_.get(), 0), 0);
    ASSERT_NE(nested->Create(ui::Rect(0, 0, 100, 50), &holder, 0), 0);
    ASSERT_NE(elsewhere->Create(ui::Rect(0, 0, 100, 50), main_, 0), 0);
    // Handles are kept because a destroyed table's pointer may no longer be used, while its handle
    // can still be tested with IsWindow.
    const ui::HWND directWindow = direct->GetSafeHwnd(), nestedWindow = nested->GetSafeHwnd();
    uint8_t packet[24] = {0x01, 0x02};
    const CommData answer{packet, int32_t(sizeof packet), true};
    page_->DistributeAnswer(answer);
    ASSERT_EQ(seen.size(), 2u) << "only the page's own tables";
    // Both tables must be served, but which comes first is left open.
    EXPECT_NE(seen[0].first, seen[1].first);
    for (const auto& [name, got] : seen) {
        EXPECT_NE(name, 3);
        EXPECT_EQ(got.data, packet) << "the record itself, not a copy";
        EXPECT_EQ(got.length, int32_t(sizeof packet));
        EXPECT_TRUE(got.fromLocalStore);
    }

    // A table that goes while another handles the answer is left out, whichever comes first.
    direct->victim = nestedWindow;
    nested->victim = directWindow;
    seen.clear();
    page_->DistributeAnswer(answer);
    EXPECT_EQ(seen.size(), 1u);
    // One of the two windows is already gone. The table outside the page was never a victim, so
    // its pointer is still good.
    for (ui::HWND table : {directWindow, nestedWindow, elsewhere->GetSafeHwnd()})
        if (ui::IsWindow(table)) ui::DestroyWindow(table);
}

}  // namespace

namespace {

// A view whose instrument is a real record, for the page's tab.
class InstrumentView : public FakeView {
  public:
    InstrumentView() : FakeView(9) { record.codeInfo = CodeInfo(0x6101, "AU9999"); }
    StockUserInfo record;
    // Gives the instrument without a packet: the null result goes with length 0.
    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int, int16_t* length,
                                    std::vector<StockUserInfo*>*, std::vector<RequestPacket>*,
                                    std::vector<int16_t>*) override {
        *instrument = &record;
        *length = 0;
        return nullptr;
    }
};

// A view that shows no instrument (the fake view's instrument is only a tag, not a record).
class PlainView : public FakeView {
  public:
    PlainView() : FakeView(1) {}
    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int, int16_t* length,
                                    std::vector<StockUserInfo*>*, std::vector<RequestPacket>*,
                                    std::vector<int16_t>*) override {
        *instrument = nullptr;
        *length = 0;
        return nullptr;
    }
};

TEST_F(PageFrameWindow, TheActiveViewNamesThePagesTab) {
    // The page needs its tab first, as the texts below are read from tab 0.
    main_->AddPage(page_.get());
    PlainView plain;
    InstrumentView gold;
    page_->AddPageView(&plain);
    page_->AddPageView(&gold);
    // A view without an instrument leaves the tab's default text in place.
    page_->SetActiveViewEx(&plain, false);
    EXPECT_EQ(main_->PageTabBar().PageText(0), "页面");
    page_->SetActiveViewEx(&gold, true);
    EXPECT_EQ(page_->GetActivePageView(), &gold);
    EXPECT_EQ(main_->PageTabBar().PageText(0), "AU9999");
    FakeView stranger(2);
    page_->SetActiveViewEx(&stranger, false);  // not of this page: nothing changes
    EXPECT_EQ(page_->GetActivePageView(), &gold);
    EXPECT_EQ(page_->GetCommandWindow(), page_.get());

    // The views are locals while the page belongs to the fixture, so they leave the page before
    // they are destroyed.
    page_->RemovePageView(&plain);
    page_->RemovePageView(&gold);
}

TEST(PageFrame, AnswersOfTheLocalStoreAreToldFromServerAnswers) {
    CommNotifyData record;
    record.session = 0x5EED;
    EXPECT_FALSE(CQXChildFrame::IsLocalStoreAnswer(record));  // no local store
    EXPECT_TRUE(CQXChildFrame::IsServerSession(record));
    // From here the record's session is compared with the link's handle: 0x5EED matches and counts
    // as the store's, 0x5EEE does not. Without a link the same 0x5EED was a server's session.
    SetLocalStoreLink(GetDiskCommunication(), 0x5EED);
    EXPECT_TRUE(CQXChildFrame::IsLocalStoreAnswer(record));
    EXPECT_FALSE(CQXChildFrame::IsServerSession(record));
    record.session = 0x5EEE;
    EXPECT_FALSE(CQXChildFrame::IsLocalStoreAnswer(record));
    SetLocalStoreLink(nullptr, 0);
}

}  // namespace
