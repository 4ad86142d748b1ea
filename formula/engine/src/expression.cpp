// The formula object: fields, record, the three fill operations, tables and tree operations,
// and the texts the formula manager shows.
#include "formula/expression.h"

#include <cstring>

#include "base/text.h"
#include "formula/data_source.h"
#include "formula/engine_context.h"
#include "formula/errors.h"
#include "formula/formula_text.h"
#include "formula/lexer.h"
#include "formula/shared_records.h"
#include "formula/value.h"

namespace {

// Copies through memcpy so that p need not be aligned. The value takes the machine's own byte
// order. Nothing is bounds-checked here, so callers holding a record test Inside for 4 bytes
// first.
int32_t ReadInt32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// Whether [p, p + n) lies inside the record's bytes (always, when the record has no end).
bool Inside(const VavExpress* record, const uint8_t* p, int64_t n) {
    // A null pointer fails even when the record has no end. The room left is compared as a
    // difference, so a huge n cannot push a pointer past the end before the test.
    if (!p || n < 0) return false;
    if (!record->end) return true;
    return p <= record->end && record->end - p >= n;
}

// A length-prefixed text at `p`; false when it does not fit the record.
bool ReadForeignText(const VavExpress* record, const uint8_t* p, std::string* out) {
    // The prefix is checked before it is read, then the body it announces: a length of 5 needs 9
    // bytes from p. On failure *out keeps its former content.
    if (!Inside(record, p, 4)) return false;
    const int32_t length = ReadInt32(p);
    if (length < 0 || !Inside(record, p + 4, length)) return false;
    out->assign(reinterpret_cast<const char*>(p + 4), static_cast<size_t>(length));
    return true;
}

}  // namespace

CExpression::CExpression() { defaultPeriod_ = 0x40; }

// The three tables are not kept. Lookups ask GetFormulaTable, GetHostVariableTable and
// GetFunctionTable when they need them.
CExpression::CExpression(CMapVariabile*, CMapVariabile*, CMapVariabile*) {}

// The tree and the two own tables are released. The parent pointers are borrowed from the formula
// given to AttachParent, so they are just cleared.
CExpression::~CExpression() {
    tree_.reset();
    localTable_.reset();
    paramTable_.reset();
    parentLocalTable_ = nullptr;
    parentParamTable_ = nullptr;
    parentFormula_ = nullptr;
}

// source_ normally carries two closing NULs, and this returns the text without them. Fill
// operations copy this form and then add fresh marks.
std::string CExpression::GetSourceText() const {
    const size_t nul = source_.find('\0');
    return nul == std::string::npos ? source_ : source_.substr(0, nul);
}

// Adds two NULs without looking for earlier ones, so "MA" becomes "MA" plus two NULs. Repeated
// calls lengthen source_ but leave GetSourceText unchanged, since it stops at the first NUL.
void CExpression::AppendSourceEndMarks() {
    source_ = AppendChar(source_, '\0');
    source_ = AppendChar(source_, '\0');
}

std::string CExpression::GetKeyName() const { return MakeFormulaKey(name_, kind_); }

// Two levels can be empty: there may be no holder, or a holder with nothing in it. Both give null.
// AttachParent passes the holder on from the parent, and ResetForFill drops it.
CQXDataSource* CExpression::GetSubstituteSource() {
    if (!substitute_ || !substitute_->Get()) return nullptr;
    return static_cast<CQXDataSource*>(substitute_->Get());
}

// Must run before the first AddParam of a fill, because it discards the parameter table. The
// parent links stay, so GetParamTable falls back to the parent's table until a parameter is added.
void CExpression::ResetForFill() {
    tree_.reset();
    localTable_.reset();
    paramTable_.reset();
    substitute_ = nullptr;
    pos_ = 0;
}

// ---- record

