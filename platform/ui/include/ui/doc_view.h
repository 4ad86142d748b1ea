// Documents, views and document templates: a document holds the data and is read from and
// written to a file through the archive; its views show it inside frames; a template ties a
// document class, a frame class and a view class to a resource id and makes all three; the
// document manager holds the templates and runs File New and File Open.
//
// Lifetimes follow the framework: a view deletes itself when its window is gone; a document
// with m_bAutoDelete deletes itself when its last view leaves or when it is closed; templates
// belong to the document manager (AddDocTemplate takes them over). Documents of a template are
// listed by the template, not owned: they delete themselves.
//
// Saving writes the whole file to a temporary file and renames it over the old one, so that a
// failed save leaves the old file as it was. Opening reads the file into the document only when
// the whole stream could be read; a damaged file is reported and the document keeps what it had.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/runtime_class.h"
#include "ui/create_context.h"
#include "ui/frame.h"
#include "ui/message_map.h"
#include "ui/types.h"
#include "ui/window.h"

namespace base {
class Archive;
}

namespace ui {

class DC;
class DataExchange;
class DocManager;
class DocTemplate;
class Document;
class FrameWnd;
class View;
struct PrintInfo;   // ui/print_preview.h
class PreviewView;  // ui/print_preview.h

// A position in a list of views, documents or templates: 0 ends (index + 1 otherwise).
using POSITION = std::uintptr_t;

// ---------------------------------------------------------------------------------------------
// Document

class Document : public CmdTarget {
    BASE_RUNTIME_CLASS(Document, CmdTarget, base::kNoSchema)
    Document();
    // Leaves its template's list; views still attached forget it.
    ~Document() override;

    // File operations. OnNewDocument empties the document (DeleteContents) and clears the
    // modified flag. OnOpenDocument reads the file through Serialize; a file that cannot be
    // opened or read to the end is reported (ReportSaveLoadException) and the document keeps
    // its contents and flags. OnSaveDocument writes the file through Serialize into a temporary
    // file renamed over `path`; on failure the old file is untouched. Paths are Windows form.
    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const char* path);
    virtual bool OnSaveDocument(const char* path);
    // Closes every frame that shows the document, then empties it and (m_bAutoDelete) deletes
    // it. Nothing may use the document after this call when it auto-deletes.
    virtual void OnCloseDocument();
    // Frees the document's data (the base has none).
    virtual void DeleteContents();
    void Serialize(base::Archive& ar) override;
    // Reports a failed open or save in a message box naming the file and the cause.
    virtual void ReportSaveLoadException(const char* path, const std::exception* e, bool saving,
                                         const std::string& reason);

    virtual void SetModifiedFlag(bool modified = true);
    virtual bool IsModified();
    // A modified document asks whether to save it (yes / no / cancel). False means the caller
    // must not go on (cancel, or the save failed).
    virtual bool SaveModified();
    // Saves under `path`; null or empty asks for a name first (the current path, or the title
    // with the template's extension, proposed). With `replace` the document takes the new
    // path. False when the user cancelled or the save failed.
    virtual bool DoSave(const char* path, bool replace = true);
    // Save to the current path; Save As when there is none or the file is read-only.
    virtual bool DoFileSave();

    // Path and title. SetPathName also makes the file name the title.
    const std::string& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const char* path, bool addToMRU = true);
    void ClearPathName() { m_strPathName.clear(); }
    const std::string& GetTitle() const { return m_strTitle; }
    // Sets the title and updates the captions of the document's frames.
    virtual void SetTitle(const char* title);

    // Views.
    void AddView(View* view);
    void RemoveView(View* view);
    POSITION GetFirstViewPosition() const { return m_viewList.empty() ? 0 : 1; }
    View* GetNextView(POSITION& pos) const;
    const std::vector<View*>& GetViews() const { return m_viewList; }
    // Called after a view joined or left: the default closes an auto-delete document whose
    // last view left, and updates the frame counts otherwise.
    virtual void OnChangedViewList();
    // Numbers the frames of a document shown in more than one ("Title:1", "Title:2") and
    // updates their captions.
    virtual void UpdateFrameCounts();
    // OnUpdate of every view but `sender`, with the hint.
    void UpdateAllViews(View* sender, LPARAM hint = 0, base::Object* hintObj = nullptr);

    DocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    // Frames: CanCloseFrame asks SaveModified when `frame` is the last frame showing the
    // document; PreCloseFrame runs before a frame of the document is destroyed.
    virtual bool CanCloseFrame(FrameWnd* frame);
    virtual void PreCloseFrame(FrameWnd* frame);

    // The document's own map, then its template's.
    bool OnCmdMsg(UINT nID, int nCode, void* pExtra, HandlerInfo* pHandlerInfo) override;

    // Commands (ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS).
    virtual void OnFileClose();
    virtual void OnFileSave();
    virtual void OnFileSaveAs();

    std::string m_strTitle;
    std::string m_strPathName;
    DocTemplate* m_pDocTemplate = nullptr;
    std::vector<View*> m_viewList;
    bool m_bModified = false;
    bool m_bAutoDelete = true;  // deletes itself when closed or when its last view leaves
    bool m_bEmbedded = false;   // not shown to the user (a template's invisible open)

  protected:
    DECLARE_MESSAGE_MAP()

  private:
    friend class DocTemplate;
};

