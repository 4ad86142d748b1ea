// Compile and evaluation errors. The engine never throws at its callers: every problem becomes
// one nodErrorInfo in the error list of the thread that compiles or evaluates, so that charts,
// batch jobs and the alarm monitor can compute at the same time without sharing one list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Error codes and their texts (GetErrorText).
enum FormulaErrorCode : int32_t {
    kErrNoNode = -1000,  // evaluation of a missing node in error-reporting mode (no text)
    kErrDivideByZero = -1001,
    kErrUnknown = -1002,
    kErrVariableUndefined = -1003,
    kErrLogArgument = -1004,
    kErrVariableExists = -1005,
    kErrFunctionExists = -1006,
    kErrCopyFailed = -1007,
    kErrInvalidVariable = -1008,
    kErrFunctionMissing = -1009,
    kErrNameMissing = -1010,
    kErrOperator = -1011,
    kErrFunctionArguments = -1012,
    kErrUnknownCharacter = -1013,
    kErrAfterPlus = -1014,
    kErrAfterMinus = -1015,
    kErrAfterTimes = -1016,
    kErrAfterDivide = -1017,
    kErrAfterPower = -1018,
    kErrOpenParenthesis = -1019,
    kErrCloseParenthesis = -1021,
    kErrAbsLeft = -1022,
    kErrAbsRight = -1023,
    kErrAfterComparison = -1024,
    kErrAfterComma = -1025,
    kErrAfterOr = -1026,
    kErrAfterAnd = -1027,
    kErrAfterAssign = -1028,
    kErrAfterLine = -1029,
    kErrAfterNot = -1030,
    kErrNameExists = -1031,
    kErrIdentifierUndefined = -1032,
    kErrComment = -1033,
    kErrNoExpression = -1034,
    kErrNoDrawExpression = -1035,
    kErrMissingQuote = -1036,
    kErrMissingReference = -1037,
    kErrUnknownPeriod = -1038,
    kErrTooDeep = -1039,  // nested or chained beyond what the evaluation's stack can take
};

// Message that the error window receives for each new record (WM_USER + 101), with wParam 0
// and lParam the record, before the record enters the list.
inline constexpr uint32_t kFormulaErrorMessage = 1125;

struct nodErrorInfo {
    int32_t code = 0;
    int32_t start = -1;
    int32_t end = -1;
    std::unique_ptr<std::string> text;        // null when empty
    std::unique_ptr<std::string> secondText;  // null when empty

    nodErrorInfo() = default;
    nodErrorInfo(const nodErrorInfo&) = delete;
    nodErrorInfo& operator=(const nodErrorInfo&) = delete;

    // Stores the numbers and owned copies of the texts that are not empty.
    void Set(int32_t code, int32_t start, int32_t end, std::string_view text = {},
             std::string_view secondText = {});
    std::string GetText() const { return text ? *text : std::string(); }
    std::string GetSecondText() const { return secondText ? *secondText : std::string(); }
};

// The window that shows errors (the formula editor's error list). The formula manager
// implements it over its window; the engine only asks whether the window still exists and sends
// it the message.
class FormulaErrorWindow {
  public:
    virtual ~FormulaErrorWindow() = default;
    virtual bool IsWindow() const = 0;
    virtual intptr_t SendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};

// Appends a record to this thread's list (the list owns it from then on); a null record is
// ignored. The error window of this thread, when set and still a window, is told first.
void AddError(std::unique_ptr<nodErrorInfo> record);
// Makes and appends a record.
void AddError(int32_t code, int32_t start, int32_t end, std::string_view text = {},
              std::string_view secondText = {});
// Deletes every record of this thread's list.
void ClearErrors();
int GetErrorCount();
bool HasErrors();
// The record at an index of this thread's list, null outside it.
const nodErrorInfo* GetErrorAt(int index);
// The error window of the calling thread (the editor's thread); null removes it.
void SetErrorWindow(FormulaErrorWindow* window);
FormulaErrorWindow* GetErrorWindow();
// The text of an error code; empty for unknown codes (-1000 and -1020 included).
std::string GetErrorText(int32_t code);

// Gives nested work (an on-demand compile of a referenced formula) an empty error list of its
// own and no error window; the enclosing list and window come back when the scope ends, and the
// nested records are dropped.
class FormulaErrorIsolation {
  public:
    FormulaErrorIsolation();
    ~FormulaErrorIsolation();
    FormulaErrorIsolation(const FormulaErrorIsolation&) = delete;
    FormulaErrorIsolation& operator=(const FormulaErrorIsolation&) = delete;

  private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};
