// The line list of a technical indicator as the selection dialogs offer it.
#pragma once

class CExpression;
namespace ui {
class ComboBox;
}

namespace selection {

// Stands for the only line of an indicator whose line has no name; the condition's line is then
// empty.
inline constexpr char kFirstLineName[] = "第1条指标线";

// Fills `lines` with the indicator's line names (compiling it for the moment when it is not) and
// selects the last.
void FillIndicatorLines(CExpression* formula, ui::ComboBox* lines);

}  // namespace selection
