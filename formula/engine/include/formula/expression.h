// One formula of the indicator language: its texts, kind, flags and parameters, and once
// compiled its parse tree and the table of names its statements define. Every formula of the
// shared formula table, every sub-formula a statement defines and every instance of a formula
// that another formula calls is a CExpression.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/archive.h"
#include "base/runtime_class.h"
#include "formula/markers.h"
#include "formula/node.h"
#include "formula/symbol_table.h"
#include "formula/value.h"

class CExpression;
class CLineProperty;
class CNumericValue;
class CQXDataSource;
class CValue;
class FormulaNodeList;
class FormulaResultItem;

// Name scopes reported by CExpression::LookupName.
enum FormulaScope : int {
    kScopeNone = 0,
    kScopeFormula = 1,   // the shared formula table (only with a given kind)
    kScopeHost = 2,      // the host variable table
    kScopeFunction = 3,  // the function table
    kScopeLocal = 4,     // the formula's local table
    kScopeParam = 6,     // the formula's parameter table
};

// Formula flag bits used by the engine.
enum FormulaExpressionFlag : int32_t {
    kExpressionInstance = 0x4000000,  // an instance of a referenced formula
    kExpressionTemporary = 0x8000,    // not written into a formula set
};

// A formula record of another vendor's formula file, as the formula manager's reader locates it:
// pointers into the file's bytes. `end`, when set, is the end of those bytes; every access is
// checked against it.
struct VavExpress {
    const uint8_t* head = nullptr;       // 30 bytes: type code at 4, parameter count at 26
    std::vector<const uint8_t*> params;  // 32-byte parameter entries (at most four used)
    const uint8_t* text1 = nullptr;      // int32 length + bytes: description
    const uint8_t* text2 = nullptr;      // source
    const uint8_t* text3 = nullptr;      // notes
    const uint8_t* block4 = nullptr;     // int32 9, parameter-wizard text at offset 9
    const uint8_t* block5 = nullptr;     // not read by the engine
    const uint8_t* end = nullptr;
};

// The digest form of formula passwords.
bool IsPasswordDigest(std::string_view stored);
bool MakePasswordDigest(std::string_view plain, std::string* digest);

// 0 for a well-formed 32-byte number block (int32 count, seven floats), 1 when the count of
// non-zero numbers differs from the count, 32 when a number is non-zero and below 1e-7.
int ValidateVavNumberBlock(const uint8_t* block);
// 1 when the block exists and its first int32 is 9.
int IsVavWizardBlock(const uint8_t* block);

// One drawn output line as the formula manager lists it.
struct CFormulaDrawParam {
    char name[256] = {};
    uint32_t style = 0;
    int32_t values[3] = {};
};

// The referenced formula, line name and argument list of a formula call (Instantiate).
struct FormulaCallInfo {
    CExpression* formula = nullptr;
    std::string lineName;
    FormulaNodeList* arguments = nullptr;
};

class CExpressionBase : public base::Object {
    BASE_RUNTIME_CLASS(CExpressionBase, base::Object, 1)

  public:
    CExpressionBase() = default;
    ~CExpressionBase() override = default;
    void Serialize(base::Archive&) override {}
    virtual double Evaluate(nodElement*, FormulaResultItem*) { return kFormulaNoValue; }
    virtual CQXDataSource* GetSubstituteSource() { return nullptr; }
};

class CExpression : public CExpressionBase {
    BASE_RUNTIME_CLASS(CExpression, CExpressionBase, 1)

  public:
    // One part of a quoted reference: its text and the separator that ended it ('.', '$', '#';
    // -1 for the last part).
    struct InExternal {
        InExternal(std::string partText, int partSeparator)
            : text(std::move(partText)), separator(partSeparator) {}
        std::string text;
        int separator = -1;
    };

    // Display options 0 and default period day (0x40).
    CExpression();
    // For objects filled right afterwards; the shared tables are the engine's.
    CExpression(CMapVariabile* formulas, CMapVariabile* hostVariables, CMapVariabile* functions);
    ~CExpression() override;
    CExpression(const CExpression&) = delete;
    CExpression& operator=(const CExpression&) = delete;

