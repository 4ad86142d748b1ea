/*
 * Loads code tables, instruments and varieties and answers lookups on them. Init in CAlmHtmBase
 * drives the loading: it takes the list handed in, else the text cached in an ini file, else asks
 * the server, and caches what came from the list or the server. Derived classes supply the row
 * parsing and the server query. CProdCodeMgr, CVarietyMgr and CCodeTableMgrOld push rows into a
 * CReferenceData, which locks its mutex on each access, while CCodeTableMgr keeps its own locked
 * map. Setup has to precede Init for the ini file and the server to be usable.
 */
#include "trading/reference_data.h"

#include <sstream>

#include "base/profile.h"
#include "base/text.h"
#include "trading/order_codes.h"
#include "trading/trans_calls.h"
#include "trading/utility.h"

namespace trading {

// The position of a name is its list number: codeLists_ is indexed by it, and
// CCodeTableMgrOld::Add relies on exch_code being at 0. kCodeListCount must match the number of
// names, since surplus slots would be null pointers that CodeListIndex compares with a string.
const std::array<const char*, kCodeListCount> kCodeListTypes = {
    "exch_code",   "b_offset_flag",  "fee_code",      "sub_fee_code", "b_longorshort",
    "b_market_id", "b_entr_stat",    "cancel_flag",   "term_type",    "access_way",
    "check_stat",  "b_sheet_stat",   "b_pickup_type", "cert_type",    "acct_stat",
    "b_inst_stat", "fc_order_state", "b_deli_flag",   "paginal_num",
};

// The match is exact, so "fee_code" gives 2. An unknown type gives -1, which the list methods of
// CReferenceData treat as out of range.
int CodeListIndex(const std::string& codeType) {
    for (int i = 0; i < kCodeListCount; ++i) {
        if (codeType == kCodeListTypes[i]) return i;
    }
    return -1;
}

// ---- CReferenceData ------------------------------------------------------------------------

void CReferenceData::AddCodeEntry(int list, CodeTableEntry entry) {
    // An entry for a list number out of range is dropped without a report. Others are appended
    // with no check for duplicates, and the lookups return the earliest match.
    if (list < 0 || list >= kCodeListCount) return;
    std::lock_guard<std::mutex> lock(mutex_);
    codeLists_[list].push_back(std::move(entry));
}

// Clearing and adding lock separately, so a reader on another thread can see an empty or partly
// filled list during a reload.
void CReferenceData::ClearProdCodes() {
    std::lock_guard<std::mutex> lock(mutex_);
    prodCodes_.clear();
}

void CReferenceData::AddProdCode(ProdCodeInfo info) {
    std::lock_guard<std::mutex> lock(mutex_);
    prodCodes_.push_back(std::move(info));
}

void CReferenceData::ClearVarieties() {
    std::lock_guard<std::mutex> lock(mutex_);
    varieties_.clear();
}

void CReferenceData::AddVariety(VarietyInfo info) {
    std::lock_guard<std::mutex> lock(mutex_);
    varieties_.push_back(std::move(info));
}

// The copy is made under the lock, so the caller can walk it while another thread adds entries.
std::vector<CodeTableEntry> CReferenceData::CodeList(int list) const {
    if (list < 0 || list >= kCodeListCount) return {};
    std::lock_guard<std::mutex> lock(mutex_);
    return codeLists_[list];
}

std::vector<ProdCodeInfo> CReferenceData::ProdCodes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return prodCodes_;
}

std::vector<VarietyInfo> CReferenceData::Varieties() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return varieties_;
}

// Returns a copy of the first match, as a reference into the vector could dangle once a later add
// reallocates it.
std::optional<ProdCodeInfo> CReferenceData::FindProd(const std::string& prodCode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const ProdCodeInfo& p : prodCodes_) {
        if (p.prod_code == prodCode) return p;
    }
    return std::nullopt;
}

std::optional<VarietyInfo> CReferenceData::FindVariety(const std::string& varietyId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const VarietyInfo& v : varieties_) {
        if (v.variety_id == varietyId) return v;
    }
    return std::nullopt;
}

