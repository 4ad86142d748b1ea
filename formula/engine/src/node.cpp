// Nodes of compiled formula trees and their call records.
#include "formula/node.h"

#include "base/text.h"
#include "formula/shared_records.h"
#include "formula/value.h"

// Passing the pointer already held must return early: Release would delete the object, and reset
// would then take hold of a dead pointer.
void FormulaObjectRef::Reset(base::Object* object) {
    if (object_.get() == object) return;
    // The old object goes before the new one is held (its destructor may look at the holder).
    Release();
    object_.reset(object);
}

void FormulaObjectRef::Release() {
    // Cleared before the object is deleted, as a reset does.
    object_.reset();
}

FunctionParam::FunctionParam() : arguments(std::make_unique<FormulaNodeList>()) {}

FunctionParam::~FunctionParam() {
    arguments.reset();
    function = nullptr;
}

FormulaRefParam::FormulaRefParam() = default;

FormulaRefParam::~FormulaRefParam() { Release(); }

void FormulaRefParam::Release() {
    value.reset();
    lineName.clear();
}

// Frees only what the flags mark as owned. The record is cast to the type that matches the node
// kind, so the right destructor runs; flag and kind must agree or nothing is deleted. The children
// are left alone, since FreeFormulaTree walks them.
nodElement::~nodElement() {
    if ((flags & kNodeOwnsText) && value.text) {
        delete value.text;
        value.text = nullptr;
    }
    if ((flags & kNodeOwnsFunctionParam) && kind == kNodeCall) {
        delete static_cast<FunctionParam*>(callRecord);
    } else if ((flags & kNodeOwnsFormulaRef) && kind == kNodeFormulaRef) {
        delete static_cast<FormulaRefParam*>(callRecord);
    } else if ((flags & kNodeOwnsObjectRef) && kind == kNodeQualified) {
        delete static_cast<FormulaObjectRef*>(callRecord);
    }
    callRecord = nullptr;
}

// Duplicates the text but shares the call record, and leaves left and right as they were. A null
// source changes nothing.
void nodElement::CopyFrom(const nodElement* other) {
    if (!other) return;
    if ((flags & kNodeOwnsText) && value.text) delete value.text;
    kind = other->kind;
    // The record ownership flags are masked out so that the source node alone deletes the record.
    // The copy therefore must not use its callRecord after the source is gone.
    flags = other->flags & ~(kNodeOwnsFunctionParam | kNodeOwnsFormulaRef | kNodeOwnsObjectRef);
    if (other->flags & kNodeOwnsText) {
        value.text = new std::string(other->value.text ? *other->value.text : std::string());
    } else if (other->kind == kNodeNumber) {
        value.number = other->value.number;
    } else {
        value.number = 0.0;
    }
    callRecord = other->callRecord;
}

// Without text the reference goes to one static empty string, so it is valid in both cases. A
// reference to real text ends when the node drops that text, for example in SetNumber.
const std::string& nodElement::GetText() const {
    static const std::string empty;
    return HasText() ? *value.text : empty;
}

// Owned text is overwritten in place. Otherwise a new string is made and flagged, and that flag is
// what makes the destructor delete it.
void nodElement::SetText(std::string_view text) {
    if ((flags & kNodeOwnsText) && value.text) {
        *value.text = text;
    } else {
        value.text = new std::string(text);
        flags |= kNodeOwnsText;
    }
}

void nodElement::SetNumber(double number) {
    if ((flags & kNodeOwnsText) && value.text) delete value.text;
    // Clearing the ownership flag keeps the destructor from deleting the old text a second time.
    flags &= ~(kNodeOwnsText | kNodeStringLiteral);
    value.number = number;
}

// Children go before their parent, so no pointer is read from a deleted node. Each node may be
// reachable only once, and the recursion goes as deep as the tree.
void FreeFormulaTree(nodElement* node) {
    if (!node) return;
    FreeFormulaTree(node->left);
    node->left = nullptr;
    FreeFormulaTree(node->right);
    node->right = nullptr;
    delete node;
}

FormulaTree MakeFormulaNode(uint8_t kind, FormulaTree left, FormulaTree right) {
    FormulaTree node(new nodElement());
    node->kind = kind;
    // Ownership moves only after the new node exists; if its allocation throws, the arguments
    // still own both subtrees.
    node->left = left.release();
    node->right = right.release();
    return node;
}

// For a function with variable arguments the declared count is a minimum: with 2 declared, 3
// arguments pass, while a fixed function takes exactly 2. A null list is refused even when no
// argument is declared.
bool CheckArgumentCount(const CFunExpresion* function, const FormulaNodeList* list) {
    if (!function || !list) return false;
    const int count = list->GetCount();
    if (function->TestFlag(kValueVariableArgs)) return count >= function->GetArgCount();
    return count == function->GetArgCount();
}

bool TreeContainsKind(const nodElement* node, const uint8_t* kinds, int count) {
    if (!node || !kinds) return false;
    for (int i = 0; i < count; ++i) {
        if (node->kind == kinds[i]) return true;
    }
    return TreeContainsKind(node->left, kinds, count) ||
           TreeContainsKind(node->right, kinds, count);
}

// Follows the left links only, so names in right subtrees are not found. The first match from the
// top wins, ignoring case.
nodElement* FindNamedNode(nodElement* node, std::string_view name) {
    if (name.empty()) return nullptr;
    for (; node; node = node->left) {
        if (node->HasText() && base::EqualsNoCase(*node->value.text, name)) return node;
    }
    return nullptr;
}
