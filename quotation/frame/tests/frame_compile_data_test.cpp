// What the page frame answers the formula library and the engine ("Compile Data"), the keyboard
// wizard's key rules and its opening over the page, and the library's start with the built
// libZelcor.so present or absent.
#include <gtest/gtest.h>

#include <filesystem>

#include <cstring>
#include <memory>
#include <string>

#include "chart/public_data.h"
#include "common/stock_manager.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/shared_records.h"
#include "ui/message_box.h"
#include "formula/symbol_table.h"
#include "formula_manager/host_channel.h"
#include "frame/formula_host_tables.h"
#include "frame/keyboard_wizard.h"
#include "frame/quote_service.h"
#include "frame/xp_button_host.h"
#include "ui/menu.h"
#include "frame_fixture.h"
#include "page_frame_fixture.h"
#include "quote_server/quote_server.h"
#include "server_settings_fixture.h"
#include "shell/formula_binding.h"
#include "shell/process_values.h"
#include "ui/commctrl.h"
#include "ui/keys.h"
#include "ui/test_driver.h"
#include "ui/messages.h"

using frametest::FakeView;

namespace {

class RecordingOpener : public KeyboardWizardOpener {
  public:
    std::vector<std::string>* texts;
    WizardPlacement* last;
    RecordingOpener(std::vector<std::string>* t, WizardPlacement* p) : texts(t), last(p) {}
    ui::HWND Open(const std::string& text, const WizardPlacement& placement) override {
        texts->push_back(text);
        *last = placement;
        return 0x77;
    }
};

class FrameCompileData : public frametest::PageFrameWindow {
  protected:
    void SetUp() override {
        PageFrameWindow::SetUp();
        FreeAllBourses();
        SetKeyboardWizardOpener(std::make_unique<RecordingOpener>(&texts_, &placement_));
    }
    void TearDown() override {
        SetKeyboardWizardOpener(nullptr);
        StopQuoteService();
        FreeAllBourses();
        PageFrameWindow::TearDown();
    }
    ui::LRESULT Ask(ui::WPARAM code, ui::LPARAM lParam) {
        return Send(shell::SuiteMessage::kCompileData, code, lParam);
    }
    std::vector<std::string> texts_;
    WizardPlacement placement_;
};

TEST(KeyboardWizardKeys, WhichKeysOpenTheWizardAndWithWhichText) {
    struct Case {
        ui::UINT message;
        ui::WPARAM key;
        bool alt, ctrl, shift;
        const char* text;  // null: refused
    };
    const Case cases[] = {
        {ui::WM_KEYDOWN, 'A', false, false, false, "A"},
        {ui::WM_KEYDOWN, '7', false, false, false, "7"},
        {ui::WM_KEYDOWN, ui::VK_NUMPAD3, false, false, false, "3"},
        {ui::WM_KEYDOWN, 'A', false, false, true, nullptr},  // Shift on a key
        {ui::WM_KEYDOWN, 'A', true, false, false, nullptr},
        {ui::WM_KEYDOWN, 'A', false, true, false, nullptr},
        {ui::WM_KEYDOWN, ui::VK_RETURN, false, false, false, nullptr},
        {ui::WM_KEYDOWN, ui::VK_BACK, false, false, false, nullptr},
        {ui::WM_KEYDOWN, ui::VK_ESCAPE, false, false, false, nullptr},
        {ui::WM_KEYDOWN, ui::VK_TAB, false, false, false, nullptr},
        {ui::WM_KEYDOWN, ui::VK_F1, false, false, false, nullptr},
        {ui::WM_KEYDOWN, ui::VK_F24, false, false, false, nullptr},
        {ui::WM_KEYDOWN, ui::VK_PRIOR, false, false, false, nullptr},   // 33
        {ui::WM_KEYDOWN, ui::VK_HELP, false, false, false, nullptr},    // 47
        {ui::WM_CHAR, 'a', false, false, false, "a"},
        {ui::WM_CHAR, '!', false, false, true, "!"},  // typed with Shift: still a character
        {ui::WM_CHAR, 'Q', false, false, true, "Q"},
        {ui::WM_CHAR, 0, false, false, false, ""},   // opens it empty
        {ui::WM_CHAR, '\r', false, false, false, nullptr},
        {ui::WM_CHAR, 'a', false, true, false, nullptr},
        {ui::WM_KEYUP, 'A', false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        WizardKey key{c.message, c.key, c.alt, c.ctrl, c.shift};
        const auto text = WizardTextOfKey(key);
        if (!c.text) {
            EXPECT_FALSE(text.has_value()) << c.message << " " << c.key;
        } else {
            ASSERT_TRUE(text.has_value()) << c.message << " " << c.key;
            EXPECT_EQ(*text, c.text);
        }
    }
}

TEST_F(FrameCompileData, TypingOnThePageAndCode23OpenTheWizardOverTheWindow) {
    page_->SendMessage(ui::WM_CHAR, '6', 1);
    ASSERT_EQ(texts_, (std::vector<std::string>{"6"}));
    ui::Rect rect;
    page_->GetWindowRect(&rect);
    EXPECT_EQ(placement_.left, rect.left);
    EXPECT_EQ(placement_.bottom, rect.bottom);
    EXPECT_EQ(placement_.owner, page_->GetSafeHwnd());
    EXPECT_EQ(placement_.flags, WizardPlacement::kKeepRight | WizardPlacement::kKeepBottom);

    // A key a chart used already is dropped once.
    shell::ChartKeyConsumedFlag() = 1;
    page_->SendMessage(ui::WM_CHAR, '7', 1);
    EXPECT_EQ(texts_.size(), 1u);
    EXPECT_EQ(shell::ChartKeyConsumedFlag(), 0);

    // A library dialog hands its key over: the wizard's window comes back.
    ui::MSG key;
    key.message = ui::WM_CHAR;
    key.wParam = 0;
    WizardKeyRequest request{&key, main_->GetSafeHwnd()};
    EXPECT_EQ(Ask(23, ui::PackPtr(&request)), 0x77);
    EXPECT_EQ(texts_.back(), "");
    key.message = ui::WM_KEYDOWN;
    key.wParam = ui::VK_RETURN;
    EXPECT_EQ(Ask(23, ui::PackPtr(&request)), 0);
    EXPECT_EQ(Ask(23, 0), 0);
}

TEST_F(FrameCompileData, InstrumentQuestionsOfTheEngine) {
    const auto answer = quote_server::InitAnswer(quote_server::SampleMarkets());
    ASSERT_GT(ProcessCodeTablePacket(reinterpret_cast<const char*>(answer.data()), answer.size(),
                                     nullptr),
              0);
    const CodeInfo gold(0x6101, "AU9999");
    auto* found = ui::UnpackPtr<StockUserInfo>(Ask(19, ui::PackPtr(&gold)));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetCode(), "AU9999");
    // Unknown or none: the default record, never null.
    const CodeInfo unknown(0x6101, "ZZ0000");
    for (ui::LPARAM l : {ui::PackPtr(&unknown), ui::LPARAM(0)}) {
        auto* fallback = ui::UnpackPtr<StockUserInfo>(Ask(19, l));
        ASSERT_NE(fallback, nullptr);
        EXPECT_EQ(fallback->GetCode(), "000001");
        EXPECT_EQ(fallback->codeInfo.marketType, 0x1101);
    }
    EXPECT_EQ(ui::UnpackPtr<StockUserInfo>(Ask(0x10001, ui::PackPtr("AU9999"))), found);
    EXPECT_EQ(Ask(0x10001, 0), 0);
    EXPECT_EQ(Ask(0x10002, 0), 0);
    EXPECT_GE(Ask(68, 0x6101), 1);
    // Codes without their windows here answer 0 and do nothing.
    for (ui::WPARAM code : {3u, 4u, 5u, 8u, 20u, 21u, 37u, 38u, 48u, 29875u})
        EXPECT_EQ(Ask(code, 0), 0) << code;

    // The instruments of the page, handed to the asking window.
    FakeView view(1);
    page_->AddPageView(&view);
    EXPECT_EQ(Ask(32, -1), 1);
    page_->RemovePageView(&view);
    EXPECT_EQ(Ask(32, -1), 0);
}

TEST_F(FrameCompileData, TheMenuButtonsFindTheActivePageAndItsIndicatorLists) {
    WriteFile("TechList.ini",
              "[趋势指标]\r\n均线=MA\r\n布林线=BOLL\r\n[摆动指标]\r\nKDJ=\r\n");
    FrameXpButtonServices services;
    EXPECT_EQ(services.GetActiveFrame(), page_->GetSafeHwnd());
    std::uint16_t market = 0;
    EXPECT_FALSE(services.GetCurrentMarket(&market));  // no view, no instrument

    ui::Menu trend;
    ASSERT_TRUE(trend.CreatePopupMenu());
    services.FillIndicatorMenu(trend.m_hMenu, kXpTrendIndicators);
    ASSERT_EQ(trend.GetMenuItemCount(), 2);
    std::string text;
    trend.GetMenuString(0, text, ui::MF_BYPOSITION);
    EXPECT_EQ(text, "均线\tMA");
    ui::Menu oscillator;
    ASSERT_TRUE(oscillator.CreatePopupMenu());
    services.FillIndicatorMenu(oscillator.m_hMenu, kXpOscillatorIndicators);
    oscillator.GetMenuString(0, text, ui::MF_BYPOSITION);
    EXPECT_EQ(text, "KDJ\tKDJ");
    ui::Menu none;
    ASSERT_TRUE(none.CreatePopupMenu());
    services.FillIndicatorMenu(none.m_hMenu, kXpVolumeIndicators);  // no section
    EXPECT_EQ(none.GetMenuItemCount(), 0);
    EXPECT_EQ(services.FindIndicatorFormula("NO SUCH"), 0);

    // A chosen indicator reaches the page's view.
    FakeView view(1);
    page_->AddPageView(&view);
    int formula = 0;
    Send(shell::SuiteMessage::kCompileDragData, 0x1002, ui::PackPtr(&formula));
    Send(shell::SuiteMessage::kCompileDragData, 0x1002, 0);
    EXPECT_EQ(view.formulasChosen, (std::vector<void*>{&formula}));
    page_->RemovePageView(&view);
}

// A page shortcut chosen in the wizard comes back as kind 0x1008 with the page's name.
TEST_F(FrameCompileData, AChosenPageShortcutOpensThatPage) {
    std::vector<std::string> opened;
    SetWizardPageOpener([&](const std::string& name) {
        opened.push_back(name);
        return true;
    });
    WizardResultData result;
    result.kind = 0x1008;
    result.SetText("我的黄金");
    EXPECT_EQ(Send(shell::SuiteMessage::kCompileDragData, 0x1008, ui::PackPtr(&result)), 0);
    WizardResultData empty;
    Send(shell::SuiteMessage::kCompileDragData, 0x1008, ui::PackPtr(&empty));
    Send(shell::SuiteMessage::kCompileDragData, 0x1008, 0);
    // A text that fills the whole field has no terminator: it is read to the field's end only.
    WizardResultData full;
    std::memset(full.text, 'A', sizeof full.text);
    Send(shell::SuiteMessage::kCompileDragData, 0x1008, ui::PackPtr(&full));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "我的黄金");
    EXPECT_EQ(opened[1], std::string(sizeof full.text, 'A'));
    SetWizardPageOpener(nullptr);
    EXPECT_FALSE(OpenWizardPage("我的黄金"));
}

