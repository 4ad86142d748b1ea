// Printing to PDF, read back with poppler's tools.
#include "ui/print_dc.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/text.h"
#include "window_test_util.h"

namespace {

using namespace wintest;

// Runs the command in a shell and collects its standard output. The deleter closes the pipe and
// waits for the child. Its exit status is dropped, so a failed command shows up as missing text.
std::string Output(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
    if (!p) return out;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p.get())) > 0) out.append(buf.data(), n);
    return out;
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class PrintTest : public UiTest {
  protected:
    void SetUp() override {
        // The process id keeps test processes running side by side off one file. Removing a
        // leftover first makes the later existence checks speak of this run.
        pdf_ = ::testing::TempDir() + "print_test_" + std::to_string(getpid()) + ".pdf";
        std::remove(pdf_.c_str());
    }
    void TearDown() override {
        if (!std::getenv("KEEP_PDF")) std::remove(pdf_.c_str());
        UiTest::TearDown();
    }
    std::string pdf_;
};

TEST_F(PrintTest, TwoPagesWithFootersToPdf) {
    if (system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pdftotext";
    PageSetup setup;
    setup.outputFile = pdf_;
    PrinterDC dc;
    ASSERT_TRUE(dc.CreatePrinterDC(setup));
    // A4 at 600 dpi, the whole sheet.
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 600);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 600);
    // 210 mm / 25.4 * 600 is about 4960.6 and 297 mm / 25.4 * 600 about 7015.7; the tolerance of 4
    // leaves room for rounding.
    EXPECT_NEAR(dc.GetDeviceCaps(HORZRES), 4961, 4);
    EXPECT_NEAR(dc.GetDeviceCaps(VERTRES), 7016, 4);
    EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
    EXPECT_TRUE(dc.IsPrinting());
    Rect m = dc.GetMarginRect();
    // 20 / 25.4 * 600 is 472.4, in whole pixels 472.
    EXPECT_EQ(m.left, 472);  // 20 mm
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES) - m.right, 472);

    EXPECT_EQ(dc.StartPage(), SP_ERROR) << "no page before the document";
    DOCINFO di;
    di.docName = "报表";
    ASSERT_GT(dc.StartDoc(di), 0);
    // The refused second start must leave the open document usable, because the two pages below
    // still go into it.
    EXPECT_EQ(dc.StartDoc(di), SP_ERROR);
    // A Latin face: the PDF writer maps the digits of the CJK face to no text.
    HFONT font = CreatePointFont(120, "DejaVu Sans", &dc);
    for (int page = 1; page <= 2; ++page) {
        ASSERT_GT(dc.StartPage(), 0);
        // The font is selected anew on each page and the old one put back before the page ends, so
        // nothing has it selected when it is deleted.
        HGDIOBJ old = dc.SelectObject(font);
        dc.TextOut(m.left, m.top, page == 1 ? "Gold report" : "Silver report");
        std::string footer = "Page " + std::to_string(page) + " of 2";
        dc.TextOut(m.left, m.bottom - 200, footer);
        dc.SelectObject(old);
        ASSERT_GT(dc.EndPage(), 0);
    }
    ASSERT_GT(dc.EndDoc(), 0);
    DeleteObject(font);
    EXPECT_EQ(dc.PagesPrinted(), 2);
    ASSERT_TRUE(Exists(pdf_));

    std::string info = Output("pdfinfo '" + pdf_ + "'");
    auto pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    // The 6 skips the length of "Pages:", and atoi passes over the blanks before the number.
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 2) << info;
    std::string text = Output("pdftotext -layout '" + pdf_ + "' -");
    // pdftotext ends a page with a form feed: the text before the first one is page 1, the rest is
    // page 2.
    auto split = text.find('\f');
    ASSERT_NE(split, std::string::npos);
    std::string first = text.substr(0, split), second = text.substr(split + 1);
    EXPECT_NE(first.find("Gold report"), std::string::npos) << text;
    EXPECT_NE(first.find("Page 1 of 2"), std::string::npos);
    EXPECT_NE(second.find("Silver report"), std::string::npos);
    EXPECT_NE(second.find("Page 2 of 2"), std::string::npos);
    EXPECT_EQ(second.find("Page 1 of 2"), std::string::npos);
}

TEST_F(PrintTest, AbortedDocumentLeavesNoFileAndBadSetupsFail) {
    PageSetup setup;
    setup.outputFile = pdf_;
    PrinterDC dc;
    ASSERT_TRUE(dc.CreatePrinterDC(setup));
    ASSERT_GT(dc.StartDoc(DOCINFO{"x", ""}), 0);
    ASSERT_GT(dc.StartPage(), 0);
    dc.TextOut(100, 100, "draft");
    // The page is still open here: AbortDoc needs no EndPage before it, and afterwards there is no
    // document for EndDoc to finish.
    EXPECT_GT(dc.AbortDoc(), 0);
    EXPECT_FALSE(Exists(pdf_));
    EXPECT_EQ(dc.EndDoc(), SP_ERROR);

    PrinterDC bad;
    setup.paperSize = 12345;
    // A paper size that is refused leaves the context without a printer, so StartDoc on it fails
    // as well.
    EXPECT_FALSE(bad.CreatePrinterDC(setup));
    EXPECT_EQ(bad.StartDoc(DOCINFO{"x", ""}), SP_ERROR);

    // Landscape swaps the sides.
    PrinterDC wide;
    setup.paperSize = DMPAPER_A4;
    setup.orientation = DMORIENT_LANDSCAPE;
    ASSERT_TRUE(wide.CreatePrinterDC(setup));
    EXPECT_GT(wide.GetDeviceCaps(HORZRES), wide.GetDeviceCaps(VERTRES));
}

TEST_F(PrintTest, DocumentLeftOpenIsDroppedWithTheContext) {
    PageSetup setup;
    setup.outputFile = pdf_;
    {
        // The inner scope matters: the destructor has to run before the file is looked for, and
        // neither EndPage nor EndDoc has been called by then.
        PrinterDC dc;
        ASSERT_TRUE(dc.CreatePrinterDC(setup));
        ASSERT_GT(dc.StartDoc(DOCINFO{"x", ""}), 0);
        ASSERT_GT(dc.StartPage(), 0);
        dc.TextOut(100, 100, "half");
    }
    EXPECT_FALSE(Exists(pdf_));
}

}  // namespace
