// The formula library's channel to its host window: the registered messages, the start-up
// handshake ("Compile Data" request 0) that hands the library the shared formula context, and
// the formula-change notification. The host includes this header for the context's layout.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ui/types.h"

namespace ui {
class ImageList;
struct MSG;
}
class StockUserInfo;
class CMapVariabile;
class CExpValue;
class CValue;

// The host's change callback: (table entry or formula, looked up, reserved, operation).
using FormulaNotifyProc = int (*)(CValue* value, int lookedUp, void* reserved, int operation);

// The array the host answers request 0 with.
struct FormulaSharedContext {
    enum Slot : int {
        kFormulas = 0,
        kVariables = 1,
        kFunctions = 2,
        kNotify = 3,
        kDataSource = 4,
        kColourList = 5,
        kImageList = 6,
        kColumnDictionary = 7,
        kAllocProc = 8,
        kFreeProc = 9,
        kDataNameMap = 10,
        kSlotCount = 11,
    };
    void* const* slots = nullptr;
    int32_t count = 0;
};

// Registered message numbers (the same names in the host give the same numbers).
struct HostMessages {
    ui::UINT compileData;
    ui::UINT compileDragData;
    ui::UINT compileUpdateData;
    ui::UINT windowDataExchange;
    ui::UINT allMessageData;
    ui::UINT getMain;
};
const HostMessages& GetHostMessages();
// Registers every message name of the library's message set (once; later calls do nothing).
void RegisterLibraryMessages();

// "Compile Data" codes the library sends.
enum CompileDataRequest : ui::WPARAM {
    kRequestHandshake = 0,
    kRequestInstrument = 19,
    kRequestWizardKey = 23,
    kRequestPageInstruments = 32,
};

// The host's column dictionary (slot 7): column groups by name ("股本数据", "财务数据",
// "股票行情字段", "联动分析"), each from column identifier to column name.
using ColumnDictionary = std::map<std::string, std::map<int32_t, std::string>>;

// One market range of the host's market list (open kind 0x500, show value 0x500): positions
// [first, first + count) of the market's instrument array. The library copies what it needs
// during the call; the host may free the records afterwards.
struct QXStockPosition {
    int32_t first = 0;
    int32_t count = 0;
    std::string name;
    int32_t spare = 0;
    const std::vector<StockUserInfo*>* instruments = nullptr;
};
// The object of a kind 0x500 request with show value 0x500: the market list in its third field.
struct WizardMarketList {
    const void* reserved0 = nullptr;
    const void* reserved1 = nullptr;
    const std::vector<const QXStockPosition*>* positions = nullptr;
};
// The show value of a kind 0x500 request that carries the market list.
inline constexpr int kWizardMarketListShow = 0x500;
// The object of a kind 0x500 request with any other show value: a page's shortcut for the
// wizard; the request's data points to the operation (an int: 0 add, 1 remove).
struct WizardPageEntry {
    std::string shortcut;
    std::string name;  // the page's name
    int32_t reserved = 0;
    void* owned = nullptr;
};
enum WizardPageOperation : int { kWizardPageAdd = 0, kWizardPageRemove = 1 };
// Open kind 0x600 (show the keyboard wizard) carries the first typed text as a
// `const std::string*` in the request's data and a `WizardPlacement` (formula/shared_records.h)
// in its object.

// "Compile Data" 23: a key message a library window hands to the host's keyboard wizard, and
// the window the wizard is for.
struct WizardKeyRequest {
    const ui::MSG* message = nullptr;
    ui::HWND window = 0;
};

// What the handshake made of the host's answer.
struct HostConnection {
    CMapVariabile* formulas = nullptr;
    CMapVariabile* variables = nullptr;
    CMapVariabile* functions = nullptr;
    bool ownTables = false;  // no usable answer: the library's own empty tables
    ui::ImageList* images = nullptr;           // the formula images (slot 6), or none
    const ColumnDictionary* columns = nullptr;  // slot 7, or none
};

// The handshake, run once from the manager's first start: a non-zero `host` becomes the stored
// host window. Only an answer of exactly the eleven slots is taken; any other answer (none, or a
// shorter array) leaves the library on three tables of its own, with its own allocation hooks
// and without change notices. The built-in functions are registered into the function table
// and the tables published to the formula engine.
const HostConnection& ConnectHost(ui::HWND host);
// Whether the handshake ran, and its result.
const HostConnection* GetHostConnection();
// Ends the connection at the library's tear-down: empties the tables (deleting own ones).
void DisconnectHost();

ui::HWND GetHostWindow();
void SetHostWindow(ui::HWND host);
// SendMessage to the host window; 0 without a live host window.
ui::LRESULT SendHostRequest(ui::WPARAM code, ui::LPARAM lParam);
// Any message to the host window; 0 without a live host window or for message 0.
ui::LRESULT SendHostMessage(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam);

// Tells the host that a common indicator was loaded into the formula table ('+'); 0 without a
// callback.
int NotifyHostFormulaLoaded(CExpValue* value);
// Tells the host that a formula changed: 1 when its callback was called, 0 without a callback.
int NotifyHostFormulaChange(CExpValue* formula, int operation);