    // The formula record.
    void Serialize(base::Archive& ar) override;
    // Evaluates one node into a result item (never throws).
    double Evaluate(nodElement* node, FormulaResultItem* item) override;
    CQXDataSource* GetSubstituteSource() override;
    virtual void CopyFrom(const CExpression* other);
    virtual void ImportForeign(const VavExpress* record);
    virtual void Instantiate(CExpression* caller, const FormulaCallInfo* call);

    // ---- texts and fields
    std::string GetName() const { return name_; }
    void SetName(std::string_view s) { name_ = s; }
    std::string GetDescription() const { return description_; }
    void SetDescription(std::string_view s) { description_ = s; }
    std::string GetNotes() const { return notes_; }
    void SetNotes(std::string_view s) { notes_ = s; }
    std::string GetParamWizard() const { return paramWizard_; }
    void SetParamWizard(std::string_view s) { paramWizard_ = s; }
    std::string GetExtraText() const { return extraText_; }
    void SetExtraText(std::string_view s) { extraText_ = s; }
    // The source as held (with the two NUL end marks once they were appended).
    std::string GetSource() const { return source_; }
    // The source up to its first NUL.
    std::string GetSourceText() const;
    void SetSource(std::string_view s) { source_ = s; }
    // Appends the two NUL end marks the lexer relies on.
    void AppendSourceEndMarks();
    int16_t GetDisplayOptions() const { return displayOptions_; }
    void SetDisplayOptions(int16_t v) { displayOptions_ = v; }
    int16_t GetDefaultPeriod() const { return defaultPeriod_; }
    void SetDefaultPeriod(int16_t v) { defaultPeriod_ = v; }
    uint8_t GetKind() const { return kind_; }
    void SetKind(uint8_t kind) { kind_ = kind; }
    int32_t GetFlags() const { return flags_; }
    void AddFlag(int32_t bits) { flags_ |= bits; }
    void RemoveFlag(int32_t bits) { flags_ &= ~bits; }
    int32_t TestFlag(int32_t mask) const { return flags_ & mask; }
    void SetFlags(int32_t flags) { flags_ = flags; }
    std::string GetKeyName() const;
    // 3 when flag 0x1 is set, else 4.
    int GetImage() const { return (flags_ & 0x1) ? 3 : 4; }

    // ---- password: only a salted one-way digest is held
    std::string GetPasswordDigest() const { return password_; }
    void SetPasswordDigest(std::string_view digest) { password_ = digest; }
    // Sets a new password (empty removes it); false when no digest could be made.
    bool SetPassword(std::string_view plain);
    bool HasPassword() const { return !password_.empty(); }
    // 1 when `entered` is the password, else 0.
    int CheckPassword(std::string_view entered) const;

    // ---- tables
    CMapVariabile* GetLocalTable() const { return localTable_.get(); }
    CMapVariabile* GetOwnParamTable() const { return paramTable_.get(); }
    // The own parameter table, or the parent's when there is none.
    CMapVariabile* GetParamTable() const;
    int GetParamCount() const;
    CMapVariabile* GetParentLocalTable() const { return parentLocalTable_; }
    CMapVariabile* GetParentParamTable() const { return parentParamTable_; }
    CExpression* GetParentFormula() const { return parentFormula_; }
    void AddParam(std::string_view name, CNumericValue* value);
    // Adds any value (an argument-bound parameter of an instance) to the parameter table.
    void AddParamValue(std::string_view name, CValue* value);
    void AddLocal(std::string_view name, CValue* value);
    void AddUnnamedLine(nodElement* statement);
    // kind -1: host variables (2), functions (3), local table (4), parameters (6), then the
    // parent formula; any other kind: the formula table (1). *scope may be null.
    CValue* LookupName(std::string_view name, int* scope, int kind);
    CValue* LookupLocal(std::string_view name) const;
    // The value at a position of the local table's order array; -1 = the last.
    CValue* GetLocalAt(int index) const;