// ---------------------------------------------------------------------------------------------
// View

class View : public Window {
    BASE_RUNTIME_CLASS_ABSTRACT(View, Window)
    View();
    // Leaves its document.
    ~View() override;

    Document* GetDocument() const { return m_pDocument; }
    // The frame that holds the view (the nearest frame among its parents), or null.
    FrameWnd* GetParentFrame() const;

    // Drawing: WM_PAINT prepares the paint context (OnPrepareDC) and calls OnDraw.
    virtual void OnDraw(DC* pDC);
    virtual void OnPrepareDC(DC* pDC, PrintInfo* pInfo = nullptr);
    // WM_INITIALUPDATE: the default calls OnUpdate(nullptr, 0, nullptr).
    virtual void OnInitialUpdate();
    // A change of the document (UpdateAllViews); the default invalidates the whole view.
    virtual void OnUpdate(View* sender, LPARAM hint, base::Object* hintObj);
    // The frame made `activated` its active view instead of `deactivated`; `activate` tells
    // which of the two this view is. The default gives an activated view the focus.
    virtual void OnActivateView(bool activate, View* activated, View* deactivated);
    // The frame of the view was activated or deactivated.
    virtual void OnActivateFrame(UINT state, FrameWnd* frame);

    // Printing (defined with the printing code, src/view_print.cpp).
    virtual bool OnPreparePrinting(PrintInfo* pInfo);
    virtual void OnBeginPrinting(DC* pDC, PrintInfo* pInfo);
    virtual void OnPrint(DC* pDC, PrintInfo* pInfo);  // default: OnDraw
    virtual void OnEndPrinting(DC* pDC, PrintInfo* pInfo);
    virtual void OnEndPrintPreview(DC* pDC, PrintInfo* pInfo, Point point, PreviewView* pView);
    bool DoPreparePrinting(PrintInfo* pInfo);
    virtual void OnFilePrint();
    virtual void OnFilePrintPreview();

    // The view's own map, then its document's.
    bool OnCmdMsg(UINT nID, int nCode, void* pExtra, HandlerInfo* pHandlerInfo) override;
    bool PreCreateWindow(CREATESTRUCT& cs) override;

    Document* m_pDocument = nullptr;

  protected:
    // The view object deletes itself when its window is gone.
    void PostNcDestroy() override;

    // Message handlers (derived views call them for the default).
    int OnCreate(CREATESTRUCT* cs);
    void OnDestroy();
    void OnPaint();
    int OnMouseActivate(Window* desktop, UINT hitTest, UINT message);
    void OnSetFocus(Window* oldWnd);
    LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

  private:
    friend class Document;
};

// ---------------------------------------------------------------------------------------------
// Scroll view

// The default page and line steps (a tenth of the total, a tenth of the page).
inline const Size sizeDefault{0, 0};

class ScrollView : public View {
    BASE_RUNTIME_CLASS_ABSTRACT(ScrollView, View)
    ScrollView();
    ~ScrollView() override;

    // The scrolled area: `total` in logical units of `mapMode` (MM_TEXT: pixels); page and line
    // steps (sizeDefault: a tenth of the total, a tenth of the page). The bars appear where the
    // total exceeds the client area; the position is kept within the range.
    void SetScrollSizes(int mapMode, Size total, const Size& page = sizeDefault,
                        const Size& line = sizeDefault);
    // Position of the top-left corner of the client area in the scrolled area (logical units;
    // the same as device units in MM_TEXT).
    Point GetScrollPosition() const;
    Point GetDeviceScrollPosition() const;
    // Scrolls so that `pt` (logical) is the top-left corner, within the range.
    void ScrollToPosition(Point pt);
    Size GetTotalSize() const { return m_totalLog; }
    void GetDeviceScrollSizes(int& mapMode, Size& total, Size& page, Size& line) const;
    int GetMapMode() const { return m_nMapMode; }  // 0 until SetScrollSizes