std::optional<std::string> CReferenceData::FindCodeDesc(int list, const std::string& id) const {
    if (list < 0 || list >= kCodeListCount) return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const CodeTableEntry& e : codeLists_[list]) {
        if (e.code_id == id) return e.code_desc;
    }
    return std::nullopt;
}

// The reverse of FindCodeDesc. When two codes share a description, the one added first is
// returned.
std::optional<std::string> CReferenceData::FindCodeId(int list, const std::string& desc) const {
    if (list < 0 || list >= kCodeListCount) return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const CodeTableEntry& e : codeLists_[list]) {
        if (e.code_desc == desc) return e.code_id;
    }
    return std::nullopt;
}

// ---- CAlmHtmBase ---------------------------------------------------------------------------

namespace {

// Positional numeric cells are read by stream extraction; a text that is no number gives 0.
double ListNumber(const std::string& text) {
    std::istringstream in(text);
    // The classic locale fixes the point as decimal sign, so "0.02" reads the same under any
    // global locale.
    in.imbue(std::locale::classic());
    double value = 0.0;
    // Extraction stops where the number ends, so "12 kg" gives 12. A number too large for a double
    // also fails and gives 0, not the limit the stream leaves in value.
    if (!(in >> value)) return 0.0;
    return value;
}

// Reference lists are written under "Info" and read under "info": one section either way.
constexpr const char* kSection = "Info";

}  // namespace

CAlmHtmBase::CAlmHtmBase(std::string listKey, std::string dataTypeKey)
    : listKey_(std::move(listKey)), dataTypeKey_(std::move(dataTypeKey)) {}

// An empty serverDataIni turns off both reading and writing of the cached text, and a null calls
// rules out the server. The pointer is kept as given, so its object must stay valid while loads
// run.
void CAlmHtmBase::Setup(CTranCalls* calls, std::string serverDataIni) {
    calls_ = calls;
    serverDataIni_ = std::move(serverDataIni);
}

bool CAlmHtmBase::Init(const ArrayListMsg* list) {
    if (list != nullptr && !list->empty()) {
        LoadFromList(*list);
        StoreText(list->ToString(), false);
    } else if (!LoadFromProfile() && !LoadFromServer()) {
        // The server is asked only after the ini file gave nothing. If both fail, loaded_ is
        // returned unchanged, so a success from an earlier Init still counts.
        return loaded_;
    }
    loaded_ = true;
    return true;
}

void CAlmHtmBase::StoreText(const std::string& text, bool isTable) {
    if (serverDataIni_.empty()) return;
    // The format tag and the text belong together: "1" makes LoadFromProfile parse a HashtableMsg,
    // anything else an ArrayListMsg. Changing one without the other would send the text to the
    // wrong parser.
    base::WriteProfileString(kSection, dataTypeKey_.c_str(), isTable ? "1" : "", serverDataIni_);
    base::WriteProfileString(kSection, listKey_.c_str(), text.c_str(), serverDataIni_);
}

// False sends Init on to the server; it covers a missing path, no stored text, a failed parse and
// a text without rows. True means that rows were read, not that any were kept, as the loaders may
// filter them out.
bool CAlmHtmBase::LoadFromProfile() {
    if (serverDataIni_.empty()) return false;
    // The whole stored value: a long list read back cut would give fewer or broken rows.
    const std::string text = base::ReadProfileText("info", listKey_, "", serverDataIni_);
    if (text.empty()) return false;
    const std::string type = base::ReadProfileText("info", dataTypeKey_, "", serverDataIni_);
    if (!type.empty() && type[0] == '1') {
        HashtableMsg table;
        if (table.Parse(text) != 0 || table.empty()) return false;
        LoadFromTable(table);
    } else {
        ArrayListMsg rows;
        if (rows.Parse(text, 0) != 0 || rows.empty()) return false;
        LoadFromList(rows);
    }
    return true;
}

// ---- code tables ---------------------------------------------------------------------------