TEST_F(FrameCompileData, WithoutTheLibraryEveryCallAnswersNothing) {
    shell::CApiCompile binding;
    EXPECT_EQ(binding.Bind(), 0);
    EXPECT_EQ(binding.TavOpenCompile(main_->GetSafeHwnd(), nullptr, shell::kCompileStartupMode), 0);
    OpenExpressParam param(shell::kExpressSaveAll);
    EXPECT_EQ(binding.TavOpenExpress(ui::SW_SHOW, &param), 0);
    EXPECT_EQ(binding.QXFindExpression("MACD"), nullptr);
    EXPECT_EQ(binding.TavCloseCompile(0), 0);
    // The start goes on off line without it.
    EXPECT_TRUE(InitQuoteServiceOnce(page_.get()));
}

TEST_F(FrameCompileData, TheBuiltLibraryStartsOnTheClientsSharedTables) {
    ASSERT_TRUE(shelltest::LinkBuiltLibrary(native_, "Zelcor"));
    shell::CreateApiCompile();
    ASSERT_TRUE(InitQuoteServiceOnce(page_.get()));
    shell::CApiCompile* binding = shell::GetApiCompile();
    ASSERT_NE(binding, nullptr);
    ASSERT_TRUE(binding->IsBound());
    // The handshake took the client's tables: the library's built-ins are in its function table.
    CPublicData* data = GetPublicData();
    ASSERT_EQ(data->sharedContext.size(), 11u);
    CValue* value = nullptr;
    EXPECT_TRUE(data->functionTable->Lookup("MA", &value));
    // Slot 7 is the quote tables' column dictionary in the library's own record.
    EXPECT_EQ(data->sharedContext[FormulaSharedContext::kColumnDictionary], &FormulaColumnDictionary());
    const ColumnDictionary& columns = FormulaColumnDictionary();
    ASSERT_TRUE(columns.count("股本数据") && columns.count("联动分析") && columns.count("财务数据"));
    EXPECT_EQ(columns.at("股本数据").at(11151), "总股本(万)");
    EXPECT_EQ(columns.at("联动分析").at(11223), "A股代码");
    binding->TavCloseCompile(0);
}

