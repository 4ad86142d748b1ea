// Template and control ids of the block dialogs, the instrument and range selections and the
// common tab pages dialog.
#pragma once

#include "ui/types.h"

namespace ui {
// Fixes the numbers that tie the dialog code to its templates: the registration function puts the
// templates in a module, and the dialogs reach their controls by id. Template ids must differ
// within a module, while a control id need only be unique in its own dialog, so the value 3 can
// serve two dialogs here.
class ResourceModule;
}

// ---- templates
inline constexpr ui::UINT kBlockManagerTemplate = 1098;
inline constexpr ui::UINT kNewBlockTemplate = 223;
inline constexpr ui::UINT kBlockCalculationTemplate = 30843;
inline constexpr ui::UINT kBlockBatchTemplate = 10081;
inline constexpr ui::UINT kBlockIncludeTemplate = 10069;
inline constexpr ui::UINT kStockSelectionTemplate = 1099;
inline constexpr ui::UINT kRangeSelectionTemplate = 342;
inline constexpr ui::UINT kBlockWizardTemplate = 10263;
// Each wizard page is a dialog with its own template, so a control must be looked up in the page
// that holds it, not in the wizard's frame.
inline constexpr ui::UINT kBlockWizardBlockPageTemplate = 10264;
inline constexpr ui::UINT kBlockWizardStockPageTemplate = 30864;
inline constexpr ui::UINT kCommonTabsTemplate = 30863;

// ---- block manager (1098)
inline constexpr int kIdCategoryList = 10129;
inline constexpr int kIdNewCategory = 1520;
inline constexpr int kIdDeleteCategory = 1519;
inline constexpr int kIdBlockTitle = 1309;
// Shared with the range selection, so a new value has to go into both templates.
inline constexpr int kIdBlockList = 1038;
inline constexpr int kIdInstrumentList = 1037;
inline constexpr int kIdHeaderCombo = 10178;
inline constexpr int kIdNewBlock = 1517;
inline constexpr int kIdRenameBlock = 259;
inline constexpr int kIdClearBlock = 1291;
inline constexpr int kIdDeleteBlock = 1031;
inline constexpr int kIdMoveMenu = 10161;
inline constexpr int kIdAddInstruments = 1011;
inline constexpr int kIdDeleteInstruments = 1010;
inline constexpr int kIdHeaderSettings = 10179;
inline constexpr int kIdHeaderLabel = 10180;
inline constexpr int kIdKeyboardHint = 10316;
inline constexpr int kIdSaveOldFormat = 10345;
inline constexpr int kIdBlockWizard = 1012;
// Items of the move menu.
inline constexpr int kMoveMenuTakeOut = 100;
inline constexpr int kMoveMenuFirstCategory = 101;
// From 101 to 200 there is room for 200 - 101 + 1 = 100 categories. Menu and button commands
// arrive by id in the same way, so the range must stay clear of the manager's controls, the lowest
// of which is 259.
inline constexpr int kMoveMenuLast = 200;

// ---- new block name (223)
inline constexpr int kIdNewName = 1177;
inline constexpr int kIdNewNameNote = 10187;
inline constexpr int kIdNewOwnKind = 10213;
inline constexpr int kIdNewPlainKind = 10214;

// ---- block arithmetic (30843)
inline constexpr int kIdCalcResult = 10193;
inline constexpr int kIdCalcChooseFirst = 10194;
inline constexpr int kIdCalcChooseSecond = 10195;
inline constexpr int kIdCalcOperation = 10196;
inline constexpr int kIdCalcRun = 10197;
inline constexpr int kIdCalcSave = 10198;
inline constexpr int kIdCalcRemove = 10199;
inline constexpr int kIdCalcFirstName = 10200;
inline constexpr int kIdCalcSecondName = 10201;
inline constexpr int kIdCalcStatus = 10202;

// ---- batch add (10081)
inline constexpr int kIdBatchAdd = 10191;
inline constexpr int kIdBatchList = 10192;
inline constexpr int kIdBatchTickAll = 5;
inline constexpr int kIdBatchUntickAll = 4;
// Ids 3 to 5 start just above the standard OK (1) and Cancel (2), which the dialog base handles
// itself.
inline constexpr int kIdBatchRemove = 3;

// ---- blocks of an instrument (10069)
inline constexpr int kIdIncludeList = 7062;
inline constexpr int kIdIncludeRefresh = 3;

// ---- instrument selection (1099)
inline constexpr int kIdSelectTabs = 1100;
inline constexpr int kIdSelectTree = 10306;

// ---- range selection (342): the list is kIdBlockList

// ---- block wizard (10263, 10264, 30864)
inline constexpr int kIdWizardBack = 12323;
// 12323 and 12324 equal MFC's ID_WIZBACK and ID_WIZNEXT.
inline constexpr int kIdWizardNext = 12324;
inline constexpr int kIdWizardBlockName = 10370;
inline constexpr int kIdWizardNewBlock = 10371;
inline constexpr int kIdWizardMarket = 10372;
inline constexpr int kIdWizardSubType = 10373;
inline constexpr int kIdWizardFindMode = 10374;
inline constexpr int kIdWizardFilter = 10375;
inline constexpr int kIdWizardApplyFilter = 10376;
inline constexpr int kIdWizardFound = 10004;
inline constexpr int kIdWizardChosen = 10008;
inline constexpr int kIdMoveOne = 10009;
inline constexpr int kIdMoveAll = 10139;
// The colour scheme page uses 1218 and 1219 too, for its delete button and combo box; the dialogs
// are separate, so the values do not clash.
inline constexpr int kIdMoveBack = 1218;
inline constexpr int kIdMoveAllBack = 1219;
// The chosen rows are read back in row order, so moving a row changes the order of the block's
// instruments.
inline constexpr int kIdMoveUp = 10010;
inline constexpr int kIdMoveDown = 10011;

// ---- common tab pages (30863)
inline constexpr int kIdTabTree = 10305;
inline constexpr int kIdTabChosen = 10366;
// Label ids do not follow the order of their lists: the tree is 10305 with label 10182, the chosen
// list 10366 with label 10181.
inline constexpr int kIdTabTreeLabel = 10182;
inline constexpr int kIdTabChosenLabel = 10181;
inline constexpr int kIdTabProperties = 10005;
inline constexpr int kIdTabGroups = 10367;
inline constexpr int kIdTabRestore = 10417;
inline constexpr int kIdTabNewGroup = 10418;

// Registers the templates of these dialogs in the module.
void RegisterBlockDialogTemplates(ui::ResourceModule* module);