namespace {

// The code types the code-table map keeps, in the order they are compared.
const char* const kMapCodeTypes[] = {
    "exch_code",       "b_offset_flag",  "fee_code",      "sub_fee_code", "b_market_id",
    "b_entr_stat",     "cancel_flag",    "term_type",     "access_way",   "check_stat",
    "b_longorshort",   "b_sheet_stat",   "b_pickup_type", "cert_type",    "acct_stat",
    "b_inst_stat",     "fc_order_state", "b_deli_flag",   "paginal_num",  "match_stat",
    "match_acct_stat", "simu_question",  "m_sys_stat",    "b_order_type",
};

// This set holds all of kCodeListTypes and five more, such as match_stat, so CCodeTableMgr can
// know codes that CCodeTableMgrOld drops.
bool IsMapCodeType(const std::string& type) {
    for (const char* t : kMapCodeTypes) {
        if (type == t) return true;
    }
    return false;
}

// The shared 1001 query: the reply's table, stored as the code table's text.
bool QueryCodeTables(CTranCalls* calls, HashtableMsg& table) {
    if (calls == nullptr) return false;
    Rsp1001CodeTable rsp;
    if (!calls->QueryCodeTable(rsp)) return false;
    table = rsp.htm_code_list;
    // An empty reply counts as failure, so the callers do not replace the cached text with an
    // empty table.
    return !table.empty();
}

}  // namespace

// The keys are the same as in CCodeTableMgrOld, so the two share one cached text and either can
// load what the other stored.
CCodeTableMgr::CCodeTableMgr() : CAlmHtmBase("code_table", "CodeTableDataType") {}

bool CCodeTableMgr::Init(const ArrayListMsg* list) {
    {
        // The inner block releases mutex_ before the base Init, which leads to Insert locking it
        // again; holding a std::mutex across that call would deadlock. Clearing first makes a
        // second Init replace the codes instead of adding to them.
        std::lock_guard<std::mutex> lock(mutex_);
        codes_.clear();
    }
    return CAlmHtmBase::Init(list);
}

void CCodeTableMgr::Insert(const std::string& type, const std::string& id,
                           const std::string& desc) {
    if (!IsMapCodeType(type)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    codes_.emplace(type, std::make_pair(id, desc));
}

bool CCodeTableMgr::LoadFromServer() {
    HashtableMsg table;
    if (!QueryCodeTables(calls_, table)) return false;
    StoreText(table.ToString(), true);
    LoadFromTable(table);
    return true;
}

// Columns are read by position: 0 type, 1 id, 2 description. The return value counts the rows
// read, including those Insert drops.
int CCodeTableMgr::LoadFromList(const ArrayListMsg& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        Insert(list.GetStringEx(i, 0), list.GetStringEx(i, 1), list.GetStringEx(i, 2));
    }
    return static_cast<int>(list.size());
}

int CCodeTableMgr::LoadFromTable(const HashtableMsg& table) {
    for (size_t i = 0; i < table.size(); ++i) {
        Insert(table.GetString(i, "code_type"), table.GetString(i, "code_id"),
               table.GetString(i, "code_desc"));
    }
    return static_cast<int>(table.size());
}

// An empty result means that the type has no such code, but a stored empty description looks the
// same to the caller.
std::string CCodeTableMgr::GetCodeDesc(const std::string& codeType,
                                       const std::string& codeId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto [first, last] = codes_.equal_range(codeType);
    for (auto it = first; it != last; ++it) {
        if (it->second.first == codeId) return it->second.second;
    }
    return {};
}

std::vector<std::pair<std::string, std::string>> CCodeTableMgr::GetCodeEntries(
    const std::string& codeType) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::pair<std::string, std::string>> out;
    auto [first, last] = codes_.equal_range(codeType);
    for (auto it = first; it != last; ++it) out.push_back(it->second);
    return out;
}

// Appends to out without clearing it. Kind 3 takes the exchange codes except the first 4061 entry;
// another kind takes those that MarketKindOfExchCode maps to it.
void CCodeTableMgr::GetExchCodes(std::vector<std::pair<std::string, std::string>>& out,
                                 int marketKind) const {
    std::vector<std::pair<std::string, std::string>> all = GetCodeEntries("exch_code");
    if (marketKind == 3) {
        for (auto it = all.begin(); it != all.end(); ++it) {
            if (it->first == "4061") {
                // The vector is a copy from GetCodeEntries, so codes_ is not touched. The erase
                // invalidates the iterator, so the loop has to end here.
                all.erase(it);
                break;
            }
        }
        out.insert(out.end(), all.begin(), all.end());
        return;
    }
    for (const auto& entry : all) {
        if (MarketKindOfExchCode(entry.first) == marketKind) out.push_back(entry);
    }
}

