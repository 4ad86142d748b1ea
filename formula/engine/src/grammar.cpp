// The grammar of the formula language: a recursive descent over the source at the parse
// position that builds the expression tree, records every error with its position, resolves
// names and registers definitions and unnamed output lines while it reads.
#include <cstring>

#include "base/numbers.h"
#include "base/text.h"
#include "formula/data_source.h"
#include "formula/engine_context.h"
#include "formula/errors.h"
#include "formula/expression.h"
#include "formula/lexer.h"
#include "formula/shared_records.h"
#include "formula/value.h"

namespace {

// Formula references instantiate and compile the referenced formula while the caller compiles;
// a formula that (indirectly) refers to itself would never end.
constexpr int kMaxReferenceDepth = 16;
// Counts the formula references being resolved on this thread, across nested CExpression objects,
// which a member could not do. ResolveName raises it and its guard lowers it.
thread_local int tReferenceDepth = 0;

bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A definition name node as the primary rule makes it: a leaf of kind 168 or 169 with a name.
bool IsDefinitionName(const nodElement* node) {
    // A finished definition has the same kind but carries its name and value as children, so the
    // test for no children keeps it from being taken for a bare name again.
    return node && (node->kind == kNodeVariable || node->kind == kNodeLine) && node->HasText() &&
           !node->left && !node->right;
}

}  // namespace

// A top-level compile starts with an empty error list; a compile nested in another compile or
// calculation of this thread adds to the list of the enclosing one.
// Trees are evaluated, copied and freed recursively, and parsed by recursion: a formula whose
// tree would be deeper than this is refused while it is parsed, before a stack can run out (a
// level of parentheses takes about nine, each chained operand or statement one).
constexpr int kMaxParseDepth = 2000;

