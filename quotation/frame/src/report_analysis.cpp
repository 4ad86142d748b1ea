/*
 * Holds the two process-wide objects of the report analysis, the pages and the block statistics
 * groups, each made on first use and replaceable through a setter.
 */
#include "frame/report_analysis.h"

namespace {

std::unique_ptr<ReportAnalysisPages>& Pages() {
    // The holder is never deleted, so it stays usable while other statics are destroyed at exit.
    static auto* pages = new std::unique_ptr<ReportAnalysisPages>(std::make_unique<ReportAnalysisPages>());
    return *pages;
}

std::unique_ptr<BlockStatisticsGroups>& Groups() {
    static auto* groups = new std::unique_ptr<BlockStatisticsGroups>(std::make_unique<BlockStatisticsGroups>());
    return *groups;
}

}  // namespace

ReportAnalysisPages& GetReportAnalysisPages() { return *Pages(); }

void SetReportAnalysisPages(std::unique_ptr<ReportAnalysisPages> pages) {
    // Replacing destroys the old object, so references taken earlier dangle; null puts a default
    // object back, which keeps the getter's dereference valid.
    Pages() = pages ? std::move(pages) : std::make_unique<ReportAnalysisPages>();
}

BlockStatisticsGroups& GetBlockStatisticsGroups() { return *Groups(); }

void SetBlockStatisticsGroups(std::unique_ptr<BlockStatisticsGroups> groups) {
    Groups() = groups ? std::move(groups) : std::make_unique<BlockStatisticsGroups>();
}
