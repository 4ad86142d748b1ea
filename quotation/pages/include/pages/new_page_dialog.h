// The dialog through which the user names a page: a new page, a page saved under another name,
// or a saved page to open (and, from there, to delete).
#pragma once

#include <functional>
#include <string>

#include "common/ui/base_dialog.h"
#include "pages/page_settings.h"
#include "ui/controls.h"

namespace ui {
class ResourceModule;
}

inline constexpr ui::UINT kNewPageDialogId = 10110;
inline constexpr int kNewPageNameId = 10269;
inline constexpr int kNewPageShortcutId = 10151;
inline constexpr int kNewPageDescriptionId = 10268;
inline constexpr int kNewPageDeleteId = 3;
inline constexpr int kNewPageIconId = 10272;
inline constexpr int kNewPageProtectedId = 10131;
inline constexpr int kNewPageFixedSizeId = 10132;
inline constexpr int kNewPageCategoryId = 10368;
inline constexpr ui::UINT kNewPageIcon = 10157;
inline constexpr ui::UINT kSavePageAsIcon = 10112;
inline constexpr ui::UINT kOpenPageIcon = 10113;

enum class NewPageMode : int { kNew = 0, kSaveAs = 1, kOpen = 2 };

class CTavDlgNewPage : public CTavBaseDialog {
  public:
    explicit CTavDlgNewPage(ui::Window* parent = nullptr);

    NewPageMode m_mode = NewPageMode::kNew;
    // Replaces the resource's caption when not empty.
    std::string m_title;
    // What the dialog edits and, after IDOK, answers.
    PageInfoItem m_entry;
    ui::ComboBox m_nameBox;

    // What the dialog asks of the rest of the program; tests replace them.
    // Whether a page of the name is open in a page frame.
    std::function<bool(const std::string&)> isPageOpen;
    // The name of the page the active page frame shows ("" none).
    std::function<std::string()> activePageName;
    // Gets a page ready to go (an open page is saved first); false: it may not be deleted.
    std::function<bool(const std::string&)> preparePageForDelete;

    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(ui::DataExchange* dx) override;

    DECLARE_MESSAGE_MAP()

  protected:
    void OnSelchangeName();
    void OnEditchangeName();
    void OnDelete();

  private:
    void RecreateNameBox();
    void FillSavedPages();
    void ShowSelectedEntry();
    void Refuse(const std::string& text, int focusId);
};

// The dialog's template and its three icons.
void RegisterNewPageDialog(ui::ResourceModule* module);
