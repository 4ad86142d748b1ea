// What the page frame needs of the pages for the requests it passes on to a report: the table
// of the report-analysis page (template 26024) in a frame, and the block groups of the block
// statistics with their calculation. The pages and the calculation module plug in here; until
// they do, there is no such table and no group.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formula/block_statistics_groups.h"
#include "ui/types.h"

class CQXChildFrame;

inline constexpr int kReportAnalysisTemplate = 26024;

class ReportAnalysisPages {
  public:
    virtual ~ReportAnalysisPages() = default;
    // The table of the frame's report-analysis page, the page opened first when the frame
    // shows another; 0 when there is none.
    virtual ui::HWND OpenReportAnalysisTable(CQXChildFrame* /*frame*/) { return 0; }
    // The table of the ranking report the frame's active page shows (it answers "Compile
    // Data" 3 with its ranges); 0 when the page shows none.
    virtual ui::HWND ShownRankingReportTable(CQXChildFrame* /*frame*/) { return 0; }
};
ReportAnalysisPages& GetReportAnalysisPages();
// Null restores the default, which opens nothing.
void SetReportAnalysisPages(std::unique_ptr<ReportAnalysisPages> pages);

class BlockStatisticsGroups {
  public:
    virtual ~BlockStatisticsGroups() = default;
    // The groups the statistics window is handed ("Compile Data" 0): "所有板块" first with its
    // blocks, then the other groups, whose blocks LoadGroup fills; null when there are none.
    // The window keeps the pointer until code 12 frees the groups.
    virtual BlockTypeInfos* Groups() { return nullptr; }
    // The group's blocks and members become the ones the statistics compute; false when there
    // is no such group.
    virtual bool LoadGroup(int /*index*/) { return false; }
    // Computes the formulas the window published in the group for each of its instruments on
    // the calculation thread (their values and weights go into the group); `done` (cancelled or
    // not) is called on the window layer's thread. False when it could not start (done is not
    // called then).
    virtual bool StartGroupCalculation(int /*index*/, std::function<void(bool cancelled)> /*done*/) {
        return false;
    }
    // The groups and the computed values are freed.
    virtual void FreeGroups() {}
};
BlockStatisticsGroups& GetBlockStatisticsGroups();
// Null restores the default, which has no groups.
void SetBlockStatisticsGroups(std::unique_ptr<BlockStatisticsGroups> groups);
