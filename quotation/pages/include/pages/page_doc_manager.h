// The document manager of the pages: File New of the start (the last pages again, else the
// report page), and opening a page by its page id or for an instrument, reusing a page frame
// that already shows it; and the application's wrappers of these for the rest of the program.
#pragma once

#include <cstdint>
#include <string>

#include "ui/doc_view.h"

class CChildFrame;
class CQXMultiDocTemplate;
class StockUserInfo;
struct StockSourceItem;

// The show command of the first page.
inline constexpr ui::UINT kStartPageCommand = 26203;
inline constexpr ui::UINT kIntradayTrendCommand = 30024;
inline constexpr const char* kTechnicalAnalysisPageName = "技术分析";

class CQXDocManager : public ui::DocManager {
  public:
    // The main frame's last pages when there were any, else the report page with its show
    // command; then the quote connection. Without a template the framework's message.
    void OnFileNew() override;

    CChildFrame* OpenPage(int pageId, bool open, const StockSourceItem* request,
                          const ui::UINT* command);
    CChildFrame* OpenStockPage(StockUserInfo* record, int pageId, bool open,
                               const StockSourceItem* request, const ui::UINT* command);
    CChildFrame* FindOrOpenPageFrame(CQXMultiDocTemplate* tmpl, int pageId, bool open,
                                     const StockSourceItem* request, const ui::UINT* command);
    CChildFrame* FindOrOpenStockFrame(CQXMultiDocTemplate* tmpl, StockUserInfo* record, int pageId,
                                      bool open, const StockSourceItem* request,
                                      const ui::UINT* command);
    // Reuses only a frame that shows the record's code, leaving its instrument text alone.
    CChildFrame* FindOrOpenSameStockFrame(CQXMultiDocTemplate* tmpl, StockUserInfo* record,
                                          int pageId, bool open, const StockSourceItem* request,
                                          const ui::UINT* command);
    CChildFrame* FindOrOpenStockPage(StockUserInfo* record, int pageId, bool open,
                                     const StockSourceItem* request, const ui::UINT* command);
    CQXMultiDocTemplate* FirstTemplate() const;

    // A page file opened from outside (the command line, File Open) opens as a split-view page;
    // its path is remembered as the last opened page file.
    ui::Document* OpenDocumentFile(const char* path) override;
    // The file dialog with the page files' filter and extension.
    bool DoPromptFileName(std::string& fileName, ui::UINT nIDSTitle, std::uint32_t lFlags,
                          bool bOpenFileDialog, ui::DocTemplate* pTemplate) override;
    // A new untitled page of the template; its frame or null.
    CChildFrame* OpenNewPage(CQXMultiDocTemplate* tmpl);

  private:
    CChildFrame* FindOrOpenCodeFrame(CQXMultiDocTemplate* tmpl, StockUserInfo* record, int pageId,
                                     bool open, const StockSourceItem* request,
                                     const ui::UINT* command, bool sameCodeOnly);
};

// The page-file dialog's filters as NUL-separated pairs: each template's own (only's when given,
// those with a name and an extension), then the page files and all files; the default
// extension "qte".
std::string PageFileDialogFilter(ui::DocManager& manager, ui::DocTemplate* only,
                                 std::string* defaultExt);

// The application's document manager when it is the pages' one, else null.
CQXDocManager* GetPageDocManager();

// The page of the id (-1: the quote page, which also runs the command); open false only finds.
// Null when no frame with a live window results.
CChildFrame* OpenPageFrame(int pageId, bool open, int unused, const ui::UINT* command, int unread);
// The same for an instrument: null at once for an empty code; the frame's instrument text
// becomes the record's code.
CChildFrame* OpenStockPageFrame(StockUserInfo* record, int pageId, bool open,
                                const StockSourceItem* request, const ui::UINT* command, int unread);
// Reuses a frame that shows the same 6-character code.
CChildFrame* FindOrOpenStockPageFrame(StockUserInfo* record, int pageId, bool open, int, int, int);
