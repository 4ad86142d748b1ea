// The document: modified flag, path and title, its views, reading and writing through the
// archive, the save question and Save / Save As, closing with its frames.
#include <exception>
#include <string>

#include "base/archive.h"
#include "base/file.h"
#include "base/path.h"
#include "base/text.h"
#include "ui/common_dialogs.h"
#include "ui/doc_view.h"
#include "ui/frame.h"
#include "ui/message_box.h"

namespace ui {

namespace {

// The single %s receives the file name or title in SaveModified.
constexpr const char* kAskToSave = "是否保存对 %s 的更改?";
constexpr const char* kDamagedFile = "文件已损坏或不是预期的格式，未能读入。";
constexpr const char* kCannotOpen = "无法打开该文件。";
constexpr const char* kCannotSave = "无法保存该文件，原来的文件没有改变。";

// Puts the system's own explanation on a second line under the general message, or gives the
// general message alone when the system has no text.
std::string FileReason(const base::FileError& e, const char* fallback) {
    std::string os = e.OsText();
    return os.empty() ? std::string(fallback) : std::string(fallback) + "\n" + os;
}

// Prefers the active window so that the box appears over what the user is working in, and falls
// back to the main window.
HWND BoxOwner() {
    HWND owner = GetActiveWindow();
    if (!owner || !IsWindow(owner)) owner = GetMainWindow();
    return owner;
}

}  // namespace

BEGIN_MESSAGE_MAP(Document, CmdTarget)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

Document::Document() = default;

// Views can outlive the document, so their back pointers are cleared before it goes. The list is
// emptied directly instead of through RemoveView, which would call OnChangedViewList and could
// start closing a document already being destroyed.
Document::~Document() {
    for (View* v : m_viewList) {
        if (v) v->m_pDocument = nullptr;
    }
    m_viewList.clear();
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

// ---------------------------------------------------------------------------------------------
// Files

bool Document::OnNewDocument() {
    // The flag is cleared last, so an override of DeleteContents that marks the document modified
    // still leaves a new document unmodified.
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

// Called for a new document, before reading, after a failed read and on closing. An override must
// therefore cope with contents that are already empty or only partly read.
void Document::DeleteContents() {}

// One method serves both directions, storing into a string and loading from one. An override has
// to report bad input by throwing a std::exception, since that is what makes OnOpenDocument
// restore the old contents.
void Document::Serialize(base::Archive&) {}

// Works in three stages: read the whole file into memory, take a snapshot of the present contents,
// then replace them. It does not set the path, which is left to the caller.
bool Document::OnOpenDocument(const char* path) {
    const std::string p = path ? path : "";
    base::File file;
    base::FileError err;
    if (!file.Open(p, base::File::modeRead | base::File::shareDenyWrite, &err)) {
        base::FileException e(err);
        ReportSaveLoadException(p.c_str(), &e, false, FileReason(err, kCannotOpen));
        return false;
    }
    std::string bytes;
    // The document is not touched until all bytes are in memory, so a read error here needs no
    // restoring.
    try {
        char buf[16384];
        for (;;) {
            const size_t n = file.Read(buf, sizeof buf);
            if (n == 0) break;
            bytes.append(buf, n);
        }
        file.Close();
    } catch (const base::FileException& e) {
        file.Abort();
        ReportSaveLoadException(p.c_str(), &e, false, FileReason(e.error(), kCannotOpen));
        return false;
    }

    // What the document holds now, so that a file that cannot be read to the end leaves it as
    // it was. A document whose contents cannot be stored is simply emptied on failure.
    std::string snapshot;
    bool haveSnapshot = false;
    try {
        base::Archive s(&snapshot);
        s.SetDocument(this);
        Serialize(s);
        s.Close();
        haveSnapshot = true;
    } catch (const std::exception&) {
        haveSnapshot = false;
    }
    const bool wasModified = m_bModified;

    DeleteContents();
    SetModifiedFlag(true);  // modified while it is being read
    try {
        base::Archive ar{std::string_view(bytes)};
        ar.SetDocument(this);
        // An empty file is not parsed at all and opens as an empty document.
        if (!bytes.empty()) Serialize(ar);
        ar.Close();
    } catch (const std::exception& e) {
        // Clears whatever was read before the error, so that the snapshot is loaded into an
        // emptied document. If that load fails too, the document ends up empty.
        DeleteContents();
        if (haveSnapshot) {
            try {
                base::Archive r{std::string_view(snapshot)};
                r.SetDocument(this);
                Serialize(r);
                r.Close();
            } catch (const std::exception&) {
                DeleteContents();
            }
        }
        // Undoes the true set before reading, so unsaved changes from before the attempt are still
        // asked about later.
        m_bModified = wasModified;
        ReportSaveLoadException(p.c_str(), &e, false, kDamagedFile);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

// Serializes into memory first, so an exception from Serialize is reported before anything on disk
// is touched. The modified flag is cleared only after the file has been replaced.
bool Document::OnSaveDocument(const char* path) {
    const std::string p = path ? path : "";
    std::string bytes;
    try {
        base::Archive ar(&bytes);
        ar.SetDocument(this);
        Serialize(ar);
        ar.Close();
    } catch (const std::exception& e) {
        ReportSaveLoadException(p.c_str(), &e, true, kCannotSave);
        return false;
    }
    // The whole file goes to a temporary file first and replaces the old one only when it is
    // complete, so that a failed save never loses the old file.
    base::FileError err;
    if (!base::AtomicReplaceFile(p, bytes, &err)) {
        base::FileException e(err);
        ReportSaveLoadException(p.c_str(), &e, true, FileReason(err, kCannotSave));
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

// This version uses just the path and the prepared reason. The exception and the saving flag are
// passed for overrides that want to report differently.
void Document::ReportSaveLoadException(const char* path, const std::exception*, bool,
                                       const std::string& reason) {
    FileErrorBox(BoxOwner(), path ? path : "", reason);
}

// ---------------------------------------------------------------------------------------------
// Modified flag, save question, Save and Save As

void Document::SetModifiedFlag(bool modified) { m_bModified = modified; }

bool Document::IsModified() { return m_bModified; }

// Returns true when the caller may go on and discard the document, false when it must stay open.
bool Document::SaveModified() {
    if (!IsModified()) return true;
    // The name shown is the file name if there is a path, otherwise the title, otherwise the
    // generic untitled text.
    std::string name = m_strPathName.empty() ? m_strTitle : base::PathFileName(m_strPathName);
    if (name.empty()) name = FrameString(AFX_IDS_UNTITLED);
    const int answer = AppMessageBox(base::FormatDynamic(kAskToSave, name.c_str()),
                                     MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    switch (answer) {
        case IDCANCEL:
            return false;
        case IDYES:
            // Yes counts only if the save succeeds. A cancelled file dialog or a write error keeps
            // the document open.
            return DoFileSave();
        case IDNO:
            return true;
        default:
            return false;  // no box could be shown: do not throw the changes away
    }
}

// An empty path means the user is asked for one. With replace the document takes on the new name
// afterwards; without it the path and title stay as they were.
bool Document::DoSave(const char* path, bool replace) {
    std::string newName = path ? path : "";
    if (newName.empty()) {
        DocTemplate* tmpl = GetDocTemplate();
        newName = m_strPathName;
        if (replace && newName.empty()) {
            newName = m_strTitle;
            // A title may hold characters a file name cannot.
            const size_t bad = newName.find_first_of(" #%;/\\");
            // Cuts at the first such character, so the title "Report #2" suggests "Report" plus
            // the template's extension.
            if (bad != std::string::npos) newName.resize(bad);
            std::string ext;
            if (tmpl && tmpl->GetDocString(ext, DocTemplate::filterExt) && !ext.empty()) {
                if (ext[0] != '.') ext.insert(ext.begin(), '.');
                newName += ext;
            }
        }
        DocManager* mgr = tmpl ? tmpl->GetDocManager() : nullptr;
        // Owns a temporary manager for a document whose template has none, and frees it on every
        // return. A manager taken from the template is only borrowed.
        std::unique_ptr<DocManager> own;
        if (!mgr) {
            own = std::make_unique<DocManager>();
            mgr = own.get();
        }
        // newName goes in as the suggestion and comes back as the user's choice.
        if (!mgr->DoPromptFileName(newName, AFX_IDS_SAVEFILE, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                                   false, tmpl)) {
            return false;
        }
    }
    if (!OnSaveDocument(newName.c_str())) return false;
    // Comes after the write, so a failed save leaves the document tied to its old path.
    if (replace) SetPathName(newName.c_str());
    return true;
}

// A read-only file leads to the file dialog instead of a failed write. The existence test comes
// first so that a file deleted in the meantime is simply written again at its old path.
bool Document::DoFileSave() {
    if (m_strPathName.empty() ||
        (base::File::Exists(m_strPathName) && !base::File::IsWritable(m_strPathName))) {
        return DoSave(nullptr);
    }
    return DoSave(m_strPathName.c_str());
}

void Document::OnFileClose() {
    if (!SaveModified()) return;
    // May delete this document, so nothing may follow it here.
    OnCloseDocument();
}

void Document::OnFileSave() { DoFileSave(); }

void Document::OnFileSaveAs() { DoSave(nullptr); }

// ---------------------------------------------------------------------------------------------
// Path and title

void Document::SetPathName(const char* path, bool addToMRU) {
    // The path is made absolute first, so the title and the recent file list are both based on the
    // full form.
    m_strPathName = FullDocumentPath(path ? path : "");
    SetTitle(base::PathFileName(m_strPathName).c_str());
    if (addToMRU && m_pDocTemplate && m_pDocTemplate->GetDocManager())
        m_pDocTemplate->GetDocManager()->AddToRecentFileList(m_strPathName.c_str());
}

void Document::SetTitle(const char* title) {
    m_strTitle = title ? title : "";
    // Frame captions show the title, so they are refreshed at once.
    UpdateFrameCounts();
}

// ---------------------------------------------------------------------------------------------
// Views

void Document::AddView(View* view) {
    if (!view) return;
    for (View* v : m_viewList) {
        if (v == view) return;
    }
    // A view belongs to one document at a time. It must leave the old one before the pointer is
    // set below, because RemoveView resets that pointer to null. Losing its last view may also
    // close the old document.
    if (view->m_pDocument && view->m_pDocument != this) view->m_pDocument->RemoveView(view);
    m_viewList.push_back(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

void Document::RemoveView(View* view) {
    if (!view) return;
    for (auto it = m_viewList.begin(); it != m_viewList.end(); ++it) {
        if (*it == view) {
            m_viewList.erase(it);
            view->m_pDocument = nullptr;
            OnChangedViewList();  // may delete this document
            return;
        }
    }
}

// A position is a 1-based index, with 0 as the end. With two views, pos 1 returns the first and
// becomes 2, then pos 2 returns the second and becomes 0. A position past the end yields null.
View* Document::GetNextView(POSITION& pos) const {
    if (pos == 0 || pos > m_viewList.size()) {
        pos = 0;
        return nullptr;
    }
    View* v = m_viewList[pos - 1];
    pos = pos < m_viewList.size() ? pos + 1 : 0;
    return v;
}

// An auto-delete document closes itself when its last view leaves, so callers must not use the
// document after this returns.
void Document::OnChangedViewList() {
    if (m_viewList.empty() && m_bAutoDelete) {
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

void Document::UpdateFrameCounts() {
    // The frames that show the document, in view order, each once.
    std::vector<FrameWnd*> frames;
    for (View* v : m_viewList) {
        if (!v || !v->IsWindowVisible()) continue;
        FrameWnd* f = v->GetParentFrame();
        if (!f) continue;
        bool seen = false;
        for (FrameWnd* g : frames) seen = seen || g == f;
        if (!seen) frames.push_back(f);
    }
    const int n = int(frames.size());
    for (int i = 0; i < n; ++i) {
        // With several frames they are numbered from 1 in view order; a single frame gets -1,
        // meaning no number.
        frames[i]->m_nWindow = n > 1 ? i + 1 : -1;
        frames[i]->OnUpdateFrameTitle(true);
    }
}

// The sender is skipped because it already shows its own change; a null sender updates all views.
void Document::UpdateAllViews(View* sender, LPARAM hint, base::Object* hintObj) {
    // A copy: an update may make or close views.
    const std::vector<View*> views = m_viewList;
    for (View* v : views) {
        if (v == sender) continue;
        bool still = false;
        // Looks the pointer up in the live list before using it, since a view closed by an earlier
        // update may already be deleted.
        for (View* w : m_viewList) still = still || w == v;
        if (still) v->OnUpdate(sender, hint, hintObj);
    }
}

// ---------------------------------------------------------------------------------------------
// Frames and closing

bool Document::CanCloseFrame(FrameWnd* frame) {
    // Only the last frame that shows the document asks.
    for (View* v : m_viewList) {
        FrameWnd* f = v ? v->GetParentFrame() : nullptr;
        // Another frame still shows the document, so closing this one loses nothing and no
        // question is needed.
        if (f && f != frame) return true;
    }
    return SaveModified();
}

void Document::PreCloseFrame(FrameWnd*) {}

void Document::OnCloseDocument() {
    const bool autoDelete = m_bAutoDelete;
    // Otherwise removing the last view would make OnChangedViewList call this method again and
    // delete the document in the middle of the loop.
    m_bAutoDelete = false;  // not while the views leave
    while (!m_viewList.empty()) {
        // Takes the front view anew each time, because destroying one frame can remove several
        // views from the list.
        View* view = m_viewList.front();
        FrameWnd* frame = view->GetParentFrame();
        if (frame) {
            PreCloseFrame(frame);
            frame->DestroyWindow();
        } else {
            view->DestroyWindow();
        }
        // A view whose window was already gone still leaves the list.
        if (!m_viewList.empty() && m_viewList.front() == view) RemoveView(view);
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    // The document must have been created with new if auto-delete is set, and no member may be
    // touched after this.
    if (m_bAutoDelete) delete this;
}

// The document's own handlers come first, and the template sees only commands they leave
// unhandled.
bool Document::OnCmdMsg(UINT nID, int nCode, void* pExtra, HandlerInfo* pHandlerInfo) {
    if (CmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return true;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---------------------------------------------------------------------------------------------

std::string FullDocumentPath(const std::string& path) {
    if (path.empty() || base::IsAbsolutePath(path)) return path;
    return base::ProgramFolder() + path;
}

}  // namespace ui
