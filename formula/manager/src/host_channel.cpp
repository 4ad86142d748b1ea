// The handshake with the host window and the requests sent to it.
#include "formula_manager/host_channel.h"

#include <memory>
#include <mutex>
#include <string>

#include "common/formula_cell.h"
#include "common/formula_shared_objects.h"
#include "formula/data_source.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/sorted_records.h"
#include "formula/symbol_table.h"
#include "formula/system_fun.h"
#include "formula/value.h"
#include "ui/message_queue.h"
#include "ui/window.h"

namespace {

// Keeps the single link between the library and its host window: the window handle, the tables the
// host lends and its notify procedure. ConnectHost asks for them once by message and falls back to
// tables of its own if the answer is unusable, then publishes the tables to the formula engine.
// The send and notify functions work from the same state and do nothing without a host or a
// procedure. DisconnectHost undoes the connection but keeps the window, so a later ConnectHost can
// start again.
struct ChannelState {
    ui::HWND host = 0;
    bool connected = false;
    HostConnection connection;
    FormulaNotifyProc notify = nullptr;
};

// A local static is built at first use, so callers don't depend on the initialisation order of
// other sources.
ChannelState& State() {
    static ChannelState state;
    return state;
}

// All zero until RegisterLibraryMessages has run, so read it through GetHostMessages.
HostMessages g_messages{};

// The library's whole message set: the host's channel and the messages shared by the suite's
// modules, registered so that every module sees the same numbers.
const char* const kLibraryMessageNames[] = {
    "TAV WINDOW DATA EXCHANGE",
    "TAV_ALL_MSG_DATA",
    "TAV_GET_TAVMAIN",
    "TAV Comm Data",
    "Compile Data",
    "Compile Update Data",
    "Compile Drag Data",
    "TAV_FIND_DATA_MSG",
    "TAV_ZiXun_Data_Request",
    "TAV_DOWNLOADDATA_MSG",
    "TAV_DOWNLOADDATA_Other_MSG",
    "DLL MSG NOTIFY",
    "TAV ZOR HqjyData",
    "DOWNLOAD_QX_MESSAGE",
    "TAV NumEdit EditUpdate",
};

}  // namespace

// RegisterWindowMessage returns the same number for the same text, so asking again for the six
// names kept in g_messages merely fetches their numbers.
void RegisterLibraryMessages() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char* name : kLibraryMessageNames) ui::RegisterWindowMessage(name);
        g_messages.compileData = ui::RegisterWindowMessage("Compile Data");
        g_messages.compileDragData = ui::RegisterWindowMessage("Compile Drag Data");
        g_messages.compileUpdateData = ui::RegisterWindowMessage("Compile Update Data");
        g_messages.windowDataExchange = ui::RegisterWindowMessage("TAV WINDOW DATA EXCHANGE");
        g_messages.allMessageData = ui::RegisterWindowMessage("TAV_ALL_MSG_DATA");
        g_messages.getMain = ui::RegisterWindowMessage("TAV_GET_TAVMAIN");
    });
}

const HostMessages& GetHostMessages() {
    RegisterLibraryMessages();
    return g_messages;
}

ui::HWND GetHostWindow() { return State().host; }
void SetHostWindow(ui::HWND host) { State().host = host; }

// Waits until the host has handled the message. A result of 0 may mean a missing window as well as
// an answer of 0.
ui::LRESULT SendHostRequest(ui::WPARAM code, ui::LPARAM lParam) {
    const ui::HWND host = State().host;
    if (host == 0 || !ui::IsWindow(host)) return 0;
    return ui::SendMessage(host, GetHostMessages().compileData, code, lParam);
}

ui::LRESULT SendHostMessage(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    const ui::HWND host = State().host;
    // Zero is what a failed RegisterWindowMessage returns, so such a message is not sent.
    if (message == 0 || host == 0 || !ui::IsWindow(host)) return 0;
    return ui::SendMessage(host, message, wParam, lParam);
}

