// The print preview of the reports: a frame of its own that stands in for the application's
// main window while it is open (the main window hidden and given back when it closes), its print
// view that puts the report's pages on paper and into the preview, and the preview view whose
// Close and Print buttons the frame answers.
#pragma once

#include <string>

#include "trading/reports/report_base.h"
#include "ui/doc_view.h"
#include "ui/frame.h"
#include "ui/print_preview.h"

namespace trading::reports {

class CPrintView : public ui::ScrollView, public CReportBase {
    BASE_RUNTIME_CLASS(CPrintView, ui::ScrollView, base::kNoSchema)
    CPrintView();

    void OnDraw(ui::DC*) override {}
    bool OnPreparePrinting(ui::PrintInfo* info) override { return DoPreparePrinting(info); }
    void OnBeginPrinting(ui::DC* dc, ui::PrintInfo* info) override;
    void OnPrint(ui::DC* dc, ui::PrintInfo* info) override { PrintPage(dc, info); }
    void OnEndPrinting(ui::DC* dc, ui::PrintInfo* info) override;
    void OnEndPrintPreview(ui::DC* dc, ui::PrintInfo* info, ui::Point point,
                           ui::PreviewView* view) override;
    // "第%d页   共%d页" centred at the footer's top.
    void DrawPageFooter(ui::DC* dc, ui::PrintInfo* info) override;

    bool closeFrameAfterPrint = true;

  protected:
    DECLARE_MESSAGE_MAP()
};

class CPreviewPrint : public ui::PreviewView {
    BASE_RUNTIME_CLASS(CPreviewPrint, ui::PreviewView, base::kNoSchema)

    // Gives the main window back and, unless the frame closes already, closes the frame.
    void OnClosePreview();
    // Prints from the preview, which stays open.
    void OnPrintFromPreview();
    bool closing = false;

  protected:
    void OnDraw(ui::DC* dc) override;
    DECLARE_MESSAGE_MAP()
};

class CPrintFrame : public ui::FrameWnd {
  public:
    // Made with new; deletes itself after its window is destroyed.
    explicit CPrintFrame(ui::Window* mainWindow);
    ~CPrintFrame() override;

    bool HasWindow() const { return m_hWnd != 0 && printView != nullptr; }
    // Takes the main window's place and opens the preview.
    void ShowPreview();

    ui::Window* mainWindow = nullptr;
    CPrintView* printView = nullptr;

  protected:
    int OnCreate(ui::CREATESTRUCT* cs);
    void OnDestroy();
    void OnClose() override;
    DECLARE_MESSAGE_MAP()
};

// The frame's close procedure while previewing.
void ClosePreviewProc(ui::FrameWnd* frame);

}  // namespace trading::reports
