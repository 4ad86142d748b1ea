// The block dialogs' tests: a program folder of their own with a block folder, the window layer
// headless with the dialogs' templates, a gold exchange of five instruments, a host that records
// where the dialogs send their choices, message boxes answered by script, and pictures of the
// dialogs written to look at.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/app_profile.h"
#include "base/file.h"
#include "base/path.h"
#include "base/profile.h"
#include "base/registry.h"
#include "chart/block_files.h"
#include "chart/public_data.h"
#include "chart/settings_host.h"
#include "common/app_directory.h"
#include "common/block_file.h"
#include "common/stock_manager.h"
#include "common/ui/dialog_pictures.h"
#include "dialogs/block_dialog_host.h"
#include "dialogs/block_dialog_ids.h"
#include "dialogs/block_store.h"
#include "grid/column_dictionary.h"
#include "../../pages/tests/gold_market.h"
#include "shell/messages.h"
#include "testing/timer_script.h"
#include "ui/message_box.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace blocktest {

using Script = suitetest::TimerScript<30>;

// The gold exchange of the pages' tests: 0x6101 "现货" with AU9999, AG9999 and PT9995, 0x6102
// "延期" with AUTD and AGTD, findable by code.
inline const std::vector<pagestest::GoldInstrument>& Instruments() { return pagestest::GoldInstruments(); }

// Indexes follow the instrument table: 0 AU9999, 1 AG9999, 2 PT9995, 3 AUTD, 4 AGTD. There is no
// range check, so i must be 0 to 4.
inline CodeInfo Key(int i) { return CodeInfo(Instruments()[size_t(i)].market, Instruments()[size_t(i)].code); }
// Looks the instrument up on each call, so the exchange must be registered first. TearDown frees
// the bourses, so a pointer from here must not be kept beyond the test.
inline StockUserInfo* Stock(int i) {
    const CodeInfo key = Key(i);
    return FindStock(&key, false);
}

inline void RegisterGoldExchange() { pagestest::RegisterFindableGoldMarket(); }

// Where the dialogs' choices went.
class RecordingHost : public BlockDialogHost {
  public:
    ui::Window* frame = nullptr;
    std::vector<StockUserInfo*> pageRows;
    StockUserInfo* viewStock = nullptr;
    std::vector<CodeInfo> shown;
    std::vector<std::string> blockTables;
    std::vector<StockUserInfo*> overlaid;
    int blocksChanged = 0;

    ui::Window* ActivePageFrame() override { return frame; }
    // Imitates the page's answer to a source. Without a frame the list is empty, which is how a
    // test plays the case of no open page. Block kinds read the named block file; other kinds are
    // matched by market.
    std::vector<StockUserInfo*> SourceStocks(const StockSourceItem& source) override {
        std::vector<StockUserInfo*> out;
        if (!frame) return out;
        const int kind = source.kind & 0xF00;
        if (kind == StockSourceItem::kKindBlock || kind == StockSourceItem::kKindBlockByName) {
            // The name is a fixed-size array, so the length is bounded by the array in case no
            // terminator is present.
            const std::string name(source.name, strnlen(source.name, sizeof source.name));
            GetPublicData()->FillListFromBlockFile(&out, name.c_str(), false, CodeInfo(), nullptr, nullptr);
            return out;
        }
        const uint16_t market = source.code.marketType;
        for (size_t i = 0; i < Instruments().size(); ++i) {
            const uint16_t m = Instruments()[i].market;
            // A market with a zero low byte stands for the whole exchange: 0x6100 matches both
            // 0x6101 and 0x6102, while 0x6101 matches just itself.
            if (m == market || ((market & 0xFF) == 0 && (m & 0xFF00) == market)) out.push_back(Stock(int(i)));
        }
        return out;
    }
    std::vector<StockUserInfo*> ActivePageRows() override { return pageRows; }
    StockUserInfo* ActiveViewStock() override { return viewStock; }
    bool ShowInstrument(const CodeInfo& code) override {
        // A call without a frame fails and leaves no record, unlike ShowBlockTable, which records
        // the name even when it returns false.
        if (!frame) return false;
        shown.push_back(code);
        return true;
    }
    bool ShowBlockTable(const std::string& block) override {
        blockTables.push_back(block);
        return frame != nullptr;
    }
    bool OverlayInstrument(StockUserInfo* stock) override {
        overlaid.push_back(stock);
        return true;
    }
    void BlocksChanged() override { ++blocksChanged; }
    bool OpenKeyboardWizard(ui::Window*, const ui::MSG&) override { return false; }
    void RefreshOwnBlockCodes() override {}
};

