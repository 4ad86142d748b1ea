// The command texts of the menu page's entries ("kind;parameter"): the instrument selection
// dialog where the kind asks for one, the page that shows the request, and the request shown
// there. The page frame's range handlers run the same texts.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "formula/shared_records.h"
#include "ui/types.h"

namespace ui {
class Window;
}
class CViewCutPage;

// The instrument selection dialog's modes.
inline constexpr int kSelectInstrumentMode = 2048;
inline constexpr int kSelectBlockMode = 4096;

// The dialogs set the opener at start-up: the dialog runs modally over parent in the mode and
// writes the choice into *request; true for OK. Without an opener nothing opens (cancelled).
using InstrumentSelectionOpener =
    std::function<bool(ui::Window* parent, int mode, StockSourceItem* request)>;
void SetInstrumentSelectionOpener(InstrumentSelectionOpener opener);
bool RunInstrumentSelection(ui::Window* parent, int mode, StockSourceItem* request);

// What a command text acts on; the defaults are the program's page frames.
class MenuCommandHost {
  public:
    virtual ~MenuCommandHost() = default;
    // Null when there is no active page frame.
    virtual ui::Window* ActivePageFrame();
    virtual bool SelectInstruments(ui::Window* frame, int mode, StockSourceItem* request);
    // The page frame of the page id opened or activated: its active cut page (top: the top cut
    // page of that), null when none results.
    virtual CViewCutPage* OpenPage(int pageId, bool top);
    // The saved page of the name opened (the frame's active cut page), null when there is none.
    virtual CViewCutPage* OpenPageByName(const std::string& name);
    // The saved page that stands for the command in the request's market ("" none).
    virtual std::string PageNameForCommand(int command, const StockSourceItem& request);
    virtual std::optional<CodeInfo> IndexInstrument(int32_t kind);
    // The stock page frame of the instrument (page -1): its active cut page.
    virtual CViewCutPage* StockPage(const CodeInfo& code);
    // The target shows the request, is redrawn, requests its data when asked and takes the focus.
    virtual void ShowInTarget(CViewCutPage* target, const StockSourceItem& request, bool requestData);
};
MenuCommandHost& ProgramMenuCommandHost();

// Runs the command text: 1 when a page showed its request; 0 for an empty text, no active
// page frame, a cancelled dialog, a missing page or a kind the menu does not run.
int RunMenuCommand(const std::string& text, MenuCommandHost& host);
