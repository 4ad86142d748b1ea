// The program's page parts under a running application: the main frame, its templates and the
// quote page, without ending the process at the main frame's close.
#pragma once

#include <memory>

#include "frame/quote_service.h"
#include "pages/page_chart_opening.h"
#include "pages/page_templates.h"
#include "pages/pages_parts.h"
#include "shell/pellum_app.h"
#include "shell_fixture.h"

namespace pagestest {

class QuietPagesParts : public PagesShellParts {
  public:
    void EndProcess(int) override {}
};

class PagesAppTest : public shelltest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        shell::SetShellParts(std::make_unique<QuietPagesParts>());
        app_ = std::make_unique<shell::CPellumApp>();
        ASSERT_TRUE(app_->InitInstance());
        Pump();
    }
    void TearDown() override {
        StopQuoteService();
        ShellTest::TearDown();
        app_.reset();
        ClearPageTemplates();
        SetStockPageHost(nullptr);
        SetTradingCodeSink(nullptr);
    }

    std::unique_ptr<shell::CPellumApp> app_;
};

}  // namespace pagestest
