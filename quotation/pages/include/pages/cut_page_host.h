// What a cut page asks of the page frame that holds it: the frame's active cut page, its
// keyboard-wizard entry and quick codes, the pages it opens, its key manager and tool bars, and
// the instrument lookups of the data store. Every operation has the answer of a page that
// stands alone (no frame): tests and early builds override only what they use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formula/shared_records.h"
#include "pages/page_templates.h"
#include "ui/types.h"

class CViewCutPage;
class CCutPageBox;
namespace ui {
class Window;
}

// The key manager's answer for a key it has no mapping of.
inline constexpr int kKeyNotMapped = 0x7FFFFFFF;

// Commands the keys send to the page frame.
inline constexpr ui::UINT kOrderWindowCommand = 28912;  // 交易委托
inline constexpr ui::UINT kAddToOwnBlockCommand = 30008;

// How a parameter is shown in a report or detail page.
enum class ParamTarget {
    kInPage,     // the page takes it when it is of the page's kind, else the page's frame
    kPage,       // the stricter choice of the own page
    kMultiPage,  // the multi-instrument page
    kRanking,    // the ranking grid of the multi-instrument page
};

// An instrument as the keys look it up.
struct KeyInstrument {
    CodeInfo code;
    bool isIndex = false;
    bool isUserBlock = false;  // a block listed as an instrument (exchange 0x1400)
};

// What the frame's right-hand tool bar (type 4096) is told of the active page: its view type,
// with the instrument when one is known, then the market word when one is given.
struct RightToolBarNotice {
    int viewType = 0;
    std::optional<CodeInfo> instrument;
    std::optional<uint16_t> market;
};

// A key the page offers its key manager.
struct KeyOffer {
    int key = 0;
    int repeat = 1;
    int flags = 0;
    CViewCutPage* page = nullptr;    // the page the key was pressed on
    CViewCutPage* active = nullptr;  // the frame's active cut page
};

class CutPageHost {
  public:
    virtual ~CutPageHost() = default;

    // The frame's active cut page; a page alone is its own active page.
    virtual CViewCutPage* GetActiveCutPage(CViewCutPage* asking) { return asking; }
    // The frame's key manager: kKeyNotMapped, 1024 (done) or the result of the action the key
    // file maps the key to, run by the page on the active page.
    virtual int OfferKey(const KeyOffer& /*offer*/) { return kKeyNotMapped; }
    // Ctrl+F1, Shift+F1 and Ctrl+F2 go to the frame itself.
    virtual void SendKeyToFrame(int /*key*/, CViewCutPage* /*page*/) {}
    virtual void SendFrameCommand(ui::UINT /*id*/) {}
    // The quote tool bar (type 0x1000) is shown and larger than one row.
    virtual bool IsQuoteToolBarShown() { return false; }
    // Opens (or activates) the page of a page id, `command` left for it to run; answers its
    // frame's active cut page, null when none. *otherFrame: the page is in another frame than
    // the active one.
    virtual CViewCutPage* OpenPage(int /*pageId*/, ui::UINT /*command*/, bool* otherFrame) {
        if (otherFrame) *otherFrame = false;
        return nullptr;
    }
    // Shows a parameter in a report, detail or multi-instrument page; true when a page took it.
    virtual bool ShowParam(const StockSourceItem& /*param*/, int /*pageId*/, ParamTarget /*target*/,
                           bool /*request*/) {
        return false;
    }
    // The frame re-activates its active page after a key a region took.
    virtual void ReactivateActivePage() {}
    // The frame delivers a synthesized double click now.
    virtual bool IsDeliveringDoubleClick() { return false; }
    virtual void HideHistoryReview() {}
    // The page's new instrument for the frame's linked-instrument hook.
    virtual void LinkInstrument(const CodeInfo& /*code*/) {}
    // The page asks for its data again (its regions and tables).
    virtual void RequestPageData(CViewCutPage* /*page*/) {}
    // A frame's page entry with a naming style (1-20) opens a saved page by name for F5;
    // 0 when the entry has none.
    virtual int PageNamingStyle() { return 0; }
    // Opens the saved page of a name, then the instrument's page frame: the cut page that now
    // shows it, null when none.
    virtual CViewCutPage* OpenPageByName(const std::string& /*name*/, const CodeInfo& /*code*/) {
        return nullptr;
    }
    virtual bool HasMainWindow() { return false; }
    // Opens the HTML main menu page; true when its frame has an active view (titled "主菜单",
    // the browser focused).
    virtual bool OpenMainMenuPage() { return false; }
    // Opens the chart page of an instrument as a quote table does on Enter.
    virtual void OpenStockPage(const CodeInfo& /*code*/) {}
    // The page's Esc handling (0 when nothing took the key).
    virtual int RunEscape(CViewCutPage* page);
    // Runs the Esc handling until the active frame shows a report page, or a run leaves the
    // frame of the first run active.
    virtual void EscapeToReport(CViewCutPage* /*page*/) {}
    // The page's title to the frame.
    virtual void PublishTitle(CViewCutPage* /*page*/) {}
    // A pane of the frame's maximise list is maximised, or every pane restored; false for a
    // pane the list does not hold.
    virtual bool ToggleMaximizedPane(CViewCutPage* /*page*/) { return false; }
    // Whether the bar-record maintenance window ("修改数据") is open.
    virtual bool IsBarMaintenanceOpen() { return false; }
    // The name of the frame's fundamentals content, "" when it has none.
    virtual std::string FundamentalsName(const CViewCutPage* /*page*/) { return std::string(); }
    // The frame's current report-tab group ("" none): the section of its block attributes.
    virtual void SetReportTabGroup(CViewCutPage* /*page*/, const std::string& /*group*/) {}
    virtual std::string ReportTabGroup(CViewCutPage* /*page*/) { return std::string(); }
    // The title text and page id of the page's frame (empty and 0 alone).
    virtual std::string FrameTitle(CViewCutPage* /*page*/) { return std::string(); }
    virtual int FramePageId(CViewCutPage* /*page*/) { return 0; }
    // The instrument a combined page passes on after a key: to the frame's linked-instrument
    // hook (`frameHook`) or to the linked panes.
    virtual void PassOnInstrument(CViewCutPage* /*page*/, const CodeInfo& /*code*/,
                                  bool /*frameHook*/) {}
    // The page's mode (256: a comprehensive-ranking page).
    virtual int PageMode(CViewCutPage* page);
    // A page command the frame runs for the page (the trend command of a ranking page).
    virtual void RunFrameCommand(CViewCutPage* /*page*/, ui::UINT /*id*/) {}
    // The index panel (40004) of a right panel shows an index.
    virtual void ShowIndexInPanel(CViewCutPage* /*panel*/, const CodeInfo& /*code*/) {}
    // A page (the browser page) takes an instrument itself; false when it cannot.
    virtual bool TakeInstrument(CViewCutPage* /*page*/, const CodeInfo& /*code*/) { return false; }

