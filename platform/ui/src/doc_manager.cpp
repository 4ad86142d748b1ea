// The document manager: the templates, File New and File Open, the file dialog with the
// templates' filters, saving and closing all documents, the recent-file list.
#include <string>

#include "base/text.h"
#include "ui/common_dialogs.h"
#include "ui/doc_view.h"
#include "ui/frame.h"
#include "ui/message_box.h"
#include "ui/resources.h"
#include "ui/win_app.h"

namespace ui {

namespace {

// "*.qte" from ".qte", "qte" or "*.qte" (the first of a ';' list).
std::string Pattern(const std::string& ext) {
    // With no ';' present, find gives npos and substr keeps the whole text; ".qte;*.bak" is cut to
    // ".qte" and leaves as "*.qte".
    std::string one = ext.substr(0, ext.find(';'));
    if (one.empty()) return one;
    if (one[0] == '*') return one;
    if (one[0] == '.') return "*" + one;
    return "*." + one;
}

}  // namespace

DocManager::DocManager() = default;

DocManager::~DocManager() = default;

// Takes ownership of the template: the list holds it in a smart pointer, so adding the same
// pointer again is ignored rather than giving one object two owners.
void DocManager::AddDocTemplate(DocTemplate* pTemplate) {
    if (!pTemplate) return;
    for (auto& t : m_templateList) {
        if (t.get() == pTemplate) return;
    }
    pTemplate->m_pDocManager = this;
    pTemplate->LoadTemplate();
    m_templateList.emplace_back(pTemplate);
}

// A POSITION here is a one-based index and 0 means the end. With two templates, 1 returns the
// first and moves pos to 2; 2 returns the second and sets pos to 0.
DocTemplate* DocManager::GetNextDocTemplate(POSITION& pos) const {
    if (pos == 0 || pos > m_templateList.size()) {
        pos = 0;
        return nullptr;
    }
    DocTemplate* t = m_templateList[pos - 1].get();
    pos = pos < m_templateList.size() ? pos + 1 : 0;
    return t;
}

void DocManager::OnFileNew() {
    if (m_templateList.empty()) {
        AppMessageBox(FrameString(AFX_IDP_FAILED_TO_CREATE_DOC));
        return;
    }
    // The template added first serves File New; the null path asks it for an empty document
    // instead of a file.
    m_templateList.front()->OpenDocumentFile(nullptr);
}

void DocManager::OnFileOpen() {
    std::string name;
    if (!DoPromptFileName(name, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, true,
                          nullptr)) {
        return;
    }
    // The application opens it (it may add its own steps), which comes back here.
    if (WinApp* app = GetApp(); app && app->m_pDocManager.get() == this) {
        app->OpenDocumentFile(name.c_str());
    } else {
        OpenDocumentFile(name.c_str());
    }
}

// Asks the templates in list order how well they match the path, then either brings the document
// already open to the front or lets the best match open the file. Null is returned for an empty
// path or a failed open.
Document* DocManager::OpenDocumentFile(const char* path) {
    std::string p = path ? path : "";
    // A path from a command line may come quoted.
    if (!p.empty() && p[0] == '"') p.erase(0, 1);
    // With the leading quote gone, the last remaining one marks the end of the path, and whatever
    // follows it is dropped too.
    if (const size_t q = p.rfind('"'); q != std::string::npos) p.resize(q);
    if (p.empty()) return nullptr;
    // Must come before the matching, because MatchDocType compares the path as text with those of
    // the open documents.
    p = FullDocumentPath(p);

    DocTemplate* best = nullptr;
    DocTemplate::Confidence bestMatch = DocTemplate::noAttempt;
    Document* open = nullptr;
    for (auto& t : m_templateList) {
        Document* match = nullptr;
        const DocTemplate::Confidence c = t->MatchDocType(p.c_str(), match);
        // Strictly greater, so among equal matches the template added earlier wins.
        if (c > bestMatch) {
            bestMatch = c;
            best = t.get();
        }
        if (c == DocTemplate::yesAlreadyOpen) {
            open = match;
            break;
        }
    }
    if (open) {
        // Already open: its first frame comes to the front instead of a second copy.
        POSITION pos = open->GetFirstViewPosition();
        if (View* view = open->GetNextView(pos)) {
            if (FrameWnd* frame = view->GetParentFrame()) {
                frame->ActivateFrame();
                FrameWnd* top = frame->GetParentFrame();
                // The view's frame may sit inside another one, in which case the outer frame has
                // to be activated as well.
                if (top && top != frame) top->ActivateFrame();
            }
        }
        return open;
    }
    if (!best) {
        AppMessageBox(FrameString(AFX_IDP_FAILED_TO_CREATE_DOC));
        return nullptr;
    }
    return best->OpenDocumentFile(p.c_str());
}

// fileName goes in as the dialog's initial name and comes back as the chosen path; it stays
// untouched when the dialog is cancelled.
bool DocManager::DoPromptFileName(std::string& fileName, UINT nIDSTitle, std::uint32_t lFlags,
                                  bool bOpenFileDialog, DocTemplate* pTemplate) {
    // NUL-separated pairs; the first template's extension is the default one.
    std::string filter;
    std::string defExt;
    auto addTemplate = [&](DocTemplate* t) {
        std::string name, ext;
        if (!t->GetDocString(name, DocTemplate::filterName) ||
            !t->GetDocString(ext, DocTemplate::filterExt)) {
            return;
        }
        const std::string pattern = Pattern(ext);
        if (pattern.empty()) return;
        // Extension without its dot: in "*.qte" the dot is at 1, so the text from 2 on, "qte", is
        // kept.
        if (defExt.empty()) defExt = pattern.substr(pattern.find('.') + 1);
        filter += name;
        // Appended as a single char, since adding the literal "\0" would append nothing.
        filter += '\0';
        filter += pattern;
        filter += '\0';
    };
    if (pTemplate) {
        addTemplate(pTemplate);
    } else {
        for (auto& t : m_templateList) addTemplate(t.get());
    }
    std::string all = FrameString(AFX_IDS_ALLFILTER);
    if (all.empty()) all = "所有文件 (*.*)";
    filter += all;
    filter += '\0';
    filter += "*.*";
    filter += '\0';
    // The extra NUL after the last pair ends the whole filter list.
    filter += '\0';

    FileDialog dlg(bOpenFileDialog, defExt.empty() ? nullptr : defExt.c_str(), fileName.c_str(),
                   OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | lFlags, nullptr, nullptr);
    const std::string title = FrameString(nIDSTitle);
    // The dialog gets bare pointers into filter and title, so both strings must stay alive and
    // unchanged until DoModal returns.
    dlg.m_ofn.lpstrFilter = filter.c_str();
    dlg.m_ofn.nFilterIndex = 1;
    if (!title.empty()) dlg.m_ofn.lpstrTitle = title.c_str();
    if (dlg.DoModal() != IDOK) return false;
    fileName = dlg.GetPathName();
    return !fileName.empty();
}

// Stops at the first template that reports false, which leaves the later ones unasked.
bool DocManager::SaveAllModified() {
    for (auto& t : m_templateList) {
        if (!t->SaveAllModified()) return false;
    }
    return true;
}

void DocManager::CloseAllDocuments(bool endSession) {
    for (auto& t : m_templateList) t->CloseAllDocuments(endSession);
}

int DocManager::GetOpenDocumentCount() {
    int n = 0;
    for (auto& t : m_templateList) {
        POSITION pos = t->GetFirstDocPosition();
        while (pos) {
            if (t->GetNextDoc(pos)) ++n;
        }
    }
    return n;
}

void DocManager::AddToRecentFileList(const char* path) {
    // Copied first, since path may point into an entry of m_recentFiles that the erase below would
    // destroy.
    const std::string p = path ? path : "";
    if (p.empty() || m_nMaxMRU <= 0) return;
    for (auto it = m_recentFiles.begin(); it != m_recentFiles.end(); ++it) {
        if (base::CompareNoCase(*it, p) == 0) {
            // The erase invalidates the iterator, hence the break. With a limit of 4, adding "C"
            // to a, b, c, d gives C, a, b, d.
            m_recentFiles.erase(it);
            break;
        }
    }
    m_recentFiles.insert(m_recentFiles.begin(), p);
    if (int(m_recentFiles.size()) > m_nMaxMRU) m_recentFiles.resize(size_t(m_nMaxMRU));
}

}  // namespace ui
