// Documents and templates: new, save and open through the archive, damaged files, failed
// saves, the save question, views joining and leaving, updates, routing, untitled titles.
#include <memory>
#include <string>
#include <vector>

#include "docview_test_util.h"
#include "ui/message_queue.h"
#include "ui/win_app.h"

namespace dvtest {
namespace {

// A manager with the note template (frames are top-level FrameWnd objects).
struct Notes {
    // tmpl is handed to mgr as a plain pointer, and this struct does not delete it itself. It
    // stays here so that tests can reach the document list and the untitled count directly.
    DocManager mgr;
    MultiDocTemplate* tmpl;
    // The resource number selects the newline-separated string registered by the fixture.
    // kNoteResource gives new documents the name "Note", while kPlainResource has an empty
    // document name.
    explicit Notes(UINT resource = kNoteResource)
        : tmpl(new MultiDocTemplate(resource, NoteDoc::StaticClass(), FrameWnd::StaticClass(),
                                    NoteView::StaticClass())) {
        mgr.AddDocTemplate(tmpl);
    }
    // A failed ASSERT returns from the test body early, but this destructor still runs, so
    // documents left open are closed while mgr and its template are whole.
    ~Notes() { mgr.CloseAllDocuments(true); }
    // Returns null past the end instead of indexing. Tests can therefore ask for Doc(0) after a
    // close and compare the pointer to learn whether a document is still listed, without touching
    // a document that may be gone. The cast relies on the template making NoteDoc objects.
    NoteDoc* Doc(size_t i) const {
        return i < tmpl->GetDocuments().size() ? static_cast<NoteDoc*>(tmpl->GetDocuments()[i])
                                               : nullptr;
    }
};

// GetNextView moves the position on through its argument, so pos must be a variable even though
// its new value is dropped here. The cast holds because the templates in these tests make NoteView
// objects.
NoteView* FirstView(Document* doc) {
    POSITION pos = doc->GetFirstViewPosition();
    return static_cast<NoteView*>(doc->GetNextView(pos));
}

// Meant for comparison before and after a step. Windows that have nothing to do with the step
// count in both numbers and cancel out.
int LiveTopLevels() {
    int n = 0;
    for (HWND h : GetTopLevelWindows()) n += IsWindow(h) ? 1 : 0;
    return n;
}

TEST_F(DocViewTest, NewSaveAndOpenRoundTripThroughTheArchive) {
    Notes n;
    n.mgr.OnFileNew();
    NoteDoc* doc = n.Doc(0);
    ASSERT_NE(doc, nullptr);
    // The title is the template's document name "Note" followed by the untitled count, which this
    // first File New raised to 1.
    EXPECT_EQ(doc->GetTitle(), "Note1");
    EXPECT_FALSE(doc->IsModified());
    NoteView* view = FirstView(doc);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument(), doc);
    // File New runs the initial update itself, exactly once. A second call would make the view
    // load its state twice.
    EXPECT_EQ(view->initialUpdates, 1);
    FrameWnd* frame = view->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(frame->GetActiveView(), view);

    // The values stress the format: text outside ASCII, a negative number and the largest 32-bit
    // signed integer.
    doc->Fill("黄金 9999", -42, {1, 2, 0x7FFFFFFF});
    // Fill writes the fields without touching the modified flag. It is set by hand so that the
    // check after DoSave can show the flag being cleared.
    doc->SetModifiedFlag();
    const std::string path = Path("a.nte");
    ASSERT_TRUE(doc->DoSave(path.c_str()));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(doc->GetTitle(), "a.nte");
    ASSERT_EQ(n.mgr.GetRecentFileList().size(), 1u);
    EXPECT_EQ(n.mgr.GetRecentFileList()[0], path);
    const std::string bytes = Read(path);
    // Serialize stores the marker first, as a length byte of 4 and then the four letters. Any
    // change to these five bytes makes existing files unreadable, because loading compares the
    // marker.
    EXPECT_EQ(bytes.substr(0, 5), std::string("\x04NOTE", 5));

