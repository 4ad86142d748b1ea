// The formula library's channel to its host window: the registered messages, the start-up
// handshake ("Compile Data" request 0) that hands the library the shared formula context, and
// the formula-change notification. The host includes this header for the context's layout.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "ui/types.h"

namespace ui {
class ImageList;
}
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
    kRequestPageInstruments = 32,
};

// The host's column dictionary (slot 7): column groups by name ("股本数据", "财务数据",
// "股票行情字段", "联动分析"), each from column identifier to column name.
using ColumnDictionary = std::map<std::string, std::map<int32_t, std::string>>;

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
