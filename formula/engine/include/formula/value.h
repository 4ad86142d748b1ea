// The values held in symbol tables: parameters (CNumericValue), formulas and combined selection
// conditions (CExpValue) and built-in functions (CFunExpresion). They cross between Zelcor and
// the quotation client in the shared tables, so flag bits and the order of the virtual
// operations are the same in both.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/archive.h"
#include "base/runtime_class.h"
#include "formula/markers.h"
#include "formula/symbol_table.h"

class CExpression;
class CLineProperty;
class CMapVariabile;
class FormulaNodeList;
class FormulaResultItem;
class TavDrawData;
class UnionSelCondition;
struct nodElement;

// Value flag bits.
enum FormulaValueFlag : int32_t {
    kValueDrawnLine = 0x200000,       // an output line that is drawn
    kValueUnnamedLine = 0x400000,     // the line has no name to show
    kValueFormula = 0x800000,         // a CExpValue holding a formula
    kValueNumeric = 0x1000000,        // a CNumericValue
    kValueFunction = 0x2000000,       // a CFunExpresion
    kValueArgument = 0x4000000,       // a parameter of a formula instance bound to an argument
    kValueCondition = 0x8000000,      // a CExpValue holding a UnionSelCondition
    kValueVariableArgs = 0x10000000,  // a built-in with a variable number of arguments
};

// Where and over which range a formula was last calculated.
struct FormulaCalcRange {
    int32_t first = 0;
    int32_t count = 0;
};

class CValue : public base::Object {
    BASE_RUNTIME_CLASS(CValue, base::Object, 1)

  public:
    CValue() = default;
    ~CValue() override = default;
    CValue(const CValue&) = delete;
    CValue& operator=(const CValue&) = delete;

    void Serialize(base::Archive& ar) override;
    // Stores the data pointer without freeing the old one.
    virtual void SetData(void* data) { data_ = data; }
    // The value at the item's index (or the value itself); 0.0 for the base.
    virtual double GetValue(FormulaResultItem* item);
    // Calculates the value over bars [first, end) into an output line (and the item); 0 for the
    // base.
    virtual int Calculate(CLineProperty* line, int first, int end, FormulaResultItem* item);
    virtual void Compile() {}
    virtual base::Object* GetExpression() { return nullptr; }
    virtual CExpression* GetCompiledExpression() { return nullptr; }
    virtual void* GetHeld() { return data_; }
    virtual void Reset() {}
    virtual void Release() {}
    virtual std::string GetText() { return std::string(); }
    virtual std::string GetHelpText() { return std::string(); }
    virtual int Find(std::string_view text, std::string* out, uint32_t mask);

    int32_t GetFlags() const { return flags_; }
    int32_t TestFlag(int32_t mask) const { return flags_ & mask; }
    void AddFlag(int32_t bits) { flags_ |= bits; }
    void RemoveFlag(int32_t bits) { flags_ &= ~bits; }
    void SetFlags(int32_t flags) { flags_ = flags; }

  protected:
    void* data_ = nullptr;
    int32_t flags_ = 0;
};

// A parameter with its range. Each number stays unset (0.0) until it is first set.
class CNumericValue : public CValue {
    BASE_RUNTIME_CLASS(CNumericValue, CValue, 1)

  public:
    CNumericValue();
    ~CNumericValue() override;

    // value, maximum, minimum (doubles), text (archived string), step (double); unset numbers
    // are written as 0.0.
    void Serialize(base::Archive& ar) override;
    double GetValue(FormulaResultItem* item = nullptr) override;
    std::string GetText() override { return text_ ? *text_ : std::string(); }

    virtual double GetMax() { return max_.value_or(0.0); }
    virtual double GetMin() { return min_.value_or(0.0); }
    virtual double GetStep() { return step_.value_or(0.0); }
    // A 32-byte parameter entry of another vendor's formula file: single-precision minimum,
    // maximum and value at offsets 0, 4 and 8.
    virtual void FromForeign(const uint8_t* entry);
    // Copies value, maximum, minimum and step of a numeric value; nothing for any other value.
    virtual void CopyFrom(CValue* other);

    void SetValue(double v) { value_ = v; }
    void SetMax(double v) { max_ = v; }
    void SetMin(double v) { min_ = v; }
    void SetStep(double v) { step_ = v; }
    void SetText(std::string_view text) { text_ = std::string(text); }
    bool HasValue() const { return value_.has_value(); }

  private:
    std::optional<double> value_;
    std::optional<double> max_;
    std::optional<double> min_;
    std::optional<double> step_;
    std::optional<std::string> text_;
};

