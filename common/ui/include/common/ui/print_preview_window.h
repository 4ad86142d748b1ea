// The quotation client's print preview: a frame window of its own (CTavPrintWnd) holding the
// preview view (CTavNewsPreView) with a bar of print buttons and fields for the left and top
// margins and a print title typed by the user. The margins and the title are one module-wide
// record that the printing views read when they lay out a page.
#pragma once

#include <ui/frame.h>
#include <ui/print_preview.h>

#include <string>

struct PrintOffsets {
    int nLeft = 0;
    int nTop = 0;
    int nRight = 0;
    int nBottom = 0;
    std::string strTitle;  // emptied each time a preview opens
};

// The module's record.
PrintOffsets* GetPrintOffsets();

// "TAV PRINT ONPRINT" (registered once per module): sent to the notify window when the preview
// frame goes.
ui::UINT GetPrintDoneMessage();

// The preview bar's template and items.
enum : ui::UINT {
    kPreviewBarTemplate = 26100,
    kPreviewTitleEdit = 26101,
    kPreviewLeftEdit = 26102,
    kPreviewTopEdit = 26103,
    kPreviewRightEdit = 26104,
    kPreviewBottomEdit = 26105,
};
// Registers template 26100 in the module.
void RegisterPreviewBarTemplate(ui::ResourceModule* module);

class CTavNewsPreView : public ui::PreviewView {
    BASE_RUNTIME_CLASS(CTavNewsPreView, ui::PreviewView, base::kNoSchema)
    CTavNewsPreView();

    // Whether the margin and title fields can be edited (the opener decides).
    void SetEditable(bool editable);
    bool m_bEditable = false;

  protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(ui::CREATESTRUCT* cs);
    void OnKeyDown(ui::UINT key, ui::UINT repeat, ui::UINT flags);
    void OnPrint();
    void OnClose();
    void OnUpdatePageNumber(ui::CmdUI* cmdUI);
    void OnFieldChanged(ui::UINT id);
    void OnFieldCommand(ui::UINT id);
    // The preview ends; a frame of its own closes with it.
    void ClosePreview();
    void ShowOffsets();
};

class CTavPrintWnd : public ui::FrameWnd {
    BASE_RUNTIME_CLASS(CTavPrintWnd, ui::FrameWnd, base::kNoSchema)
    CTavPrintWnd();
    // The window that gets the focus when the preview closes, the opener's int (cleared when
    // this object goes) and the window told "TAV PRINT ONPRINT".
    CTavPrintWnd(ui::HWND focusWindow, int* openerFlag, ui::HWND notifyWindow);
    ~CTavPrintWnd() override;

    ui::HWND m_hFocusWindow = 0;
    int* m_pOpenerFlag = nullptr;
    ui::HWND m_hNotifyWindow = 0;

  protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(ui::CREATESTRUCT* cs);
    void OnKeyDown(ui::UINT key, ui::UINT repeat, ui::UINT flags);
    void OnDestroy();
};
