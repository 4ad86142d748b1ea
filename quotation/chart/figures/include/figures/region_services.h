// What the figures read of the chart page regions that own them: the block in which a region
// hands its day records to a technical pane, the data holder its panes share, and the state of
// a technical-analysis region that the panes consult while they lay out and paint. The regions
// implement these; the figures only call them.
#pragma once

#include <cstdint>
#include <string>

#include "common/code_info.h"
#include "common/finance_data.h"

class CQXBase;
struct ZoomRequestBlock;

// The records a region hands a pane (not owned by the pane).
struct DayDataBlock {
    uint16_t kind = 0;       // kDayDataPushed for a pushed update
    int32_t count = 0;       // records
    int32_t firstNew = 0;    // index of the first new record; 0 for a full answer
    const StockDay* records = nullptr;
};
inline constexpr uint16_t kDayDataPushed = 0x0A01;

// Period kinds of a technical region.
inline constexpr int kPeriodDay = 6;

struct KLineDataHolder;

// The state of a technical-analysis region that its panes read.
class TechRegionServices {
  public:
    virtual ~TechRegionServices() = default;
    // 6 day; 1 to 5 minute periods; 7 to 9 longer periods.
    virtual int GetPeriodKind() const = 0;
    // 1: the single K-line pane mode with the wide zoom table.
    virtual int GetDisplayMode() const = 0;
    // Factors by which price panes widen their range (1.0 = none).
    virtual float GetBottomFillFactor() const { return 1.0f; }
    virtual float GetTopFillFactor() const { return 1.0f; }
    // The main K-line pane (object id 0x20000), null when none.
    virtual CQXBase* GetMainPane() const = 0;
    // The next record at or after `index` that starts a new month (day period) or a new year
    // (longer periods), with its label; -1 when none.
    virtual int FindNextTimeMark(int index, std::string* label) const = 0;
    // The record its cursor tracking stands on (-1 none).
    virtual int GetCurrentRecord() const { return -1; }
    // Records per vertical time division of intraday charts.
    virtual int GetMinutesPerDivision() const { return 30; }
    // The per-cent range its first pane's price charts span over their visible bars, widest of
    // them all, so that every chart in per cent maps its own per cents onto the same pane.
    // 0 when the main chart is in absolute prices.
    virtual int CalcPercentScale() { return 0; }
    virtual double GetPercentTop() const { return 50.0; }
    virtual double GetPercentBottom() const { return -50.0; }
    // A pane's zoom request (key code 1024 or 1025) when its view has no window to send it to.
    virtual void OnZoomRequest(unsigned /*key*/, ZoomRequestBlock* /*block*/) {}
    // Before a pane's indicator computes on the process-wide formula data source: the region
    // puts the bars of the pane's holder in it (another region may have filled it since).
    virtual void PassBarsToDataSource(const KLineDataHolder* /*holder*/) {}
};

// The data holder of one technical region, shared by its panes.
struct KLineDataHolder {
    CodeInfo code;
    TechRegionServices* region = nullptr;  // the owning region
    CQXBase* mainPane = nullptr;
    int32_t count = 0;
    const StockDay* records = nullptr;

    // A record whose close is at least its open rose; one that opened at its close rose when it
    // closed at least at the previous record's close (the first record only by its own prices).
    // Inline: the bar loops ask it of every record.
    bool IsRisingBar(int index) const {
        const StockDay* r = At(index);
        if (!r) return false;
        if (r->close != r->open || index == 0) return r->close >= r->open;
        return r->close >= records[index - 1].close;
    }
    const StockDay* At(int index) const {
        return records && index >= 0 && index < count ? records + index : nullptr;
    }
};