TEST_F(FrameCompileData, TheClientsOwnCompilesFindTheLibrarysNamesInTheSharedTables) {
    ASSERT_TRUE(shelltest::LinkBuiltLibrary(native_, "Zelcor"));
    shell::CreateApiCompile();
    ASSERT_TRUE(InitQuoteServiceOnce(page_.get()));
    CPublicData* data = GetPublicData();
    for (const char* source : {"A:C+1;", "A:MA(C,5);", "A:REF(CLOSE,1);"}) {
        CExpression formula(data->formulaTable.get(), data->hostVariableTable.get(),
                            data->functionTable.get());
        formula.SetName("T");
        formula.SetKind(1);
        EXPECT_EQ(formula.CompileText(source), 0) << source;
    }
    shell::GetApiCompile()->TavCloseCompile(0);
    // The stop leaves the engine pointing at no table of the client.
    StopQuoteService();
    EXPECT_EQ(GetFunctionTable(), nullptr);
    EXPECT_EQ(GetFormulaTable(), nullptr);
}

// The road of a typed code: a key on the page opens the library's wizard over it, the wizard
// lists the client's instruments, and Enter hands the chosen code back to the page's view.
TEST_F(FrameCompileData, ATypedCodeOpensTheLibrarysWizardAndComesBackToThePage) {
    ASSERT_TRUE(shelltest::LinkBuiltLibrary(native_, "Zelcor"));
    // The initials of the sample instruments' names.
    WriteFile("Setting\\pyjc.dat", "[B]\r\nB=白\r\n[H]\r\nH=黄\r\n[J]\r\nJ=金\r\n[Y]\r\nY=银\r\n");
    shell::CreateApiCompile();
    SetKeyboardWizardOpener(nullptr);
    ASSERT_TRUE(InitQuoteServiceOnce(page_.get()));
    const auto answer = quote_server::InitAnswer(quote_server::SampleMarkets());
    ASSERT_GT(ProcessCodeTablePacket(reinterpret_cast<const char*>(answer.data()), answer.size(),
                                     nullptr),
              0);
    SendWizardMarketList();
    FakeView view(1);
    page_->AddPageView(&view);

    page_->SendMessage(ui::WM_CHAR, 'H', 1);
    OpenExpressParam query(shell::kExpressShowWizard);
    const auto wizard = ui::HWND(shell::CallOpenExpress(ui::SW_SHOW, &query));
    ASSERT_NE(wizard, 0u);
    EXPECT_TRUE(ui::IsWindowVisible(wizard));
    const ui::HWND list = ui::GetDlgItem(wizard, 101);
    const ui::HWND edit = ui::GetDlgItem(wizard, 102);
    ASSERT_NE(list, 0u);
    ASSERT_NE(edit, 0u);
    // Pinyin initials: "黄金9999" is HJ9999; letters then digits narrow the list.
    auto rows = [&] {
        std::vector<std::string> texts;
        const int count = int(ui::SendMessage(list, ui::LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[256] = {};
            ui::SendMessage(list, ui::LB_GETTEXT, ui::WPARAM(i), ui::PackPtr(text));
            texts.emplace_back(text);
        }
        return texts;
    };
    auto listed = [&](const char* code) {
        for (const std::string& row : rows())
            if (row.find(code) != std::string::npos) return true;
        return false;
    };
    auto type = [&](const char* keys) {
        for (const char* k = keys; *k; ++k) ui::SendMessage(edit, ui::WM_CHAR, ui::WPARAM(uint8_t(*k)), 1);
    };
    type("J");
    EXPECT_TRUE(ui::test::PumpUntil([&] { return listed("AU9999") && !listed("600000"); }));
    ui::SetWindowText(edit, "");
    type("AU");
    ASSERT_TRUE(ui::test::PumpUntil([&] { return listed("AU9999") && !listed("600000"); }));
    EXPECT_TRUE(ui::test::SavePng(ui::test::RenderWindow(wizard), shelltest::PicturePath("typed_code_wizard")));
    ui::SendMessage(edit, ui::WM_KEYDOWN, ui::VK_RETURN, 0);
    ASSERT_TRUE(ui::test::PumpUntil([&] { return !view.wizardChoices.empty(); }));
    EXPECT_EQ(view.wizardChoices.front(), "AU9999");
    page_->RemovePageView(&view);
    shell::GetApiCompile()->TavCloseCompile(0);
}

// "选择指标...": the library's browser opens over the page with the client's caption, and the
// indicator taken there goes to the active page as a tool-bar indicator would.
TEST_F(FrameCompileData, ChoosingAnIndicatorInTheLibrarysBrowserGivesItToThePage) {
    ASSERT_TRUE(shelltest::LinkBuiltLibrary(native_, "Zelcor"));
    // The shipped formulas, so that the browser has indicators to offer.
    std::error_code error;
    std::filesystem::copy(SUITE_DIST_DIR "/Setting", native_ + "/Setting",
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing,
                          error);
    ASSERT_FALSE(error) << error.message();
    shell::CreateApiCompile();
    ASSERT_TRUE(InitQuoteServiceOnce(page_.get()));
    FakeView view(1);
    page_->AddPageView(&view);
    // The browser starts on a formula of the indicator tree; OK takes it. Should it refuse, a
    // later tick cancels, so that the test fails rather than waits.
    static int browserTicks = 0;
    browserTicks = 0;
    std::vector<std::string> boxes;
    ui::test::SetMessageBoxHook([&](const ui::test::MessageBoxCall& call) {
        boxes.push_back(call.text);
        return ui::IDOK;
    });
    const auto timer = ui::SetTimer(0, 0, 50, [](ui::HWND, ui::UINT, std::uintptr_t, std::uint32_t) {
        for (ui::HWND h : ui::GetTopLevelWindows()) {
            if (ui::IsWindowVisible(h) && ui::GetWindowText(h) == "请选择显示指标...") {
                ui::PostMessage(h, ui::WM_COMMAND, ++browserTicks == 1 ? ui::IDOK : ui::IDCANCEL, 0);
                return;
            }
        }
    });
    page_->SendMessage(ui::WM_COMMAND, kCmdChooseIndicator, 0);
    ui::KillTimer(0, timer);
    ui::test::SetMessageBoxHook(nullptr);
    EXPECT_EQ(browserTicks, 1);
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(view.formulasChosen.size(), 1u);
    EXPECT_EQ(static_cast<CExpression*>(view.formulasChosen[0])->GetKind(), 1);
    page_->RemovePageView(&view);
    shell::GetApiCompile()->TavCloseCompile(0);
}

}  // namespace