void CExpression::Serialize(base::Archive& ar) {
    if (ar.IsStoring()) {
        // The source is written up to its first NUL and completed by a semicolon; the object
        // keeps the completed text with its end marks.
        const std::string text = GetSourceText();
        // An empty or one-character text is written as it stands; a longer one goes through
        // CompleteStatementEnd.
        const std::string completed = text.size() > 1 ? CompleteStatementEnd(text) : text;
        source_ = completed;
        AppendSourceEndMarks();
        // The field order here is the record format and must match the reads in the loading branch
        // one for one.
        ar << static_cast<int32_t>(1) << kind_ << name_ << password_ << completed;
        ar << description_ << notes_ << paramWizard_ << extraText_;
        ar << displayOptions_ << defaultPeriod_ << flags_;
        // Takes the own table rather than GetParamTable, so parameters borrowed from a parent are
        // not written. A missing table or order list is stored as a count of 0.
        const CMapVariabile* params = paramTable_.get();
        const std::vector<CValue*>* order = params ? params->GetOrder() : nullptr;
        ar << static_cast<int32_t>(order ? order->size() : 0);
        if (order) {
            for (CValue* value : *order) {
                ar << params->KeyOf(value);
                // A value that is not numeric, such as an argument expression set by Instantiate,
                // is replaced by an empty numeric record. Each name thus still has a record after
                // it and the count stays true.
                if (value && value->TestFlag(kValueNumeric)) {
                    value->Serialize(ar);
                } else {
                    CNumericValue empty;
                    empty.Serialize(ar);
                }
            }
        }
        return;
    }
    int32_t version = 0;
    ar >> version >> kind_ >> name_ >> password_ >> source_;
    AppendSourceEndMarks();
    ar >> description_ >> notes_ >> paramWizard_ >> extraText_;
    ar >> displayOptions_ >> defaultPeriod_ >> flags_;
    ReplacePlainPassword();
    ResetForFill();
    int32_t count = 0;
    ar >> count;
    // A parameter takes at least a name byte and its 33-byte record.
    if (count < 0) throw base::ArchiveException(base::kArchiveEndOfFile);
    // The negative test has to come before this cast, which would turn -1 into an enormous
    // unsigned count. With 3 parameters the minimum is 3 * 34 = 102 bytes.
    ar.CheckCount(static_cast<uint64_t>(count), 34);
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        ar >> name;
        auto value = std::make_unique<CNumericValue>();
        value->Serialize(ar);
        // The record is read before the name is tested, so that a nameless entry still moves the
        // archive on to the next one. Its value is freed by the unique_ptr.
        if (name.empty()) continue;
        AddParam(name, value.release());
    }
}

// ---- fill operations

void CExpression::CopyFrom(const CExpression* other) {
    // Copying from itself must stop here, since ResetForFill would destroy the parameter table
    // about to be read. A source formula without a name is ignored and leaves this object
    // unchanged.
    if (!other || other->name_.empty() || other == this) return;
    kind_ = other->kind_;
    flags_ = other->flags_;
    password_ = other->password_;
    source_ = other->GetSourceText();
    // A name already set is kept, so a named formula can take over another's content under its own
    // name.
    if (name_.empty()) name_ = other->name_;
    description_ = other->description_;
    notes_ = other->notes_;
    paramWizard_ = other->paramWizard_;
    extraText_ = other->extraText_;
    displayOptions_ = other->displayOptions_;
    defaultPeriod_ = other->defaultPeriod_;
    ResetForFill();
    if (const CMapVariabile* params = other->GetParamTable()) {
        // Each value gets a new CNumericValue, so the two formulas share no parameter objects.
        // Following the order list keeps the parameter positions, on which Instantiate relies to
        // match arguments.
        auto copy = [this, params](CValue* value) {
            const std::string name = params->KeyOf(value);
            if (name.empty() || !value) return;
            auto numeric = std::make_unique<CNumericValue>();
            numeric->CopyFrom(value);
            AddParam(name, numeric.release());
        };
        if (const std::vector<CValue*>* order = params->GetOrder()) {
            for (CValue* value : *order) copy(value);
        } else {
            params->ForEach([&](const std::string&, CValue* value) { copy(value); });
        }
    }
    AppendSourceEndMarks();
}

// Reads 32 bytes: a count, then seven floats. Returns 0 when the count equals the number of
// nonzero floats, 1 when it differs, and 32 at the first nonzero float below 1e-7, which includes
// negatives. Floats 5, 10 and five zeros give 0 with count 2 and 1 with count 3; a float of -1
// gives 32. A null block gives 0.
int ValidateVavNumberBlock(const uint8_t* block) {
    if (!block) return 0;
    const int32_t count = ReadInt32(block);
    int nonZero = 0;
    for (int i = 0; i < 7; ++i) {
        float v;
        std::memcpy(&v, block + 4 + i * 4, sizeof(v));
        if (v != 0.0f && v < 1e-7f) return 32;
        if (v != 0.0f) ++nonZero;
    }
    return nonZero != count ? 1 : 0;
}

