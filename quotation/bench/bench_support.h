// What the quotation benchmarks share: a program folder of their own, the application started
// headless with its first page frame, and a generated initialisation answer of many
// instruments.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/file.h"
#include "base/path.h"
#include "common/comm_manager.h"
#include "frame/child_frame.h"
#include "frame/frame_parts.h"
#include "frame/quote_service.h"
#include "quote_server/quote_server.h"
#include "shell/main_frame.h"
#include "shell/pellum_app.h"
#include "shell/shell_parts.h"
#include "ui/test_driver.h"

namespace qbench {

// A fresh program folder; removed with the object.
class ProgramFolder {
  public:
    ProgramFolder() {
        char pattern[] = "/tmp/quotation_bench_XXXXXX";
        if (mkdtemp(pattern)) native_ = pattern;
        saved_ = base::ProgramFolderNative();
        base::SetProgramFolder(native_);
    }
    ~ProgramFolder() {
        base::SetProgramFolder(saved_);
        if (!native_.empty()) base::DeleteTree(base::WinPath(native_));
    }
    const std::string& native() const { return native_; }

  private:
    std::string native_;
    std::string saved_;
};

// The application started as the program starts it (off line), with its first page frame.
class RunningClient {
  public:
    RunningClient() {
        shell::SetShellParts(std::make_unique<FrameShellParts>());
        app_ = std::make_unique<shell::CPellumApp>();
        ok_ = app_->InitInstance();
        ui::test::PumpUntilIdle(500);
    }
    ~RunningClient() {
        GetCommDataManager().CloseAllConnections();
        StopQuoteService();
        if (app_ && app_->MainFrame()) app_->MainFrame()->DestroyWindow();
        ui::test::PumpUntilIdle(300);
        shell::SetShellParts(nullptr);
    }
    bool ok() const { return ok_ && app_->MainFrame(); }
    shell::CMainFrame* main() const { return app_->MainFrame(); }

  private:
    std::unique_ptr<shell::CPellumApp> app_;
    bool ok_ = false;
};

// `total` instruments spread over four markets (gold exchange, futures, stocks, foreign
// exchange), each with four sub-types, as a server's initialisation answer.
inline quote_server::Bytes GeneratedInitAnswer(int total) {
    const struct {
        const char* name;
        uint16_t bourse;
        char letter;
    } markets[] = {{"黄金", 0x6100, 'G'}, {"期货", 0x4100, 'F'}, {"股票", 0x1100, 'S'},
                   {"外汇", 0x8100, 'X'}};
    std::vector<quote_server::InitMarket> list;
    int made = 0;
    for (int m = 0; m < 4; ++m) {
        quote_server::InitMarket market{markets[m].name, markets[m].bourse, 20240305,
                                        uint32_t(0x1000 + m), {}};
        for (int t = 0; t < 4; ++t) {
            quote_server::InitSubType type{std::string(markets[m].name) + char('A' + t),
                                           uint16_t(markets[m].bourse + 1 + t), 100, 2, {}, {}};
            const int count = total / 16 + (m * 4 + t < total % 16 ? 1 : 0);
            for (int i = 0; i < count; ++i, ++made) {
                char code[8];
                std::snprintf(code, sizeof code, "%c%05d", markets[m].letter, made % 100000);
                type.instruments.push_back({std::string("品种") + code, code, 45000 + i, 1000 + i});
            }
            market.types.push_back(std::move(type));
        }
        list.push_back(std::move(market));
    }
    return quote_server::InitAnswer(list);
}

// The resident memory of the process in bytes.
inline long ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4096;
}

}  // namespace qbench
