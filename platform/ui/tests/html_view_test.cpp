// The HTML view: pages below the program folder, links through the hook, nothing else followed.
#include "ui/html_view.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <fstream>

#include "base/path.h"
#include "core.h"
#include "ui/keys.h"
#include "window_test_util.h"

namespace {

using namespace wintest;

// Drives the view against a temporary program folder with two small pages. SetUp points the
// program folder there and creates the view in a top window; its two hooks only record addresses,
// and allow_ decides whether a navigation goes ahead. The tests navigate directly or click links
// with synthetic mouse events, then read the plain text and the location to see which page is
// showing. TearDown has to undo this in order: window, program folder, files, then directories.
class HtmlViewTest : public UiTest {
  protected:
    void SetUp() override {
        oldFolder_ = base::ProgramFolderNative();
        // The process id keeps runs in parallel apart. Tests within one process share the path, so
        // each has to leave it removed.
        dir_ = ::testing::TempDir() + "html_view_" + std::to_string(getpid());
        mkdir(dir_.c_str(), 0700);
        mkdir((dir_ + "/Help").c_str(), 0700);
        base::SetProgramFolder(dir_);
        // One page in GBK, one in UTF-8.
        Write("Help/a.html",
              "<html><body><p>黄金 page</p><a href=\"b.html\">next</a> "
              "<a href=\"https://example.com/x\">web</a> <a href=\"../../../etc/passwd\">out</a> "
              "<a href=\"javascript:alert(1)\">js</a></body></html>");
        // Escaped bytes stay as they are whatever the encoding of this source. Neither page
        // declares a character set, so the view has to tell the two encodings apart itself.
        Write("Help/b.html", "<html><body><p>\xE7\x99\xBD\xE9\x93\xB6 second</p></body></html>");
        ASSERT_TRUE(MakeTop(top_, 0, 0, 400, 300));
        ASSERT_TRUE(view_.Create(top_.m_hWnd, Rect(0, 0, 400, 300), 5));
        // The address is recorded before the answer is given, so asked_ also holds navigations
        // that were cancelled. allow_ is read at each call, so a test can change it midway.
        view_.beforeNavigate = [this](const std::string& url) {
            asked_.push_back(url);
            return allow_;
        };
        // Answers that the address was opened without starting anything on the desktop.
        view_.openExternal = [this](const std::string& url) {
            opened_.push_back(url);
            return true;
        };
    }
    void TearDown() override {
        view_.DestroyWindow();
        UiTest::TearDown();
        base::SetProgramFolder(oldFolder_);
        std::remove((dir_ + "/Help/a.html").c_str());
        std::remove((dir_ + "/Help/b.html").c_str());
        // rmdir removes only empty directories, so the pages go first and the inner folder before
        // the outer. A page added by a new test has to be deleted here too.
        rmdir((dir_ + "/Help").c_str());
        rmdir(dir_.c_str());
    }
    // Binary mode writes the bytes unaltered, and the temporary stream is closed at the end of the
    // statement, before the view reads the file. The subfolder must already exist.
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    }
    // Clicks the link whose text is `text`, as the mouse would.
    void ClickLink(const char* text) {
        ui::test::PumpUntilIdle(200);  // the page laid out
        auto d = core::Find(view_.m_hWnd);
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(d && d->widget);
        auto* b = d->widget->findChild<QTextBrowser*>();
        ASSERT_TRUE(b);
        // Finds the first match in the whole page, linked or not, so the link text must not occur
        // earlier in the page.
        QTextCursor c = b->document()->find(QString::fromLatin1(text));
        ASSERT_FALSE(c.isNull()) << text;
        // One character in, so that the point lies within the link and not on its left edge.
        c.setPosition(c.selectionStart() + 1);
        QPoint at = b->cursorRect(c).center();
        // The text browser takes mouse input on its viewport, and cursorRect is in viewport
        // coordinates as well.
        QWidget* vp = b->viewport();
        QPointF global = vp->mapToGlobal(QPointF(at));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &press);
        // On release the left button is the one that changed but is no longer held, hence
        // NoButton. sendEvent delivers at once, so the click has been handled when this returns.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &release);
    }

    std::string oldFolder_, dir_;
    Probe top_;
    HtmlView view_;
    bool allow_ = true;
    std::vector<std::string> asked_, opened_;
};

TEST_F(HtmlViewTest, LinkClickGoesThroughTheHook) {
    ASSERT_TRUE(view_.Navigate("Help\\a.html"));
    EXPECT_NE(view_.GetPlainText().find("黄金 page"), std::string::npos);
    // The first navigation, asked for by the program and not by a click, passes the hook too.
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0], view_.GetLocationUrl());

    // The hook cancels: the page stays.
    allow_ = false;
    ClickLink("next");
    // The cancelled click was still asked about, which makes two.
    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_NE(asked_[1].find("/Help/b.html"), std::string::npos) << asked_[1];
    EXPECT_NE(view_.GetPlainText().find("黄金"), std::string::npos);

    allow_ = true;
    ClickLink("next");
    EXPECT_NE(view_.GetPlainText().find("白银 second"), std::string::npos);
    EXPECT_NE(view_.GetLocationUrl().find("/Help/b.html"), std::string::npos);
    EXPECT_TRUE(view_.GoBack());
    EXPECT_NE(view_.GetPlainText().find("黄金"), std::string::npos);

    // Tab selects the first link, Enter follows it.
    asked_.clear();
    // Going back loads the first page again, so its layout has to settle before the keys can find
    // a link.
    ui::test::PumpUntilIdle(200);
    SendMessage(view_.m_hWnd, WM_KEYDOWN, VK_TAB, 0);
    SendMessage(view_.m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_NE(asked_[0].find("/Help/b.html"), std::string::npos);
    EXPECT_TRUE(view_.GoBack());

    // A web link goes to the desktop's opener once allowed; the page stays.
    ClickLink("web");
    EXPECT_EQ(opened_, std::vector<std::string>{"https://example.com/x"});
    EXPECT_NE(view_.GetPlainText().find("黄金"), std::string::npos);
}

TEST_F(HtmlViewTest, NothingOutsideTheProgramFolderNorOtherSchemes) {
    ASSERT_TRUE(view_.Navigate("Help\\a.html"));
    // Drops the record of the opening navigation, so that what follows counts only the clicks.
    asked_.clear();
    ClickLink("out");
    ClickLink("js");
    EXPECT_TRUE(asked_.empty()) << "refused before the hook";
    EXPECT_NE(view_.GetPlainText().find("黄金"), std::string::npos);
    EXPECT_FALSE(view_.Navigate("/etc/hostname"));
    EXPECT_FALSE(view_.Navigate("Help\\missing.html"));
    // Direct calls are held to the same limits as links, and a refused address is not passed to
    // the external opener either.
    EXPECT_FALSE(view_.Navigate("ftp://example.com/"));
    EXPECT_TRUE(opened_.empty());

    // HTML text: links resolve against the program folder.
    ASSERT_TRUE(view_.SetHtml("<a href=\"Help/b.html\">go</a>"));
    // A page given as text has no address of its own. Its link therefore names the Help folder,
    // unlike the link in the first page, which is relative to that page's folder.
    EXPECT_EQ(view_.GetLocationUrl(), "about:blank");
    asked_.clear();
    ClickLink("go");
    EXPECT_NE(view_.GetPlainText().find("白银"), std::string::npos)
        << (asked_.empty() ? "" : asked_[0]) << view_.GetPlainText();
}

}  // namespace