// Passing 0 keeps the window set earlier. Once connected, a different window replaces the handle,
// but the tables of the first handshake stay.
const HostConnection& ConnectHost(ui::HWND host) {
    ChannelState& s = State();
    if (host != 0) s.host = host;
    if (s.connected) return s.connection;
    // Set before the request goes out: if the host calls back into ConnectHost while answering,
    // the nested call returns at once instead of starting a second handshake.
    s.connected = true;

    const auto* context =
        ui::UnpackPtr<const FormulaSharedContext>(SendHostRequest(kRequestHandshake, 0));
    // A shorter answer would have the library read past the host's array: it is refused whole.
    if (context != nullptr && context->slots != nullptr &&
        context->count == FormulaSharedContext::kSlotCount) {
        // The slots are untyped, so host and library must agree on the meaning of each index; the
        // casts can't check it.
        void* const* slot = context->slots;
        s.connection.formulas = static_cast<CMapVariabile*>(slot[FormulaSharedContext::kFormulas]);
        s.connection.variables =
            static_cast<CMapVariabile*>(slot[FormulaSharedContext::kVariables]);
        s.connection.functions =
            static_cast<CMapVariabile*>(slot[FormulaSharedContext::kFunctions]);
        s.notify = reinterpret_cast<FormulaNotifyProc>(slot[FormulaSharedContext::kNotify]);
        s.connection.images = static_cast<ui::ImageList*>(slot[FormulaSharedContext::kImageList]);
        s.connection.columns =
            static_cast<const ColumnDictionary*>(slot[FormulaSharedContext::kColumnDictionary]);
        SetHostObjects(static_cast<CQXDataSource*>(slot[FormulaSharedContext::kDataSource]),
                       slot[FormulaSharedContext::kColourList]);
        // The host's statement field names, through which formulas name statement fields.
        SetStatementFieldMap(
            static_cast<const StatementFieldMap*>(slot[FormulaSharedContext::kDataNameMap]));
        auto alloc = reinterpret_cast<FormulaAllocProc>(slot[FormulaSharedContext::kAllocProc]);
        auto free = reinterpret_cast<FormulaFreeProc>(slot[FormulaSharedContext::kFreeProc]);
        // Installed only as a pair, since memory from one allocator must go back to its own free
        // procedure.
        if (alloc != nullptr && free != nullptr) SetSharedObjectHooks(alloc, free);
    }
    // One missing table rejects the whole set. A host that gives formulas and variables but no
    // functions gets none of its tables used, and its images, columns and notify procedure are
    // dropped as well.
    if (s.connection.formulas == nullptr || s.connection.variables == nullptr ||
        s.connection.functions == nullptr) {
        s.connection =
            HostConnection{new CMapVariabile(), new CMapVariabile(), new CMapVariabile(), true};
        s.notify = nullptr;
        // Hooks that are already in place stay, even when the library uses its own tables.
        if (GetSharedAllocHook() == nullptr) {
            SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
        }
    }
    // The functions go in before the tables are published, so the engine finds them there from the
    // start.
    RegisterSystemFunctions(s.connection.functions);
    SetSharedTables(s.connection.formulas, s.connection.variables, s.connection.functions);
    return s.connection;
}

// Null until ConnectHost has been called. The pointer refers to shared state, whose contents
// DisconnectHost resets.
const HostConnection* GetHostConnection() {
    return State().connected ? &State().connection : nullptr;
}

void DisconnectHost() {
    ChannelState& s = State();
    if (!s.connected) return;
    // The engine must let go of the tables before the loop below frees them.
    SetSharedTables(nullptr, nullptr, nullptr);
    SetStatementFieldMap(nullptr);
    for (CMapVariabile* table :
         {s.connection.formulas, s.connection.variables, s.connection.functions}) {
        // The flag tells tables created by ConnectHost from those lent by the host.
        CMapVariabile::FreeAll(table, s.connection.ownTables);
    }
    s.connection = HostConnection{};
    s.notify = nullptr;
    s.connected = false;
}

// The result is 1 whenever a notify procedure exists, even if the formula was not found and
// nothing was sent.
int NotifyHostFormulaChange(CExpValue* formula, int operation) {
    ChannelState& s = State();
    if (s.notify == nullptr) return 0;
    if (formula == nullptr) {
        // No formula means a notice that names none, sent with the operation alone.
        s.notify(nullptr, 1, nullptr, operation);
    } else if (operation == '&' || operation == '!') {
        // For these two operations the given value itself is sent, without a look into the table.
        s.notify(formula, 0, nullptr, operation);
    } else {
        CExpression* expression = formula->GetFormula();
        CValue* entry = nullptr;
        // Other operations send the table's own entry of that name and kind, which may be a
        // different object from the one passed in.
        if (expression != nullptr && s.connection.formulas != nullptr &&
            s.connection.formulas->LookupFormula(expression->GetName(), expression->GetKind(),
                                                 &entry)) {
            s.notify(entry, 1, nullptr, operation);
        }
    }
    return 1;
}

// Sends the value as given, with no table lookup, unlike a '+' sent through
// NotifyHostFormulaChange.
int NotifyHostFormulaLoaded(CExpValue* value) {
    ChannelState& s = State();
    if (s.notify == nullptr || value == nullptr) return 0;
    s.notify(value, 0, nullptr, '+');
    return 1;
}
