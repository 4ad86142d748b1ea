// The page views of the templates: each holds its page's top cut page over its client area,
// gives it to the page document (which reads and writes it) and to the page frame (which
// gathers its requests and hands it the answers). A new page of a kind shows what that kind
// starts with: the report page the gold exchange's quote table; the other kinds start empty
// until their contents come.
#pragma once

#include <memory>
#include <string>

#include "pages/cut_page.h"
#include "pages/cut_page_frame_view.h"
#include "ui/doc_view.h"

class CQXDoc;

class CQXBaseView : public ui::View {
    BASE_RUNTIME_CLASS_ABSTRACT(CQXBaseView, ui::View)
    CQXBaseView();
    ~CQXBaseView() override;

    CViewCutPage* GetCutPage() const { return page_.get(); }
    // The page id of the view's kind (the template's binding).
    virtual int PageId() const = 0;
    // What the view's top cut page stands for (report and detail pages take keys of their own).
    virtual PageRole Role() const { return PageRole::kCutPage; }
    void OnInitialUpdate() override;
    void OnDraw(ui::DC*) override {}
    // Commands reach the pane the user works in first (its menus' and keys' commands).
    bool OnCmdMsg(ui::UINT id, int code, void* extra, ui::HandlerInfo* info) override;

    // ---- printing: one sheet of the page; the preview in a frame of its own
    bool OnPreparePrinting(ui::PrintInfo* info) override;
    void OnBeginPrinting(ui::DC* dc, ui::PrintInfo* info) override;
    void OnPrint(ui::DC* dc, ui::PrintInfo* info) override;
    void OnEndPrinting(ui::DC* dc, ui::PrintInfo* info) override;
    void OnFilePrintPreview() override;
    // The preview frame while it is open, else null.
    ui::Window* GetPreviewWindow() const;
    // The title the sheet's header shows: the page's own, else the first caption above it.
    std::string GetPageTitle() const;

    DECLARE_MESSAGE_MAP()

  protected:
    // What a new, empty page of the kind shows.
    virtual void ShowNewPage(CViewCutPage&) {}
    int OnCreate(ui::CREATESTRUCT* cs);
    void OnSize(ui::UINT type, int cx, int cy);
    void OnDestroy();
    // The keys go to what the page shows (the grid of a table, the finance figures, ...).
    void OnSetFocus(ui::Window* old);
    bool OnEraseBkgnd(ui::DC*) { return true; }
    void OnFilePrintCommand() { OnFilePrint(); }
    void OnFilePrintPreviewCommand() { OnFilePrintPreview(); }
    ui::LRESULT OnPrintMessage(ui::WPARAM dc, ui::LPARAM info);
    // "财务图示": the finance figures of the frame's instrument (stock instruments only).
    void OnFinanceFigures();
    void OnUpdateFinanceFigures(ui::CmdUI* cmd);

  private:
    CQXDoc* PageDocument() const;
    std::unique_ptr<CViewCutPage> page_;
    std::unique_ptr<CutPageFrameView> frameView_;
    std::unique_ptr<class FramePageHost> host_;
    class CQXChildFrame* frame_ = nullptr;
    // The preview frame and its flag (the frame clears it when it goes).
    ui::HWND preview_ = 0;
    int previewOpen_ = 0;
};

#define PAGE_VIEW_KIND(Class, id)                               \
    class Class : public CQXBaseView {                          \
        BASE_RUNTIME_CLASS(Class, CQXBaseView, base::kNoSchema) \
        int PageId() const override { return id; }              \
    };

PAGE_VIEW_KIND(CQXSplitViewBase, 26043)
PAGE_VIEW_KIND(CViewMulti, 29867)
#undef PAGE_VIEW_KIND

// The report-analysis page: an analysis report under the bar of its range, period and buttons.
class CViewReportAnalysis : public CQXBaseView {
    BASE_RUNTIME_CLASS(CViewReportAnalysis, CQXBaseView, base::kNoSchema)
    int PageId() const override { return 26024; }
    PageRole Role() const override { return PageRole::kReportAnalysis; }
};

// The report page: a new one lists the gold exchange's instruments with their quotes.
class CViewReport : public CQXBaseView {
    BASE_RUNTIME_CLASS(CViewReport, CQXBaseView, base::kNoSchema)
    int PageId() const override { return 26201; }
    PageRole Role() const override { return PageRole::kReport; }

  protected:
    void ShowNewPage(CViewCutPage& page) override;
};

// The detail page: a new one shows the trade details of the page's instrument.
class CViewDetail : public CQXBaseView {
    BASE_RUNTIME_CLASS(CViewDetail, CQXBaseView, base::kNoSchema)
    int PageId() const override { return 26023; }
    PageRole Role() const override { return PageRole::kDetail; }

  protected:
    void ShowNewPage(CViewCutPage& page) override;
};

// The finance figure page: a new one shows the figures of the page's instrument.
class CQXGraphicFinanceView : public CQXBaseView {
    BASE_RUNTIME_CLASS(CQXGraphicFinanceView, CQXBaseView, base::kNoSchema)
    int PageId() const override { return 30649; }
    PageRole Role() const override { return PageRole::kFinance; }

  protected:
    void ShowNewPage(CViewCutPage& page) override;
};

// The HTML page: a new one shows the start page in the layer's HTML view.
class CQXHtmlView : public CQXBaseView {
    BASE_RUNTIME_CLASS(CQXHtmlView, CQXBaseView, base::kNoSchema)
    int PageId() const override { return 30134; }

  protected:
    void ShowNewPage(CViewCutPage& page) override;
};

// The view class of a template's view-class name, or null.
const base::RuntimeClass* PageViewClass(const char* name);