int IsVavWizardBlock(const uint8_t* block) { return block && ReadInt32(block) == 9 ? 1 : 0; }

void CExpression::ImportForeign(const VavExpress* record) {
    if (!record || !record->head || !Inside(record, record->head, 30)) return;
    const int32_t type = ReadInt32(record->head + 4);
    // Types 3 and 4 share the kind kFormulaTech and differ just in the flag, 8 or 16. A type not
    // listed, such as 2, ends with kind and flags 0.
    switch (type) {
        case 1:
            kind_ = kFormulaSystem;
            flags_ = 0;
            break;
        case 3:
            kind_ = kFormulaTech;
            flags_ = 8;
            break;
        case 4:
            kind_ = kFormulaTech;
            flags_ = 16;
            break;
        case 5:
            kind_ = kFormulaKColor;
            flags_ = 0;
            break;
        case 0:
            kind_ = kFormulaExplorer;
            flags_ = 0;
            break;
        default:
            kind_ = 0;
            flags_ = 0;
            break;
    }
    password_.clear();
    // Each text goes through a local first, so a field whose text is absent or does not fit keeps
    // the value it had before the import.
    std::string text;
    if (record->text1 && ReadForeignText(record, record->text1, &text)) description_ = text;
    if (record->text2 && ReadForeignText(record, record->text2, &text)) source_ = text;
    if (record->text3 && ReadForeignText(record, record->text3, &text)) notes_ = text;
    // The text of this block starts after 9 leading bytes, which must fit the record themselves.
    if (record->block4 && Inside(record, record->block4, 9) &&
        ReadForeignText(record, record->block4 + 9, &text)) {
        paramWizard_ = text;
    }
    extraText_.clear();
    displayOptions_ = 0;
    defaultPeriod_ = 0;
    ResetForFill();
    int taken = 0;
    for (const uint8_t* entry : record->params) {
        if (taken == 4) break;
        // Counted before the checks, so a skipped entry still uses up one of the four places: of
        // six entries with a nameless second one, the first four are looked at and three are
        // added.
        ++taken;
        if (!Inside(record, entry, 32)) continue;
        const char* nameField = reinterpret_cast<const char*>(entry + 16);
        // The name fills bytes 16 to 31 and may lack a closing NUL when all 16 are used, hence the
        // bounded length. The 32-byte check above covers the field.
        const std::string name(nameField, strnlen(nameField, 16));
        if (name.empty()) continue;
        auto value = std::make_unique<CNumericValue>();
        value->FromForeign(entry);
        AddParam(name, value.release());
    }
    AppendSourceEndMarks();
}

// Turns this object into a private instance of the called formula. Arguments are matched to
// parameters by position: with parameters N, M and one argument, N becomes an expression and M a
// copy of its numeric value in the called formula. Exceptions do not reach the caller.
void CExpression::Instantiate(CExpression* caller, const FormulaCallInfo* call) {
    if (!caller || !call || !call->formula) return;
    try {
        CExpression* referenced = call->formula;
        kind_ = referenced->kind_;
        flags_ = referenced->flags_;
        source_ = referenced->GetSourceText();
        password_.clear();
        description_.clear();
        notes_.clear();
        paramWizard_.clear();
        extraText_.clear();
        displayOptions_ = 0;
        defaultPeriod_ = 0;
        ResetForFill();
        if (const CMapVariabile* params = referenced->GetParamTable()) {
            if (const std::vector<CValue*>* order = params->GetOrder()) {
                for (size_t i = 0; i < order->size(); ++i) {
                    CValue* value = (*order)[i];
                    const std::string name = params->KeyOf(value);
                    nodElement* argument =
                        call->arguments ? call->arguments->GetAt(static_cast<int>(i)) : nullptr;
                    if (argument) {
                        // The argument stays part of the caller's tree, while AttachParent makes
                        // its formula the owner of the tree it gets, so a copy is needed. If
                        // copying fails, this parameter is left out.
                        nodElement* copy = CopyTree(argument);
                        if (!copy) continue;
                        auto* sub = new CExpression(GetFormulaTable(), GetHostVariableTable(),
                                                    GetFunctionTable());
                        // The parent is the caller, not this instance, so names inside the
                        // argument are looked up among the caller's locals and parameters rather
                        // than those of the called formula.
                        sub->AttachParent(caller, copy);
                        sub->AddFlag(kExpressionInstance);
                        auto* holder = new CExpValue(sub);
                        holder->AddFlag(kValueArgument);
                        AddParamValue(name, holder);
                    } else {
                        auto numeric = std::make_unique<CNumericValue>();
                        numeric->CopyFrom(value);
                        AddParam(name, numeric.release());
                    }
                }
            }
        }
        AppendSourceEndMarks();
    } catch (...) {
        // The formula stays as far as it got.
    }
}

