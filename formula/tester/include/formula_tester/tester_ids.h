// Template and control ids of the backtest sheet, its pages and the tester's dialogs.
#pragma once

#include "ui/types.h"

enum TesterTemplate : ui::UINT {
    kTemplateExchSheet = 392,
    kTemplatePageIndicator = 134,
    kTemplatePageBuy = 135,
    kTemplatePageSell = 136,
    kTemplatePageModel = 137,
    kTemplatePageResult = 138,
    kTemplatePageRunList = 7121,
    kTemplateParamSet = 7122,
    kTemplateExchOptimize = 7124,
};

namespace sheet_ids {
enum : int {
    kClose = 7047,
    kPlaceholder = 10040,
    kProgress = 40000,
    kTabStrip = 40001,
};
}  // namespace sheet_ids

namespace page134 {
enum : int {
    kChooser = 1080,
    kPeriodLabel = 7056,
    kPeriod = 32796,
    kParamGuide = 1639,
    kParamFrame = 1093,
    kFind = 1640,
    kExactRights = 7118,
    kHint = 1895,
    kParamWindow = 1001,
};
}  // namespace page134

namespace page135 {
enum : int {
    kBegin = 1019,
    kEnd = 1020,
    kForceLabel = 7056,
    kForceExcluded = 1838,
    kLine = 1351,
    kComparison = 1465,
    kFirst = 1258,
    kWord = 1805,
    kSecond = 1278,
    kBetween = 1806,
    kBuyMethod = 1407,
    kAmountLabel = 1835,
    kAmount = 1834,
    kAmountUnit = 1836,
    kAddMode = 1839,
    kAddLabel = 1871,
    kAddPercent = 1841,
    kIgnore = 1847,
    kIgnoreCount = 1840,
    kIgnoreLabel = 1872,
};
}  // namespace page135

namespace page136 {
enum : int {
    kGroup = 1200,
    kAfterN = 1194,
    kTarget = 1185,
    kLoss = 1184,
    kFallBack = 1186,
    kSideways = 1187,
    kAfterNBars = 1195,
    kTargetPercent = 1189,
    kLossPercent = 1188,
    kFallBackBars = 1190,
    kFallBackPercent = 1191,
    kSidewaysBars = 1192,
    kSidewaysPercent = 1193,
};
}  // namespace page136

namespace page137 {
enum : int {
    kSingle = 1842,
    kWholeMarket = 1843,
    kHeldLabel = 1888,
    kHeld = 1847,
    kHeldUnit = 1889,
    kSeveralGroup = 1890,
    kBuyAll = 1166,
    kBuyAtMost = 1845,
    kBuyLimit = 1846,
    kBuyLimitUnit = 1892,
    kOverLabel = 1891,
    kRandom = 1856,
    kByIndicator = 106,
    kDescending = 1874,
    kAscending = 1794,
    kSortText = 1873,
    kCapitalLabel = 1372,
    kCapital = 1163,
    kCapitalUnit = 32804,
    kFeeLabel = 1373,
    kFee = 1164,
    kList = 1335,
    kAdd = 1014,
    kDelete = 1016,
    kGroups = 1654,
    kGroupNames = 1364,
    kOtherGroup = 1893,
};
}  // namespace page137

namespace page138 {
enum : int {
    kSaveDefault = 1334,
    kOptimise = 1403,
    kReportFrame = 1409,
    kReport = 50000,
};
}  // namespace page138

namespace page7121 {
enum : int {
    kSave = 7093,
    kReoptimise = 7092,
    kList = 7040,
};
}  // namespace page7121

namespace optimize_ids {
enum : int {
    kList = 1104,
    kDefaultRange = 7106,
    kOwnRange = 7107,
    kTickAll = 7115,
    kTarget = 7111,
    kPeriod = 7108,
    kAllLocal = 7114,
    kFrom = 7109,
    kTo = 7110,
    kProgress = 7113,
    kProgressFrame = 7112,  // where the bar is made
    kHint = 7116,
    kStart = 1,
    kQuit = 2,
};
}  // namespace optimize_ids

namespace param_set_ids {
enum : int {
    kFirstCheck = 7082,
    kFirstLabel = 50011,
    kFirstEdit = 40011,
    kRowStep = 10,
    kCount = 1416,
    kOk = 3,
    kCancel = 2,
    kRows = 4,
};
}  // namespace param_set_ids

// Registers the tester's templates in the library's resources (once).
void RegisterTesterTemplates();

// The title of every message box of the tester.
inline constexpr const char* kTesterBoxTitle = "评测系统提示";
// At least this many optimisation runs are refused.
inline constexpr int kMaxOptimiseRuns = 10000;
