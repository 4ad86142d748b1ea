// Printing and print preview of views: the print information a print job carries through the
// view's hooks (prepare, begin, page, end), the job itself (View::OnFilePrint in
// src/view_print.cpp), and the preview: a preview view that takes the place of the main frame's
// pane while it is open, with a bar of buttons (print, next, previous, one/two pages, zoom,
// close), drawing each page through the print view's OnPrint on a page context that measures
// exactly as the printer does, scaled into the window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/common_dialogs.h"
#include "ui/dialog.h"
#include "ui/doc_view.h"
#include "ui/print_dc.h"

namespace base {
struct RuntimeClass;
}

namespace ui {

class FrameWnd;
class PreviewView;

// ---------------------------------------------------------------------------------------------
// Numbers (Windows values)

constexpr UINT ID_FILE_PRINT_DIRECT = 0xE108;  // print without the dialog

constexpr UINT AFX_ID_PREVIEW_CLOSE = 0xE300;    // 58112
constexpr UINT AFX_ID_PREVIEW_NUMPAGE = 0xE301;  // 58113: one page / two pages
constexpr UINT AFX_ID_PREVIEW_NEXT = 0xE302;     // 58114
constexpr UINT AFX_ID_PREVIEW_PREV = 0xE303;     // 58115
constexpr UINT AFX_ID_PREVIEW_PRINT = 0xE304;    // 58116
constexpr UINT AFX_ID_PREVIEW_ZOOMIN = 0xE305;   // 58117
constexpr UINT AFX_ID_PREVIEW_ZOOMOUT = 0xE306;  // 58118

constexpr UINT AFX_IDW_PREVIEW_BAR = 0xE802;     // 59394: the preview bar's child id
constexpr UINT AFX_IDW_PANE_SAVE = 0xEA21;       // the main pane's id while a preview covers it
constexpr UINT AFX_IDD_PREVIEW_TOOLBAR = 30723;  // the standard preview bar's dialog template

constexpr UINT AFX_IDS_PREVIEWPAGEDESC = 61508;  // "第 %u 页 \n第 %u 页-第 %u 页 \n"
constexpr UINT AFX_IDP_COMMAND_FAILURE = 61705;  // "命令失败。"
constexpr UINT AFX_IDS_ONEPAGE = 61509;          // the page-count button's text: "一页(&O)"
constexpr UINT AFX_IDS_TWOPAGE = 61510;          // "两页(&T)"

// The texts of these strings when the current resource module has none.
std::string PrintString(UINT id);

// ---------------------------------------------------------------------------------------------
// Print information

struct PrintInfo {
    PrintInfo();
    ~PrintInfo();
    PrintInfo(const PrintInfo&) = delete;
    PrintInfo& operator=(const PrintInfo&) = delete;

    // The print dialog with the job's values: page range (nMinPage..nMaxPage, the chosen
    // nFromPage..nToPage), copies, printer.
    std::unique_ptr<PrintDialog> m_pPD;
    // The printer context of the job: made by DoPreparePrinting from the dialog's choice (or the
    // defaults for preview and direct printing). Null until then.
    std::unique_ptr<PrinterDC> m_pPrinterDC;

    bool m_bDirect = false;           // no print dialog
    bool m_bPreview = false;          // the job is a preview
    bool m_bContinuePrinting = true;  // cleared by OnPrepareDC to end a job of open length
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 0;  // pages the preview starts with (0: one)
    std::string m_strPageDesc;    // page number formats of the preview: "one\nrange\n"
    void* m_lpUserData = nullptr;
    Rect m_rectDraw;  // the page's usable area in logical units, for OnPrint

    void SetMinPage(UINT page);
    void SetMaxPage(UINT page);
    UINT GetMinPage() const;
    UINT GetMaxPage() const;
    UINT GetFromPage() const;
    UINT GetToPage() const;

