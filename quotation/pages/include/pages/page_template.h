// The page templates' classes: the page document of every template (CPellumDoc), the page frame
// (CChildFrame) and the multiple-document template that ties a page view class to them and
// starts the quote connection with the first page of a run.
#pragma once

#include <string>

#include "frame/child_frame.h"
#include "pages/page_document.h"
#include "pages/page_file.h"
#include "ui/doc_view.h"

class CPellumDoc : public CQXDoc {
    BASE_RUNTIME_CLASS(CPellumDoc, CQXDoc, base::kNoSchema)
};

class CViewCutPage;

class CChildFrame : public CQXChildFrame {
    BASE_RUNTIME_CLASS(CChildFrame, ui::MDIChildWnd, base::kNoSchema)
    CChildFrame();
    ~CChildFrame() override;

    // The code of the instrument the page shows ("" none).
    std::string m_strStockCode;
    // The page document and its top cut page, or null.
    CQXDoc* GetPageDocument();
    CViewCutPage* GetPagePane();
    // The window placement as the page file's record (the one record of it), and back; a
    // record of another length or with an empty rectangle is not applied.
    PagePlacement GetPagePlacement();
    void ApplyPagePlacement(const PagePlacement& placement);
    // The page id of the frame's template.
    int GetPageId() const;
};

class CQXMultiDocTemplate : public ui::MultiDocTemplate {
    BASE_RUNTIME_CLASS_ABSTRACT(CQXMultiDocTemplate, ui::MultiDocTemplate)
    CQXMultiDocTemplate(ui::UINT resource, int pageId, const base::RuntimeClass* viewClass);

    // The framework's open; then the new frame joins the main frame's page list and the first
    // page of the run starts the quote connection.
    ui::Document* OpenDocumentFile(const char* path, bool makeVisible = true) override;
    int PageId() const { return pageId_; }
    // The page frame of a document (the frame of its first view), or null.
    static CChildFrame* FrameOf(ui::Document* doc);

  private:
    int pageId_;
};
