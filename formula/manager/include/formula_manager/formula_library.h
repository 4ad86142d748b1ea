// The object behind the library's exports: the creation mode, the one formula manager (its data
// side: the host handshake and the four formula trees in the shared formula table) and the
// dispatch of the open requests by kind word to the manager window and its editors, notes
// windows, search and keyboard wizard. The selection, alarm, statistics and tester windows are
// not part of this build: a request for one of them answers what the request answers when its
// window does not exist.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formula_manager/formula_trees.h"
#include "formula_manager/host_channel.h"

namespace base {
class AppProfile;
}
class CDlgFormulaMan;
class CExpression;
struct OpenExpressParam;

// Creation modes of TavOpenCompile.
enum class CompileOpenMode : int { kChild = 0, kOwnProcess = 1, kStartup = 2 };

// Kind words of TavOpenExpress (first by kind & 0xF00, then by the whole word).
enum OpenExpressKind : uint32_t {
    kOpenGroupMask = 0xF00,
    kOpenEditFormula = 0x100,
    kOpenUsageNotes = 0x200,
    kOpenParamWindow = 0x300,
    kOpenTreeInWindow = 0x400,
    kOpenWizardLists = 0x500,
    kOpenShowWizard = 0x600,
    kOpenBrowser = 0x700,
    kOpenBrowserResult = 0x800,
    kOpenSelection = 0x900,
    kOpenIndicatorSelection = 0x920,
    kOpenIntelligentSelection = 0x930,
    kOpenBacktestSheet = 0x950,
    kOpenTradingSystemSelection = 0x960,
    kOpenHistorySelection = 0xA00,
    kOpenBlockStatistics = 0xB00,
    kOpenLinkage = 0xC00,
    kOpenFormulaFind = 0xD00,
    kOpenAlarmManager = 0xE00,
    kOpenNewFormula = 0xF00,
    kOpenAlarmGroupMask = 0xF000,
    kOpenAddToAlarm = 0x1000,
    kOpenSaveAll = 0x2000,
    kOpenNothing = 0x3000,
};

// Operation words of "Compile Drag Data" handed to TavOnMessage.
enum DragDataOperation : uintptr_t {
    kDragRefreshMark = 0x100A,
};

// The manager: started once, it connects to the host and loads the formula trees.
class FormulaManager {
  public:
    explicit FormulaManager(ui::HWND host);
    const std::vector<FormulaTreeLoad>& loads() const { return loads_; }
    FormulaTrees& trees() { return trees_; }
    CMapVariabile* formulas() const { return connection_->formulas; }

  private:
    const HostConnection* connection_;
    FormulaTrees trees_;
    std::vector<FormulaTreeLoad> loads_;
};

class CCompExport {
  public:
    static CCompExport& Instance();
    ~CCompExport();

    intptr_t OpenCompile(ui::HWND host, int** showFlag, int mode);
    int CloseCompile();
    // Creation mode 1: the manager was closed and the process ends. The trees are saved first;
    // then everything that points into the symbol tables lets go of them (tree items, the
    // engine's defaults, retired formulas) and the tables go: the library's own are deleted,
    // the host's emptied. A later CloseCompile saves nothing more.
    void EndOwnProcess();
    intptr_t OpenExpress(int show, OpenExpressParam* param);
    int OnMessage(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam);
    CExpression* ShowExpression(const std::string* name);
    CExpression* FindExpression(const std::string* name);
    void SetControlColor(int which, const void* colours);

    CompileOpenMode mode() const { return static_cast<CompileOpenMode>(mode_); }
    FormulaManager* manager() const { return manager_.get(); }
    CDlgFormulaMan* dialog() const { return dialog_.get(); }

  private:
    // The library's application set-up: its profile file "Setting\Zelcor.INI".
    CCompExport();
    FormulaManager* EnsureManager();
    CDlgFormulaMan* EnsureDialog();
    intptr_t ShowWizard(int show, OpenExpressParam* param);
    intptr_t OpenRequestDialog(OpenExpressParam& param);
    int ReplaceFormulaSource(CExpression* formula, const std::string& source);

    int mode_ = 0;
    bool ended_ = false;  // EndOwnProcess ran
    std::unique_ptr<base::AppProfile> profile_;
    std::unique_ptr<FormulaManager> manager_;
    std::unique_ptr<CDlgFormulaMan> dialog_;
};

// The colours of the library's windows as the host hands them over.
struct LibraryControlColours {
    uint32_t head[2] = {};
    uint32_t triples[8][3] = {};
    const void* secondSource = nullptr;
};
const LibraryControlColours& GetLibraryControlColours();

// The formula manager while one exists.
FormulaManager* GetFormulaManager();
