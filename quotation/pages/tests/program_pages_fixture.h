// The program with its page templates, for tests of pages as the program opens them.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/quotation_wiring.h"
#include "frame/quote_service.h"
#include "grid/quote_table.h"
#include "pages/page_doc_manager.h"
#include "pages/page_template.h"
#include "pages/page_templates.h"
#include "pages/pages_parts.h"
#include "shell/main_frame.h"
#include "shell/pellum_app.h"
#include "shell_fixture.h"

namespace pagestest {

class TestPagesParts : public PagesShellParts {
  public:
    void EndProcess(int) override {}
};

class ProgramPagesTest : public shelltest::ShellTest {
  protected:
    ProgramPagesTest() = default;
    // Tests that prepare the program folder (page files, settings) first start it themselves.
    explicit ProgramPagesTest(bool startInSetUp) : startInSetUp_(startInSetUp) {}

    void SetUp() override {
        ShellTest::SetUp();
        quotation::FillSeams();
        shell::SetShellParts(std::make_unique<TestPagesParts>());
        if (startInSetUp_) Start();
    }
    void TearDown() override {
        StopQuoteService();
        ShellTest::TearDown();
        app_.reset();
        ClearPageTemplates();
        SetStockPageHost(nullptr);
        SetTradingCodeSink(nullptr);
    }
    void Start() {
        app_ = std::make_unique<shell::CPellumApp>();
        ASSERT_TRUE(app_->InitInstance());
        main_ = app_->MainFrame();
        Pump();
    }
    // The program ends (its windows go, the open pages written) and starts again.
    void Restart() {
        StopQuoteService();
        for (ui::HWND h : ui::GetTopLevelWindows())
            if (ui::GetWindowThreadProcessId(h) == ui::GetCurrentThreadId()) ui::DestroyWindow(h);
        Pump();
        app_.reset();
        ClearPageTemplates();
        Start();
    }
    static StockSourceItem Kind(int kind, uint16_t market) {
        StockSourceItem source;
        source.word = kind;
        source.code = CodeInfo(market, "AU9999");
        return source;
    }
    std::unique_ptr<shell::CPellumApp> app_;
    shell::CMainFrame* main_ = nullptr;

  private:
    bool startInSetUp_ = true;
};

}  // namespace pagestest
