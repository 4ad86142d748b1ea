/*
 * Fills a combo box with the names of a formula's drawn lines.
 */
#include "selection/indicator_lines.h"

#include <string>
#include <vector>

#include "formula/expression.h"
#include "ui/controls.h"

namespace selection {

void FillIndicatorLines(CExpression* formula, ui::ComboBox* lines) {
    lines->ResetContent();
    std::vector<CFormulaDrawParam> params;
    std::string paramText;
    const bool compiled = formula->GetTree() != nullptr;
    // A formula without a tree is compiled just for this read and reset afterwards, so the caller
    // finds it as it was.
    if (!compiled) formula->Compile();
    formula->GetDrawParams(&paramText, &params);
    if (!compiled) formula->ResetCompiled();
    if (params.empty() || (params.size() == 1 && params[0].name[0] == '\0')) {
        lines->AddString(kFirstLineName);
    } else {
        for (const CFormulaDrawParam& l : params) lines->AddString(l.name);
    }
    // Preselects the last line.
    lines->SetCurSel(lines->GetCount() - 1);
}

}  // namespace selection
