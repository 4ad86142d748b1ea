// The page document: the unit that a page file holds. Its one page view is the page's top cut
// page; the file is decoded whole before the page changes, so a damaged file leaves the page
// as it was and the file in place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "pages/page_file.h"
#include "ui/doc_view.h"

class CViewCutPage;

// Switches request sending off for a scope and puts back what was there before.
class RequestSendingPause {
  public:
    RequestSendingPause();
    ~RequestSendingPause();
    RequestSendingPause(const RequestSendingPause&) = delete;
    RequestSendingPause& operator=(const RequestSendingPause&) = delete;

  private:
    bool saved_;
};

// Where a page entry keeps its page: the .qte path and whether the entry is protected from
// being overwritten (不可覆盖).
struct PageFileTarget {
    std::string path;
    bool noOverwrite = false;
};

enum class PageSaveMode : uint16_t {
    kOnClose = 1,       // automatic save when a page closes: never over a protected page
    kExplicit = 2,      // the user's save: also over a protected page
    kSaveAndClose = 4,  // save, then close; a failed save keeps the page open
};

class CQXDoc : public ui::Document {
    BASE_RUNTIME_CLASS(CQXDoc, ui::Document, base::kNoSchema)

  public:
    CQXDoc();
    ~CQXDoc() override;

    // The page's top cut page and what makes its cells' contents.
    void SetPage(CViewCutPage* page, PageRegionFactory* regions);
    CViewCutPage* GetPage() const { return page_; }
    const PagePlacement& GetPlacement() const { return placement_; }
    void SetPlacement(const PagePlacement& placement) { placement_ = placement; }

    void Serialize(base::Archive& ar) override;
    // Reads the whole file and rebuilds the page; false (nothing shown, a run-log line) when the
    // file is missing, not a page of this document or damaged. The file is never removed.
    bool OnOpenDocument(const char* path) override;
    bool OnSaveDocument(const char* path) override;
    void DeleteContents() override;

    // Saves into a page entry's file as the mode says; true when the page was saved (mode 4:
    // saved and closed). A null target saves nothing.
    bool SaveToPageFile(const PageFileTarget* target, PageSaveMode mode);
    // What the last failed load or save said.
    const std::string& LastError() const { return lastError_; }

    // The path of the page file last opened or saved ("System"/"LastOpenDoc").
    static void RememberLastOpenDoc(const std::string& path);

    // The page entry the page was opened from: on close it is written back and the page saved
    // into its file (mode 1) unless the entry is protected.
    void SetPageEntry(std::function<PageFileTarget()> target,
                      std::function<void()> saveEntry) {
        entryTarget_ = std::move(target);
        saveEntry_ = std::move(saveEntry);
    }
    // Whether the page may close (the last open page may not while the program runs); unset:
    // it may.
    void SetCanClose(std::function<bool()> canClose) { canClose_ = std::move(canClose); }
    // A frame of a page that may not close stays (the framework destroys it otherwise).
    bool CanCloseFrame(ui::FrameWnd* frame) override;

    // Run when the document closes, before its contents go: the page frame takes its page
    // window down here.
    void SetCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }
    void OnCloseDocument() override;

    void OnFileSave() override;
    void OnFileSaveAs() override;
    void ReportSaveLoadException(const char* path, const std::exception* e, bool saving,
                                 const std::string& reason) override;

  private:
    bool SaveTo(const std::string& path);

    std::function<void()> closeHandler_;
    std::function<PageFileTarget()> entryTarget_;
    std::function<void()> saveEntry_;
    std::function<bool()> canClose_;
    CViewCutPage* page_ = nullptr;
    PageRegionFactory* regions_ = nullptr;
    PagePlacement placement_;
    std::string lastError_;
    // Cleared by a file that does not belong to the document.
    bool loadSucceeded_ = true;
};
