// The nodes of a compiled formula tree and their call records. Zelcor and the quotation client
// exchange compiled formulas in memory, so the node kinds and flag bits are fixed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/runtime_class.h"

class CFunExpresion;
class CValue;
class FormulaNodeList;

// Node kinds: the byte of the operator character where there is one.
enum FormulaNodeKind : uint8_t {
    kNodeNone = 0,
    kNodeNot = 33,       // '!' operand (right)
    kNodeMultiply = 42,  // '*'
    kNodeAdd = 43,       // '+'
    kNodeSubtract = 45,  // '-'
    kNodeDivide = 47,    // '/'
    kNodeLess = 60,      // '<'
    kNodeEqual = 61,     // '=' or '=='
    kNodeGreater = 62,   // '>'
    kNodeNumber = 64,    // numeric constant
    kNodePower = 94,     // '^'
    kNodeName = 96,      // name reference or string literal
    kNodeAbs = 124,      // |operand|
    kNodeSin = 151,
    kNodeCos = 152,
    kNodeExp = 153,
    kNodeSqrt = 154,
    kNodeLog = 155,  // natural logarithm (LOGX)
    kNodeTan = 156,  // TG
    kNodeCot = 157,  // CTG
    kNodeAsin = 158,
    kNodeAcos = 159,
    kNodeAtan = 160,  // ATAN, ATG
    kNodeGreaterEqual = 161,
    kNodeLessEqual = 162,
    kNodeNotEqual = 163,  // '<>' or '!='
    kNodeOr = 164,
    kNodeAnd = 165,
    kNodeSequence = 166,  // statement ';' statement
    kNodeComma = 167,
    kNodeVariable = 168,     // name ':=' expression
    kNodeLine = 169,         // name ':' expression
    kNodeCall = 170,         // built-in call
    kNodeFormulaRef = 171,   // line of another formula
    kNodeQualified = 172,    // call on another instrument or period
    kNodeBadOperator = 255,  // '!' not followed by '=' in a comparison
};

// Node flag bits.
enum FormulaNodeFlag : uint8_t {
    kNodeOwnsText = 0x01,
    kNodeDefining = 0x02,  // a definition evaluated once while it is compiled
    kNodeOwnsFunctionParam = 0x04,
    kNodeOwnsFormulaRef = 0x08,
    kNodeOwnsObjectRef = 0x10,
    kNodeStringLiteral = 0x20,  // with kNodeOwnsText: a text between single quotes
};

// A holder of one owned object (a CQXDataSource, or a node list).
class FormulaObjectRef {
  public:
    FormulaObjectRef() = default;
    explicit FormulaObjectRef(base::Object* object) : object_(object) {}
    ~FormulaObjectRef() { Release(); }
    FormulaObjectRef(const FormulaObjectRef&) = delete;
    FormulaObjectRef& operator=(const FormulaObjectRef&) = delete;

    base::Object* Get() const { return object_.get(); }
    // Deletes the held object and takes `object` in its place.
    void Reset(base::Object* object);
    // Deletes the held object and clears the pointer.
    void Release();

  private:
    std::unique_ptr<base::Object> object_;
};

// The call record of a built-in call (kind 170).
struct FunctionParam {
    CFunExpresion* function = nullptr;           // borrowed from the shared function table
    std::unique_ptr<FormulaNodeList> arguments;  // the argument nodes (borrowed from the tree)

    FunctionParam();
    virtual ~FunctionParam();
    FunctionParam(const FunctionParam&) = delete;
    FunctionParam& operator=(const FunctionParam&) = delete;

    FormulaNodeList* GetArguments() const { return arguments.get(); }
};

// The call record of a formula reference (kind 171).
struct FormulaRefParam {
    std::unique_ptr<CValue> value;  // holds the instantiated referenced formula (a CExpValue)
    std::string lineName;           // the referenced output line; empty = the last one

    FormulaRefParam();
    ~FormulaRefParam();
    FormulaRefParam(const FormulaRefParam&) = delete;
    FormulaRefParam& operator=(const FormulaRefParam&) = delete;
    void Release();
};

struct nodElement {
    nodElement* left = nullptr;   // owned
    nodElement* right = nullptr;  // owned
    uint8_t kind = kNodeNone;
    uint8_t flags = 0;
    void* callRecord = nullptr;  // FunctionParam, FormulaRefParam or FormulaObjectRef by kind
    union {
        double number;      // kind 64
        std::string* text;  // with kNodeOwnsText
    } value{0.0};

    nodElement() = default;
    // Frees the owned text and the owned call record; the operands are left alone (FreeTree).
    virtual ~nodElement();
    nodElement(const nodElement&) = delete;
    nodElement& operator=(const nodElement&) = delete;

    // Takes kind, flags, a copy of the text or the number, and shares the call record without
    // owning it.
    void CopyFrom(const nodElement* other);

    bool HasText() const { return (flags & kNodeOwnsText) && value.text; }
    // The node's text, empty without one.
    const std::string& GetText() const;
    double GetNumber() const { return HasText() ? 0.0 : value.number; }
    // Replaces the node's text (sets kNodeOwnsText).
    void SetText(std::string_view text);
    void SetNumber(double number);

    FunctionParam* GetFunctionParam() const {
        return kind == kNodeCall ? static_cast<FunctionParam*>(callRecord) : nullptr;
    }
    FormulaRefParam* GetFormulaRef() const {
        return kind == kNodeFormulaRef ? static_cast<FormulaRefParam*>(callRecord) : nullptr;
    }
    FormulaObjectRef* GetObjectRef() const {
        return kind == kNodeQualified ? static_cast<FormulaObjectRef*>(callRecord) : nullptr;
    }
};

// Frees a tree: the node, its operands below it, their texts and owned call records.
void FreeFormulaTree(nodElement* node);

// Owns a whole tree (or a part of one being built), freed as FreeFormulaTree frees it.
struct FormulaTreeDeleter {
    void operator()(nodElement* node) const { FreeFormulaTree(node); }
};
using FormulaTree = std::unique_ptr<nodElement, FormulaTreeDeleter>;

// A new node of `kind` that takes over both operands.
FormulaTree MakeFormulaNode(uint8_t kind, FormulaTree left = nullptr, FormulaTree right = nullptr);

// False when either is missing; for a function with a variable argument count (value flag
// 0x10000000) true when the list holds at least its count, otherwise exactly its count.
bool CheckArgumentCount(const CFunExpresion* function, const FormulaNodeList* list);
// True when the node or a node below it has one of the first `count` kinds of `kinds`.
bool TreeContainsKind(const nodElement* node, const uint8_t* kinds, int count);
// Walks along the left operands from `node` and returns the first node whose text equals
// `name` without regard to case; null when none, for an empty name or a null node.
nodElement* FindNamedNode(nodElement* node, std::string_view name);
