// The page templates' classes: the page document of every template (CPellumDoc), the page frame
// (CChildFrame) and the multiple-document template that ties a page view class to them and
// starts the quote connection with the first page of a run.
#pragma once

#include <memory>
#include <string>

#include "frame/child_frame.h"
#include "pages/page_document.h"
#include "pages/page_file.h"
#include "pages/page_settings.h"
#include "ui/doc_view.h"

class CPellumDoc : public CQXDoc {
    BASE_RUNTIME_CLASS(CPellumDoc, CQXDoc, base::kNoSchema)
};

class CViewCutPage;
struct StockSourceItem;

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

    // The page entry of a page the user named (kept before the window exists, so that its
    // creation knows the page); with setTitle the document takes its name. Null: none.
    void SetPageInfo(const PageInfoItem& entry, bool setTitle);
    const PageInfoItem* GetPageInfo() const { return pageInfo_.get(); }
    // The document writes the entry and its page file back when it closes.
    void BindPageEntryToDocument();
    // Shows the command's content for the request in the page (the quote page's show step).
    void ShowStockInPage(const ui::UINT* command, const StockSourceItem* request);

    // The cut page of the frame's active page view, else the page's top cut page.
    ui::Window* GetActiveUnitWnd() override;

  protected:
    std::optional<bool> PageEntryAutoScale() const override;
    ui::UINT PageMenuId() const override;
    CQXChildFrame* OpenStockFrame(StockUserInfo* stock) override;

  private:
    std::unique_ptr<PageInfoItem> pageInfo_;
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

    // ---- the page-entry road (page_entry_road.cpp)
    // The framework's frames take the entry of the open under way.
    ui::FrameWnd* CreateNewFrame(ui::Document* doc, ui::FrameWnd* other) override;
    // A page frame for the document that knows its entry before its window exists; null when
    // the frame cannot be made.
    CChildFrame* CreatePageFrame(ui::Document* doc, ui::FrameWnd* other, const PageInfoItem* entry);
    // Opens the page file (null: a new untitled page) as the entry's page: a missing or
    // unreadable file gives null and leaves no frame or document.
    ui::Document* OpenDocumentFile(const char* path, bool makeVisible, const PageInfoItem* entry);
    // A new untitled page; *doc its document.
    CChildFrame* OpenNewPage(const PageInfoItem* entry, ui::Document** doc);
    // The entry's open page activated, else its page file opened; null when neither.
    CChildFrame* OpenPageEntry(const PageInfoItem* entry);

  private:
    int pageId_;
    const PageInfoItem* pendingEntry_ = nullptr;
    bool pendingOpensFile_ = false;
};

// Before a page file is read: a page whose parameter block has no name takes the entry's fixed
// tab name (cut to the block's 32 bytes); a named block stays.
void NameUnitFromEntry(CChildFrame* frame, const PageInfoItem& entry);

// The live page frame of the page of that name (ignoring case), or null.
CChildFrame* FindOpenPageFrame(const std::string& name);
