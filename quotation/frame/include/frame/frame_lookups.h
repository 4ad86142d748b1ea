// Small questions the pages ask about the page frames and the markets.
#pragma once

#include <cstdint>

class CQXChildFrame;
class PageView;
struct WizardResultData;

inline constexpr int kNoCutPageMarket = 4096;

// The first page view of the frame, or null.
PageView* FindFrameBaseView(CQXChildFrame* frame);

// The market type of the active page's instrument; kNoCutPageMarket without an active page
// frame or instrument.
int GetCurrentMarketType();

// Whether the minute of the day (local time) is before the close of the second trading period
// of the first market type of bourse 0x1100; false when that market or period is unknown.
bool IsBeforeMarketClose(int minuteOfDay);
bool IsBeforeMarketClose();

// True unless code is kNoCutPageMarket with a wizard record: then only when the view's
// instrument is of the same market class as the record's instrument.
bool IsSameMarketClassAsWizard(PageView* view, int code, const WizardResultData* record);
