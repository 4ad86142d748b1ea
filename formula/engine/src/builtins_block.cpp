// Block-statistics built-ins: one figure for a block of instruments from the current quotes of
// its members. The block report calls them with the members' quote records in the first
// argument node; the status they leave tells it whether the number is a figure (-10000), a count
// (-20000) or a member index (0). In a formula they have no members and give no value.
#include <cmath>
#include <cstring>
#include <string>

#include "common/stock_user_info.h"
#include "formula/builtin_support.h"
#include "formula/data_host.h"
#include "formula/data_source.h"
#include "formula/expression.h"
#include "formula/node.h"
#include "formula/system_fun.h"

using namespace builtins;

namespace {

constexpr int32_t kFigureStatus = -10000;
constexpr int32_t kCountStatus = -20000;
constexpr int32_t kIndexStatus = 0;
constexpr int32_t kEarningsPerShareColumn = 11195;  // "每股收益(元)"

// The fields of a member's real-time quote record that the block figures read.
struct Member {
    CodeInfo code;
    int32_t reference = 0;  // previous close, stored price units
    int32_t price = 0;      // current price; above 0 when traded
    uint32_t volume = 0;
    float amount = 0.0f;
    int32_t volumeForm = 0;  // above 0: the volume counts as it is, else divided by 100

    bool IsTraded() const { return price > 0; }
    double CountedVolume() const {
        return static_cast<double>(volumeForm > 0 ? volume : volume / 100);
    }
};

Member ReadMember(const CommRealTimeDataEmpty* record) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    Member m;
    std::memcpy(&m.code, bytes + 0, sizeof m.code);
    std::memcpy(&m.reference, bytes + 32, sizeof m.reference);
    std::memcpy(&m.price, bytes + 44, sizeof m.price);
    std::memcpy(&m.volume, bytes + 48, sizeof m.volume);
    std::memcpy(&m.amount, bytes + 52, sizeof m.amount);
    std::memcpy(&m.volumeForm, bytes + 136, sizeof m.volumeForm);
    return m;
}

// The member array of the first argument node: a kind-172 node that does not own its call
// record (a qualified call of a formula owns its data-source holder). Null when there is none
// or it is empty.
const BlockMemberArray* MembersOf(const FormulaNodeList* arguments) {
    const nodElement* node = ArgumentAt(arguments, 0);
    if (node == nullptr || node->kind != kNodeQualified || (node->flags & kNodeOwnsObjectRef) ||
        node->callRecord == nullptr) {
        return nullptr;
    }
    const auto* members = static_cast<const BlockMemberArray*>(node->callRecord);
    return members->empty() ? nullptr : members;
}

// The reference price: the host's instrument record's previous close, else the quote record's.
double ReferencePrice(const Member& member) {
    if (FormulaDataHost* host = GetFormulaDataHost()) {
        const StockUserInfo* stock = host->FindStockByCode(member.code.GetCode());
        if (stock != nullptr && stock->prevClose != 0) return stock->prevClose;
    }
    return member.reference;
}

// Points the data source at the member and loads its finance record.
void PointAt(CQXDataSource* source, const Member& member) {
    QuoteRequest request;
    request.head.code = member.code;
    request.code = member.code;
    source->SetRequest(&request, 0);
    source->FetchFinanceRecord(member.code);
}

bool HasShares(double shares) { return shares != kInvalidNumber && std::fabs(shares) > 0.0001; }

CQXDataSource* BlockSource(CExpression* formula) {
    return formula != nullptr ? formula->GetSubstituteSource() : nullptr;
}

// The members whose quote is traded, in array order with their positions.
template <class Visit>
void ForTradedMembers(const BlockMemberArray& members, Visit visit) {
    for (size_t i = 0; i < members.size(); ++i) {
        if (members[i] == nullptr) continue;
        const Member member = ReadMember(members[i]);
        if (!member.IsTraded()) continue;
        if (!visit(member, static_cast<int>(i))) return;
    }
}

}  // namespace

TavDrawData CSystemFun::Fun_BK_VOL(CExpression*, FormulaNodeList* arguments, FormulaResultItem*,
                                   int32_t* status) {
    SetStatus(status, kFigureStatus);
    const BlockMemberArray* members = MembersOf(arguments);
    if (members == nullptr) return NoValue();
    double sum = 0.0;
    int counted = 0;
    ForTradedMembers(*members, [&](const Member& m, int) {
        sum += m.CountedVolume();
        ++counted;
        return true;
    });
    return counted > 0 ? TavDrawData(sum) : NoValue();
}

TavDrawData CSystemFun::Fun_BK_AMOUNT(CExpression*, FormulaNodeList* arguments, FormulaResultItem*,
                                      int32_t* status) {
    SetStatus(status, kFigureStatus);
    const BlockMemberArray* members = MembersOf(arguments);
    if (members == nullptr) return NoValue();
    double sum = 0.0;
    int counted = 0;
    ForTradedMembers(*members, [&](const Member& m, int) {
        sum += m.amount;
        ++counted;
        return true;
    });
    return counted > 0 ? TavDrawData(sum) : NoValue();
}

TavDrawData CSystemFun::Fun_BK_NUM(CExpression*, FormulaNodeList* arguments, FormulaResultItem*,
                                   int32_t* status) {
    SetStatus(status, kCountStatus);
    const BlockMemberArray* members = MembersOf(arguments);
    if (members == nullptr) return NoValue();
    return TavDrawData(static_cast<double>(members->size()));
}