    // ---- mouse and the page's messages
    // The context-help mode is on (clicks name what lies under them).
    virtual bool IsContextHelpMode() { return false; }
    // The page took a click: the frame's current view and the process's current cut page.
    virtual void SetCurrentPage(CViewCutPage* /*page*/) {}
    // The page's frame is the active page frame.
    virtual bool IsFrameActive(CViewCutPage* /*page*/) { return true; }
    // A character for the frame's keyboard wizard.
    virtual void SendCharToFrame(ui::UINT /*ch*/) {}
    // The notice before the K-line pan mode starts ("K线平移状态", may be turned off).
    virtual void ShowPanModeNotice() {}

    // ---- instruments of linked panes
    // The name of the frame's page entry (the page settings' section of its links).
    virtual std::string PageName() { return std::string(); }
    // The requests of these pages go out together under one sequence.
    virtual void SendPageRequests(const std::vector<CViewCutPage*>& /*pages*/) {}

    // ---- menus
    // The window that owns the page's pop-ups and gets their commands (the page frame).
    virtual ui::Window* MenuOwner(CViewCutPage* page);
    // The common indicators of the formula tables: name and description.
    virtual std::vector<std::pair<std::string, std::string>> CommonIndicators() { return {}; }
    // A moving-average group of the name ("ma", "ma2" ...) is defined.
    virtual bool HasMaGroup(const std::string& /*name*/) { return false; }
    // The indicator combinations of the application profile, and writing one.
    virtual std::vector<std::string> TechUnionNames() { return {}; }
    virtual void WriteTechUnion(const std::string& /*name*/, const std::string& /*value*/) {}
    // The panes of a combination ("VOL;MACD"); empty for a name that is none.
    virtual std::string TechUnionValue(const std::string& /*name*/) { return {}; }
    // "Compile Drag Data" to the active frame: a combination (0x1006) or an MA group (0x1002).
    virtual void SendCompileDragData(uintptr_t /*kind*/, const std::string& /*name*/) {}
    // The system-settings sheet on a page of its own.
    virtual void OpenSystemSettings(int /*page*/) {}