    // Makes m_pPrinterDC from the dialog's choice (the process's page set-up); false when no
    // printer or file can be used.
    bool CreatePrinterDC();
};

// Runs a whole print job of `view` with `info` (prepared already: OnPreparePrinting answered
// true): OnBeginPrinting, StartDoc with `docName`, per page OnPrepareDC + OnPrint between
// StartPage and EndPage, OnEndPrinting, EndDoc; AbortDoc when a page fails. True only when the
// document was ended without an error. View::OnFilePrint prepares the job and runs this.
bool RunPrintJob(View* view, PrintInfo* info, const std::string& docName);

// The name a view's print job gets: the document's title, else the application title (string
// 57344), else the parent frame's caption.
std::string PrintJobName(View* view);

// ---------------------------------------------------------------------------------------------
// Preview

// What the main frame had before the preview covered it; handed to DoPrintPreview and kept by
// the preview view until the preview ends.
struct PrintPreviewState {
    UINT nIDMainPane = AFX_IDW_PANE_FIRST;  // the pane the preview view stands in for
    View* pViewActiveOld = nullptr;         // the frame's active view before the preview
    // Called instead of the preview's own close when the frame closes during the preview
    // (ClosePreviewOfFrame); null: the preview view's OnPreviewClose.
    void (*lpfnCloseProc)(FrameWnd* frame) = nullptr;
    // Hidden while the preview shows, shown again after it.
    std::vector<HWND> hiddenBars;
    HWND hwndMainPane = 0;
    // The frame's menu bar, taken off while the preview shows.
    HMENU hMenu = 0;
};

// Puts `frame` into preview mode (true: its bars but the status bar and its main pane hidden, the
// pane's id moved aside so that the preview view can take AFX_IDW_PANE_FIRST) or back (false).
// While in preview mode the frame also shows no menu bar and translates no accelerators (an
// MDI frame keeps what a child activation would show and shows it when the preview ends).
void SetFramePreviewMode(FrameWnd* frame, bool preview, PrintPreviewState* state);
// Whether SetFramePreviewMode put `frame` into preview mode and has not taken it out again.
bool IsFramePreviewMode(const FrameWnd* frame);
// The preview view shown in `frame`, or null.
PreviewView* GetFramePreview(FrameWnd* frame);
// When `frame` shows a preview: runs the state's close procedure (or the preview's own close)
// and answers true. The frame's close handling calls it first, so that closing a frame in
// preview ends the preview instead.
bool ClosePreviewOfFrame(FrameWnd* frame);

// The frame previews happen in: the application's main window.
FrameWnd* GetPreviewFrame();
// Makes `wnd` the application's main window (the application object's and the layer's), e.g.
// a frame of its own that stands in for the main window while it previews. Answers the
// previous one.
Window* SwapMainWindow(Window* wnd);

// Starts a preview of `printView` in the main frame (GetPreviewFrame): the preview view of
// `previewViewClass` (a PreviewView kind; null: PreviewView) in place of the frame's pane, the
// bar from dialog template `nIDResource` (AFX_IDD_PREVIEW_TOOLBAR: the standard bar; 0: no bar)
// at the top. `origView` is the view whose OnEndPrintPreview ends the preview (usually the
// print view). On success the preview view keeps the state; on failure the state is freed and
// the frame is as it was.
bool DoPrintPreview(View* origView, UINT nIDResource, View* printView,
                    const base::RuntimeClass* previewViewClass,
                    std::unique_ptr<PrintPreviewState> state);

// The standard preview bar's template (AFX_IDD_PREVIEW_TOOLBAR): DoPrintPreview makes the bar
// from it when the current resource module has no template of that id. The bar is a DialogBar
// (ui/control_bars.h) at the top of the frame; its buttons' commands reach the preview view as
// the frame's active view.
DialogTemplate StandardPreviewBarTemplate();

class PreviewView : public ScrollView {
    BASE_RUNTIME_CLASS(PreviewView, ScrollView, base::kNoSchema)
    PreviewView();
    ~PreviewView() override;