TavDrawData CSystemFun::Fun_BK_DEAL(CExpression* formula, FormulaNodeList* arguments,
                                    FormulaResultItem*, int32_t* status) {
    SetStatus(status, kFigureStatus);
    const BlockMemberArray* members = MembersOf(arguments);
    CQXDataSource* source = BlockSource(formula);
    if (members == nullptr || source == nullptr) return NoValue();
    double shares = 0.0, volume = 0.0;
    int counted = 0;
    bool missing = false;
    ForTradedMembers(*members, [&](const Member& m, int) {
        PointAt(source, m);
        const double s = source->GetCirculatingShares();
        if (!HasShares(s)) {
            missing = true;
            return false;
        }
        shares += s;
        volume += static_cast<double>(m.volume);
        ++counted;
        return true;
    });
    if (missing || counted == 0 || std::fabs(shares) <= 0.0001) return NoValue();
    return TavDrawData(volume / shares);
}

TavDrawData CSystemFun::Fun_BK_HUANSHOULV(CExpression* formula, FormulaNodeList* arguments,
                                          FormulaResultItem*, int32_t* status) {
    SetStatus(status, kFigureStatus);
    const BlockMemberArray* members = MembersOf(arguments);
    CQXDataSource* source = BlockSource(formula);
    if (members == nullptr || source == nullptr) return NoValue();
    double sum = 0.0;
    int counted = 0;
    bool missing = false;
    ForTradedMembers(*members, [&](const Member& m, int) {
        PointAt(source, m);
        const double s = source->GetCirculatingShares();
        if (!HasShares(s)) {
            missing = true;
            return false;
        }
        sum += static_cast<double>(m.volume) / s;
        ++counted;
        return true;
    });
    if (missing || counted == 0) return NoValue();
    return TavDrawData(sum / counted);
}

TavDrawData CSystemFun::Fun_BK_SHIYING(CExpression* formula, FormulaNodeList* arguments,
                                       FormulaResultItem*, int32_t* status) {
    SetStatus(status, kFigureStatus);
    const BlockMemberArray* members = MembersOf(arguments);
    CQXDataSource* source = BlockSource(formula);
    if (members == nullptr || source == nullptr) return NoValue();
    FormulaDataHost* host = GetFormulaDataHost();
    double sum = 0.0;
    int counted = 0;
    ForTradedMembers(*members, [&](const Member& m, int) {
        PointAt(source, m);
        const double earnings = source->GetFinanceValue(kEarningsPerShareColumn);
        if (earnings == 0.0 || earnings == kInvalidNumber) return true;
        int32_t unit = host != nullptr ? host->GetPriceUnit(m.code) : 0;
        if (unit == 0) unit = 1;
        sum += static_cast<double>(m.price) / (earnings * unit);
        ++counted;
        return true;
    });
    if (counted == 0) return NoValue();
    return TavDrawData(sum / counted);
}

TavDrawData CSystemFun::Fun_BK_ZHANGDIEFUDU(CExpression*, FormulaNodeList* arguments,
                                            FormulaResultItem*, int32_t* status) {
    SetStatus(status, kFigureStatus);
    const BlockMemberArray* members = MembersOf(arguments);
    if (members == nullptr) return NoValue();
    double sum = 0.0;
    int counted = 0;
    ForTradedMembers(*members, [&](const Member& m, int) {
        const double r = ReferencePrice(m);
        const double d = r != 0.0 ? r : 1.0;
        sum += (m.price - r) * 100.0 / d;
        ++counted;
        return true;
    });
    if (counted == 0) return NoValue();
    return TavDrawData(sum / counted);
}

TavDrawData CSystemFun::Fun_BK_Q_ZHANGDIEFUDU(CExpression* formula, FormulaNodeList* arguments,
                                              FormulaResultItem*, int32_t* status) {
    SetStatus(status, kFigureStatus);
    const BlockMemberArray* members = MembersOf(arguments);
    CQXDataSource* source = BlockSource(formula);
    if (members == nullptr || source == nullptr) return NoValue();
    double sum = 0.0, weights = 0.0;
    int counted = 0;
    ForTradedMembers(*members, [&](const Member& m, int) {
        const double r = ReferencePrice(m);
        const double d = r != 0.0 ? r : 1.0;
        PointAt(source, m);
        double w = source->GetCirculatingShares();
        if (w == 0.0 || w == kInvalidNumber) w = 1.0;
        sum += w * (m.price - r) * 100.0 / d;
        weights += w;
        ++counted;
        return true;
    });
    if (counted == 0 || std::fabs(weights) <= 0.0001) return NoValue();
    return TavDrawData(sum / weights);
}

namespace {

// The position of the member with the largest rise (fall); -1 when none rose (fell).
TavDrawData LeadingMember(bool rise, FormulaNodeList* arguments, int32_t* status) {
    SetStatus(status, kIndexStatus);
    const BlockMemberArray* members = MembersOf(arguments);
    if (members == nullptr) return NoValue();
    double best = 0.0;
    int index = -1;
    ForTradedMembers(*members, [&](const Member& m, int position) {
        const double r = ReferencePrice(m);
        // A reference price of 0 gives an infinite rise, as the division has it.
        const double change = (m.price - r) * 100.0 / r;
        if (rise ? change > best : change < best) {
            best = change;
            index = position;
        }
        return true;
    });
    return TavDrawData(static_cast<double>(index));
}

}  // namespace

TavDrawData CSystemFun::Fun_BK_LINGZHANG(CExpression*, FormulaNodeList* arguments,
                                         FormulaResultItem*, int32_t* status) {
    return LeadingMember(true, arguments, status);
}

TavDrawData CSystemFun::Fun_BK_LINGDIE(CExpression*, FormulaNodeList* arguments, FormulaResultItem*,
                                       int32_t* status) {
    return LeadingMember(false, arguments, status);
}