// ---- tables

CMapVariabile* CExpression::GetParamTable() const {
    // The own table replaces the parent's as a whole; the two are not merged. One added parameter
    // is enough to hide the parent's.
    return paramTable_ ? paramTable_.get() : parentParamTable_;
}

int CExpression::GetParamCount() const {
    const CMapVariabile* table = GetParamTable();
    return table ? table->GetCount() : 0;
}

// Names are stored in upper case, so "n" and "N" share one key. The table is created at the first
// parameter, which keeps the fallback in GetParamTable working for formulas that have none. A
// refused value is not stored and stays with whoever passed it.
void CExpression::AddParamValue(std::string_view name, CValue* value) {
    if (name.empty() || !value) return;
    if (!paramTable_) paramTable_.reset(new CMapVariabile());
    paramTable_->SetAt(NormalizeNameText(UpperName(name)), value);
}

void CExpression::AddParam(std::string_view name, CNumericValue* value) {
    AddParamValue(name, value);
}

void CExpression::AddLocal(std::string_view name, CValue* value) {
    if (name.empty() || !value) return;
    if (!localTable_) localTable_.reset(new CMapVariabile());
    localTable_->SetAt(NormalizeNameText(UpperName(name)), value);
}

// A statement holding a variable or line definition is left alone. Other statements become a local
// of their own, computed by a sub-formula on a copy of the tree, so the original stays with its
// owner.
void CExpression::AddUnnamedLine(nodElement* statement) {
    static const uint8_t kDefinitions[] = {kNodeVariable, kNodeLine};
    if (!statement || TreeContainsKind(statement, kDefinitions, 2)) return;
    nodElement* copy = CopyTree(statement);
    if (!copy) return;
    auto* sub = new CExpression();
    sub->AttachParent(this, copy);
    auto* value = new CExpValue(sub);
    value->AddFlag(kValueDrawnLine | kValueUnnamedLine);
    if (!localTable_) localTable_.reset(new CMapVariabile());
    // The table must exist by now, because the generated name is chosen against the keys it
    // already holds.
    const std::string key =
        NormalizeNameText(UpperName(MakeUniqueName("", "NONE", localTable_.get())));
    localTable_->SetAt(key, value);
}

CValue* CExpression::LookupName(std::string_view name, int* scope, int kind) {
    const std::string upper = UpperName(name);
    CValue* value = nullptr;
    // A given kind restricts the search to the formula table, and on a miss *scope is left
    // untouched. With kind -1 a miss sets kScopeNone.
    if (kind != -1) {
        CMapVariabile* formulas = GetFormulaTable();
        if (formulas && formulas->LookupFormula(upper, kind, &value)) {
            if (scope) *scope = kScopeFormula;
            return value;
        }
        return nullptr;
    }
    // Walks from this formula outwards, so an inner local hides an outer one of the same name.
    // Host variables and functions are asked before locals and parameters and therefore win over
    // them.
    for (CExpression* formula = this; formula; formula = formula->parentFormula_) {
        if (CMapVariabile* hosts = GetHostVariableTable(); hosts && hosts->Lookup(upper, &value)) {
            if (scope) *scope = kScopeHost;
            return value;
        }
        if (CMapVariabile* functions = GetFunctionTable();
            functions && functions->Lookup(upper, &value)) {
            if (scope) *scope = kScopeFunction;
            return value;
        }
        if (formula->localTable_ && formula->localTable_->Lookup(upper, &value)) {
            if (scope) *scope = kScopeLocal;
            return value;
        }
        // GetParamTable may return the parent's table here. A formula without parameters of its
        // own thus finds its parent's parameters before its parent's locals, which come in the
        // next round.
        if (CMapVariabile* params = formula->GetParamTable();
            params && params->Lookup(upper, &value)) {
            if (scope) *scope = kScopeParam;
            return value;
        }
    }
    if (scope) *scope = kScopeNone;
    return nullptr;
}

