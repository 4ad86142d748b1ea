// The history window's content: a cut page that shows a past day's intraday trend of the
// instrument whose K-line asked for it. Page Up and Page Down there step the K-line's cursor
// a day and enter it again, so the window follows the chosen day.
#pragma once

#include <memory>

#include "frame/page_windows.h"
#include "ui/types.h"

class CViewCutPage;
class CQXChildFrame;
class CutPageFrameView;
class CutPageHost;

class HistoryReviewPage : public HistoryReviewContent {
  public:
    HistoryReviewPage();
    ~HistoryReviewPage() override;

    bool Create(ui::Window* parent) override;
    // A day-review record of the K-line (its day, instrument and cursor bar).
    void ShowRecord(const void* record) override;
    void Layout(const ui::Rect& client) override;
    // The K-line page that asked last, while it lives.
    ui::Window* KeyWindow() override;

    // The K-line page that asks and its frame: the frame's answers reach the trend.
    void SetAskingPage(CViewCutPage* page, CQXChildFrame* frame);
    CViewCutPage* Page() const { return page_.get(); }

  private:
    void DetachFromFrame();

    std::unique_ptr<CutPageHost> host_;
    std::unique_ptr<CViewCutPage> page_;
    std::unique_ptr<CutPageFrameView> frameView_;
    ui::HWND asking_ = 0;
    ui::HWND frame_ = 0;
};
