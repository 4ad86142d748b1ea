/*
 * Lets the user mark markets and blocks in a list, and turns ranges into a list of stocks without
 * duplicates. In analysis mode the dialog asks its parent for the previous choice, marks it, and
 * on OK rebuilds the shared stock list before sending the new ranges to the parent. In
 * common-blocks mode it marks the blocks named in the settings and on OK rewrites that section of
 * the user's file. The stock list is one static object, so each build replaces the result of the
 * one before.
 */
#include "dialogs/range_selection.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "base/profile.h"
#include "base/text.h"
#include "chart/block_files.h"
#include "chart/public_data.h"
#include "chart/window_styles.h"
#include "dialogs/choice_list.h"
#include "common/stock_manager.h"
#include "dialogs/block_dialog_host.h"
#include "dialogs/block_dialog_ids.h"
#include "dialogs/block_store.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"
#include "ui/message_map.h"

namespace {

// The row's image is its mark: setting kImageMarked ticks a row in advance.
constexpr int kImageUnmarked = 0;
constexpr int kImageMarked = 1;
constexpr const char* kCommonBlocksSection = "常用板块";

// One list for the whole program, created at first use. It holds plain pointers and doesn't own
// the stocks.
std::vector<StockUserInfo*>& RangeList() {
    static std::vector<StockUserInfo*> list;
    return list;
}

// Orders by market first, then by the bytes of the whole code field. Bytes after a terminator
// count too, so equal codes must be padded alike to be seen as the same stock.
bool operator<(const CodeInfo& a, const CodeInfo& b) {
    if (a.marketType != b.marketType) return a.marketType < b.marketType;
    return std::memcmp(a.code, b.code, sizeof a.code) < 0;
}

// The set's default std::less would not find an operator< that sits in this unnamed namespace, so
// the set is given this type.
struct KeyLess {
    bool operator()(const CodeInfo& a, const CodeInfo& b) const { return a < b; }
};

std::vector<StockUserInfo*> StocksOfRange(const StockArea& range, const StockSourceItem* tmpl) {
    StockSourceItem source;
    // Works on a copy: the template supplies the remaining fields and stays unchanged itself.
    if (tmpl) source = *tmpl;
    // The kind is either one of the two special values, for a single code or a named block, or
    // else a market word.
    if (range.kind == StockArea::kSingleCode) {
        StockUserInfo* stock = FindStockByCode(range.name.c_str(), 0, kFindByCode, false);
        return stock ? std::vector<StockUserInfo*>{stock} : std::vector<StockUserInfo*>{};
    }
    if (range.kind == StockArea::kBlockByName) {
        if (range.name.empty()) return {};
        // Clears the field first, so that a shorter name doesn't keep the tail of the template's
        // name.
        std::memset(source.name, 0, sizeof source.name);
        const std::string cut = base::TruncateText(range.name, sizeof source.name);
        std::memcpy(source.name, cut.data(), cut.size());
        source.kind = StockSourceItem::kKindBlock;
    } else {
        // Rows hold market words sign-extended, and the cast brings them back: 0x9101 is carried
        // as -28415 and becomes 0x9101 again.
        source.code.marketType = uint16_t(range.kind);
    }
    return GetBlockDialogHost().SourceStocks(source);
}

}  // namespace

const std::vector<StockUserInfo*>& RangeStockList() { return RangeList(); }

// Stocks keep the order of the ranges, and one that belongs to several appears where it was first
// found. The returned reference stays valid, but the next call changes its contents.
const std::vector<StockUserInfo*>& BuildRangeStockList(const StockAreaList& ranges, const StockSourceItem* tmpl) {
    std::vector<StockUserInfo*>& list = RangeList();
    list.clear();
    std::set<CodeInfo, KeyLess> seen;
    for (const StockArea& range : ranges) {
        for (StockUserInfo* stock : StocksOfRange(range, tmpl))
            if (stock && seen.insert(stock->codeInfo).second) list.push_back(stock);
    }
    return list;
}

BEGIN_MESSAGE_MAP(CDlgIncluedStock, CTavBaseDialog)
ON_REGISTERED_MESSAGE(g_nCompileDragDataMessage, OnMarkChanged)
END_MESSAGE_MAP()

CDlgIncluedStock::CDlgIncluedStock(ui::Window* parent)
    : CTavBaseDialog(kRangeSelectionTemplate, parent), m_pParent(parent), m_list(std::make_unique<CChoiceListCtrl>()) {
    GetCompileDragDataMessage();
}

CDlgIncluedStock::~CDlgIncluedStock() = default;

void CDlgIncluedStock::DoDataExchange(ui::DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    DDX_TavControl(pDX, kIdBlockList, *m_list);
}

