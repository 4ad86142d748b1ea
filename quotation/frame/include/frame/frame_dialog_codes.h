// The "Compile Data" codes with which the formula library's block, statistics and alarm windows
// ask the page frame for its dialogs, its progress window and block members.
#pragma once

#include "ui/types.h"

class StockUserInfo;

enum FrameDialogCode : ui::WPARAM {
    kCodeBlockManager = 1,         // lParam: the asking dialog
    kCodeIncludedStocks = 2,       // lParam: the asking window
    kCodeStopBatchCalc = 9,
    kCodeBlockGroups = 10,         // 0: the group names to the statistics window; n: load group n
    kCodeGroupStatistics = 11,     // lParam: the group's index
    kCodeFreeStatistics = 12,
    kCodeStatisticsProgress = 13,  // 0-99 single instruments' percent, 100 + the blocks' percent
    kCodeStatisticsText = 14,      // a text shows the progress window, 0 closes it
    kCodeStartBatchCalc = 16,      // lParam: the job record
    kCodeBlockNames = 24,          // lParam: the window that gets the names
    kCodeStartAlarmCalc = 25,      // lParam: the alarm calculation table
    kCodeStopAlarmCalc = 26,       // lParam 0 stops; the alarm list window is told either way
    kCodeAlarmHit = 27,            // lParam: the hit record
    kCodeStopAlarmSound = 29,
    kCodeBlockMembers = 30,        // lParam: BlockMembersRequest
    kCodeBlockMemberCount = 31,    // lParam: the block's name
    kCodeShowAlarmHits = 33,
    kCodeExchangeCalc = 66,        // lParam: the tester's request record
    kCodeRangeInstruments = 67,    // lParam: the ranges
    kCodePhaseSort = 70,           // lParam: the ranking dialog's request, valid during the call
    kCodeConditionRun = 29875,     // lParam: the condition selection's request; 1 when it runs
    kCodeIndicatorReport = 29881,  // lParam: the chosen indicator, or a report's own restart
    kCodeAddIndicatorReport = 29882,
};

// The report-analysis commands: each runs its report's job on the report-analysis page.
inline constexpr ui::UINT kCmdRankingReport = 29907;
inline constexpr ui::UINT kCmdRankingReportSecond = 29908;
inline constexpr ui::UINT kCmdPhaseReportFirst = 29924;
inline constexpr ui::UINT kCmdPhaseReportLast = 29928;
bool IsReportAnalysisCommand(ui::UINT command);

// Code 30: the members of a block into the caller's array.
struct BlockMembersRequest {
    const char* blockName = nullptr;
    StockUserInfo** members = nullptr;
    int capacity = 0;
};

// Code 10 sends the groups to the statistics window with "Compile Data" 0 and a BlockTypeInfos*
// (formula/block_statistics_groups.h), a loaded group with 2 and its index; code 11 tells it 1 and the
// index when the group's values are computed, 3 and 0 when the calculation was cancelled or
// could not start.
// Code 24 sends the names to the window with "Compile Data" 0 and a std::vector<std::string>*.
// Code 27's reply of the hit window: bit 1 plays the alarm sound (again until code 29), bit 3
// keeps the condition watched.
bool IsAlarmSoundPlaying();