// Counts one level for as long as a grammar rule runs, plus one for each operand the rule chains.
// The destructor puts back the saved value instead of subtracting one, which also takes back what
// Chain added.
class CExpression::DepthScope {
  public:
    explicit DepthScope(int* depth) : depth_(depth), saved_(*depth) { ++*depth_; }
    ~DepthScope() { *depth_ = saved_; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
    bool TooDeep() const { return *depth_ > kMaxParseDepth; }
    // One more operand chained on top of the tree; false past the limit.
    bool Chain() { return ++*depth_ <= kMaxParseDepth; }

  private:
    int* depth_;
    int saved_;
};

// The rules that are unwinding can arrive here with an error already recorded, so only the first
// one is reported. The null result lets a rule return this call directly.
FormulaTree CExpression::TooDeep() {
    if (!ParseFailed()) RecordError(kErrTooDeep);
    return nullptr;
}

int CExpression::Compile() {
    FormulaTopLevelScope scope;
    Parse();
    return GetErrorCount();
}

int CExpression::CompileText(std::string_view source) {
    FormulaTopLevelScope scope;
    source_ = std::string(source);
    AppendSourceEndMarks();
    Parse();
    return GetErrorCount();
}

// Compares with the count at the start of this parse, so errors that an enclosing compile had
// already recorded do not stop this one.
bool CExpression::ParseFailed() const { return GetErrorCount() > parseErrorBase_; }

void CExpression::RecordErrorAt(int code, int start, int end, std::string_view text,
                                std::string_view second) {
    AddError(code, start, end, text, second);
}

// Marks the range from the parse position to the end of the text, so where pos_ stands when a rule
// gives up decides what the error points at.
void CExpression::RecordError(int code, std::string_view text, std::string_view second) {
    RecordErrorAt(code, pos_, static_cast<int>(GetSourceText().size()), text, second);
}

// Returns -1 when a tree was built, otherwise the position where reading stopped. Empty text and a
// call during a running parse return 0 and leave tree and errors untouched.
int CExpression::Parse() {
    if (GetSourceText().empty() || parsing_) return 0;
    // Statements are evaluated while they are parsed, so a call can come back here before the
    // first one is done. The guard clears the flag on each way out.
    parsing_ = true;
    struct ParsingGuard {
        bool* flag;
        ~ParsingGuard() { *flag = false; }
    } guard{&parsing_};
    // The lexer relies on two NUL characters behind the text.
    if (source_.size() < 2 || source_[source_.size() - 1] != '\0' ||
        source_[source_.size() - 2] != '\0') {
        AppendSourceEndMarks();
    }
    tree_.reset();
    pos_ = 0;
    parseDepth_ = 0;
    const int errorsBefore = GetErrorCount();
    parseErrorBase_ = errorsBefore;
    tree_ = ParseStatements();
    SkipBlanks();
    const int length = static_cast<int>(GetSourceText().size());
    // The rules stop without an error at text they cannot use. For "1 )" the tree for 1 is
    // complete but the parenthesis is left over, so the formula is refused.
    if (pos_ < length && ByteAt(pos_) != '\0') {
        RecordErrorAt(kErrUnknownCharacter, pos_, length, source_.substr(pos_, length - pos_));
        tree_.reset();
    }
    // A formula with an error has no tree.
    if (tree_ && GetErrorCount() > errorsBefore) tree_.reset();
    if (tree_) {
        // Only a formula without a semicolon needs this; ParseStatements has already registered
        // the statements of a sequence.
        if (!localTable_ && tree_->kind != kNodeSequence) AddUnnamedLine(tree_.get());
        pos_ = -1;
        return -1;
    }
    // Without a statement; after an open comment as well, but not on top of another error.
    const int errors = GetErrorCount();
    // A formula of nothing but blanks or comments gets here with no error recorded. The start is
    // clamped because substr throws when it begins behind the text.
    if (errors == errorsBefore || GetErrorAt(errors - 1)->code == kErrComment) {
        const int start = std::max(0, std::min(pos_, length));
        RecordErrorAt(kErrNoExpression, start, length, source_.substr(start, length - start));
    }
    return pos_;
}

// Joins statements from the left, so A;B;C becomes ((A;B);C). Each statement is evaluated as soon
// as it is read, before the next one is parsed, so names it registers can be found by the
// statements behind it.
FormulaTree CExpression::ParseStatements() {
    if (ParseFailed() || AtSourceEnd()) return nullptr;
    DepthScope depth(&parseDepth_);
    if (depth.TooDeep()) return TooDeep();
    FormulaTree left = ParseComma();
    if (!left) return nullptr;
    auto evaluateStatement = [this](nodElement* statement) {
        FormulaResultItem item(3);
        Evaluate(statement, &item);
        item.Release();
    };
    for (;;) {
        SkipBlanks();
        int p = pos_;
        if (ParseFailed() || !MatchSemicolon(&p)) return left;
        if (!depth.Chain()) return TooDeep();
        // Taken before the move: the node only changes its owner, so the pointer stays good for
        // the calls below.
        nodElement* statement = left.get();
        FormulaTree sequence = MakeFormulaNode(kNodeSequence, std::move(left));
        if (statement->kind != kNodeSequence) AddUnnamedLine(statement);
        evaluateStatement(statement);
        pos_ = p + 1;
        FormulaTree right = ParseComma();
        // A semicolon at the end is allowed and leaves the right side empty. If the null came from
        // an error instead, Parse drops the whole tree later.
        if (!right) return sequence;
        statement = right.get();
        sequence->right = right.release();
        AddUnnamedLine(statement);
        evaluateStatement(statement);
        left = std::move(sequence);
    }
}

// Builds comma lists from the left, so 1,2,3 becomes ((1,2),3). The same rule reads the contents
// of parentheses, which is how the arguments of a call arrive as one tree.
FormulaTree CExpression::ParseComma() {
    if (ParseFailed() || AtSourceEnd()) return nullptr;
    DepthScope depth(&parseDepth_);
    if (depth.TooDeep()) return TooDeep();
    FormulaTree left = ParseAssignment();
    if (!left) return nullptr;
    for (;;) {
        SkipBlanks();
        int p = pos_;
        if (ParseFailed() || !MatchComma(&p)) return left;
        if (!depth.Chain()) return TooDeep();
        pos_ = p + 1;
        FormulaTree right = ParseAssignment();
        if (!right) {
            // This comes on top of any error the missing operand recorded itself, so the innermost
            // cause stands first.
            RecordError(kErrAfterComma, std::string(1, static_cast<char>(kNodeComma)));
            return nullptr;
        }
        left = MakeFormulaNode(kNodeComma, std::move(left), std::move(right));
    }
}

// A definition takes one expression without commas as its value: A:1,2 is a list of the definition
// A:1 and the number 2. Anything that does not begin with a definition name passes through
// unchanged.
FormulaTree CExpression::ParseAssignment() {
    if (ParseFailed() || AtSourceEnd()) return nullptr;
    FormulaTree left = ParseBinary(kLevelOr);
    if (!left || !IsDefinitionName(left.get())) return left;
    // Read now because left is moved into the new node below.
    const uint8_t kind = left->kind;
    FormulaTree right = ParseBinary(kLevelOr);
    if (!right) {
        RecordError(kind == kNodeVariable ? kErrAfterAssign : kErrAfterLine,
                    kind == kNodeVariable ? ":=" : ":");
        return nullptr;
    }
    FormulaTree node = MakeFormulaNode(kind, std::move(left), std::move(right));
    // One evaluation registers the definition in the local table.
    node->flags |= kNodeDefining;
    Evaluate(node.get(), nullptr);
    // Cleared again so that later evaluations of the finished tree run without the defining flag.
    node->flags &= ~kNodeDefining;
    return node;
}

// Every level reads its operands from the next one and joins them from the left. A definition
// name (a leaf "NAME:" or "NAME:=") ends the level: the assignment above takes it.
FormulaTree CExpression::ParseBinary(int level) {
    // Indexed by level, from the loosest binding to the tightest. In 1+2*3 the additive level
    // reads 1, then asks the next level for its right operand and gets 2*3 whole. Joining from the
    // left also holds for powers: 2^3^2 is (2^3)^2, which is 64.
    static constexpr OperatorMatcher kLevels[kBinaryLevels] = {
        &CExpression::MatchOrOperator,
        &CExpression::MatchAndOperator,
        &CExpression::MatchComparisonOperator,
        &CExpression::MatchAdditiveOperator,
        &CExpression::MatchMultiplicativeOperator,
        &CExpression::MatchPowerOperator,
    };
    if (ParseFailed() || AtSourceEnd()) return nullptr;
    DepthScope depth(&parseDepth_);
    if (depth.TooDeep()) return TooDeep();
    auto operand = [this, level] {
        return level + 1 < kBinaryLevels ? ParseBinary(level + 1) : ParseNot();
    };
    FormulaTree left = operand();
    if (!left || IsDefinitionName(left.get())) return left;
    for (;;) {
        SkipBlanks();
        if (ParseFailed()) return left;
        BinaryOperator op;
        // The matcher is read first: g++'s bounds check misreads a call through an indexed
        // member pointer and reports an index out of range.
        const OperatorMatcher matcher = kLevels[level];
        const OperatorMatch match = (this->*matcher)(&op);
        // No operator of this level follows, which is the normal end: the caller one level up
        // tries its own operators at the same position. A refused operator has already recorded
        // its error.
        if (match == OperatorMatch::kNone) return left;
        if (match == OperatorMatch::kRefused) return nullptr;
        // Each joined operand puts a new node on top of the old tree, so 1+1+1 gets deeper
        // although this function does not recurse for it.
        if (!depth.Chain()) return TooDeep();
        FormulaTree right = operand();
        if (!right) {
            RecordError(op.error, op.errorText);
            return nullptr;
        }
        left = MakeFormulaNode(op.kind, std::move(left), std::move(right));
    }
}

// MatchOr moves pos_ behind the operator itself, so unlike the matchers for signs this one has no
// position to set. The error text is "||" also when the word was written.
CExpression::OperatorMatch CExpression::MatchOrOperator(BinaryOperator* op) {
    if (!MatchOr()) return OperatorMatch::kNone;
    *op = {kNodeOr, kErrAfterOr, "||"};
    return OperatorMatch::kFound;
}

CExpression::OperatorMatch CExpression::MatchAndOperator(BinaryOperator* op) {
    if (!MatchAnd()) return OperatorMatch::kNone;
    *op = {kNodeAnd, kErrAfterAnd, "&&"};
    return OperatorMatch::kFound;
}

// Reads one or two characters, each in its ASCII or full-width form, and picks the node kind from
// the pair. pos_ moves only when an operator is found.
CExpression::OperatorMatch CExpression::MatchComparisonOperator(BinaryOperator* op) {
    const int start = pos_;
    int p = pos_;
    char first = 0;
    if (MatchLess(&p)) {
        first = '<';
    } else if (p = pos_; MatchGreater(&p)) {
        first = '>';
    } else if (p = pos_; MatchEquals(&p)) {
        first = '=';
    } else if (p = pos_; MatchNot(&p)) {
        first = '!';
    } else {
        return OperatorMatch::kNone;
    }
    ++p;  // behind the first character
    char second = 0;
    // The second character must follow directly; with a blank in "> =" only ">" is taken and the
    // "=" then fails as an operand.
    int q = p;
    if (MatchEquals(&q)) {
        second = '=';
    } else if (q = p; MatchGreater(&q)) {
        second = '>';
    }
    uint8_t kind = 0;
    switch (first) {
        case '<':
            // "<=" gives kNodeLessEqual, "<>" gives kNodeNotEqual just as "!=" does below, and "<"
            // before anything else is a plain less.
            kind = second == '=' ? kNodeLessEqual : second == '>' ? kNodeNotEqual : kNodeLess;
            break;
        case '>':
            kind = second == '=' ? kNodeGreaterEqual : kNodeGreater;
            break;
        case '=':
            kind = kNodeEqual;
            break;
        case '!':
            kind = second == '=' ? kNodeNotEqual : kNodeBadOperator;
            break;
    }
    // "=>" and ">>" are no operators: an author who wrote them meant something that "=" and
    // ">" would silently not compute.
    if ((first == '=' && second == '>') || (first == '>' && second == '>')) {
        // Back to the operator, so that the error range begins with it and not behind it.
        pos_ = start;
        RecordError(kErrAfterComparison, first == '=' ? "=>" : ">>");
        return OperatorMatch::kRefused;
    }
    pos_ = second ? q + 1 : p;
    *op = {kind, kErrAfterComparison, std::string(1, static_cast<char>(kind))};
    return OperatorMatch::kFound;
}

CExpression::OperatorMatch CExpression::MatchAdditiveOperator(BinaryOperator* op) {
    int p = pos_;
    if (MatchPlus(&p)) {
        *op = {kNodeAdd, kErrAfterPlus, "+"};
    } else if (p = pos_; MatchMinus(&p)) {
        *op = {kNodeSubtract, kErrAfterMinus, "-"};
    } else {
        return OperatorMatch::kNone;
    }
    // The match functions leave p on the last byte of the sign, so one step passes both "+" and
    // its two-byte form.
    pos_ = p + 1;
    return OperatorMatch::kFound;
}

CExpression::OperatorMatch CExpression::MatchMultiplicativeOperator(BinaryOperator* op) {
    int p = pos_;
    if (MatchTimes(&p)) {
        *op = {kNodeMultiply, kErrAfterTimes, "*"};
    } else if (p = pos_; MatchDivide(&p)) {
        *op = {kNodeDivide, kErrAfterDivide, "/"};
    } else {
        return OperatorMatch::kNone;
    }
    pos_ = p + 1;
    return OperatorMatch::kFound;
}

// This operator is matched in its ASCII form only and has no match function of its own.
CExpression::OperatorMatch CExpression::MatchPowerOperator(BinaryOperator* op) {
    if (ByteAt(pos_) != '^') return OperatorMatch::kNone;
    ++pos_;
    *op = {kNodePower, kErrAfterPower, "^"};
    return OperatorMatch::kFound;
}

// Sits below the power level, so a negation binds tighter than any binary operator: !A=B compares
// !A with B. The recursion accepts several in a row, as in !!A.
FormulaTree CExpression::ParseNot() {
    if (ParseFailed() || AtSourceEnd()) return nullptr;
    DepthScope depth(&parseDepth_);
    if (depth.TooDeep()) return TooDeep();
    SkipBlanks();
    // A "!" with "=" directly behind it is the comparison, not a negation.
    if (ByteAt(pos_) == '!' && ByteAt(pos_ + 1) != '=') {
        ++pos_;
        FormulaTree operand = ParseNot();
        if (!operand) {
            RecordError(kErrAfterNot, "!");
            return nullptr;
        }
        // The operand of a negation hangs on the right and the left stays empty.
        return MakeFormulaNode(kNodeNot, nullptr, std::move(operand));
    }
    return ParseUnary();
}

FormulaTree CExpression::ParseUnary() {
    if (ParseFailed() || AtSourceEnd()) return nullptr;
    DepthScope depth(&parseDepth_);
    if (depth.TooDeep()) return TooDeep();
    SkipBlanks();
    int p = pos_;
    const int minus = MatchMinus(&p);
    if (minus) {
        // Where an operand is expected a minus can only be a sign (arguments of a name are read
        // only behind a parenthesis or bar), so it is one after any operator, ":" and ";" too.
        pos_ = p + 1;
        // The sign takes the next operand, as in arithmetic: -2+3 is 1, -2^2 is -4.
        FormulaTree operand = ParseBinary(kLevelPower);
        // No error is recorded here. After "1+-" the additive level reports the missing operand,
        // and for a lone "-" Parse reports that there is no expression.
        if (!operand) return nullptr;
        // There is no node kind for a sign: -5 becomes the product of -1 and 5.
        FormulaTree minusOne = MakeFormulaNode(kNodeNumber);
        minusOne->value.number = -1.0;
        return MakeFormulaNode(kNodeMultiply, std::move(minusOne), std::move(operand));
    }
    p = pos_;
    if (MatchOpen(&p)) {
        pos_ = p + 1;
        // The list may be a comma tree, so (A,B) counts as a single operand.
        FormulaTree list = ParseComma();
        SkipBlanks();
        int q = pos_;
        // An empty pair of parentheses returns null without an error. That is how ResolveName sees
        // a call without arguments; where an operand is required, the caller turns the null into
        // its own error.
        if (!ParseFailed() && MatchClose(&q)) {
            pos_ = q + 1;
            return list;
        }
        if (!ParseFailed()) RecordError(kErrCloseParenthesis, "(");
        return nullptr;
    }
    p = pos_;
    const int bar = MatchBar(&p);
    if (bar) {
        int q = p + 1;
        // Two bars in a row are the OR operator and cannot open an absolute value.
        if (!MatchBar(&q)) {
            // Copied before pos_ moves, so that the error shows the bar in the form in which it
            // was written, one or two bytes long.
            const std::string barText = source_.substr(pos_, bar);
            pos_ = p + 1;
            FormulaTree list = ParseComma();
            SkipBlanks();
            int r = pos_;
            // Unlike parentheses, bars need something between them. The closing bar is still there
            // because MatchOr takes bars only in pairs.
            if (list && !ParseFailed() && MatchBar(&r)) {
                pos_ = r + 1;
                return MakeFormulaNode(kNodeAbs, std::move(list));
            }
            if (!ParseFailed()) RecordError(kErrAbsRight, barText);
            return nullptr;
        }
    }
    return ParsePrimary();
}

// Reads a number, quoted reference, string or name by its first character. Null without an error
// means that nothing here can start an operand; the rule that wanted one, or Parse, reports it.
FormulaTree CExpression::ParsePrimary() {
    if (ParseFailed() || AtSourceEnd()) return nullptr;
    SkipBlanks();
    // Checked again because skipping can reach the end of the source or record an open comment.
    if (ParseFailed() || AtSourceEnd()) return nullptr;
    const int start = pos_;
    const unsigned char c = ByteAt(pos_);

    // Number.
    if (IsAsciiDigit(c) || MatchNumberChar(pos_)) {
        // ASCII and full-width digits and points may be mixed in one number; the text is converted
        // to ASCII before StrToD sees it.
        while (pos_ < SourceLength()) {
            const unsigned char b = ByteAt(pos_);
            if (IsAsciiDigit(b) || b == '.') {
                ++pos_;
            } else if (MatchNumberChar(pos_) == 2) {
                pos_ += 2;
            } else {
                break;
            }
        }
        const std::string text = NormalizeNumberText(source_.substr(start, pos_ - start));
        FormulaTree node = MakeFormulaNode(kNodeNumber);
        node->value.number = base::StrToD(text);
        SkipBlanks();
        int p = pos_;
        // A name must begin with a letter, so 5:CLOSE is refused here with a message of its own
        // rather than as left-over text.
        if (MatchColon(&p)) {
            RecordErrorAt(kErrFunctionArguments, start, pos_,
                          base::Format("\" %s \"为非法字符! (\" %s \"前面必须有字母)", text.c_str(),
                                       text.c_str()));
            return nullptr;
        }
        return node;
    }

    // Quoted reference.
    int p = pos_;
    if (MatchDoubleQuote(&p)) {
        pos_ = p + 1;
        return ParseQuotedReference(start);
    }

    // String literal.
    p = pos_;
    if (MatchSingleQuote(&p)) {
        const int textStart = p + 1;
        int q = textStart;
        // A single NUL can be part of the string; only two in a row are the end of the source.
        while (q < SourceLength() && !(ByteAt(q) == '\0' && ByteAt(q + 1) == '\0')) {
            int r = q;
            if (MatchSingleQuote(&r)) {
                FormulaTree node = MakeFormulaNode(kNodeName);
                node->SetText(source_.substr(textStart, q - textStart));
                // Names and strings share one node kind and only this flag tells them apart. The
                // text is kept as written, without the upper-casing that names get.
                node->flags |= kNodeStringLiteral;
                pos_ = r + 1;
                return node;
            }
            // Steps over whole characters, so that the second byte of one and the first byte of
            // the next are not taken together for a full-width quote.
            q += (ByteAt(q) >= 0x81 && q + 1 < SourceLength()) ? 2 : 1;
        }
        // Without a closing quote the position goes back to the opening one, so the error range
        // covers the whole string.
        pos_ = start;
        return nullptr;
    }

    // Name.
    if (IsAsciiLetter(c) || IsNameStart(pos_)) {
        const std::string raw = ReadName();
        const std::string name = NormalizeNameText(UpperName(raw));
        // The logical words are operators, so they are put back instead of being looked up as
        // names. In A+AND the plus then lacks its operand and reports that.
        if (name == "AND" || name == "OR" || name == "并且" || name == "或") {
            pos_ = start;
            return nullptr;
        }
        SkipBlanks();
        int q = pos_;
        if (MatchColon(&q)) {
            int r = q + 1;
            // The "=" must follow the colon directly, otherwise the name is an output line.
            // Testing for the colon before the table below lets even a name such as SIN be
            // defined.
            const bool assign = MatchEquals(&r) != 0;
            FormulaTree node = MakeFormulaNode(assign ? kNodeVariable : kNodeLine);
            node->SetText(name);
            pos_ = assign ? r + 1 : q + 1;
            return node;
        }
        // These functions are node kinds of their own and are not looked up. Each takes just the
        // next unary operand, with or without parentheses, so SIN X^2 is the square of SIN X.
        static const struct {
            const char* name;
            uint8_t kind;
        } kMath[] = {
            {"SIN", kNodeSin},   {"COS", kNodeCos},  {"EXP", kNodeExp},   {"SQRT", kNodeSqrt},
            {"LOGX", kNodeLog},  {"TG", kNodeTan},   {"CTG", kNodeCot},   {"ASIN", kNodeAsin},
            {"ACOS", kNodeAcos}, {"ATG", kNodeAtan}, {"ATAN", kNodeAtan},
        };
        for (const auto& math : kMath) {
            if (name == math.name) {
                FormulaTree operand = ParseUnary();
                if (ParseFailed()) return nullptr;
                return MakeFormulaNode(math.kind, std::move(operand));
            }
        }
        return ResolveName(name, -1, std::string(), std::string(), false, false, start);
    }
    return nullptr;
}

// Works in two passes: the text up to the closing quote is cut at ".", "$" and "#", then each
// piece gets its role from the separator behind it. "MACD.DIFF#WEEK" gives the name MACD, the line
// DIFF and the period WEEK.
FormulaTree CExpression::ParseQuotedReference(int start) {
    std::vector<InExternal> parts;
    std::string segment;
    bool closed = false;
    while (!AtSourceEnd()) {
        int p = pos_;
        if (MatchDoubleQuote(&p)) {
            pos_ = p + 1;
            // The last piece has no separator, marked by -1. An empty one is left out, so the
            // default case below may not run at all.
            if (!segment.empty()) parts.emplace_back(segment, -1);
            closed = true;
            break;
        }
        p = pos_;
        int separator = 0;
        if (MatchDot(&p)) {
            separator = '.';
        } else if (p = pos_; MatchDollar(&p)) {
            separator = '$';
        } else if (p = pos_; MatchHash(&p)) {
            separator = '#';
        }
        if (separator) {
            parts.emplace_back(segment, separator);
            segment.clear();
            pos_ = p + 1;
            continue;
        }
        const int n = (ByteAt(pos_) >= 0x81 && pos_ + 1 < SourceLength()) ? 2 : 1;
        segment += source_.substr(pos_, n);
        pos_ += n;
    }
    if (!closed) {
        RecordError(kErrMissingQuote);
        return nullptr;
    }
    std::string name, lineName, qualifier, period;
    int kind = 0;  // 0: none selected
    bool fun = false, instrumentQualified = false, periodQualified = false;
    // The first plain piece is the formula or data name, and a later one is the line within it.
    auto setName = [&](const std::string& text) {
        if (name.empty()) {
            name = text;
        } else {
            lineName = text;
        }
    };
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string text = NormalizeNameText(UpperName(parts[i].text));
        switch (parts[i].separator) {
            // These words choose a kind only in front of a dot; as the last piece, or before "#",
            // they are ordinary names.
            case '.':
                if (text == "TECH") {
                    kind = kFormulaTech;
                } else if (text == "SYSTEM") {
                    kind = kFormulaSystem;
                } else if (text == "EXPLORER") {
                    kind = kFormulaExplorer;
                } else if (text == "KCOLOR") {
                    kind = kFormulaKColor;
                } else if (text == "FUN") {
                    fun = true;
                    instrumentQualified = true;
                } else {
                    setName(text);
                }
                break;
            case '$':
                // Taken from the raw piece, so the code keeps its case and width, while names are
                // upper-cased and converted.
                qualifier = parts[i].text;
                instrumentQualified = true;
                break;
            case '#':
                setName(text);
                periodQualified = true;
                break;
            default:  // the last segment
                // Behind "#" only a period name is accepted, and the error shows it as the author
                // wrote it.
                if (periodQualified) {
                    if (!IsPeriodName(text)) {
                        RecordError(kErrUnknownPeriod, parts[i].text);
                        return nullptr;
                    }
                    period = text;
                } else if (name.empty()) {
                    name = text;
                } else if (lineName.empty()) {
                    lineName = text;
                } else {
                    qualifier = parts[i].text;
                }
                break;
        }
    }
    // -1 is also what an unquoted name passes. A quoted name without any qualifier is looked up as
    // a kFormulaTech formula unless a kind word was given.
    int lookupKind;
    if (periodQualified) {
        lookupKind = fun ? -1 : kFormulaTech;
    } else if (instrumentQualified) {
        lookupKind = (kind == 0 || fun) ? -1 : kFormulaTech;
    } else {
        lookupKind = kind ? kind : kFormulaTech;
    }
    // One string carries either the period or the instrument code. When both were written, the
    // period is passed on and the instrument flag is off.
    return ResolveName(name, lookupKind, lineName, periodQualified ? period : qualifier,
                       instrumentQualified && !periodQualified, periodQualified, start);
}

