// Cell addresses of the exports and the export of a list grid to a workbook: a title row merged
// across the columns, the header row and the items, each column aligned as its caller asks; the
// file is written into the user's export folder and opened with the desktop's program.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "trading/reports/workbook.h"
#include "ui/ctl_listview.h"

namespace trading::reports {

// The columns of a report list and the title of one (from 0).
int ListColumnCount(const ui::ListCtrl& list);
std::string ListColumnTitle(const ui::ListCtrl& list, int column);

// Columns count from 1. Right for 1 to 702 (A to ZZ).
std::string ColumnNumberToLetters(int column);
// One or two upper-case letters; any other length shows the refusal and gives -1.
int ColumnLettersToNumber(const std::string& letters);
std::string PreviousColumnLetters(const std::string& letters);
std::string CellName(const std::string& letters, int row);
int LetterToColumn(char letter);

// Where a finished workbook goes: written under a unique name in the user's export folder and
// opened. Tests put their own in place (nullptr restores it); the hook gets the workbook and
// answers false when it could not be written.
using WorkbookSink = std::function<bool(const Workbook& book, const std::string& name)>;
void SetWorkbookSink(WorkbookSink sink);
bool DeliverWorkbook(const Workbook& book, const std::string& name);
// The export folder of the logged-in user (native), made when missing.
std::string ExportFolder();

// `aligns`: one code per list column, 1 left, 2 centre, 3 right, others left. The template path
// and sheet name are those of the installation; the template's frame is written here.
void ExportListToWorkbook(ui::ListCtrl& list, const std::string& sheetName,
                          const std::string& title, const std::vector<int>& aligns,
                          const std::string& templatePath, const std::string& templateSheet);

}  // namespace trading::reports