    enum ZoomState { ZOOM_OUT = 0, ZOOM_MIDDLE = 1, ZOOM_IN = 2 };

    // Takes `printView` as the view whose pages show: prepares a preview job
    // (OnPreparePrinting with m_bPreview), makes the page context and calls OnBeginPrinting.
    // False when the view declines or no printer context can be had.
    virtual bool SetPrintView(View* printView);

    // Pages, zoom and the page number text.
    // Shows `page` first (kept within the pages that exist) and says so in the message bar.
    void SetCurrentPage(UINT page, bool clearRatios = true);
    UINT GetCurrentPage() const { return m_nCurrentPage; }
    UINT GetPagesShown() const { return m_nPages; }
    int GetZoomState() const { return m_nZoomState; }
    // ZOOM_OUT fits m_nZoomOutPages pages into the window; the others show `page` (0: the
    // current one) alone, at the paper's size on the screen (middle) or twice that (in).
    void SetZoomState(int state, UINT page = 0);
    // Shows the page numbers (m_strPageDesc) in the frame's message bar; the text shown last.
    virtual void OnDisplayPageNumber(UINT page, UINT pagesDisplayed);
    const std::string& GetPageNumberText() const { return m_strPageNumber; }
    // The rectangle of shown page `index` (0 or 1) in client coordinates; empty when not shown.
    Rect GetPageRect(int index) const;

    std::unique_ptr<PrintPreviewState> m_pPreviewState;
    Window* m_pToolBar = nullptr;  // the bar (a DialogBar that deletes itself with its window)
    View* m_pPrintView = nullptr;  // whose pages show
    View* m_pOrigView = nullptr;   // whose OnEndPrintPreview ends the preview
    std::unique_ptr<PrintInfo> m_pPreviewInfo;
    std::unique_ptr<DC> m_pPreviewDC;  // the page context (printer's metrics)

    UINT m_nMaxPages = 2;  // pages side by side at most
    UINT m_nPages = 1;     // shown now
    UINT m_nZoomOutPages = 1;
    UINT m_nCurrentPage = 1;
    int m_nZoomState = ZOOM_OUT;
    // Set while the window is being created by its maker: a failed creation then leaves the
    // object to the maker instead of deleting it.
    bool m_bKeepObject = false;

    // The commands of the bar.
    void OnPreviewClose();
    void OnPreviewPrint();
    void OnNextPage();
    void OnPrevPage();
    void OnNumPageChange();
    void OnZoomIn();
    void OnZoomOut();
    void OnUpdateNumPageChange(CmdUI* pCmdUI);
    void OnUpdateNextPage(CmdUI* pCmdUI);
    void OnUpdatePrevPage(CmdUI* pCmdUI);
    void OnUpdateZoomIn(CmdUI* pCmdUI);
    void OnUpdateZoomOut(CmdUI* pCmdUI);

  protected:
    void OnDraw(DC* pDC) override;
    void OnSize(UINT nType, int cx, int cy);
    bool OnEraseBkgnd(DC* pDC);
    void PostNcDestroy() override;

    // Page layout of the current zoom (scroll sizes included).
    void PositionPages();
    // Whether page `page` exists: within the range, and for a job of open length, what the
    // print view's OnPrepareDC says.
    bool PageExists(UINT page);
    // Draws page `page` of the print view into `rect` (device coordinates of pDC); false when
    // the print view says the page does not exist.
    bool DrawPage(DC* pDC, UINT page, const Rect& rect);
    void UpdateBar();
    // m_pToolBar while its window is still the frame's preview bar, else null.
    Window* LiveToolBar() const;

    DECLARE_MESSAGE_MAP()

  private:
    Rect m_pageRects[2];
    Size m_pageDevice;  // printer page in device pixels
    Size m_printerDpi;
    std::string m_strPageNumber;
    bool m_bPositioning = false;
};

}  // namespace ui
