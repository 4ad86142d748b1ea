// The parameter grid of the edit dialog: a numbered row per parameter with its name, minimum,
// maximum, current value and step, each cell edited in place.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/ctl_listview.h"

class CExpression;

// One row as typed.
struct ParamRow {
    std::string name, min, max, value, step;
};

enum ParamColumn : int {
    kColumnNumber = 0,
    kColumnName = 1,
    kColumnMin = 2,
    kColumnMax = 3,
    kColumnValue = 4,
    kColumnStep = 5,
};

class CParamGrid : public ui::ListCtrl {
  public:
    CParamGrid();
    ~CParamGrid() override;

    // The empty grid of `rows` numbered rows under the six headings.
    void SetupParamGrid(int rows);
    // Empties the typed cells (the numbered rows stay).
    void ClearCells();
    // The first rows take the formula's parameters; `append` fills the next empty rows instead.
    void Load(CExpression* formula, bool append);
    std::vector<ParamRow> Rows() const;
    void SetCell(int row, int column, const std::string& text);
    // In-place editing of a cell (column 1 to 5).
    void BeginEdit(int row, int column);
    void EndEdit(bool keep);
    bool editing() const { return editRow_ >= 0; }
    ui::Edit& cellEdit() { return edit_; }

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    int FirstEmptyRow() const;
    class CellEdit;
    std::unique_ptr<CellEdit> editHolder_;
    ui::Edit& edit_;
    int editRow_ = -1;
    int editColumn_ = -1;
};