    // ---- compiling (errors in this thread's error list)
    // Parses and returns the number of errors of this thread's list, which a top-level compile
    // empties first.
    int Compile();
    int CompileText(std::string_view source);
    // Parses without clearing the error list: 0 for an empty source, -1 after a full parse,
    // else the position where it stopped.
    int Parse();
    bool IsCompiled() const { return tree_ != nullptr || pos_ == -1; }
    // True while this formula is being parsed (a formula that refers to itself).
    bool IsParsing() const { return parsing_; }
    void ResetCompiled();
    nodElement* GetTree() const { return tree_.get(); }
    // Makes this formula a sub-formula of `parent` holding `tree` (owned from now on).
    void AttachParent(CExpression* parent, nodElement* tree);

    static void FreeTree(nodElement* node);
    static nodElement* CopyTree(const nodElement* node);
    static void CollectArguments(nodElement* tree, FormulaNodeList* list);

    // ---- evaluating
    // The evaluation of a node kind without an operation of its own: a name reference.
    double EvaluateName(nodElement* node, FormulaResultItem* item);
    // Kind 170: a built-in call; kind 172: a call on another instrument or period.
    double CallBuiltin(nodElement* node, FormulaResultItem* item);
    double CallQualified(nodElement* node, FormulaResultItem* item);
    // Kind 171: a line of another formula.
    double CallFormulaReference(nodElement* node, FormulaResultItem* item);
    // Statement-level kinds 167, 168 and 169.
    double EvalComma(nodElement* node, FormulaResultItem* item, FormulaResultItem* left,
                     FormulaResultItem* right);
    double EvalVariableDefinition(nodElement* node, FormulaResultItem* item);
    double EvalLineDefinition(nodElement* node, FormulaResultItem* item);
    // -1 without a tree; otherwise evaluates the root into the item, *out = its number, 0.
    int EvaluateTree(double* out, FormulaResultItem* item);
    // Calculates the formula over bars [first, end) into an output line; 1 or 0.
    int CalculateInto(CLineProperty* line, int first, int end, FormulaResultItem* item,
                      FormulaCalcRange* range);
    // The holder of the data source of the qualified call that runs now, or null.
    FormulaObjectRef* GetSubstituteHolder() const { return substitute_; }
    void SetSubstituteHolder(FormulaObjectRef* holder) { substitute_ = holder; }

    // ---- texts of the formula manager
    // 1 when a field chosen by `mask` (0x200 name, 0x400 description, 0x800 notes, 0x1000
    // wizard, 0x2000 source) holds `text`; *out gets the summary of all fields.
    int Find(std::string_view text, std::string* out, uint32_t mask);
    // The parameter values ("%d" joined by ","), when the formula has a drawn line.
    std::string GetParamText();
    std::vector<std::string> MakeDefaultEidolon();
    int GetDrawParams(std::string* paramText, std::vector<CFormulaDrawParam>* params);

    // ---- lexical operations at the parse position (see lexer.h for the character sets)
    int GetPosition() const { return pos_; }
    void SetPosition(int pos) { pos_ = pos; }
    // Token matchers: 1 for the ASCII form at `pos`, 2 for a double-byte form (then *pos is
    // advanced by one byte onto its second byte), 0 otherwise.
    int MatchPlus(int* pos) const;
    int MatchMinus(int* pos) const;
    int MatchTimes(int* pos) const;
    int MatchDivide(int* pos) const;
    int MatchNot(int* pos) const;
    int MatchOpen(int* pos) const;
    int MatchClose(int* pos) const;
    int MatchBar(int* pos) const;
    int MatchSemicolon(int* pos) const;
    int MatchComma(int* pos) const;
    int MatchColon(int* pos) const;
    int MatchGreater(int* pos) const;
    int MatchLess(int* pos) const;
    int MatchEquals(int* pos) const;
    int MatchDot(int* pos) const;
    int MatchDollar(int* pos) const;
    int MatchHash(int* pos) const;
    int MatchDoubleQuote(int* pos) const;
    int MatchSingleQuote(int* pos) const;
    // 1 for ' ', 2 for the full-width blank (the position is not moved).
    int MatchBlank(int pos) const;
    int MatchNumberChar(int pos) const;
    int IsNameStart(int pos) const;
    // For a byte >= 0x80: 2 when the character ending at *pos is full-width punctuation or the
    // full-width blank (moving *pos back to its first byte when `moveBack`), else 1; 0 for ASCII.
    int MatchNameEnd(int* pos, bool moveBack) const;
    int SkipComments();
    void SkipBlanks();
    bool AtSourceEnd() const;
    bool MatchAnd();
    bool MatchOr();
    int IsUnaryMinus() const;
    int FindStatementStart() const;
    // The name at the position (or empty), the position moved behind it.
    std::string ReadName();

