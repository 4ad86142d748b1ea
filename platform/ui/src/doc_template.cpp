// Document templates: the resource id with its document strings, the three runtime classes, and
// the making of documents and frames; the multi-document template with its document list and
// the untitled count.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "ui/doc_view.h"
#include "ui/frame.h"
#include "ui/message_box.h"
#include "ui/resources.h"

namespace ui {

namespace {

// An empty tail matches nothing, and the length test keeps the subtraction of the unsigned sizes
// from wrapping.
bool EndsWithNoCase(const std::string& s, const std::string& tail) {
    return !tail.empty() && s.size() >= tail.size() &&
           base::CompareNoCase(std::string_view(s).substr(s.size() - tail.size()), tail) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// DocTemplate

DocTemplate::DocTemplate(UINT nIDResource, const base::RuntimeClass* pDocClass,
                         const base::RuntimeClass* pFrameClass,
                         const base::RuntimeClass* pViewClass)
    : m_nIDResource(nIDResource),
      m_pDocClass(pDocClass),
      m_pFrameClass(pFrameClass),
      m_pViewClass(pViewClass) {}

DocTemplate::~DocTemplate() = default;

void DocTemplate::LoadTemplate() {
    // Loads once: a later call finds the strings in place and leaves them alone.
    if (m_strDocStrings.empty()) LoadString(m_nIDResource, &m_strDocStrings);
}

// The document strings are one text with fields separated by newlines, and index counts the
// newlines to skip. For "A\nB\nC" and index 1, start becomes 2, the next newline is at 3, and the
// result is "B". A missing field and an empty one both return false.
bool DocTemplate::GetDocString(std::string& rString, DocStringIndex index) const {
    rString.clear();
    size_t start = 0;
    for (int i = 0; i < int(index); ++i) {
        const size_t nl = m_strDocStrings.find('\n', start);
        if (nl == std::string::npos) return false;
        start = nl + 1;
    }
    if (start > m_strDocStrings.size()) return false;
    const size_t end = m_strDocStrings.find('\n', start);
    // When no newline follows, npos is passed on as the length and takes the rest of the text.
    rString = m_strDocStrings.substr(start, end == std::string::npos ? end : end - start);
    return !rString.empty();
}

std::string DocTemplate::GetDocString(DocStringIndex index) const {
    std::string s;
    GetDocString(s, index);
    return s;
}

void DocTemplate::AddDocument(Document* doc) {
    if (doc) doc->m_pDocTemplate = this;
}

void DocTemplate::RemoveDocument(Document* doc) {
    // Only clears a back pointer that still names this template, so a document since handed to
    // another one keeps its link.
    if (doc && doc->m_pDocTemplate == this) doc->m_pDocTemplate = nullptr;
}

Document* DocTemplate::CreateNewDocument() {
    if (!m_pDocClass) return nullptr;
    std::unique_ptr<base::Object> obj = m_pDocClass->CreateObject();
    // The check runs while the unique_ptr still owns the object, so one of the wrong class is
    // deleted on return; release comes only once the cast is known to hold.
    if (!obj || !obj->IsKindOf(Document::StaticClass())) return nullptr;
    auto* doc = static_cast<Document*>(obj.release());
    AddDocument(doc);
    return doc;
}

// Makes a frame from the runtime class and loads it with a context that names the document and the
// view class. The context lives on the stack, so it is valid only during LoadFrame.
FrameWnd* DocTemplate::CreateNewFrame(Document* doc, FrameWnd* other) {
    CreateContext ctx;
    ctx.m_pCurrentFrame = other;
    ctx.m_pCurrentDoc = doc;
    ctx.m_pNewViewClass = m_pViewClass;
    ctx.m_pNewDocTemplate = this;
    if (!m_pFrameClass) return nullptr;
    std::unique_ptr<base::Object> obj = m_pFrameClass->CreateObject();
    if (!obj || !obj->IsKindOf(FrameWnd::StaticClass())) return nullptr;
    auto* frame = static_cast<FrameWnd*>(obj.release());
    if (!frame->LoadFrame(m_nIDResource, kFrameDefaultStyle, nullptr, &ctx)) {
        // A window that came into being deletes its object with it; otherwise it is ours.
        if (frame->m_hWnd && IsWindow(frame->m_hWnd)) {
            frame->DestroyWindow();
        } else {
            delete frame;
        }
        return nullptr;
    }
    return frame;
}

void DocTemplate::InitialUpdateFrame(FrameWnd* frame, Document* doc, bool makeVisible) {
    if (frame) frame->InitialUpdateFrame(doc, makeVisible);
}

// Ends at the first document whose SaveModified returns false; documents handled before it are not
// rolled back.
bool DocTemplate::SaveAllModified() {
    POSITION pos = GetFirstDocPosition();
    while (pos) {
        Document* doc = GetNextDoc(pos);
        if (doc && !doc->SaveModified()) return false;
    }
    return true;
}

void DocTemplate::CloseAllDocuments(bool) {
    // A closing document may take others with it: each one is closed only while still listed.
    std::vector<Document*> docs;
    // Positions are indices into a list that shrinks as documents close, so the pointers are
    // collected before anything is closed.
    POSITION pos = GetFirstDocPosition();
    while (pos) docs.push_back(GetNextDoc(pos));
    for (Document* doc : docs) {
        bool listed = false;
        // Compares pointer values only. A document that went along with an earlier one is no
        // longer listed, and its stale pointer is not dereferenced.
        POSITION p = GetFirstDocPosition();
        while (p && !listed) listed = GetNextDoc(p) == doc;
        if (listed && doc) doc->OnCloseDocument();
    }
}

// Looks for an open document with this path first, then for a matching extension, and otherwise
// still offers to try the file as a foreign type.
DocTemplate::Confidence DocTemplate::MatchDocType(const char* path, Document*& rpDocMatch) {
    rpDocMatch = nullptr;
    const std::string p = path ? path : "";
    POSITION pos = GetFirstDocPosition();
    while (pos) {
        Document* doc = GetNextDoc(pos);
        // Documents without a path, such as new ones, are skipped so that an empty path cannot
        // match them.
        if (doc && !doc->GetPathName().empty() && base::CompareNoCase(doc->GetPathName(), p) == 0) {
            rpDocMatch = doc;
            return yesAlreadyOpen;
        }
    }
    std::string exts;
    if (GetDocString(exts, filterExt)) {
        // ".qte" or "*.qte;*.bak"
        size_t start = 0;
        // For "*.qte;*.bak" the first piece ends at 5 and start moves to 6; the second ends at the
        // size, 11, so start becomes 12 and the loop stops.
        while (start <= exts.size()) {
            size_t end = exts.find(';', start);
            if (end == std::string::npos) end = exts.size();
            std::string one = exts.substr(start, end - start);
            if (!one.empty() && one[0] == '*') one.erase(0, 1);
            if (EndsWithNoCase(p, one)) return yesAttemptNative;
            start = end + 1;
        }
    }
    return yesAttemptForeign;
}

// ---------------------------------------------------------------------------------------------
// MultiDocTemplate

MultiDocTemplate::MultiDocTemplate(UINT nIDResource, const base::RuntimeClass* pDocClass,
                                   const base::RuntimeClass* pFrameClass,
                                   const base::RuntimeClass* pViewClass)
    : DocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

MultiDocTemplate::~MultiDocTemplate() {
    // Documents that still have views live on with them (and delete themselves when those go);
    // the others go now.
    const std::vector<Document*> docs = m_docList;
    // Emptied before the deletes, which walk the local copy, so a document that removes itself
    // while dying cannot disturb the loop.
    m_docList.clear();
    for (Document* doc : docs) {
        // Documents that live on must not keep a pointer to the template being destroyed.
        doc->m_pDocTemplate = nullptr;
        if (doc->m_viewList.empty()) delete doc;
    }
}

// Uses one-based positions with 0 as the end. Removing a document shifts those after it, so a
// position should not be kept across a removal.
Document* MultiDocTemplate::GetNextDoc(POSITION& pos) const {
    if (pos == 0 || pos > m_docList.size()) {
        pos = 0;
        return nullptr;
    }
    Document* doc = m_docList[pos - 1];
    pos = pos < m_docList.size() ? pos + 1 : 0;
    return doc;
}

void MultiDocTemplate::AddDocument(Document* doc) {
    if (!doc) return;
    // A document is listed once however often it is added; a second entry would make it count
    // twice and be visited twice.
    if (std::find(m_docList.begin(), m_docList.end(), doc) == m_docList.end())
        m_docList.push_back(doc);
    DocTemplate::AddDocument(doc);
}

void MultiDocTemplate::RemoveDocument(Document* doc) {
    if (!doc) return;
    m_docList.erase(std::remove(m_docList.begin(), m_docList.end(), doc), m_docList.end());
    DocTemplate::RemoveDocument(doc);
}

// Creates the document, then its frame, and only then fills the document, from the file or as a
// new one. The frame is updated last, when the data is there, and a failure on the way undoes what
// was made and returns null.
Document* MultiDocTemplate::OpenDocumentFile(const char* path, bool makeVisible) {
    Document* doc = CreateNewDocument();
    if (!doc) {
        AppMessageBox(FrameString(AFX_IDP_FAILED_TO_CREATE_DOC));
        return nullptr;
    }
    const bool autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = false;  // a failed frame must not take the document with it
    FrameWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        AppMessageBox(FrameString(AFX_IDP_FAILED_TO_CREATE_DOC));
        delete doc;
        return nullptr;
    }

    // Destroys the new frame after a failed open; the document goes with its views (or now,
    // when it never got one).
    auto discard = [this](FrameWnd* f, Document* d) {
        // Destroying the frame may delete the document too, so d is looked up in the list by value
        // before its views are read.
        if (f->m_hWnd) f->DestroyWindow();
        if (std::find(m_docList.begin(), m_docList.end(), d) != m_docList.end() &&
            d->m_viewList.empty()) {
            delete d;
        }
    };

    if (!path || !*path) {
        SetDefaultTitle(doc);
        if (!makeVisible) doc->m_bEmbedded = true;
        if (!doc->OnNewDocument()) {
            discard(frame, doc);
            return nullptr;
        }
        // Counted only after success, so a failed new document does not use up a number.
        ++m_nUntitledCount;
    } else {
        if (!doc->OnOpenDocument(path)) {
            discard(frame, doc);
            return nullptr;
        }
        // Set once the load has succeeded; from then on MatchDocType can find the document by this
        // path.
        doc->SetPathName(path);
    }
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

void MultiDocTemplate::SetDefaultTitle(Document* doc) {
    if (!doc) return;
    std::string title;
    if (GetDocString(title, docName) && !title.empty()) {
        // The count covers the documents made so far, so with a docName of "Chart" and a count of
        // 2 the title is "Chart3". The fallback title below carries no number.
        title += std::to_string(m_nUntitledCount + 1);
    } else {
        title = FrameString(AFX_IDS_UNTITLED);
    }
    doc->SetTitle(title.c_str());
}

}  // namespace ui
