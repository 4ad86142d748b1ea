// What the right-bottom panels use of the side quote tables: the futures, foreign and Hong Kong
// quote forms and tables, the futures value and statistics tables and the price ladder. The
// tables are chart objects that build their own requests and take their own answers; the panels
// make them through the process's maker, give them the instrument, lay them out and route input
// to them. The broker tables and the price ladder have a few operations of their own.
#pragma once

#include <cstdint>
#include <memory>

#include "chart/drawing_object.h"

class StockUserInfo;

enum class SideFormKind : int {
    FuturesForm,         // the futures quote form; variant B for deferred gold contracts
    FuturesValue,        // panel 40024
    FuturesTotalTable,   // panel 40028
    ForeignForm,         // forex and foreign markets
    PriceLadder,         // panel 40002
    HongKongForm,        // the Hong Kong basic quote form
    HongKongQuote,       // text quote tables 40012 and 40021
    HongKongStatic,      // static tables 40019 and 40022
    HongKongRelated,     // related securities, panel 40018
    HongKongBroker,      // broker queues 40014 to 40017
    HongKongOrder,       // order book, panel 40013
    HongKongValue,       // value tables 40020 and 40023
};

// Broker names in the broker tables.
enum class BrokerNameLanguage : int { Chinese = 1, English = 2 };

// How one table is made and built before the panels give it the instrument.
struct SideFormSetup {
    SideFormKind kind = SideFormKind::FuturesForm;
    CQXView* view = nullptr;
    const StockUserInfo* instrument = nullptr;
    // Futures form: form B (the instrument is set at creation).
    bool deferredGold = false;
    // Foreign form: rows in settlement mode (the previous settlement as reference).
    bool settlement = false;
    // Hong Kong quote, static and value tables: their kind (1 or 0).
    int tableKind = 0;
    // Broker tables: 1 the buy side, 0 the sell side; names shown (else broker codes).
    int side = 0;
    bool showsNames = false;
};

// The broker tables' own operations.
class BrokerTableAccess {
  public:
    virtual ~BrokerTableAccess() = default;
    virtual void SetNameLanguage(BrokerNameLanguage language) = 0;
    virtual BrokerNameLanguage GetNameLanguage() const = 0;
    // Takes the queue shown by another broker table (itself: refreshes its names).
    virtual void CopyBrokerData(CQXDrawObj* from) = 0;
};

// The price ladder's own operation: refreshes after its instrument changed.
class PriceLadderAccess {
  public:
    virtual ~PriceLadderAccess() = default;
    virtual void RefreshLevels() = 0;
};

class SideFormMaker {
  public:
    virtual ~SideFormMaker() = default;
    // A table built for the view, null when none can be made.
    virtual std::unique_ptr<CQXDrawObj> MakeForm(const SideFormSetup& setup) = 0;
};
// The process's maker (set by the side tables at start-up); null: no such table is made.
void SetSideFormMaker(SideFormMaker* maker);
SideFormMaker* GetSideFormMaker();

// The scale of a quote form's item values by item kind: 1000 for the price-like items.
int GetFormValueScale(int itemKind);
