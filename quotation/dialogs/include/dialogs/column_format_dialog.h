// The column format dialog "设置列格式": a quote-table column's name, width, alignments, value
// type, absolute-value sort, colour and value decoration, edited in the column dictionary and
// written to ColProperty.cfg at once; with "选中以上全部字段" every column of the list at once.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/ui/base_dialog.h"
#include "dialogs/line_style.h"

struct ColumnFormatRequest;
struct GridColumnDef;

namespace dialogs {

inline constexpr ui::UINT kColumnFormatId = 10003;
inline constexpr int kFormatSourceId = 10007;
inline constexpr int kFormatFieldsId = 10004;
inline constexpr int kFormatNameId = 10018;
inline constexpr int kFormatTypeId = 10031;
inline constexpr int kFormatWidthId = 10020;
inline constexpr int kFormatFieldLeftId = 10022;  // 10022-10024
inline constexpr int kFormatAbsoluteId = 10035;
inline constexpr int kFormatTextLeftId = 10025;  // 10025-10027
inline constexpr int kFormatColourId = 10032;
inline constexpr int kFormatSameColourId = 10033;
inline constexpr int kFormatDecorationId = 10034;
inline constexpr int kFormatAllFieldsId = 10131;

// Display flags of a type index (0-7) and of a decoration index (0-5), and back.
int32_t TypeFlags(int index);
int32_t DecorationFlags(int index);
int TypeIndexOf(int32_t flags);        // -1 for flags -1
int DecorationIndexOf(int32_t flags);  // 0 for flags -1
// The alignment of a format word (0 left, 1 centre, 2 right) and a word with another one.
int AlignmentOf(int32_t word);
int32_t WithAlignment(int32_t word, int alignment);

class CDlgTableColSetting : public CTavBaseDialog {
  public:
    explicit CDlgTableColSetting(ui::Window* parent = nullptr);

    int DoModal() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    std::string m_groupName;
    std::string m_fieldName;
    // A table's own columns (header text, id); empty: the dictionary group's.
    std::vector<std::pair<std::string, uint16_t>> m_columns;

    void OnSourceChange();
    void OnFieldChange();
    void OnTypeChange();
    void OnNameChange();
    void OnAllFields();
    // Shows or stores the row (-1: the selected one; in all-fields mode every row).
    void ShowColumn(int index);
    void StoreColumn(int index);

  protected:
    void DoDataExchange(ui::DataExchange* pDX) override;
    void OnFieldSelCancel() { StoreColumn(-1); }
    DECLARE_MESSAGE_MAP()

  private:
    void FillFields(const std::string& group, const std::string& select);
    void ApplyTo(GridColumnDef* def, bool allFields);

    CLineStyleComboBox m_colours;
    int m_type = -1;
    int m_decoration = -1;
    int m_fieldAlign = -1;
    int m_textAlign = -1;
    int m_absolute = 0;
    int m_sameColour = 0;
    int m_allFields = 0;
    std::string m_name;
    std::string m_width;
    bool m_updatingName = false;
};

// The quote tables' and the field list's column format (grid: SetColumnFormatOpener).
void InstallColumnFormat();

}  // namespace dialogs
