/*
 * Builds the side forms of a chart on request. MakeForm picks the class by the setup's kind,
 * constructs it over an empty rectangle, and then gives it the view, its modes and its rows or
 * instrument. A single maker object serves all requests; it is reached through GetSideFormTables
 * or, once InstallSideForms has run, through the registered SideFormMaker.
 */
#include "forms/side_form_tables.h"

#include "forms/foreign_form.h"
#include "forms/futures_form.h"
#include "forms/futures_tables.h"
#include "forms/price_volume_panel.h"

namespace chart_forms {

namespace {

class SideFormTables : public SideFormMaker {
  public:
    // The caller owns the result and still has to give it a real rectangle. A kind without a case
    // yields null, so check before use.
    std::unique_ptr<CQXDrawObj> MakeForm(const SideFormSetup& setup) override {
        switch (setup.kind) {
            case SideFormKind::FuturesForm: {
                auto form = std::make_unique<CDrawRFuturesForm>(ui::Rect());
                form->SetView(setup.view);
                form->BuildFuturesQuoteRows(setup.view, setup.instrument);
                return form;
            }
            case SideFormKind::FuturesValue: {
                auto table = std::make_unique<CDrawRFuturesValue>(ui::Rect());
                table->SetView(setup.view);
                table->BuildFuturesValueRows(setup.view);
                return table;
            }
            case SideFormKind::FuturesTotalTable: {
                auto table = std::make_unique<CDrawRFuturesTotalTable>(ui::Rect());
                table->SetView(setup.view);
                table->BuildFuturesStatisticsRows(setup.view);
                return table;
            }
            case SideFormKind::ForeignForm: {
                auto form = std::make_unique<CDrawRForeignForm>(ui::Rect());
                form->SetView(setup.view);
                form->SetSettlementMode(setup.settlement);
                // With settlement on, row 6 reads 昨结 instead of 昨收. Mode 0 gives one panel of ten
                // rows.
                form->BuildRows(setup.view, 0);
                return form;
            }
            case SideFormKind::PriceLadder: {
                auto panel = std::make_unique<CDrawSpread>(ui::Rect(), 60, 30, 30, 40);
                panel->SetView(setup.view);
                panel->AddSpreadStyle(kSpreadEmbedded);
                panel->SetStock(setup.instrument);
                return panel;
            }
            default:
                return nullptr;
        }
    }
};

}  // namespace

SideFormMaker& GetSideFormTables() {
    // Built on the first call and kept until the program ends, so the pointer registered below
    // stays valid.
    static SideFormTables tables;
    return tables;
}

void InstallSideForms() { SetSideFormMaker(&GetSideFormTables()); }

}  // namespace chart_forms
