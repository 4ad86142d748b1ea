// Shared pieces of the document and view tests: a document with a few fields written through
// the archive, a view that records its hooks, a scripted message box and file dialog, and a
// temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "base/archive.h"
#include "base/file.h"
#include "base/path.h"
#include "ui/common_dialogs.h"
#include "ui/doc_view.h"
#include "ui/frame.h"
#include "ui/message_box.h"
#include "ui/resources.h"
#include "window_test_util.h"

namespace dvtest {

using namespace ui;

// The template resource of the tests: "Title\nDocName\nFileNewName\nFilterName\n.ext\n..."
constexpr UINT kNoteResource = 31001;
constexpr UINT kPlainResource = 31002;  // no document name: untitled documents are "无标题"
constexpr const char* kNoteStrings = "Notes\nNote\nNote\nNote files (*.nte)\n.nte\nNote.File\n";

// A document of a text, a number and a list, as a small file format of its own.
class NoteDoc : public Document {
    BASE_RUNTIME_CLASS(NoteDoc, Document, 1)
    static int& Destroyed() {
        static int n = 0;
        return n;
    }
    ~NoteDoc() override { ++Destroyed(); }

    std::string text;
    std::int32_t number = 0;
    std::vector<std::int32_t> values;
    bool failStore = false;  // the store throws after part of the file
    int deleteCalls = 0;

    void DeleteContents() override {
        text.clear();
        number = 0;
        values.clear();
        ++deleteCalls;
    }
    void Serialize(base::Archive& ar) override {
        if (ar.IsStoring()) {
            ar << "NOTE" << text << number;
            if (failStore) throw base::ArchiveException(base::kArchiveGeneric);
            ar.WriteCount(std::uint32_t(values.size()));
            for (std::int32_t v : values) ar << v;
        } else {
            if (ar.ReadString() != "NOTE") throw base::ArchiveException(base::kArchiveBadClass);
            ar >> text >> number;
            const std::uint32_t n = ar.ReadCount(4);
            values.resize(n);
            for (std::int32_t& v : values) ar >> v;
        }
    }
    void Fill(const std::string& t, int n, std::vector<std::int32_t> v) {
        text = t;
        number = n;
        values = std::move(v);
    }
};

// A view that records what the framework calls.
class NoteView : public View {
    BASE_RUNTIME_CLASS(NoteView, View, base::kNoSchema)
    struct Update {
        View* sender;
        LPARAM hint;
        base::Object* obj;
    };
    std::vector<Update> updates;
    int initialUpdates = 0;
    int draws = 0;
    int activated = 0;
    int deactivated = 0;

    void OnInitialUpdate() override {
        ++initialUpdates;
        View::OnInitialUpdate();
    }
    void OnUpdate(View* sender, LPARAM hint, base::Object* obj) override {
        updates.push_back({sender, hint, obj});
        View::OnUpdate(sender, hint, obj);
    }
    void OnDraw(DC*) override { ++draws; }
    void OnActivateView(bool activate, View* a, View* d) override {
        if (activate)
            ++activated;
        else
            ++deactivated;
        View::OnActivateView(activate, a, d);
    }
};

// Starts the layer, registers the template strings, scripts message boxes and file dialogs,
// and gives each test a fresh folder.
class DocViewTest : public wintest::UiTest {
  protected:
    static void SetUpTestSuite() {
        wintest::UiTest::SetUpTestSuite();
        ResourceModule* m = GetResourceModule("DocViewTests");
        SetResourceHandle(m);
        m->AddString(kNoteResource, kNoteStrings);
        m->AddString(kPlainResource, "Plain\n\n\n\n\n");
    }
    void SetUp() override {
        char tmpl[] = "/tmp/docview-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        boxes.clear();
        dialogs.clear();
        test::SetMessageBoxHook([this](const test::MessageBoxCall& c) {
            boxes.push_back(c);
            return boxAnswer;
        });
        test::SetCommonDialogHook([this](test::CommonDialogCall& c) {
            dialogs.push_back(c);
            if (dialogPath.empty()) return false;
            c.paths = {dialogPath};
            return true;
        });
    }
    void TearDown() override {
        wintest::UiTest::TearDown();
        test::SetMessageBoxHook(nullptr);
        test::SetCommonDialogHook(nullptr);
        base::DeleteTree(dir);
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    static std::string Read(const std::string& path) {
        std::string bytes;
        base::ReadWholeFile(path, &bytes);
        return bytes;
    }
    static void Write(const std::string& path, const std::string& bytes) {
        ASSERT_TRUE(base::AtomicReplaceFile(path, bytes));
    }

    std::string dir;
    std::vector<test::MessageBoxCall> boxes;
    int boxAnswer = IDOK;
    std::vector<test::CommonDialogCall> dialogs;
    std::string dialogPath;  // empty: the dialog is cancelled
};

}  // namespace dvtest
