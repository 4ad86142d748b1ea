// The quotation client's wiring, read top to bottom: every seam of its libraries, the header that
// declares it, and the real piece that fills it. A library never fills another one's seam by
// itself; it offers its pieces (an installer, a factory or a class) and they are put in here.
// The seams whose pieces are not built yet are listed at the end, in one place, with what the
// program does without them; a new piece's installer is called there.
#include "app/quotation_wiring.h"

#include <memory>
#include <string>

#include "app/block_statistics_groups.h"
#include "app/calc_jobs.h"
#include "app/program_parts.h"
#include "app/quotation_frame_windows.h"
#include "data_ui/bar_maintenance_dialog.h"
#include "data_ui/ex_rights_dialogs.h"
#include "data_ui/export_file_dialog.h"
#include "dialogs/block_dialogs.h"
#include "dialogs/calculator_windows.h"
#include "dialogs/code_validity.h"
#include "dialogs/interval_statistics_dialog.h"
#include "dialogs/settings_dialogs.h"
#include "frame/frame_calc_jobs.h"
#include "frame/frame_windows.h"
#include "frame/report_analysis.h"
#include "frame/keyboard_wizard.h"
#include "frame/quote_sender.h"
#include "frame/xp_button_host.h"
#include "grid/column_sets.h"
#include "pages/page_chart_region.h"
#include "pages/page_commands.h"
#include "pages/pages_parts.h"
#include "pages/settings_list_service.h"
#include "panels/right_panels.h"
#include "regions/region_factory.h"
#include "shell/shell_parts.h"
#include "forms/side_form_tables.h"
#include "tools/drawing_tools.h"