// Gives each test its own program folder, registry store, exchange and host, and puts the
// process-wide settings back afterwards. Derived fixtures must call this SetUp before writing
// index or block files, because the folder does not exist earlier.
class BlockDialogsTest : public ::testing::Test {
  protected:
    // Runs once per suite, for what the tests can share: the headless window layer, the resource
    // module, the templates and the message ids.
    static void SetUpTestSuite() {
        ui::test::InitHeadless();
        ui::HINSTANCE module = ui::GetResourceModule("Quotation");
        ui::SetResourceHandle(module);
        RegisterDialogPictures(module);
        RegisterBlockDialogTemplates(module);
        GetPublicData()->InitDefaultColorsAndFonts();
        shell::RegisterSuiteMessages();
    }
    void SetUp() override {
        saved_ = base::ProgramFolderNative();
        char pattern[] = "/tmp/block_dialogs_XXXXXX";
        // mkdtemp writes the final name into the array in place, so the pattern has to be a
        // writable buffer and is read only after the call.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        native_ = pattern;
        base::SetProgramFolder(native_);
        base::SetRegistryStorePath(native_ + "/registry.dat");
        base::MakePath(base::ProgramFolder() + "Setting\\");
        GetBlockFolder();
        profile_ = base::MakeIniProfile(base::ProgramFolder() + "Setting\\blocks.ini");
        SetApplicationProfile(profile_.get());
        RegisterGoldExchange();
        auto host = std::make_unique<RecordingHost>();
        // Ownership leaves with the move below; this plain pointer lets tests read the records
        // until TearDown replaces the host.
        host_ = host.get();
        SetBlockDialogHost(std::move(host));
        // Each box is recorded, then takes the front answer; with none left it gets OK. After
        // answers = {IDYES}, the first box gets Yes and the second OK. Assigning answers anew
        // discards unused ones.
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes.push_back(call.text);
            if (answers.empty()) return ui::IDOK;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    // The order matters: pending script steps and the hook go first, as they refer to the test's
    // objects. Windows are then destroyed and their messages pumped while the instruments still
    // exist, and the bourses are freed after that.
    void TearDown() override {
        Script::Get().Clear();
        ui::test::SetMessageBoxHook(nullptr);
        SetBlockDialogHost(nullptr);
        if (frame_) frame_->DestroyWindow();
        frame_.reset();
        // Closes whatever top-level windows a test left open, limited to this thread's own.
        for (ui::HWND h : ui::GetTopLevelWindows())
            if (ui::GetWindowThreadProcessId(h) == ui::GetCurrentThreadId()) ui::DestroyWindow(h);
        ui::test::PumpUntilIdle(200);
        FreeAllBourses();
        // The application profile was set as a plain pointer, so it is cleared before the object
        // behind it is deleted.
        SetApplicationProfile(nullptr);
        profile_.reset();
        base::SetRegistryStorePath(std::string());
        base::SetProgramFolder(saved_);
        base::DeleteTree(base::WinPath(native_));
    }

    // A page frame stand-in, so that the dialogs find one.
    ui::Window* Frame() {
        // The window is created once and reused; later calls just point the host at it again. A
        // test can set host_->frame to null to play a closed page while frame_ still owns the
        // window.
        if (!frame_) {
            frame_ = std::make_unique<ui::Window>();
            frame_->CreateEx(0, nullptr, "frame", ui::WS_OVERLAPPEDWINDOW, ui::Rect(0, 0, 300, 200), nullptr, 0);
        }
        host_->frame = frame_.get();
        return frame_.get();
    }

    // The members of a block file, as keys.
    static std::vector<CodeInfo> Members(const std::string& block) {
        std::vector<CodeInfo> keys;
        ReadBlockMembers(block, &keys);
        return keys;
    }
    // Writes the file directly in its stored form: a four-byte magic number, then the raw CodeInfo
    // records one after another. An empty key list gives a file of four bytes, which is a block
    // that exists but has no members.
    static void WriteBlock(const std::string& block, const std::vector<CodeInfo>& keys) {
        std::string bytes(4, '\0');
        const int32_t magic = kBlockFileMagic;
        std::memcpy(bytes.data(), &magic, 4);
        bytes.append(reinterpret_cast<const char*>(keys.data()), keys.size() * sizeof(CodeInfo));
        std::string native;
        base::NativePath(BlockFilePath(block), &native);
        base::AtomicReplaceFile(BlockFilePath(block), bytes);
    }
    static void WriteIndex(const std::string& file, const std::string& section, const std::vector<std::string>& keys) {
        base::ProfileFile index(GetBlockFolder() + file);
        // The block names are the keys and their values stay empty. Keys are added to the section,
        // so names written earlier remain.
        for (const std::string& k : keys) index.WriteString(section, k, "");
    }
    static std::string PicturePath(const std::string& name) {
        const std::string dir = QUOTATION_DIALOGS_PICTURE_DIR;
        base::MakePath(base::WinPath(dir));
        return dir + "/" + name + ".png";
    }
    static void Picture(ui::Window* window, const std::string& name) {
        // Repaints the window with its children and drains the queue first, so that the picture
        // shows the state the steps have just set.
        window->RedrawWindow(nullptr, ui::RDW_INVALIDATE | ui::RDW_ALLCHILDREN | ui::RDW_UPDATENOW);
        ui::test::PumpUntilIdle(100);
        ui::test::SavePng(ui::test::RenderTopLevelWindow(window->GetSafeHwnd()), PicturePath(name));
    }

    // Not owned; valid between SetUp and the host's removal in TearDown.
    RecordingHost* host_ = nullptr;
    std::vector<std::string> boxes;
    std::deque<int> answers;
    std::unique_ptr<ui::Window> frame_;
    std::unique_ptr<base::AppProfile> profile_;
    std::string native_;
    std::string saved_;
};

// Runs the steps inside the dialog's modal loop once its window shows, then DoModal's result.
template <typename Dialog>
int RunWith(Dialog& dialog, std::function<void()> steps) {
    // Queued before DoModal because that call blocks. The steps have to end the dialog, by
    // EndDialog or an accepted button, or the loop goes on. The dialog is captured by reference
    // and must outlive the script.
    Script::Get().WaitFirst([&dialog] { return dialog.GetSafeHwnd() && dialog.IsWindowVisible(); });
    Script::Get().Then(std::move(steps));
    return dialog.DoModal();
}

}  // namespace blocktest