// Searches this formula's own locals, without going on to the parents as LookupName does.
CValue* CExpression::LookupLocal(std::string_view name) const {
    if (!localTable_) return nullptr;
    CValue* value = nullptr;
    return localTable_->Lookup(UpperName(name), &value) ? value : nullptr;
}

CValue* CExpression::GetLocalAt(int index) const {
    if (!localTable_ || !localTable_->GetOrder()) return nullptr;
    const std::vector<CValue*>& order = *localTable_->GetOrder();
    // -1 stands for the local last in the order list; other indexes outside the list give null.
    if (index == -1) return order.empty() ? nullptr : order.back();
    if (index < 0 || index >= static_cast<int>(order.size())) return nullptr;
    return order[index];
}

// ---- trees

void CExpression::FreeTree(nodElement* node) { FreeFormulaTree(node); }

// Copies node by node, and the caller owns the result. If a node cannot be allocated, the smart
// pointer frees the part built so far and null travels up, so a partial tree is not returned.
nodElement* CExpression::CopyTree(const nodElement* node) {
    if (!node) return nullptr;
    FormulaTree copy(new (std::nothrow) nodElement());
    if (!copy) return nullptr;
    copy->CopyFrom(node);
    if (node->left) {
        copy->left = CopyTree(node->left);
        if (!copy->left) return nullptr;
    }
    if (node->right) {
        copy->right = CopyTree(node->right);
        if (!copy->right) return nullptr;
    }
    return copy.release();
}

namespace {

// Inserts at the front because the walk meets arguments from right to left. For A,B,C, nested as
// (A,B),C, the root adds C, then the inner comma adds B and A in front, giving A, B, C. A comma on
// the left is not listed but walked into.
void CollectWalk(nodElement* node, FormulaNodeList* list, bool* any) {
    if (!node) return;
    if (node->kind == kNodeComma) {
        if (node->right) {
            list->InsertAt(0, node->right);
            *any = true;
        }
        if (node->left && node->left->kind != kNodeComma) {
            list->InsertAt(0, node->left);
            *any = true;
        }
    }
    // Stops at calls so that their commas stay their own: for A,G(B,C) the list holds A and the
    // whole G call.
    if (node->kind != kNodeCall && node->kind != kNodeFormulaRef) {
        CollectWalk(node->left, list, any);
        CollectWalk(node->right, list, any);
    }
}

}  // namespace

// A tree without commas is itself the single argument, and a null tree adds nothing. The list
// receives pointers into the tree, not copies, so the tree must outlive their use.
void CExpression::CollectArguments(nodElement* tree, FormulaNodeList* list) {
    if (!list) return;
    bool any = false;
    CollectWalk(tree, list, &any);
    if (!any && tree) list->Add(tree);
}

// Takes ownership of the tree and drops the own tables. The parent and its tables are borrowed as
// plain pointers, so the parent must outlive this formula. With a null parent the existing links
// stay.
void CExpression::AttachParent(CExpression* parent, nodElement* tree) {
    tree_.reset();
    localTable_.reset();
    paramTable_.reset();
    if (parent) {
        substitute_ = parent->substitute_;
        parentLocalTable_ = parent->localTable_.get();
        parentParamTable_ = parent->GetParamTable();
        parentFormula_ = parent;
        kind_ = parent->kind_;
    }
    tree_.reset(tree);
}

// Unlike ResetForFill, this keeps the parameters and the substitute source.
void CExpression::ResetCompiled() {
    tree_.reset();
    localTable_.reset();
    pos_ = 0;
}

// ---- texts of the formula manager

int CExpression::Find(std::string_view text, std::string* out, uint32_t mask) {
    const std::string source = GetSourceText();
    // Filled whatever the mask says and whether or not the text is found; each label follows the
    // text it belongs to.
    if (out) {
        *out = GetKeyName() + "公式全名" + description_ + "公式描述" + notes_ + "公式注释" +
               paramWizard_ + "参数精灵" + source + "公式表达式";
    }
    const std::pair<uint32_t, const std::string*> fields[] = {
        {0x200, &name_},         {0x400, &description_}, {0x800, &notes_},
        {0x1000, &paramWizard_}, {0x2000, &source},
    };
    // The fields are upper-cased but the text is compared as given, so the caller must pass it in
    // upper case. The mask picks the fields: 0x2200 searches the name and the source, and 0 finds
    // nothing.
    for (const auto& [bit, field] : fields) {
        if (!(mask & bit)) continue;
        if (base::FindText(base::ToUpperText(*field), text) != std::string::npos) return 1;
    }
    return 0;
}

