// Reference data that the server owns and the client reads: the code tables, the instruments and
// the varieties. The managers load each set from the login reply, else from the text an earlier
// run stored in ServerData.ini, else from the server's query transaction, and keep the stored
// text for the next run.
#pragma once

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "trading/packet.h"

namespace trading {

class CTranCalls;

// One code of one code type.
struct CodeTableEntry {
    std::string code_type;
    std::string code_id;
    std::string code_desc;
    bool operator==(const CodeTableEntry&) const = default;
};

// One instrument.
struct ProdCodeInfo {
    std::string prod_code;
    std::string prod_name;
    std::string variety_type;
    std::string variety_id;
    double tick = 0.0;
    double upper_limit_value = 0.0;
    double lower_limit_value = 0.0;
    std::string active_flag;
    std::string exch_unit;
    double measure_unit = 0.0;  // quantity of one lot in the price's unit
    std::string market_id;      // "00" spot, "01" forward, "02" deferred
    std::string prod_group_id;
    bool operator==(const ProdCodeInfo&) const = default;
};

// One variety of goods.
struct VarietyInfo {
    std::string variety_id;
    std::string name;
    std::string abbr;
    std::string variety_type;
    double min_pickup = 0.0;
    double pickup_base = 0.0;
    std::string weight_unit;
    std::string destroy_flag;
    bool operator==(const VarietyInfo&) const = default;
};

// The code lists, by index, and the code type each holds.
inline constexpr int kCodeListCount = 19;
extern const std::array<const char*, kCodeListCount> kCodeListTypes;
// Index of a code type among the code lists, or -1.
int CodeListIndex(const std::string& codeType);

// The session's reference records. Loaded on the window thread at login, read on every thread
// (order bookkeeping on the push thread, account refreshes on the request thread), so they are
// kept behind a lock and handed out as copies.
class CReferenceData {
  public:
    void AddCodeEntry(int list, CodeTableEntry entry);
    void ClearProdCodes();
    void AddProdCode(ProdCodeInfo info);
    void ClearVarieties();
    void AddVariety(VarietyInfo info);

    std::vector<CodeTableEntry> CodeList(int list) const;
    std::vector<ProdCodeInfo> ProdCodes() const;
    std::vector<VarietyInfo> Varieties() const;
    // First record with that code (id); nothing when none.
    std::optional<ProdCodeInfo> FindProd(const std::string& prodCode) const;
    std::optional<VarietyInfo> FindVariety(const std::string& varietyId) const;
    // The first entry of the list whose code_id (FindCodeDesc) or code_desc (FindCodeId) is the
    // argument; nothing when none.
    std::optional<std::string> FindCodeDesc(int list, const std::string& codeId) const;
    std::optional<std::string> FindCodeId(int list, const std::string& codeDesc) const;

  private:
    mutable std::mutex mutex_;
    std::array<std::vector<CodeTableEntry>, kCodeListCount> codeLists_;
    std::vector<ProdCodeInfo> prodCodes_;
    std::vector<VarietyInfo> varieties_;
};

// Base of the reference-data managers: where a set comes from and how it is kept between runs.
class CAlmHtmBase {
  public:
    CAlmHtmBase(std::string listKey, std::string dataTypeKey);
    virtual ~CAlmHtmBase() = default;

    // The query calls and the ServerData.ini path (Windows form) the manager uses.
    void Setup(CTranCalls* calls, std::string serverDataIni);
    bool IsLoaded() const { return loaded_; }

    // Loads the set from the first source that gives data: the list (when it has rows), the
    // stored text, the server. False when none did (on a first load).
    virtual bool Init(const ArrayListMsg* list);
    virtual bool LoadFromServer() = 0;
    virtual int LoadFromList(const ArrayListMsg& list) = 0;
    virtual int LoadFromTable(const HashtableMsg& table) = 0;

  protected:
    // Writes the data-type key ("1" for a table, empty for a list) and the text.
    void StoreText(const std::string& text, bool isTable);
    bool LoadFromProfile();

    CTranCalls* calls_ = nullptr;
    std::string serverDataIni_;

  private:
    std::string listKey_;
    std::string dataTypeKey_;
    bool loaded_ = false;
};

// The code tables as one ordered multi-map: code type to (code_id, code_desc).
class CCodeTableMgr : public CAlmHtmBase {
  public:
    CCodeTableMgr();

    // Empties the map, then loads.
    bool Init(const ArrayListMsg* list) override;
    bool LoadFromServer() override;
    int LoadFromList(const ArrayListMsg& list) override;
    int LoadFromTable(const HashtableMsg& table) override;

    // code_desc of the first entry of the type whose code_id matches; empty when none.
    std::string GetCodeDesc(const std::string& codeType, const std::string& codeId) const;
    // The (code_id, code_desc) pairs of the type, in map order.
    std::vector<std::pair<std::string, std::string>> GetCodeEntries(
        const std::string& codeType) const;
    // The "exch_code" entries: market kind 3 gives all but the first "4061"; kinds 0, 1, 2 the
    // codes of that market (MarketKindOfExchCode).
    void GetExchCodes(std::vector<std::pair<std::string, std::string>>& out, int marketKind) const;

  private:
    void Insert(const std::string& type, const std::string& id, const std::string& desc);

    mutable std::mutex mutex_;
    std::multimap<std::string, std::pair<std::string, std::string>> codes_;
};

// The same code tables split into the 19 code lists of the reference data.
class CCodeTableMgrOld : public CAlmHtmBase {
  public:
    CCodeTableMgrOld();

    // Points the manager at the code lists (not emptied: one login per process), then loads.
    bool Init(CReferenceData& target, const ArrayListMsg* list);
    bool Init(const ArrayListMsg* list) override { return CAlmHtmBase::Init(list); }
    bool LoadFromServer() override;
    int LoadFromList(const ArrayListMsg& list) override;
    int LoadFromTable(const HashtableMsg& table) override;

  private:
    void Add(const std::string& type, const std::string& id, const std::string& desc);
    CReferenceData* target_ = nullptr;
};

// The instruments.
class CProdCodeMgr : public CAlmHtmBase {
  public:
    CProdCodeMgr();

    // Makes `target` the store, empties its instruments, then loads.
    bool InitWithStore(CReferenceData& target, const ArrayListMsg* list);
    bool LoadFromServer() override;
    int LoadFromList(const ArrayListMsg& list) override;
    int LoadFromTable(const HashtableMsg& table) override;
    // First instrument with that code; nothing when none (or no store).
    std::optional<ProdCodeInfo> FindProd(const std::string& prodCode) const;

  private:
    CReferenceData* target_ = nullptr;
};

// The varieties; only rows whose destroy_flag is "0" are kept.
class CVarietyMgr : public CAlmHtmBase {
  public:
    CVarietyMgr();

    bool InitWithStore(CReferenceData& target, const ArrayListMsg* list);
    bool LoadFromServer() override;
    int LoadFromList(const ArrayListMsg& list) override;
    int LoadFromTable(const HashtableMsg& table) override;

  private:
    CReferenceData* target_ = nullptr;
};

}  // namespace trading