FormulaTree CExpression::MakeQualifiedNode(const std::string& qualifier, bool forFunction) {
    QuoteRequest request;
    // The code field has a fixed size, so a longer qualifier is cut for the request; the node text
    // keeps it whole.
    const size_t n = std::min<size_t>(qualifier.size(), sizeof(request.code.code));
    std::memcpy(request.code.code, qualifier.data(), n);
    if (forFunction) request.head.type = kQuoteRequestBars;
    FormulaTree node = MakeFormulaNode(kNodeQualified);
    node->SetText(qualifier);
    node->callRecord =
        new FormulaObjectRef(new CQXDataSource(&request, CQXDataSource::kDefaultOptions));
    // callRecord holds different record types in this file, and the flag set beside it tells which
    // one the node owns. The two must be changed together.
    node->flags |= kNodeOwnsObjectRef;
    return node;
}

// Turns a name into a call, a formula reference or a plain name node, depending on where the
// lookup finds it. For the first two it also reads the arguments, so pos_ may move on. On failure
// an error has been recorded and the result is null.
FormulaTree CExpression::ResolveName(const std::string& name, int kind, const std::string& lineName,
                                     const std::string& qualifier, bool instrumentQualified,
                                     bool periodQualified, int start) {
    (void)start;
    int scope = kScopeNone;
    CValue* value = name.empty() ? nullptr : LookupName(name, &scope, kind);
    if (!value) {
        RecordError(kErrNameMissing, name);
        return nullptr;
    }
    if (scope == kScopeFunction && value->TestFlag(kValueFunction)) {
        auto* function = static_cast<CFunExpresion*>(value);
        int p = pos_;
        SkipBlanks();
        FormulaTree arguments;
        p = pos_;
        // Arguments follow in parentheses; a data name takes none (a bar behind it closes an
        // absolute value).
        if (MatchOpen(&p)) arguments = ParseUnary();
        // Null arguments can mean an empty pair of parentheses or an error; only this test tells
        // them apart.
        if (ParseFailed()) return nullptr;
        auto param = std::make_unique<FunctionParam>();
        param->function = function;
        // Only functions of several or variable arguments have the comma tree taken apart.
        // Otherwise the whole tree goes in as one argument.
        if (function->TestFlag(kValueVariableArgs) || function->GetArgCount() >= 2) {
            CollectArguments(arguments.get(), param->GetArguments());
        } else if (arguments) {
            // The list only borrows these nodes. They stay alive because the arguments are hung
            // into the same tree as the call below.
            param->GetArguments()->Add(arguments.get());
        }
        if (!CheckArgumentCount(function, param->GetArguments())) {
            RecordError(kErrFunctionArguments,
                        base::Format("\" %s \"函数参数错误! %s", name.c_str(),
                                     function->GetHelpText().c_str()));
            return nullptr;
        }
        FormulaTree call = MakeFormulaNode(kNodeCall);
        call->SetText(name);
        call->callRecord = param.release();
        call->flags |= kNodeOwnsFunctionParam;
        if (instrumentQualified) {
            FormulaTree qualified = MakeQualifiedNode(qualifier, true);
            // With an instrument the arguments hang on the qualified node and the call on its
            // right; without one the call holds them itself.
            qualified->left = arguments.release();
            qualified->right = call.release();
            return qualified;
        }
        call->left = arguments.release();
        return call;
    }
    if (scope == kScopeFormula && value->TestFlag(kValueFormula)) {
        auto* holder = static_cast<CExpValue*>(value);
        // Tested before the count goes up, so a refused reference has nothing to take back. From
        // here on the guard lowers the count on each return.
        if (tReferenceDepth >= kMaxReferenceDepth) {
            RecordError(kErrMissingReference, " 公式引用失败! ");
            return nullptr;
        }
        ++tReferenceDepth;
        struct DepthGuard {
            ~DepthGuard() { --tReferenceDepth; }
        } guard;
        CExpression* referenced = holder->GetCompiledExpression();
        if (!referenced) {
            RecordError(kErrMissingReference,
                        base::Format("公式\" %s \"里有错误,具体到\" %s \"查看! ", name.c_str(),
                                     name.c_str()));
            return nullptr;
        }
        // A named line must exist in the referenced formula and carry the drawn-line flag; any
        // other local name is refused like a missing one.
        if (!lineName.empty()) {
            CValue* line = referenced->LookupLocal(lineName);
            if (!line || !line->TestFlag(kValueDrawnLine)) {
                RecordError(
                    kErrMissingReference,
                    base::Format("公式\" %s \"里无\" %s \"变量! %s", referenced->GetName().c_str(),
                                 lineName.c_str(), referenced->GetNotes().c_str()));
                return nullptr;
            }
        }
        SkipBlanks();
        FormulaTree arguments;
        int p = pos_;
        if (MatchOpen(&p)) arguments = ParseUnary();
        if (ParseFailed()) return nullptr;
        std::unique_ptr<FormulaNodeList> list;
        // A formula without parameters still has its arguments parsed and kept in the tree, but
        // they are not handed to the instance.
        if (referenced->GetParamCount() > 0) {
            list = std::make_unique<FormulaNodeList>();
            CollectArguments(arguments.get(), list.get());
        }
        // Each reference gets an expression of its own under the same name, set up from the
        // referenced formula with the arguments of this place.
        auto* instance = new CExpression();
        instance->SetName(referenced->GetName());
        auto instanceValue = std::make_unique<CExpValue>(instance);
        FormulaCallInfo call;
        call.formula = referenced;
        call.lineName = lineName;
        call.arguments = list.get();
        instance->Instantiate(this, &call);
        // call.arguments points into this list, so call must not be used any more from here on.
        list.reset();
        if (!instanceValue->GetCompiledExpression()) {
            RecordError(kErrMissingReference, " 公式引用失败! ");
            return nullptr;
        }
        auto param = std::make_unique<FormulaRefParam>();
        param->value = std::move(instanceValue);
        param->lineName = lineName;
        FormulaTree node = MakeFormulaNode(kNodeFormulaRef, std::move(arguments));
        node->SetText(name);
        node->callRecord = param.release();
        node->flags |= kNodeOwnsFormulaRef;
        if (instrumentQualified || periodQualified) {
            // Arguments are on the left of a reference and the instrument or period is on the
            // right.
            node->right = MakeQualifiedNode(qualifier, false).release();
        }
        return node;
    }
    // Anything else the lookup found, such as a value of another scope, is kept by name only; the
    // node holds no pointer to it.
    FormulaTree node = MakeFormulaNode(kNodeName);
    node->SetText(name);
    return node;
}