    // The origin of the scrolled area moved to the top-left corner: the viewport origin is
    // minus the device scroll position (not when printing).
    void OnPrepareDC(DC* pDC, PrintInfo* pInfo = nullptr) override;
    void OnInitialUpdate() override;

    // A scroll-bar action (LOBYTE: horizontal code or 0xFF, HIBYTE: vertical code or 0xFF).
    virtual bool OnScroll(UINT nScrollCode, UINT nPos, bool doScroll = true);
    // Scrolls by `sizeScroll` device pixels within the range; false when nothing moved.
    virtual bool OnScrollBy(Size sizeScroll, bool doScroll = true);

  protected:
    void OnSize(UINT nType, int cx, int cy);
    void OnHScroll(UINT nSBCode, UINT nPos, Window* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, Window* pScrollBar);
    bool OnMouseWheel(UINT nFlags, short zDelta, Point pt);
    // Shows or hides the bars and sets their ranges from the sizes and the client area.
    void UpdateBars();
    // The client area with the bars that are shown now taken off, and what it would be
    // without them.
    void GetScrollBarSizes(Size& sizeSb) const;
    bool GetTrueClientSize(Size& size, Size& sizeSb) const;

    int m_nMapMode = 0;
    Size m_totalLog;  // logical
    Size m_totalDev;  // device pixels
    Size m_pageDev;
    Size m_lineDev;
    Point m_ptScroll;  // device scroll position
    bool m_bInsideUpdate = false;

    DECLARE_MESSAGE_MAP()
};

// ---------------------------------------------------------------------------------------------
// Form view: a dialog template's controls as the children of a view

class FormView : public View {
    BASE_RUNTIME_CLASS_ABSTRACT(FormView, View)
    explicit FormView(UINT nIDTemplate);
    ~FormView() override;

    // The window's creation makes the template's controls inside it (in template order, which
    // is the tab order) with the template's font; a missing template fails the creation.
    // Exchanges data into the controls (UpdateData(false)).
    void OnInitialUpdate() override;
    virtual void DoDataExchange(DataExchange* pDX);
    bool UpdateData(bool bSaveAndValidate = true);

    // Dialog keys (Tab, arrows, mnemonics) within the form, after the frames' accelerators.
    bool PreTranslateMessage(MSG* pMsg) override;

    // The template's size in pixels (dialog units through the template's font).
    Size GetFormSize() const { return m_formSize; }
    HFONT GetFormFont() const { return m_font; }

    UINT m_nIDTemplate;
    UINT m_nIDHelp;

  protected:
    int OnCreate(CREATESTRUCT* cs);
    DECLARE_MESSAGE_MAP()

  private:
    bool CreateControls();
    Size m_formSize;
    HFONT m_font = 0;
};

// ---------------------------------------------------------------------------------------------
// Document templates

class DocTemplate : public CmdTarget {
    BASE_RUNTIME_CLASS_ABSTRACT(DocTemplate, CmdTarget)
    // Detaches its documents (they stay alive as long as they have views).
    ~DocTemplate() override;

    // The parts of the template's string resource.
    enum DocStringIndex {
        windowTitle = 0,
        docName = 1,
        fileNewName = 2,
        filterName = 3,
        filterExt = 4,
        regFileTypeId = 5,
        regFileTypeName = 6,
    };

    // How well a file fits the template (MatchDocType).
    enum Confidence {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen,
    };

    // Reads the template's string resource m_nIDResource ("Title\nDocName\nFileNewName\n
    // FilterName\n.ext\n...") from the current resource module; called when the template is
    // added to a document manager.
    virtual void LoadTemplate();
    // A part of the string resource; false (and empty) when it is missing.
    virtual bool GetDocString(std::string& rString, DocStringIndex index) const;
    std::string GetDocString(DocStringIndex index) const;

    // Documents of the template.
    virtual POSITION GetFirstDocPosition() const = 0;
    virtual Document* GetNextDoc(POSITION& pos) const = 0;
    virtual void AddDocument(Document* doc);     // the document's template becomes this one
    virtual void RemoveDocument(Document* doc);  // the document loses its template