    // Opening the same path again brings the open document back instead of a copy.
    EXPECT_EQ(n.mgr.OpenDocumentFile(path.c_str()), doc);
    EXPECT_EQ(n.tmpl->GetDocuments().size(), 1u);

    // The document goes away with its last window, so doc is not used after this call. Pumping
    // lets the messages left by the closing windows drain before the list is checked.
    doc->OnCloseDocument();
    ui::test::PumpUntilIdle(200);
    EXPECT_TRUE(n.tmpl->GetDocuments().empty());

    // The document list is empty at this point, so this open cannot hand back an existing object.
    // The contents checked below must have come from the file.
    auto* again = static_cast<NoteDoc*>(n.mgr.OpenDocumentFile(path.c_str()));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text, "黄金 9999");
    EXPECT_EQ(again->number, -42);
    EXPECT_EQ(again->values, (std::vector<std::int32_t>{1, 2, 0x7FFFFFFF}));
    EXPECT_FALSE(again->IsModified());
    EXPECT_EQ(again->GetPathName(), path);
    EXPECT_EQ(again->GetTitle(), "a.nte");
    // The count is still the 1 left by File New at the start.
    EXPECT_EQ(n.tmpl->m_nUntitledCount, 1u);  // an opened file is not untitled
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DocViewTest, DamagedFileIsRefusedAndTheDocumentKeepsItsContents) {
    // A document without a template or a view can still save and load, which keeps this test on
    // the file code alone.
    NoteDoc good;
    good.Fill("silver", 7, {10, 20, 30});
    const std::string goodPath = Path("good.nte");
    ASSERT_TRUE(good.OnSaveDocument(goodPath.c_str()));
    const std::string bytes = Read(goodPath);

    // The name is used for SCOPED_TRACE, so that a failure inside the loop tells which damaged
    // content caused it.
    struct Case {
        const char* name;
        std::string content;
    };
    // The whole file is 5 bytes of marker, 7 of text, 4 of number, the count and 12 of values.
    // Cutting at 3 stops inside the marker, at 8 after "si" of "silver", and dropping 2 bytes
    // leaves half of the last value. Strings with zero bytes get an explicit length, because a
    // plain literal would end at the first zero.
    const std::vector<Case> cases = {
        {"cut in the header", bytes.substr(0, 3)},
        {"cut in the text", bytes.substr(0, 8)},
        {"cut in the list", bytes.substr(0, bytes.size() - 2)},
        {"another format", std::string("\x04JUNK\x00\x00\x00\x00", 9)},
        // A list count far beyond the bytes that follow must not allocate or read past the end.
        {"huge count", std::string("\x04NOTE\x00\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\x7F", 16)},
    };
    // One document goes through all the cases. A case that damaged it would also fail the ones
    // after it, so the first failure reported is the one to look at.
    NoteDoc doc;
    doc.Fill("kept", 99, {5});
    // The flag starts out true so that a failed open which reset it would be noticed.
    doc.SetModifiedFlag(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("bad.nte");
        Write(path, c.content);
        boxes.clear();
        EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
        // Serialize reads straight into the fields, so in the list cases text and number have been
        // read before the exception comes. The old contents must survive that as well, not just a
        // bad marker.
        EXPECT_EQ(doc.text, "kept");
        EXPECT_EQ(doc.number, 99);
        EXPECT_EQ(doc.values, std::vector<std::int32_t>{5});
        EXPECT_TRUE(doc.IsModified());
        // One failure gives one message, and the message names the file the user tried to open.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(path), std::string::npos);
    }
    // A file that is not there.
    boxes.clear();
    EXPECT_FALSE(doc.OnOpenDocument(Path("missing.nte").c_str()));
    EXPECT_EQ(doc.text, "kept");
    EXPECT_EQ(boxes.size(), 1u);

    // The good file still opens into the same document.
    EXPECT_TRUE(doc.OnOpenDocument(goodPath.c_str()));
    EXPECT_EQ(doc.text, "silver");
    EXPECT_EQ(doc.values, (std::vector<std::int32_t>{10, 20, 30}));
    // The flag was true through all the failed opens, so this shows that a successful open clears
    // it.
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocViewTest, DamagedFileThroughTheTemplateLeavesNoDocumentOrFrame) {
    Notes n;
    const int before = LiveTopLevels();
    // The counter is static and runs on through the whole test process, so tests compare it with a
    // starting value and never with a fixed number.
    const int destroyed = NoteDoc::Destroyed();
    // The marker is valid and the text claims two bytes that are not there, so loading fails
    // inside Serialize, after the marker has been accepted.
    Write(Path("bad.nte"), "\x04NOTE\x02");
    EXPECT_EQ(n.mgr.OpenDocumentFile(Path("bad.nte").c_str()), nullptr);
    ui::test::PumpUntilIdle(200);
    EXPECT_TRUE(n.tmpl->GetDocuments().empty());
    // Exactly one more destroyed document means that one was made for the open and then deleted on
    // failure, rather than leaked.
    EXPECT_EQ(NoteDoc::Destroyed(), destroyed + 1);
    EXPECT_EQ(LiveTopLevels(), before);
    EXPECT_EQ(n.tmpl->m_nUntitledCount, 0u);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(DocViewTest, FailedSaveNeverDestroysTheOldFile) {
    NoteDoc doc;
    doc.Fill("first", 1, {1});
    const std::string path = Path("keep.nte");
    // OnSaveDocument writes the file but does not give the document a path name, which matters for
    // the empty path check further down.
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    const std::string old = Read(path);

    // The document's writer fails half-way.
    doc.Fill("second", 2, {2, 2});
    doc.SetModifiedFlag();
    // Serialize throws after the marker, text and number have gone into the archive. A save that
    // wrote straight over keep.nte would leave it cut short here.
    doc.failStore = true;
    EXPECT_FALSE(doc.DoSave(path.c_str()));
    // The comparison covers all the bytes, so a partly written file fails as surely as an emptied
    // one.
    EXPECT_EQ(Read(path), old);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(boxes.size(), 1u);

    // The folder does not exist.
    doc.failStore = false;
    boxes.clear();
    EXPECT_FALSE(doc.DoSave(Path("no/such/folder/x.nte").c_str()));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(boxes.size(), 1u);
    // No save has adopted a path yet. If a failed DoSave kept its path, a later plain save would
    // go to a place that was never written.
    EXPECT_TRUE(doc.GetPathName().empty());

    // Only a complete write replaces it.
    EXPECT_TRUE(doc.DoSave(path.c_str()));
    NoteDoc check;
    ASSERT_TRUE(check.OnOpenDocument(path.c_str()));
    EXPECT_EQ(check.text, "second");
    // No temporary file is left beside it.
    EXPECT_EQ(base::ListFolder(dir + "/*").size(), 1u);
}

TEST_F(DocViewTest, SaveQuestionAnsweredByScript) {
    struct Case {
        // answer is the button the message box hook returns, result is what SaveModified must
        // return, and saved tells whether the file must exist afterwards. A true result lets the
        // caller go on closing, so No gives true without saving and only Cancel stops it.
        int answer;
        bool result;
        bool saved;
    };
    for (const Case& c :
         {Case{IDYES, true, true}, Case{IDNO, true, false}, Case{IDCANCEL, false, false}}) {
        SCOPED_TRACE(c.answer);
        NoteDoc doc;
        doc.SetTitle("Note7");
        doc.Fill("x", 1, {});
        doc.SetModifiedFlag();
        // The answer is part of the file name, so the file written in the Yes round cannot be
        // mistaken for one written by No or Cancel.
        const std::string path = Path("q" + std::to_string(c.answer) + ".nte");
        // The name dialog would succeed in all three rounds. A missing file after No or Cancel is
        // then due to the answer and not to a cancelled dialog.
        dialogPath = path;
        boxAnswer = c.answer;
        boxes.clear();
        dialogs.clear();
        EXPECT_EQ(doc.SaveModified(), c.result);
        ASSERT_EQ(boxes.size(), 1u);
        // The mask drops the icon and default button bits, so the check is about the set of
        // buttons alone.
        EXPECT_EQ(boxes[0].type & MB_TYPEMASK, MB_YESNOCANCEL);
        EXPECT_NE(boxes[0].text.find("Note7"), std::string::npos);
        EXPECT_EQ(base::File::Exists(path), c.saved);
        EXPECT_EQ(doc.IsModified(), !c.saved);
        // An untitled document asks for a name, proposing its title.
        EXPECT_EQ(dialogs.size(), c.saved ? 1u : 0u);
        if (c.saved) {
            EXPECT_EQ(dialogs[0].kind, test::CommonDialogCall::Kind::Save);
            EXPECT_NE(dialogs[0].fileName.find("Note7"), std::string::npos);
        }
    }

    // Yes, but the name dialog is cancelled: nothing is lost and the caller must stop.
    NoteDoc doc;
    doc.SetModifiedFlag();
    boxAnswer = IDYES;
    // With an empty path the dialog hook returns false, which stands for a cancelled name dialog.
    dialogPath.clear();
    EXPECT_FALSE(doc.SaveModified());
    EXPECT_TRUE(doc.IsModified());

    // An unchanged document asks nothing.
    NoteDoc clean;
    boxes.clear();
    EXPECT_TRUE(clean.SaveModified());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DocViewTest, FileCloseAsksAndCancelKeepsTheDocument) {
    Notes n;
    n.mgr.OnFileNew();
    NoteDoc* doc = n.Doc(0);
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag();
    NoteView* view = FirstView(doc);
    ASSERT_NE(view, nullptr);

    // The command comes through the view's routing to the document.
    boxAnswer = IDCANCEL;
    // The result says that the command found a handler, not that the document closed. It is true
    // here although the answer was Cancel.
    EXPECT_TRUE(view->OnCmdMsg(ID_FILE_CLOSE, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(n.Doc(0), doc);
    EXPECT_TRUE(IsWindow(view->m_hWnd));

    const int destroyed = NoteDoc::Destroyed();
    boxAnswer = IDNO;
    // The handle is taken before the close because the view and its frame object are gone
    // afterwards. IsWindow can still be asked about a bare handle.
    const HWND frame = view->GetParentFrame()->m_hWnd;
    EXPECT_TRUE(view->OnCmdMsg(ID_FILE_CLOSE, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(n.tmpl->GetDocuments().empty());
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(NoteDoc::Destroyed(), destroyed + 1);
}

TEST_F(DocViewTest, OnlyTheLastFrameOfADocumentAsksBeforeClosing) {
    Notes n;
    n.mgr.OnFileNew();
    NoteDoc* doc = n.Doc(0);
    ASSERT_NE(doc, nullptr);
    // A second frame on the same document.
    FrameWnd* second = n.tmpl->CreateNewFrame(doc, nullptr);
    ASSERT_NE(second, nullptr);
    // CreateNewFrame builds the frame and its view but is not the whole of opening. This separate
    // step runs the initial update and, with true, shows the frame.
    n.tmpl->InitialUpdateFrame(second, doc, true);
    ASSERT_EQ(doc->GetViews().size(), 2u);
    // Views are listed in the order they joined, so entry 0 belongs to the frame File New made.
    FrameWnd* first = doc->GetViews()[0]->GetParentFrame();
    ASSERT_NE(first, second);
    doc->SetModifiedFlag();

    // Cancel is set before the second frame closes. If the question were wrongly asked there, the
    // frame would stay and the view count below would remain 2.
    boxAnswer = IDCANCEL;
    second->SendMessage(WM_CLOSE);
    EXPECT_TRUE(boxes.empty());  // another frame still shows the document
    ASSERT_EQ(n.Doc(0), doc);
    EXPECT_EQ(doc->GetViews().size(), 1u);

    first->SendMessage(WM_CLOSE);
    EXPECT_EQ(boxes.size(), 1u);  // the last one asks; cancel keeps it
    ASSERT_EQ(n.Doc(0), doc);
    EXPECT_TRUE(IsWindow(first->m_hWnd));

    boxAnswer = IDNO;
    first->SendMessage(WM_CLOSE);
    // Once the last frame is allowed to close, the document leaves the template with it, even
    // though it was never saved.
    EXPECT_TRUE(n.tmpl->GetDocuments().empty());
}

// Gives the test an application object under the same name as the resource module the fixture
// fills with the template strings.
class MdiApp : public WinApp {
  public:
    MdiApp() : WinApp("DocViewTests") {}
};

TEST_F(DocViewTest, DocumentsOpenInChildFramesOfTheMainFrame) {
    MdiApp app;
    auto* main = new MDIFrameWnd;
    ASSERT_TRUE(main->CreateFrame("Main", kFrameDefaultStyle | WS_VISIBLE));
    // This must be set before File New. The template is never given main, so the application's
    // main window is the one link by which child frames find their MDI frame.
    app.m_pMainWnd = main;
    auto* tmpl = new MultiDocTemplate(kNoteResource, NoteDoc::StaticClass(),
                                      MDIChildWnd::StaticClass(), NoteView::StaticClass());
    app.AddDocTemplate(tmpl);
    ASSERT_NE(app.m_pDocManager, nullptr);
    app.OnFileNew();
    app.OnFileNew();
    ASSERT_EQ(tmpl->GetDocuments().size(), 2u);
    // Takes the plain Document pointers of the template's list, so no cast is needed to reach the
    // frame.
    auto frameOf = [](Document* d) {
        POSITION pos = d->GetFirstViewPosition();
        return d->GetNextView(pos)->GetParentFrame();
    };
    FrameWnd* f1 = frameOf(tmpl->GetDocuments()[0]);
    FrameWnd* f2 = frameOf(tmpl->GetDocuments()[1]);
    ASSERT_TRUE(f1 && f2);
    EXPECT_TRUE(f1->IsKindOf(MDIChildWnd::StaticClass()));
    EXPECT_EQ(static_cast<MDIChildWnd*>(f1)->GetMDIFrame(), main);
    // The newest child frame is the active one. This is also the starting point for the reopening
    // below, which must bring f1 forward from behind f2.
    EXPECT_EQ(main->MDIGetActive(), f2);
    EXPECT_EQ(main->GetActiveDocument(), tmpl->GetDocuments()[1]);

    // Opening the file of the first document again brings its child frame to the front.
    auto* doc1 = static_cast<NoteDoc*>(tmpl->GetDocuments()[0]);
    doc1->Fill("mdi", 1, {});
    // Saving gives the document the path by which the next open recognizes it. Without the save
    // there would be nothing to match.
    ASSERT_TRUE(doc1->DoSave(Path("m.nte").c_str()));
    EXPECT_EQ(app.OpenDocumentFile(Path("m.nte").c_str()), doc1);
    EXPECT_EQ(main->MDIGetActive(), f1);
    EXPECT_EQ(tmpl->GetDocuments().size(), 2u);

    // Neither document is marked modified: Fill leaves the flag alone and DoSave clears it.
    EXPECT_TRUE(app.SaveAllModified());
    app.CloseAllDocuments(false);
    EXPECT_TRUE(tmpl->GetDocuments().empty());
    EXPECT_EQ(main->MDIGetActive(), nullptr);
    // The order matters: child frames close first, then the main frame goes, and then the pointer
    // is cleared so that app does not end with a pointer to a destroyed window.
    main->DestroyWindow();
    app.m_pMainWnd = nullptr;
}

TEST_F(DocViewTest, UntitledCountAndDefaultTitles) {
    // Counts belong to a template, so the two Notes objects in this test number their documents
    // separately.
    Notes named;
    for (int i = 0; i < 3; ++i) named.mgr.OnFileNew();
    ASSERT_EQ(named.tmpl->GetDocuments().size(), 3u);
    EXPECT_EQ(named.Doc(0)->GetTitle(), "Note1");
    EXPECT_EQ(named.Doc(1)->GetTitle(), "Note2");
    EXPECT_EQ(named.Doc(2)->GetTitle(), "Note3");
    EXPECT_EQ(named.tmpl->m_nUntitledCount, 3u);
    // The frame shows the document's title.
    const std::string caption = FirstView(named.Doc(1))->GetParentFrame()->GetWindowText();
    EXPECT_NE(caption.find("Note2"), std::string::npos) << caption;

    // Without a document name every new document is "无标题", and the count still rises.
    Notes plain(kPlainResource);
    plain.mgr.OnFileNew();
    plain.mgr.OnFileNew();
    EXPECT_EQ(plain.Doc(0)->GetTitle(), "无标题");
    EXPECT_EQ(plain.Doc(1)->GetTitle(), "无标题");
    EXPECT_EQ(plain.tmpl->m_nUntitledCount, 2u);

    // An invisible open marks the document embedded.
    Document* hidden = plain.tmpl->OpenDocumentFile(nullptr, false);
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->m_bEmbedded);
    EXPECT_FALSE(FirstView(hidden)->GetParentFrame()->IsWindowVisible());
}

TEST_F(DocViewTest, DocumentStringsAndTypeMatching) {
    Notes n;
    // The template string is cut at its newlines. windowTitle takes the first piece, filterName
    // the fourth and filterExt the fifth.
    EXPECT_EQ(n.tmpl->GetDocString(DocTemplate::windowTitle), "Notes");
    EXPECT_EQ(n.tmpl->GetDocString(DocTemplate::filterName), "Note files (*.nte)");
    EXPECT_EQ(n.tmpl->GetDocString(DocTemplate::filterExt), ".nte");
    EXPECT_EQ(n.tmpl->GetDocString(DocTemplate::regFileTypeName), "");
    Document* match = nullptr;
    // The extension is compared without regard to case. Another extension is a weaker match
    // instead of a refusal, so a template can still be tried on a foreign file. match stays null
    // because no open document has either path.
    EXPECT_EQ(n.tmpl->MatchDocType("/x/y.NTE", match), DocTemplate::yesAttemptNative);
    EXPECT_EQ(n.tmpl->MatchDocType("/x/y.txt", match), DocTemplate::yesAttemptForeign);
    EXPECT_EQ(match, nullptr);

    // File Open offers the template's filter, then all files; the chosen file opens.
    NoteDoc src;
    src.Fill("opened", 3, {});
    ASSERT_TRUE(src.OnSaveDocument(Path("o.nte").c_str()));
    dialogPath = Path("o.nte");
    n.mgr.OnFileOpen();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, test::CommonDialogCall::Kind::Open);
    ASSERT_EQ(dialogs[0].filters.size(), 2u);
    // The pattern is the template's ".nte" extension with a star in front.
    EXPECT_EQ(dialogs[0].filters[0].second, "*.nte");
    EXPECT_EQ(dialogs[0].filters[1].second, "*.*");
    ASSERT_EQ(n.tmpl->GetDocuments().size(), 1u);
    EXPECT_EQ(n.Doc(0)->text, "opened");

    // No template: File New says so.
    DocManager empty;
    boxes.clear();
    empty.OnFileNew();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "建立空文档失败。");
}

// Commands a document and a template take, reached from the view.
class RoutedDoc : public NoteDoc {
    // Gives the class its own runtime class, which the template needs to create a RoutedDoc
    // instead of a NoteDoc.
    BASE_RUNTIME_CLASS(RoutedDoc, NoteDoc, 1)
    int got = 0;
    void OnDocCommand() { ++got; }
    DECLARE_MESSAGE_MAP()
};
// Naming NoteDoc as the base lets commands without an entry here go on to the inherited maps.
BEGIN_MESSAGE_MAP(RoutedDoc, NoteDoc)
ON_COMMAND(5001, OnDocCommand)
END_MESSAGE_MAP()

class RoutedTemplate : public MultiDocTemplate {
  public:
    using MultiDocTemplate::MultiDocTemplate;
    // Counted apart from the document's counter, so a command delivered to the wrong object shows
    // up in the totals.
    int got = 0;
    void OnTemplateCommand() { ++got; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(RoutedTemplate, MultiDocTemplate)
ON_COMMAND(5002, OnTemplateCommand)
END_MESSAGE_MAP()

TEST_F(DocViewTest, CommandsRouteFromTheViewToTheDocumentAndTheTemplate) {
    // Notes builds a plain MultiDocTemplate, so this test sets up its own manager and must close
    // the documents itself at the end.
    DocManager mgr;
    auto* tmpl = new RoutedTemplate(kNoteResource, RoutedDoc::StaticClass(),
                                    FrameWnd::StaticClass(), NoteView::StaticClass());
    mgr.AddDocTemplate(tmpl);
    mgr.OnFileNew();
    auto* doc = static_cast<RoutedDoc*>(tmpl->GetDocuments().at(0));
    View* view = FirstView(doc);
    // The view has no entry for these numbers and passes them on. 5001 stops at the document, 5002
    // goes past it to the template, and 5003 finds no handler, so the result is false.
    EXPECT_TRUE(view->OnCmdMsg(5001, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(view->OnCmdMsg(5002, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(view->OnCmdMsg(5003, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(doc->got, 1);
    EXPECT_EQ(tmpl->got, 1);
    // Also as a menu command through the frame.
    view->GetParentFrame()->SendMessage(WM_COMMAND, 5001, 0);
    EXPECT_EQ(doc->got, 2);
    mgr.CloseAllDocuments(true);
}

// ---------------------------------------------------------------------------------------------
// Views and their document, without a template

struct Host {
    // A bare top-level window that is not a frame, so views placed in it have no parent frame and
    // no template around them.
    wintest::Probe parent;
    Host() { wintest::MakeTop(parent, 10, 10, 300, 200); }
};

// The document travels in the create context, and the view joins it while its window is made. On
// failure the function returns null and does not touch the view again. Each view under one parent
// gets its own id.
NoteView* MakeView(Window& parent, Document* doc, UINT id, const Rect& r = Rect(0, 0, 100, 80)) {
    auto* v = new NoteView;
    CreateContext ctx;
    ctx.m_pCurrentDoc = doc;
    if (!v->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, r, &parent, id, &ctx)) return nullptr;
    return v;
}

TEST_F(DocViewTest, UpdateAllViewsReachesEveryViewButTheSender) {
    // Locals are destroyed in reverse order, so the document goes before the host window and its
    // views. The views have to cope with losing their document first.
    Host host;
    NoteDoc doc;
    // The document lives on the stack. With auto-delete on, the departure of its last view would
    // call delete on it.
    doc.m_bAutoDelete = false;
    NoteView* a = MakeView(host.parent, &doc, 1);
    NoteView* b = MakeView(host.parent, &doc, 2);
    NoteView* c = MakeView(host.parent, &doc, 3);
    ASSERT_TRUE(a && b && c);
    ASSERT_EQ(doc.GetViews(), (std::vector<View*>{a, b, c}));

    NoteDoc hintObject;
    doc.UpdateAllViews(b, 77, &hintObject);
    ASSERT_EQ(a->updates.size(), 1u);
    ASSERT_EQ(c->updates.size(), 1u);
    EXPECT_TRUE(b->updates.empty());
    EXPECT_EQ(a->updates[0].sender, b);
    EXPECT_EQ(a->updates[0].hint, 77);
    // The hint object is passed through as the same pointer, so a view may compare its address or
    // cast it.
    EXPECT_EQ(a->updates[0].obj, &hintObject);
    EXPECT_EQ(c->updates[0].hint, 77);

    // Without a sender every view hears it; the default update repaints the view.
    doc.UpdateAllViews(nullptr);
    // This is b's first record, because the earlier call named it as the sender and skipped it.
    EXPECT_EQ(b->updates.size(), 1u);
    // Repainting is left to a paint message, so the queue must run before draws can rise. Several
    // requests may merge into one paint, hence at least one and no exact count.
    ui::test::PumpUntilIdle(200);
    EXPECT_GE(b->draws, 1);

    // The initial update goes through OnUpdate with no sender and no hint.
    a->SendMessage(WM_INITIALUPDATE);
    EXPECT_EQ(a->initialUpdates, 1);
    // Two records come from the broadcasts above, and the third, at index 2, comes from the
    // initial update.
    ASSERT_EQ(a->updates.size(), 3u);
    EXPECT_EQ(a->updates[2].sender, nullptr);
    EXPECT_EQ(a->updates[2].hint, 0);
}

TEST_F(DocViewTest, ViewJoinsAndLeavesItsDocument) {
    Host host;
    // An auto-delete document goes with its last view.
    auto* doc = new NoteDoc;
    const int destroyed = NoteDoc::Destroyed();
    NoteView* a = MakeView(host.parent, doc, 1);
    NoteView* b = MakeView(host.parent, doc, 2);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetDocument(), doc);
    POSITION pos = doc->GetFirstViewPosition();
    EXPECT_EQ(doc->GetNextView(pos), a);
    EXPECT_EQ(doc->GetNextView(pos), b);
    // A position of 0 means the end of the list. Loops over the views stop on it.
    EXPECT_EQ(pos, 0u);

    a->DestroyWindow();  // the view object deletes itself
    ASSERT_EQ(doc->GetViews().size(), 1u);
    EXPECT_EQ(doc->GetViews()[0], b);
    EXPECT_EQ(NoteDoc::Destroyed(), destroyed);
    // The last view takes the document with it, so doc must not be used after this line.
    b->DestroyWindow();
    EXPECT_EQ(NoteDoc::Destroyed(), destroyed + 1);

    // A document that does not auto-delete outlives its views; a view made without a context
    // has no document.
    NoteDoc keep;
    keep.m_bAutoDelete = false;
    NoteView* c = MakeView(host.parent, &keep, 3);
    c->DestroyWindow();
    EXPECT_TRUE(keep.GetViews().empty());
    NoteView* lone = MakeView(host.parent, nullptr, 4);
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->GetDocument(), nullptr);
    EXPECT_EQ(lone->GetParentFrame(), nullptr);

    // A document that goes first leaves its views without a document.
    auto* early = new NoteDoc;
    NoteView* d = MakeView(host.parent, early, 5);
    // The view's window stays alive under the host. Only its document pointer is cleared, so later
    // messages to the view do not reach a deleted document.
    delete early;
    EXPECT_EQ(d->GetDocument(), nullptr);
}

TEST_F(DocViewTest, ClickAndFocusMakeAViewTheFramesActiveView) {
    Notes n;
    n.mgr.OnFileNew();
    NoteDoc* doc = n.Doc(0);
    NoteView* first = FirstView(doc);
    FrameWnd* frame = first->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    // A second view in the same frame.
    NoteView* second = MakeView(*frame, doc, AFX_IDW_PANE_FIRST + 1, Rect(0, 0, 60, 40));
    ASSERT_NE(second, nullptr);
    second->ShowWindow(SW_SHOW);
    second->BringWindowToTop();
    ui::test::PumpUntilIdle(200);
    // Showing a view and raising it to the top does not make it active. That takes a click or the
    // focus, as below.
    EXPECT_EQ(frame->GetActiveView(), first);

    // What a click into the view sends first.
    EXPECT_EQ(second->SendMessage(WM_MOUSEACTIVATE, WPARAM(frame->m_hWnd),
                                  MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_ACTIVATE);
    EXPECT_EQ(frame->GetActiveView(), second);
    EXPECT_GE(second->activated, 1);
    EXPECT_GE(first->deactivated, 1);

    first->SetFocus();
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(frame->GetActiveView(), first);

    // A view that goes is no longer the active one.
    second->SetFocus();
    ui::test::PumpUntilIdle(200);
    second->DestroyWindow();
    EXPECT_NE(frame->GetActiveView(), static_cast<View*>(second));
}

}  // namespace
}  // namespace dvtest