CCodeTableMgrOld::CCodeTableMgrOld() : CAlmHtmBase("code_table", "CodeTableDataType") {}

bool CCodeTableMgrOld::Init(CReferenceData& target, const ArrayListMsg* list) {
    // Set before the base Init, as Add discards every row while target_ is null. The pointer is
    // kept after the call, so target has to outlive later loads.
    target_ = &target;
    return CAlmHtmBase::Init(list);
}

void CCodeTableMgrOld::Add(const std::string& type, const std::string& id,
                           const std::string& desc) {
    if (target_ == nullptr) return;
    const int index = CodeListIndex(type);
    if (index < 0) return;
    if (index == 0 && id == "4061") return;  // the cancel code has its own fixed text
    target_->AddCodeEntry(index, {type, id, desc});
}

bool CCodeTableMgrOld::LoadFromServer() {
    HashtableMsg table;
    if (!QueryCodeTables(calls_, table)) return false;
    StoreText(table.ToString(), true);
    LoadFromTable(table);
    return true;
}

int CCodeTableMgrOld::LoadFromList(const ArrayListMsg& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        Add(list.GetStringEx(i, 0), list.GetStringEx(i, 1), list.GetStringEx(i, 2));
    }
    return static_cast<int>(list.size());
}

int CCodeTableMgrOld::LoadFromTable(const HashtableMsg& table) {
    for (size_t i = 0; i < table.size(); ++i) {
        Add(table.GetString(i, "code_type"), table.GetString(i, "code_id"),
            table.GetString(i, "code_desc"));
    }
    return static_cast<int>(table.size());
}

// ---- instruments ---------------------------------------------------------------------------

CProdCodeMgr::CProdCodeMgr() : CAlmHtmBase("prod_code", "ProdCodeDataType") {}

bool CProdCodeMgr::InitWithStore(CReferenceData& target, const ArrayListMsg* list) {
    target_ = &target;
    // The old rows go first because AddProdCode only appends. If no source delivers rows, the
    // store is left empty.
    target_->ClearProdCodes();
    return Init(list);
}

bool CProdCodeMgr::LoadFromServer() {
    if (calls_ == nullptr) return false;
    Rsp1002ProdCode rsp;
    // Rows are required before anything is written, so a failed or empty query leaves the ini text
    // as it was.
    if (!calls_->QueryProdCode(rsp) || rsp.htm_prod_code.empty()) return false;
    StoreText(rsp.htm_prod_code.ToString(), true);
    LoadFromTable(rsp.htm_prod_code);
    return true;
}

// The column numbers are also the layout of the cached list text, so shifting one would misread
// rows already stored in the ini file. Cells are text here, which is why the numeric ones go
// through ListNumber. With no target nothing is added, yet the row count is still returned.
int CProdCodeMgr::LoadFromList(const ArrayListMsg& list) {
    for (size_t i = 0; i < list.size() && target_ != nullptr; ++i) {
        ProdCodeInfo p;
        p.prod_code = list.GetStringEx(i, 0);
        p.prod_name = list.GetStringEx(i, 1);
        p.variety_type = list.GetStringEx(i, 2);
        p.variety_id = list.GetStringEx(i, 3);
        p.tick = ListNumber(list.GetStringEx(i, 4));
        p.upper_limit_value = ListNumber(list.GetStringEx(i, 5));
        p.lower_limit_value = ListNumber(list.GetStringEx(i, 6));
        p.active_flag = list.GetStringEx(i, 7);
        p.exch_unit = list.GetStringEx(i, 8);
        p.measure_unit = ListNumber(list.GetStringEx(i, 9));
        p.market_id = list.GetStringEx(i, 10);
        p.prod_group_id = list.GetStringEx(i, 11);
        target_->AddProdCode(std::move(p));
    }
    return static_cast<int>(list.size());
}