  private:
    // Grammar levels.
    // The levels of binary operators, loosest first; the operands of the last are ParseNot's.
    enum BinaryLevel : int {
        kLevelOr,
        kLevelAnd,
        kLevelComparison,
        kLevelAdditive,
        kLevelMultiplicative,
        kLevelPower,
        kBinaryLevels,
    };
    // An operator a level found at the parse position (which is now behind it): the node kind
    // it makes and the error recorded when no operand follows.
    struct BinaryOperator {
        uint8_t kind = 0;
        int error = 0;
        std::string errorText;
    };
    // Whether an operator of the level follows: none, one (the position moved behind it), or
    // one the language refuses (its error is recorded).
    enum class OperatorMatch { kNone, kFound, kRefused };
    using OperatorMatcher = OperatorMatch (CExpression::*)(BinaryOperator* op);

    // One level deeper for the scope's lifetime, and one more for each operand chained on top;
    // past the limit the parse records kErrTooDeep and stops.
    class DepthScope;
    FormulaTree TooDeep();
    FormulaTree ParseStatements();
    FormulaTree ParseComma();
    FormulaTree ParseAssignment();
    FormulaTree ParseBinary(int level);
    OperatorMatch MatchOrOperator(BinaryOperator* op);
    OperatorMatch MatchAndOperator(BinaryOperator* op);
    OperatorMatch MatchComparisonOperator(BinaryOperator* op);
    OperatorMatch MatchAdditiveOperator(BinaryOperator* op);
    OperatorMatch MatchMultiplicativeOperator(BinaryOperator* op);
    OperatorMatch MatchPowerOperator(BinaryOperator* op);
    FormulaTree ParseNot();
    FormulaTree ParseUnary();
    FormulaTree ParsePrimary();
    FormulaTree ParseQuotedReference(int start);
    FormulaTree ResolveName(const std::string& name, int kind, const std::string& lineName,
                            const std::string& qualifier, bool instrumentQualified,
                            bool periodQualified, int start);
    FormulaTree MakeQualifiedNode(const std::string& qualifier, bool forFunction);
    // True once this parse (not an enclosing compile) recorded an error: the grammar stops there.
    bool ParseFailed() const;
    void RecordError(int code, std::string_view text = {}, std::string_view second = {});
    void RecordErrorAt(int code, int start, int end, std::string_view text = {},
                       std::string_view second = {});
    int SourceLength() const { return static_cast<int>(source_.size()); }
    unsigned char ByteAt(int pos) const;
    void ResetForFill();
    void ReplacePlainPassword();

    OwnedVariableTable localTable_;
    OwnedVariableTable paramTable_;
    CMapVariabile* parentLocalTable_ = nullptr;
    void* reserved_ = nullptr;
    CMapVariabile* parentParamTable_ = nullptr;
    CExpression* parentFormula_ = nullptr;
    std::string source_;
    int32_t pos_ = 0;
    FormulaTree tree_;
    std::string name_;
    std::string description_;
    std::string notes_;
    std::string paramWizard_;
    std::string password_;
    std::string extraText_;
    int16_t displayOptions_ = 0;
    int16_t defaultPeriod_ = 0;
    uint8_t kind_ = 0;
    int32_t flags_ = 16;
    FormulaObjectRef* substitute_ = nullptr;
    bool parsing_ = false;
    // Depth of the tree being built at the parse position (nesting and chained operands).
    int parseDepth_ = 0;
    int parseErrorBase_ = 0;  // errors in the thread's list when this parse began
};