    // A new document of the document class added to the template; null when it cannot be made.
    virtual Document* CreateNewDocument();
    // A new frame of the frame class loaded from m_nIDResource with a creation context for
    // `doc` (the frame makes the view from it); `other` is a frame to copy from. Null (with
    // the object deleted) when the frame cannot be made.
    virtual FrameWnd* CreateNewFrame(Document* doc, FrameWnd* other);
    // The frame's initial update for its new document (FrameWnd::InitialUpdateFrame).
    virtual void InitialUpdateFrame(FrameWnd* frame, Document* doc, bool makeVisible = true);
    virtual bool SaveAllModified();
    virtual void CloseAllDocuments(bool endSession);
    // Opens `path` in a new document (null: a new untitled one) shown in a new frame.
    virtual Document* OpenDocumentFile(const char* path, bool makeVisible = true) = 0;
    virtual void SetDefaultTitle(Document* doc) = 0;
    // yesAlreadyOpen (with rpDocMatch) when a document of the template has this path; else
    // yesAttemptNative when the path ends with the template's extension; else
    // yesAttemptForeign.
    virtual Confidence MatchDocType(const char* path, Document*& rpDocMatch);

    DocManager* GetDocManager() const { return m_pDocManager; }

    UINT m_nIDResource;
    const base::RuntimeClass* m_pDocClass;
    const base::RuntimeClass* m_pFrameClass;
    const base::RuntimeClass* m_pViewClass;
    std::string m_strDocStrings;  // the string resource, '\n'-separated parts
    DocManager* m_pDocManager = nullptr;

  protected:
    DocTemplate(UINT nIDResource, const base::RuntimeClass* pDocClass,
                const base::RuntimeClass* pFrameClass, const base::RuntimeClass* pViewClass);
};

class MultiDocTemplate : public DocTemplate {
    BASE_RUNTIME_CLASS_ABSTRACT(MultiDocTemplate, DocTemplate)
    MultiDocTemplate(UINT nIDResource, const base::RuntimeClass* pDocClass,
                     const base::RuntimeClass* pFrameClass, const base::RuntimeClass* pViewClass);
    ~MultiDocTemplate() override;

    POSITION GetFirstDocPosition() const override { return m_docList.empty() ? 0 : 1; }
    Document* GetNextDoc(POSITION& pos) const override;
    const std::vector<Document*>& GetDocuments() const { return m_docList; }
    void AddDocument(Document* doc) override;
    void RemoveDocument(Document* doc) override;

    // With a path: a new document and frame, the file read into the document (a failure
    // destroys the frame and answers null), the document's path set. Without: a new untitled
    // document with the default title (m_bEmbedded when not visible), OnNewDocument, the
    // untitled count raised. Then the frame's initial update.
    Document* OpenDocumentFile(const char* path, bool makeVisible = true) override;
    // "DocName" + (untitled count + 1) when the resource names a document, else "无标题".
    void SetDefaultTitle(Document* doc) override;

    UINT m_nUntitledCount = 0;  // untitled documents opened so far

  protected:
    std::vector<Document*> m_docList;
};

// ---------------------------------------------------------------------------------------------
// Document manager

class DocManager {
  public:
    DocManager();
    virtual ~DocManager();
    DocManager(const DocManager&) = delete;
    DocManager& operator=(const DocManager&) = delete;

    // Takes the template over (deleted with the manager) and loads its strings.
    virtual void AddDocTemplate(DocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const { return m_templateList.empty() ? 0 : 1; }
    DocTemplate* GetNextDocTemplate(POSITION& pos) const;
    int GetDocTemplateCount() const { return int(m_templateList.size()); }

    // File New: the first template opens a new document; without a template the framework's
    // message "建立空文档失败。".
    virtual void OnFileNew();
    // File Open: the open dialog (title "打开", the templates' filters), then OpenDocumentFile.
    virtual void OnFileOpen();
    // A document already open under the path is activated (its first frame) and answered;
    // otherwise the best matching template opens the file. Null on failure.
    virtual Document* OpenDocumentFile(const char* path);
    // The file dialog for open or save: the title from string nIDSTitle, the filters of
    // `pTemplate` (or of every template), then "所有文件 (*.*)". fileName in: the proposed
    // name; out: the chosen path. False when cancelled.
    virtual bool DoPromptFileName(std::string& fileName, UINT nIDSTitle, std::uint32_t lFlags,
                                  bool bOpenFileDialog, DocTemplate* pTemplate);
    virtual bool SaveAllModified();
    virtual void CloseAllDocuments(bool endSession);
    virtual int GetOpenDocumentCount();

    // The recent-file list (most recent first, at most m_nMaxMRU paths, no duplicates).
    virtual void AddToRecentFileList(const char* path);
    const std::vector<std::string>& GetRecentFileList() const { return m_recentFiles; }
    int m_nMaxMRU = 4;

  protected:
    std::vector<std::unique_ptr<DocTemplate>> m_templateList;
    std::vector<std::string> m_recentFiles;
};

// The full path of a Windows-form path (a relative path is taken against the program folder),
// as the document manager compares the paths of open documents.
std::string FullDocumentPath(const std::string& path);

}  // namespace ui