bool CDlgIncluedStock::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    m_list->SetItemKind(kListKindMarked);
    m_list->m_bReportChoice = false;
    ui::Rect client;
    m_list->GetClientRect(&client);
    m_list->InsertColumn(0, "", ui::LVCFMT_LEFT, client.Width() - 4);
    // Without a live parent window the list stays empty, and OnOK just closes the dialog.
    if (!m_pParent || !m_pParent->GetSafeHwnd()) return true;
    std::vector<std::string> blocks;
    GetPublicData()->GetBlockNameList(kBlockListAll, &blocks, nullptr, "");
    if (m_nMode == kRangeModeAnalysis) {
        // The answer points to a list held by the parent and is read only within this method; null
        // means that nothing is marked in advance.
        const auto* previous = ui::UnpackPtr<const StockAreaList>(
            m_pParent->SendMessage(CompileDataMessage(), kRangeAskPrevious, ui::PackPtr(this)));
        ForEachBourse([&](CQXBourseInfo& bourse) {
            const int16_t key = bourse.bourseCode;
            // Leaves out two bourses. The key is signed, so the code 0xF000 appears here as -4096.
            if (uint16_t(key) == 0x1400 || key == -4096) return;
            const int count = std::min<int>(bourse.image.typeCount, kMaxMarketTypes);
            for (int i = 0; i < count; ++i) {
                const MarketTypeInfo& type = bourse.image.types[i];
                // The length is limited to 20 because a name may fill its field without a
                // terminator.
                const std::string name(bourse.image.typeNames[i], strnlen(bourse.image.typeNames[i], 20));
                if (base::TrimLeftText(name).empty() || type.stockCount <= 0) continue;
                m_list->AppendRow(name, kImageUnmarked, std::uintptr_t(int16_t(type.marketType)));
            }
        });
        for (const std::string& block : blocks) m_list->AppendRow(block, kImageUnmarked, std::uintptr_t(StockArea::kBlockByName));
        if (previous) {
            for (int row = 0; row < m_list->GetItemCount(); ++row) {
                const std::string text = m_list->GetItemText(row, 0);
                const int32_t data = int32_t(intptr_t(m_list->GetItemData(row)));
                // A row is marked when a range's name begins with the row's text and the kinds are
                // equal, so a block and a market with the same name are told apart.
                for (const StockArea& range : *previous)
                    if (range.name.compare(0, text.size(), text) == 0 && range.kind == data)
                        m_list->SetItemImage(row, kImageMarked);
            }
        }
    } else if (m_nMode == kRangeModeCommonBlocks) {
        std::vector<std::string> common;
        GetIniSectionKeys(kCommonBlocksSection, &common, GetBlockDefPath(), GetUserBlockDefPath());
        for (std::string& key : common) key = base::TrimText(key);
        for (const std::string& block : blocks) {
            const int row = m_list->AppendRow(block, kImageUnmarked, std::uintptr_t(StockArea::kBlockByName));
            const std::string trimmed = base::TrimText(block);
            // Both sides are trimmed and compared without regard to case, so hand-edited keys
            // still match their blocks.
            if (std::any_of(common.begin(), common.end(),
                            [&](const std::string& k) { return base::EqualsNoCase(k, trimmed); }))
                m_list->SetItemImage(row, kImageMarked);
        }
    }
    m_list->SelectQuietly(0);
    return true;
}

void CDlgIncluedStock::OnOK() {
    if (!m_pParent || !m_pParent->GetSafeHwnd()) {
        CTavBaseDialog::OnOK();
        return;
    }
    std::vector<std::unique_ptr<MarkedItem>> marked;
    m_list->GetMarkedItems(marked);
    if (m_nMode == kRangeModeAnalysis) {
        // An analysis needs at least one range, so the dialog stays open. In the other mode an
        // empty choice is allowed and leaves the user's section empty.
        if (marked.empty()) {
            ui::MessageBox(GetSafeHwnd(), "对不起，您还没有选取分类，请重新选择！", "提示", ui::MB_ICONEXCLAMATION);
            return;
        }
        StockAreaList ranges;
        for (const auto& item : marked) {
            StockArea range;
            range.name = item->text;
            range.kind = int32_t(intptr_t(item->data));
            ranges.push_back(std::move(range));
        }
        // Has to come before the message, so that the parent finds RangeStockList already up to
        // date when it handles kRangeChosen. The ranges are local to this block, so the parent
        // must copy what it wants to keep.
        BuildRangeStockList(ranges, nullptr);
        m_pParent->SendMessage(CompileDataMessage(), kRangeChosen, ui::PackPtr(&ranges));
    } else if (m_nMode == kRangeModeCommonBlocks) {
        base::ProfileFile user(GetUserBlockDefPath());
        // The section is removed and then written anew from the marked rows; adding alone would
        // keep blocks whose mark was taken away.
        user.DeleteSection(kCommonBlocksSection);
        for (const auto& item : marked)
            GetPublicData()->EditBlockDefEntry(item->text.c_str(), kCommonBlocksSection, GetUserBlockDefPath(),
                                               BlockDefEdit::kAdd, "", "");
    }
    CTavBaseDialog::OnOK();
}