    // ---- the page's strip, box, export, partner and neighbours
    // The export dialog: the chosen path and format (2 a picture); false on cancel.
    virtual bool ChooseExportFile(CViewCutPage* /*page*/, std::string* /*path*/,
                                  int* /*format*/) {
        return false;
    }
    // The page frame's cut box (null alone).
    virtual CCutPageBox* FrameCutBox(CViewCutPage* /*page*/) { return nullptr; }
    // Display flag 0x20000000: a trend page shows the frame's right panel.
    virtual bool ShowsRightPanelForTrend() { return false; }
    // Shows or hides the frame's right panel.
    virtual void ShowFrameRightPanel(bool /*show*/) {}
    // The frame's right-hand tool bar (type 4096) takes the notice; false without that bar.
    virtual bool TellRightToolBar(const RightToolBarNotice& /*notice*/) { return false; }
    // The frame's instrument after (or before) this one in its market's order.
    virtual std::optional<CodeInfo> NeighbourStock(const CodeInfo& /*code*/, bool /*forward*/) {
        return std::nullopt;
    }
    // The formulas of the current formula group (a technical-analysis page's strip): the
    // common indicators, whose menu entries share the strip's command ids.
    virtual std::vector<std::string> CurrentFormulaGroup();
    // The information tree lists online instrument data ("品种资料" tabs).
    virtual bool HasOnlineInstrumentInfo() { return false; }
    // The frame's page windows: another one than the page's (Esc turns to it).
    virtual bool HasOtherPageWindow() { return false; }
    // Activates the next page window; the new active page re-lays out.
    virtual void ActivateNextPageWindow() {}
    // The history-review window takes a record (made on first use).
    virtual void ShowHistoryReview(intptr_t /*record*/) {}
    // Shows two texts in the tip box.
    virtual void ShowTip(const std::string& /*title*/, const std::string& /*text*/) {}
    // The advanced ex-rights dialog of an instrument (one modeless instance).
    virtual void ShowExRightsDialog(const CodeInfo& /*code*/) {}
    // The page frame opened or activated for the instrument, when it is another frame than the
    // active one: its active cut page (null: the page itself changes).
    virtual CViewCutPage* OtherFramePage(const CodeInfo& /*code*/) { return nullptr; }
    // Activates the frame of a page and refreshes it.
    virtual void ActivatePageFrame(CViewCutPage* /*page*/) {}
    // The instrument's name in the instrument tables, empty when they do not hold it.
    virtual std::string InstrumentName(const CodeInfo& code);
    // The instrument of a code in any market of the instrument tables.
    virtual std::optional<CodeInfo> FindStockByCode(const std::string& code);
    // The block's file lists the instrument.
    virtual bool BlockListsInstrument(const std::string& block, const CodeInfo& code);
    // Flips a display flag (0x80: the frame's right panel); answers the new state.
    virtual bool ToggleDisplayFlag(uint32_t /*bit*/) { return false; }

    // ---- keyboard wizard
    virtual std::string WizardText() { return std::string(); }
    virtual CodeInfo WizardChosen() { return CodeInfo(); }
    virtual void ClearWizardEntry() {}
    virtual std::optional<StockSourceItem> QuickCodeParam(int /*number*/) { return std::nullopt; }
    // The system block list of the block menus (names in order).
    virtual std::vector<std::string> SystemBlocks() { return {}; }
    virtual bool IsUserBlock(const std::string& /*name*/) { return false; }

    // ---- instruments and periods
    virtual std::optional<KeyInstrument> FindInstrument(const CodeInfo& /*chosen*/,
                                                        const std::string& /*text*/) {
        return std::nullopt;
    }
    virtual bool IsIndex(const CodeInfo& code);
    virtual int32_t IndexKindOf(const CodeInfo& code);
    virtual std::optional<CodeInfo> IndexInstrument(int32_t kind);
    // The analysis period after (or before) the page's present one, in the views' period cycle.
    virtual int32_t NextPeriod(bool forward, int32_t current);
    virtual std::string OwnBlockName() { return std::string(); }
    // Bit 0x200 of the chart option word: Enter with nothing found does nothing.
    virtual bool KeepsPageOnEmptyEntry() { return false; }
    // A key (Ctrl, Shift) is held now.
    virtual bool IsKeyDown(int virtualKey);
};

// The frame-less host of pages that have no other.
CutPageHost* StandaloneCutPageHost();