namespace quotation {

void FillSeams() {
    // ---- chart core
    // The regions a chart cell is made of, by kind (chart/region_base.h: SetRegionFactory):
    // the technical-analysis and intraday-trend regions of chart/regions.
    InstallChartRegions();

    // ---- drawing tools (chart/tools)
    // The tools a chart draws with (figures/figure_drawings.h: SetDrawLineMaker) and the Gann
    // region's tools (regions/gann_tools.h: SetGannToolMaker): the nineteen drawing tools and
    // the Gann square and hexagon.
    chart_tools::InstallDrawingTools();
    // The side quote tables of a chart page's right bottom (regions/side_forms.h:
    // SetSideFormMaker): the futures quote form, value and statistics tables; the other
    // markets' forms are not built yet and get none.
    chart_forms::InstallSideForms();

    // ---- quote tables (grid)
    // What the tables ask of the pages (grid/quote_table.h: SetStockPageHost, SetTradingCodeSink):
    // Enter on a row opens or finds the instrument's chart page; the current row's code goes to
    // the docked trading window.
    InstallTableHooks();
    // The named column sets of the tables' menus (SetColumnSetTemplates, SetColumnSetLookup): the
    // column-set file of the program folder.
    InstallColumnSetFile();

    // ---- right-side panels (panels)
    // The panel windows of the chart pages' right side by tab id (pages/right_tab_strip.h:
    // RegisterRightPanel): the order book, the finance figures, the values and the rights issues.
    InstallRightPanels();

    // ---- page frame (frame)
    // Where packets leave (frame/quote_sender.h: SetQuoteRoutes): over the connection keepers
    // and the local store that the quote service opens.
    SetQuoteRoutes(MakeDefaultQuoteRoutes());
    // The frame's windows (frame/frame_windows.h: SetFrameWindowFactory): the history window's
    // content is a page of the pages; the alarm list window with its settings sheet, the broker
    // seat list, the feedback dialog, the settings sheet, the prompt, the text input, the
    // index-bar settings, the ranking menu items, the multi-period input, the block manager, the
    // block calculation and batch dialogs, the blocks of an instrument, the range selection and
    // the frame's instrument selection are the dialogs' (app/quotation_frame_windows.cpp); the
    // progress windows, the spot investment, futures and floating profit calculators, the period
    // ranking (plain and prepared), the cost-distribution settings and the memo browser are the
    // dialogs' too (dialogs/calculator_windows.h).
    SetFrameWindowFactory(WithCalculatorWindows(MakeQuotationFrameWindows()));
    // The length of an instrument's real-time record in quote answers (chart/data_requests.h:
    // SetRealTimeSizeFunction): the dialogs' record sizes by market and contract.
    InstallRealTimeSizes();
    // A page shortcut chosen in the keyboard wizard (frame/keyboard_wizard.h:
    // SetWizardPageOpener): its open frame is activated, else its page file opened.
    SetWizardPageOpener([](const std::string& name) { return OpenNamedPage(name) != nullptr; });
    // The batch formula calculation of the selection dialogs, the report grids and "Compile
    // Data" 16, and the alarm monitor over the alarm manager's table (frame/frame_calc_jobs.h:
    // SetFrameCalcJobs): the jobs over the local store (app/calc_jobs.h).
    SetFrameCalcJobs(MakeQuotationCalcJobs());
    // The block groups of the block statistics and their calculation (frame/report_analysis.h:
    // SetBlockStatisticsGroups): the program's block definitions over the local day bars.
    SetBlockStatisticsGroups(MakeBlockStatisticsGroups());
    // The wizard window itself (SetKeyboardWizardOpener): the formula library's, through the
    // process's binding (the slot's own default).

    // ---- dialogs (quotation/dialogs)
    // The instrument selection of the menu pages and page definitions (pages/menu_commands.h:
    // SetInstrumentSelectionOpener), the table windows' common tab pages dialog
    // (pages/table_window.h: SetCommonTabsDialogRunner) and the block dialogs' templates.
    InstallBlockDialogs();
    // "区间统计" and "阶段统计" of the chart pages (pages/page_chart_region.h:
    // SetRangeStatisticsOpener): the statistics dialog (dialogs/interval_statistics_dialog.h).
    SetRangeStatisticsOpener(&OpenRangeStatisticsDialog);

    // ---- data tools (data/ui)
    // The chart's bar maintenance command (pages/chart_cell_messages.h: SetBarMaintenanceOpener):
    // the bar maintenance dialog on the region's bars.
    InstallBarMaintenanceOpener();
    // A chart's "高级复权" (pages/ex_rights_opener.h: SetExRightsDialogOpener): the modeless
    // ex-rights list of its instrument.
    InstallExRightsDialogOpener();
    // A page's export (pages/export_file_chooser.h: SetExportFileChooser): the export dialog
    // with its text, spreadsheet and picture tabs.
    InstallExportFileChooser();

    // ---- shared controls (common/ui)
    // What the main frame's XP-look buttons ask (common/ui/xp_button.h: SetXpButtonServices):
    // the active page frame, its instrument's market and the indicator menus.
    InstallXpButtonServices();

    // What the settings list boxes edit (common/ui/settings_list_services.h:
    // SetSettingsListServices): the display settings, pushed to the open pages.
    InstallSettingsListService();
    // The settings dialogs (dialogs/settings_dialogs.h): their templates, the lists' parameter
    // page and line style dialog, the drawings' property sheet (tools/draw_tool.h:
    // SetLinePropertySheet), the charts' drawn-line list (pages/page_chart_region.h:
    // SetDrawLineListOpener), the tool bars' customise window (ui/control_bars.h:
    // ToolBar::SetCustomizeRunner) and the split pages' unit links (pages/unit_links.h:
    // SetUnitLinkDialogOpener); the settings sheet's indicator pages (RegisterSystemSettingsPage).
    InstallSettingsDialogs();

    // ---- while the quote service runs
    // StartQuoteService and StopQuoteService (frame/quote_service.cpp) fill and empty the seams
    // whose piece lives only as long as the service: the formula engine's data host
    // (SetFormulaDataHost), the display settings' host (SetSettingsHost), the formula cells'
    // heap (SetSharedObjectHooks), the init answer's handler (SetInitAnswerHandler), the index
    // strip's listener (SetIndexStripListener) and the local store's link (SetLocalStoreLink).
    // The current instrument that the stock tables ask for (common/stock_manager.h:
    // SetCurrentStockHook) is the page frames' host's, set by the first page frame that is made
    // (chart/core/src/frame_host.cpp).

    // ---- pieces to come
    // These seams have no real piece yet; until theirs arrives the program does what each slot's
    // default says. Each later piece's installer is called here.
    //  - report grids: SetRankingGridMaker (pages/ranking_grids.h; ranking panes stay empty),
    //    RegisterTableGrid (pages/table_window.h; detail and analysis kinds get no grid);
    //  - side panels: RegisterRightPanel for the big-order tab (pages/right_tab_strip.h; no
    //    panel); side forms of the foreign, Hong Kong and price-volume kinds (SetSideFormMaker
    //    above makes none);
    //  - dialogs: the other dialogs' windows of SetFrameWindowFactory (frame/frame_windows.h);
    //  - report analysis: SetReportAnalysisPages (frame/report_analysis.h; nothing opens);
    //  - CQXSplitterWnd::SetSelectionTaker (pages/page_splitter.h; per splitter);
    //  - information index: BindInfoIndexDecoder (regions/info_connection.h; our own decoder);
    //  - grid line settings: SetGridLineSettingWriter (grid/grid_line_setting.h; not written);
    //  - local store release at shut-down: SetDiskStoreReleaser (chart/settings_host.h).
}

std::unique_ptr<shell::ShellParts> MakeShellParts() { return MakeProgramShellParts(); }

}  // namespace quotation