std::string CExpression::GetParamText() {
    if (!localTable_) return std::string();
    int drawn = 0;
    localTable_->CountDrawn(&drawn);
    if (drawn < 1) return std::string();
    // When the first local is a formula value, its parameter table is used; a sub-formula without
    // parameters of its own leads back to its parent's. Otherwise this formula's table is used.
    // Values 12 and 26 give "12,26".
    CValue* first = GetLocalAt(0);
    CExpression* formula = first && first->TestFlag(kValueFormula)
                               ? static_cast<CExpValue*>(first)->GetFormula()
                               : nullptr;
    const CMapVariabile* params = formula ? formula->GetParamTable() : GetParamTable();
    if (!params || !params->GetOrder()) return std::string();
    std::string out;
    for (CValue* value : *params->GetOrder()) {
        if (!value) continue;
        if (!out.empty()) out += ",";
        out += base::Format("%d", TavDrawData(value->GetValue(nullptr)).IntValue());
    }
    return out;
}

std::vector<std::string> CExpression::MakeDefaultEidolon() {
    std::vector<std::string> lines;
    const CMapVariabile* params = GetParamTable();
    if (!params) return lines;
    lines.emplace_back(" 请设置计算参数：");
    const std::vector<CValue*>* order = params->GetOrder();
    if (!order) return lines;
    int i = 0;
    for (CValue* value : *order) {
        // Counted before the skip, so the number in Param#i is the parameter's position among all
        // parameters, not among the lines shown. Without an order list the heading stands alone.
        ++i;
        if (!value || !value->TestFlag(kValueNumeric)) continue;
        auto* numeric = static_cast<CNumericValue*>(value);
        const std::string name = params->KeyOf(value) + ":";
        const std::string min = TrimNumberText(base::Format("%f", numeric->GetMin()));
        const std::string max = TrimNumberText(base::Format("%f", numeric->GetMax()));
        lines.push_back(
            base::Format("%sParam#%i(%s-%s)", name.c_str(), i, min.c_str(), max.c_str()));
    }
    return lines;
}

// Appends to *params without clearing it, so the final count includes entries already there. With
// no local table or no drawn line it returns 0 and leaves both outputs alone.
int CExpression::GetDrawParams(std::string* paramText, std::vector<CFormulaDrawParam>* params) {
    if (!params || !localTable_) return 0;
    int drawn = 0;
    localTable_->CountDrawn(&drawn);
    if (drawn < 1) return 0;
    const std::vector<CValue*>* order = localTable_->GetOrder();
    if (!order) return static_cast<int>(params->size());
    if (paramText) *paramText = GetParamText();
    for (CValue* value : *order) {
        if (!value || !value->TestFlag(kValueDrawnLine)) continue;
        CFormulaDrawParam entry;
        entry.style = kValueDrawnLine;
        if (!value->TestFlag(kValueUnnamedLine)) {
            const std::string name = localTable_->KeyOf(value);
            // Cuts a long name at a character boundary, so a multi-byte character is not split,
            // and leaves at least one byte of the field unused.
            const size_t n = base::CharBoundary(name, sizeof(entry.name) - 1);
            std::memcpy(entry.name, name.data(), n);
        }
        if (value->TestFlag(kValueFormula)) {
            if (CMapVariabile* attributes = static_cast<CExpValue*>(value)->GetAttributes()) {
                if (const std::vector<CValue*>* list = attributes->GetOrder()) {
                    // At most four attributes are used. The first is merged into the style bits,
                    // keeping kValueDrawnLine set; the second to fourth go to values[0] to
                    // values[2]. A null attribute counts as 0.
                    for (size_t k = 0; k < list->size() && k < 4; ++k) {
                        FormulaResultItem item(0);
                        const double number = (*list)[k] ? (*list)[k]->GetValue(&item) : 0.0;
                        const int32_t integer = TavDrawData(number).IntValue();
                        if (k == 0) {
                            entry.style |= static_cast<uint32_t>(integer);
                        } else {
                            entry.values[k - 1] = integer;
                        }
                    }
                }
            }
        }
        params->push_back(entry);
    }
    return static_cast<int>(params->size());
}