// A formula (owned CExpression) or, with kValueCondition, a combined selection condition (owned
// UnionSelCondition).
class CExpValue : public CValue {
    BASE_RUNTIME_CLASS(CExpValue, CValue, 1)

  public:
    CExpValue();
    // Holds `formula` (owned).
    explicit CExpValue(CExpression* formula);
    ~CExpValue() override;

    // A one-byte tag (1 formula, 2 condition, 0 nothing) then the held object's record when
    // storing; when loading the tag was read by the caller, and the held object is made when
    // missing and reads its record.
    void Serialize(base::Archive& ar) override;
    double GetValue(FormulaResultItem* item) override;
    int Calculate(CLineProperty* line, int first, int end, FormulaResultItem* item) override;
    // Parses the held formula without touching this thread's error list.
    void Compile() override;
    base::Object* GetExpression() override;
    CExpression* GetCompiledExpression() override;
    void Reset() override;
    void Release() override;
    std::string GetText() override;
    int Find(std::string_view text, std::string* out, uint32_t mask) override;
    virtual void CopyFormulaFrom(CExpression* formula);
    virtual void ImportForeignFormula(const struct VavExpress* record);

    bool IsCondition() const { return (flags_ & kValueCondition) != 0; }
    // The held formula; null for a condition or without one.
    CExpression* GetFormula() const;
    // The held condition; null for a formula.
    UnionSelCondition* GetCondition() const;
    // Takes ownership of a formula or a condition (by the value's flags); the old one is deleted.
    void SetFormula(CExpression* formula);
    void SetCondition(UnionSelCondition* condition);

    // Drawing attributes collected from a comma list (PARAM0, PARAM1 ...; newest first).
    CMapVariabile* GetAttributes() const { return attributes_.get(); }
    void AddAttribute(CValue* value);
    // The comma node's right operands, each as a sub-formula of the held formula.
    void AddAttributesFrom(nodElement* comma, FormulaResultItem* item);

    // The line the value was last calculated into, and the range.
    CLineProperty* GetCalcLine() const { return calcLine_; }
    FormulaCalcRange GetCalcRange() const { return {calcFirst_, calcCount_}; }
    void ClearCalculation();

    // Renames the held formula inside a formula table: 0 nothing applies, 1 the same name,
    // 2 the kind already has the name in `table`, 4 the old name is not in `table`, 3 renamed
    // and the shared formula table holds the new name too, 5 renamed.
    int Rename(std::string_view newName, CMapVariabile* table);

  private:
    CLineProperty* calcLine_ = nullptr;
    int32_t calcFirst_ = 0;
    int32_t calcCount_ = 0;
    OwnedVariableTable attributes_;  // owns its values
};

// The evaluation callback of a built-in: the formula being evaluated, the call's argument list,
// the result item and the status (preset to -1). Returns the result cell by value.
using BuiltinCallback = TavDrawData (*)(CExpression* formula, FormulaNodeList* arguments,
                                        FormulaResultItem* item, int32_t* status);

// A built-in function entry.
class CFunExpresion : public CValue {
    BASE_RUNTIME_CLASS(CFunExpresion, CValue, 1)

  public:
    CFunExpresion();
    CFunExpresion(int16_t id, std::string_view name, int32_t argCount, BuiltinCallback callback);
    ~CFunExpresion() override;

    std::string GetHelpText() override;
    int Find(std::string_view text, std::string* out, uint32_t mask) override;
    virtual double GetNumber() { return 0.0; }
    virtual void SetArgCount(int32_t count) { argCount_ = count; }
    virtual void SetName(std::string_view name);
    // Reads the help text (key "<name>0" of FunctionHelp.cfg, section = the name).
    virtual void LoadHelpText();

    // 0 without a callback (out untouched); otherwise the callback's status, its number in *out.
    int32_t Call(CExpression* formula, FormulaNodeList* arguments, FormulaResultItem* item,
                 double* out);

    int16_t GetId() const { return id_; }
    int32_t GetCategory() const { return category_; }
    std::string GetName() const { return name_ ? *name_ : std::string(); }
    int32_t GetArgCount() const { return argCount_; }
    BuiltinCallback GetCallback() const { return callback_; }
    void LoadDescription();
    std::string GetDescription();
    // The call form shown by the editor ("MA( , )") and the caret position in it.
    int GetCallForm(std::string* out);

    // Help category by function id.
    static int32_t CategoryOf(int32_t id);

  private:
    int16_t id_ = 0;
    int32_t category_ = 0;
    std::unique_ptr<std::string> name_;
    int32_t argCount_ = 0;
    std::unique_ptr<std::string> helpText_;
    std::unique_ptr<std::string> description_;
    BuiltinCallback callback_ = nullptr;
};
