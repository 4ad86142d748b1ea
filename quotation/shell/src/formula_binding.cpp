#include "shell/formula_binding.h"

#include <memory>

#include "base/library.h"
#include "chart/public_data.h"
#include "common/run_log.h"
#include "formula_manager/host_channel.h"

namespace shell {

namespace {

constexpr const char* kLibraryName = "Zelcor";

// The library keeps pointers of the host's objects and the host keeps indicators that point
// into the library: once loaded it stays for the life of the process.
base::Module* g_library = nullptr;
std::unique_ptr<CApiCompile> g_binding;

}  // namespace

int CApiCompile::Bind() {
    if (m_bound) return 1;
    if (!g_library) {
        std::string error;
        g_library = base::LoadModule(kLibraryName, &error);
        if (!g_library) {
            AppendRunLogLine("公式库无法装入: " + error);
            return 0;
        }
    }
    std::string error;
    m_openCompile = base::ModuleFunction<OpenCompileFn>(g_library, "TavOpenCompile", &error);
    m_closeCompile = base::ModuleFunction<CloseCompileFn>(g_library, "TavCloseCompile", &error);
    m_openExpress = base::ModuleFunction<OpenExpressFn>(g_library, "TavOpenExpress", &error);
    m_onMessage = base::ModuleFunction<OnMessageFn>(g_library, "TavOnMessage", &error);
    m_showExpression = base::ModuleFunction<ExpressionFn>(g_library, "QXShowExpression", &error);
    m_findExpression = base::ModuleFunction<ExpressionFn>(g_library, "QXFindExpression", &error);
    m_controlColor = base::ModuleFunction<ControlColorFn>(g_library, "SetControlColor", &error);
    m_bound = true;
    return 1;
}

intptr_t CApiCompile::TavOpenCompile(ui::HWND host, int** showFlag, int mode) {
    return m_openCompile ? m_openCompile(host, showFlag, mode) : 0;
}

int CApiCompile::TavCloseCompile(int flag) { return m_closeCompile ? m_closeCompile(flag) : 0; }

intptr_t CApiCompile::TavOpenExpress(int show, OpenExpressParam* param) {
    if (!m_openExpress) Bind();
    return m_openExpress ? m_openExpress(show, param) : 0;
}

int CApiCompile::TavOnMessage(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    return m_onMessage ? m_onMessage(message, wParam, lParam) : 0;
}

CExpression* CApiCompile::QXShowExpression(const std::string& name) {
    return m_showExpression ? m_showExpression(&name) : nullptr;
}

CExpression* CApiCompile::QXFindExpression(const std::string& name) {
    return m_findExpression ? m_findExpression(&name) : nullptr;
}

void CApiCompile::SetControlColor(int which, const void* colours) {
    if (m_controlColor) m_controlColor(which, colours);
}

void CreateApiCompile() {
    if (!g_binding) g_binding = std::make_unique<CApiCompile>();
}

CApiCompile* GetApiCompile() { return g_binding.get(); }

intptr_t CallOpenExpress(int show, OpenExpressParam* param) {
    CApiCompile* binding = GetApiCompile();
    return binding ? binding->TavOpenExpress(show, param) : 0;
}

ui::LRESULT AnswerSharedContext() {
    static FormulaSharedContext record;
    const std::vector<void*>& slots = ::GetPublicData()->sharedContext;
    if (slots.empty()) return 0;
    record.slots = slots.data();
    record.count = int32_t(slots.size());
    return ui::PackPtr(&record);
}

}  // namespace shell
