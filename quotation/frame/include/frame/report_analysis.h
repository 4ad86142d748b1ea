// What the page frame needs of the pages for the requests it passes on to a report: the table
// of the report-analysis page (template 26024) in a frame, and the block groups of the block
// statistics with their calculation. The pages and the calculation module plug in here; until
// they do, there is no such table and no group.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/types.h"

class CQXChildFrame;

inline constexpr int kReportAnalysisTemplate = 26024;

class ReportAnalysisPages {
  public:
    virtual ~ReportAnalysisPages() = default;
    // The table of the frame's report-analysis page, the page opened first when the frame
    // shows another; 0 when there is none.
    virtual ui::HWND OpenReportAnalysisTable(CQXChildFrame* /*frame*/) { return 0; }
};
ReportAnalysisPages& GetReportAnalysisPages();
// Null restores the default, which opens nothing.
void SetReportAnalysisPages(std::unique_ptr<ReportAnalysisPages> pages);

class BlockStatisticsGroups {
  public:
    virtual ~BlockStatisticsGroups() = default;
    // "所有板块" first, then one group per block category of the user's and the system's
    // block definitions.
    virtual std::vector<std::string> GroupNames() { return {}; }
    // The group's blocks and members become the ones the statistics compute; false when there
    // is no such group.
    virtual bool LoadGroup(int /*index*/) { return false; }
    // Computes today's stored formulas of the group for each instrument on the calculation
    // thread; `done` (cancelled or not) is called on the window layer's thread. False when it
    // could not start (done is not called then).
    virtual bool StartGroupCalculation(int /*index*/, std::function<void(bool cancelled)> /*done*/) {
        return false;
    }
    // The groups and the computed values are freed.
    virtual void FreeGroups() {}
};
BlockStatisticsGroups& GetBlockStatisticsGroups();
// Null restores the default, which has no groups.
void SetBlockStatisticsGroups(std::unique_ptr<BlockStatisticsGroups> groups);