// Fills the same record as LoadFromList, but finds cells by name, so the column order does not
// matter.
int CProdCodeMgr::LoadFromTable(const HashtableMsg& t) {
    for (size_t i = 0; i < t.size() && target_ != nullptr; ++i) {
        ProdCodeInfo p;
        p.prod_code = t.GetString(i, "prod_code");
        p.prod_name = t.GetString(i, "prod_name");
        p.variety_type = t.GetString(i, "variety_type");
        p.variety_id = t.GetString(i, "variety_id");
        p.tick = t.GetDouble(i, "tick");
        p.upper_limit_value = t.GetDouble(i, "upper_limit_value");
        p.lower_limit_value = t.GetDouble(i, "lower_limit_value");
        p.active_flag = t.GetString(i, "active_flag");
        p.exch_unit = t.GetString(i, "exch_unit");
        p.measure_unit = t.GetDouble(i, "measure_unit");
        p.market_id = t.GetString(i, "market_id");
        p.prod_group_id = t.GetString(i, "prod_group_id");
        target_->AddProdCode(std::move(p));
    }
    return static_cast<int>(t.size());
}

// Before InitWithStore there is no target, and the answer is nullopt, just as for an unknown code.
std::optional<ProdCodeInfo> CProdCodeMgr::FindProd(const std::string& prodCode) const {
    if (target_ == nullptr) return std::nullopt;
    return target_->FindProd(prodCode);
}

// ---- varieties -----------------------------------------------------------------------------

CVarietyMgr::CVarietyMgr() : CAlmHtmBase("variety", "VarietyDataType") {}

bool CVarietyMgr::InitWithStore(CReferenceData& target, const ArrayListMsg* list) {
    target_ = &target;
    target_->ClearVarieties();
    return Init(list);
}

bool CVarietyMgr::LoadFromServer() {
    if (calls_ == nullptr) return false;
    Rsp1004Variety rsp;
    if (!calls_->QueryVariety(rsp) || rsp.htm_variety_list.empty()) return false;
    StoreText(rsp.htm_variety_list.ToString(), true);
    LoadFromTable(rsp.htm_variety_list);
    return true;
}

int CVarietyMgr::LoadFromList(const ArrayListMsg& list) {
    for (size_t i = 0; i < list.size() && target_ != nullptr; ++i) {
        // Only rows flagged "0" are kept; any other text in column 7 skips the row. Skipped rows
        // still count in the result: ten rows with three skipped add seven varieties and return
        // 10.
        if (list.GetStringEx(i, 7) != "0") continue;
        VarietyInfo v;
        v.variety_id = list.GetStringEx(i, 0);
        v.name = list.GetStringEx(i, 1);
        v.abbr = list.GetStringEx(i, 2);
        v.variety_type = list.GetStringEx(i, 3);
        v.min_pickup = ListNumber(list.GetStringEx(i, 4));
        v.pickup_base = ListNumber(list.GetStringEx(i, 5));
        v.weight_unit = list.GetStringEx(i, 6);
        v.destroy_flag = list.GetStringEx(i, 7);
        target_->AddVariety(std::move(v));
    }
    return static_cast<int>(list.size());
}

int CVarietyMgr::LoadFromTable(const HashtableMsg& t) {
    for (size_t i = 0; i < t.size() && target_ != nullptr; ++i) {
        // The same filter as in LoadFromList, so a variety is kept or skipped alike whichever form
        // it arrives in.
        if (t.GetString(i, "destroy_flag") != "0") continue;
        VarietyInfo v;
        v.variety_id = t.GetString(i, "variety_id");
        v.name = t.GetString(i, "name");
        v.abbr = t.GetString(i, "abbr");
        v.variety_type = t.GetString(i, "variety_type");
        v.min_pickup = t.GetDouble(i, "min_pickup");
        v.pickup_base = t.GetDouble(i, "pickup_base");
        v.weight_unit = t.GetString(i, "weight_unit");
        v.destroy_flag = t.GetString(i, "destroy_flag");
        target_->AddVariety(std::move(v));
    }
    return static_cast<int>(t.size());
}

}  // namespace trading
