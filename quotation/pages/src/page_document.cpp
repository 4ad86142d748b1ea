/*
 * Ties the document to its page for loading, saving and closing. A load decodes the bytes into a
 * PageNode tree first, and the live page is rebuilt only from a complete tree, so a damaged file
 * leaves the page as it was. SetPage has to come before a load: the page decides how leaves are
 * read, and a document without one refuses the load. The reason of a failure goes to lastError_,
 * while placement_ follows the page in and out of the file.
 */
#include "pages/page_document.h"

#include "base/app_profile.h"
#include "base/archive.h"
#include "base/file.h"
#include "common/app_directory.h"
#include "common/run_log.h"
#include "pages/cut_page.h"
#include "shell/process_values.h"

namespace {

constexpr const char* kRunLogModule = "Pellum";
constexpr const char* kLastOpenDocSection = "System";
constexpr const char* kLastOpenDocKey = "LastOpenDoc";

// How the page's file is read: a split-view page's leaves are analysis units.
PageFileOptions OptionsFor(const CViewCutPage* page, PageRegionFactory* regions) {
    PageFileOptions options{regions};
    // With no page the leaves are read as plain cells; the load is refused afterwards in any case.
    options.unitLeaves = page && page->HasUnitLeaves();
    return options;
}

}  // namespace

RequestSendingPause::RequestSendingPause() : saved_(shell::IsRequestSendingEnabled()) {
    // Pauses nest because the state found is restored rather than switched on: an inner pause that
    // finds sending off leaves it off for the outer one.
    shell::EnableRequestSending(false);
}

RequestSendingPause::~RequestSendingPause() { shell::EnableRequestSending(saved_); }

CQXDoc::CQXDoc() = default;
CQXDoc::~CQXDoc() = default;

// The factory may be null, but then a file whose leaves carry a region record is refused by the
// reader.
void CQXDoc::SetPage(CViewCutPage* page, PageRegionFactory* regions) {
    page_ = page;
    regions_ = regions;
}

void CQXDoc::Serialize(base::Archive& ar) {
    const int16_t views = page_ ? 1 : 0;
    if (ar.IsStoring()) {
        ar << views << kPageFileVersion;
        if (page_) WriteTopPageStream(ar, *page_->ToNode(), kPageFileVersion);
        // The same eleven fields in the same order as WritePlacement, so that ReadPlacement can
        // read either writer's output.
        ar << placement_.length << placement_.flags << placement_.showCommand << placement_.minX
           << placement_.minY << placement_.maxX << placement_.maxY << placement_.left
           << placement_.top << placement_.right << placement_.bottom;
        return;
    }
    // Loading goes through OnOpenDocument, which decodes the whole file before the page
    // changes; an archive handed in from elsewhere is read the same way.
    std::string rest(size_t(ar.BytesLeft()), '\0');
    // The decoder needs the whole file in one buffer, because it may have to start again from the
    // first byte.
    ar.Read(rest.data(), rest.size());
    PagePlacement placement = placement_;
    std::unique_ptr<PageNode> node = DecodePageFile(rest, OptionsFor(page_, regions_), &lastError_, &placement);
    if (!node || !page_) {
        // Serialize returns nothing, so the failure is passed on in this flag.
        loadSucceeded_ = false;
        return;
    }
    page_->BuildFrom(*node);
    placement_ = placement;
}

bool CQXDoc::OnOpenDocument(const char* path) {
    // Sending stays off through decoding and rebuilding, and the destructor restores it on both
    // return paths.
    RequestSendingPause pause;
    loadSucceeded_ = true;
    lastError_.clear();
    const std::string file = path ? path : "";
    // A copy of the current placement goes in, so a file with no usable placement keeps the
    // present one.
    PagePlacement placement = placement_;
    std::unique_ptr<PageNode> node =
        LoadPageFile(file, OptionsFor(page_, regions_), &lastError_, &placement);
    if (!node || !page_) {
        if (!page_) lastError_ = "页面文件与页面不符";
        // The callers tell the user that the page is missing or damaged; the file stays.
        AppendErrorReport(kRunLogModule, "page_document.cpp", __LINE__,
                          file + ": " + lastError_);
        return false;
    }
    page_->BuildFrom(*node);
    placement_ = placement;
    // Cleared after the rebuild, so a flag raised while the page was being built does not count as
    // an edit.
    SetModifiedFlag(false);
    return loadSucceeded_;
}

bool CQXDoc::OnSaveDocument(const char* path) {
    lastError_.clear();
    return ui::Document::OnSaveDocument(path);
}

void CQXDoc::DeleteContents() {
    if (page_) page_->ClearPage();
}

void CQXDoc::ReportSaveLoadException(const char* path, const std::exception* e, bool saving,
                                     const std::string& reason) {
    // A given reason wins over the exception's text; with neither, the message is empty.
    lastError_ = reason.empty() && e ? e->what() : reason;
    AppendErrorReport(kRunLogModule, "page_document.cpp", __LINE__,
                      std::string(path ? path : "") + ": " + lastError_);
    if (saving) ui::Document::ReportSaveLoadException(path, e, saving, reason);
}

bool CQXDoc::SaveTo(const std::string& path) {
    if (!DoSave(path.c_str(), true)) return false;
    return true;
}

// The modes differ in how they treat noOverwrite: closing refuses such a target, an explicit save
// writes to it anyway, and save-and-close skips the write but still closes. Save-and-close also
// goes on without a target, where the other two return false.
bool CQXDoc::SaveToPageFile(const PageFileTarget* target, PageSaveMode mode) {
    switch (mode) {
        case PageSaveMode::kOnClose:
            if (!target || target->noOverwrite) return false;
            return SaveTo(target->path);
        case PageSaveMode::kExplicit:
            if (!target) return false;
            return SaveTo(target->path);
        case PageSaveMode::kSaveAndClose:
            // A failed save keeps the page open with its edits.
            if (target && !target->noOverwrite && !SaveTo(target->path)) return false;
            SetModifiedFlag(false);
            OnFileClose();
            return true;
    }
    return false;
}

bool CQXDoc::CanCloseFrame(ui::FrameWnd* frame) {
    if (canClose_ && !canClose_()) return false;
    return ui::Document::CanCloseFrame(frame);
}

void CQXDoc::OnCloseDocument() {
    if (canClose_ && !canClose_()) return;
    if (entryTarget_ && page_) {
        // Taken by value before saveEntry_ runs, so the page goes to the path that was checked
        // here.
        const PageFileTarget target = entryTarget_();
        if (!target.path.empty() && !target.noOverwrite) {
            if (saveEntry_) saveEntry_();
            SaveToPageFile(&target, PageSaveMode::kOnClose);
        }
    }
    if (closeHandler_) {
        // Moved into a local so that the function object outlives the call even if the handler
        // assigns closeHandler_.
        std::function<void()> handler = std::move(closeHandler_);
        handler();
    }
    // Dropped before the base class closes, so DeleteContents can no longer reach the page from
    // here on.
    page_ = nullptr;
    ui::Document::OnCloseDocument();
}

void CQXDoc::OnFileSave() {
    ui::Document::OnFileSave();
    RememberLastOpenDoc(GetPathName());
}

void CQXDoc::OnFileSaveAs() {
    ui::Document::OnFileSaveAs();
    // Read after the base call, because Save As can change the path.
    RememberLastOpenDoc(GetPathName());
}

void CQXDoc::RememberLastOpenDoc(const std::string& path) {
    if (base::AppProfile* profile = GetApplicationProfile())
        profile->WriteProfileString(kLastOpenDocSection, kLastOpenDocKey, path.c_str());
}
