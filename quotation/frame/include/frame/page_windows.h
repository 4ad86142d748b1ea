// The page frame's own floating window: the one history-review window of the program, which the
// pages fill with a chart and its right panel. (The quote box a page shows over itself is the
// pages' `CCutPageBox`.)
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/window.h"

// The history-review window's command that hands it the record to show.
inline constexpr ui::UINT kCmdHistoryReview = 40003;

// What the history-review window shows; the pages make it (a chart of a past day and its panel).
class HistoryReviewContent {
  public:
    virtual ~HistoryReviewContent() = default;
    // Makes the content's windows inside the history window.
    virtual bool Create(ui::Window* parent) = 0;
    // The record of command 40003 (what to show, the page's choice).
    virtual void ShowRecord(const void* record) = 0;
    virtual void Layout(const ui::Rect& client) = 0;
    // The window that takes Page Up and Page Down of a historical trend as Left or Right.
    virtual ui::Window* KeyWindow() = 0;
};

// The program's one history-review window, made on first use with the content of the frame
// windows' factory (empty without one). Esc hides it.
class CHisMainWnd : public ui::Window {
  public:
    CHisMainWnd();
    ~CHisMainWnd() override;
    CHisMainWnd(const CHisMainWnd&) = delete;
    CHisMainWnd& operator=(const CHisMainWnd&) = delete;

    // The window, made over owner the first time; null when it cannot be made.
    static CHisMainWnd* Ensure(ui::Window* owner);
    // Null while there is none.
    static CHisMainWnd* Get();
    // Ends the window (the end of the program, tests).
    static void Destroy();

    // Command 40003: shows the record and the window.
    void ShowRecord(const void* record);
    // A historical trend's Page Up (forward false) or Page Down: Left or Right, then Enter, to the
    // content's key window.
    void StepDay(bool forward);
    HistoryReviewContent* Content() { return content_.get(); }

    DECLARE_MESSAGE_MAP()

  protected:
    void OnKeyDown(ui::UINT vk, ui::UINT repeat, ui::UINT flags);
    void OnSize(ui::UINT type, int cx, int cy);
    void OnPaint();
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    void OnClose();

  private:
    std::unique_ptr<HistoryReviewContent> content_;
};

// The history-review window when there is one.
CHisMainWnd* GetHistoryWindow();
// Hides the history-review window when it is visible.
void HideHistoryWindow();
