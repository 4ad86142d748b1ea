// The error list of the formula engine, one per thread.
#include "formula/errors.h"

#include <vector>

namespace {

// Collects formula errors in one list per thread, so threads do not see each other's records. An
// error is built from a code, a start, an end and up to two texts, shown to the thread's window if
// there is one, and then appended. Readers fetch records by index, in order of arrival. An
// isolation object puts the list and the window aside while it lives and brings both back at its
// end.
struct ThreadErrors {
    std::vector<std::unique_ptr<nodErrorInfo>> records;
    FormulaErrorWindow* window = nullptr;
};

ThreadErrors& Errors() {
    thread_local ThreadErrors errors;
    return errors;
}

}  // namespace

void nodErrorInfo::Set(int32_t c, int32_t s, int32_t e, std::string_view t,
                       std::string_view second) {
    code = c;
    start = s;
    end = e;
    // An empty text is stored as null, so readers must test the pointer before using it.
    text = t.empty() ? nullptr : std::make_unique<std::string>(t);
    secondText = second.empty() ? nullptr : std::make_unique<std::string>(second);
}

void AddError(std::unique_ptr<nodErrorInfo> record) {
    if (!record) return;
    ThreadErrors& errors = Errors();
    // The window sees the record before it enters the list.
    if (errors.window && errors.window->IsWindow()) {
        // The message carries a borrowed pointer; ownership passes to the list only afterwards.
        errors.window->SendMessage(kFormulaErrorMessage, 0,
                                   reinterpret_cast<intptr_t>(record.get()));
    }
    errors.records.push_back(std::move(record));
}

void AddError(int32_t code, int32_t start, int32_t end, std::string_view text,
              std::string_view secondText) {
    auto record = std::make_unique<nodErrorInfo>();
    record->Set(code, start, end, text, secondText);
    AddError(std::move(record));
}

void ClearErrors() {
    auto& records = Errors().records;
    while (!records.empty()) records.pop_back();  // from the last to the first
    // Popping leaves the vector's capacity in place; this asks for that memory to be given back.
    records.shrink_to_fit();
}

int GetErrorCount() { return static_cast<int>(Errors().records.size()); }

bool HasErrors() { return GetErrorCount() > 0; }

// The list keeps ownership. Adding more errors does not invalidate the pointer, because a growing
// vector moves the unique_ptrs and not the records; clearing the list does.
const nodErrorInfo* GetErrorAt(int index) {
    auto& records = Errors().records;
    if (index < 0 || index >= static_cast<int>(records.size())) return nullptr;
    return records[index].get();
}

void SetErrorWindow(FormulaErrorWindow* window) { Errors().window = window; }

FormulaErrorWindow* GetErrorWindow() { return Errors().window; }

struct FormulaErrorIsolation::Saved {
    std::vector<std::unique_ptr<nodErrorInfo>> records;
    FormulaErrorWindow* window = nullptr;
};

FormulaErrorIsolation::FormulaErrorIsolation() : saved_(std::make_unique<Saved>()) {
    ThreadErrors& errors = Errors();
    // The saved list is still empty, so the swap leaves the thread with no errors and copies
    // nothing.
    saved_->records.swap(errors.records);
    saved_->window = errors.window;
    errors.window = nullptr;
}

// After the swap the errors reported during the isolation sit in saved_ and are destroyed with it,
// so read them before this runs. It must run on the thread that created the object, since Errors()
// differs per thread.
FormulaErrorIsolation::~FormulaErrorIsolation() {
    ThreadErrors& errors = Errors();
    errors.records.swap(saved_->records);
    errors.window = saved_->window;
}

// A code without a case, such as 0 or -1020, gives an empty string and no fallback message.
std::string GetErrorText(int32_t code) {
    switch (code) {
        case -1001:
            return "被 0 除";
        case -1002:
            return "未知错误";
        case -1003:
            return "变量未定义";
        case -1004:
            return "log 参数错";
        case -1005:
            return "变量已经存在";
        case -1006:
            return "函数已经存在";
        case -1007:
            return "操作单元复制失败";
        case -1008:
            return "无效变量";
        case -1009:
            return "函数不存在";
        case -1010:
            return "变量不存在";
        case -1011:
            return "操作符错误";
        case -1012:
            return "函数参数错误";
        case -1013:
            return "不能识别的字符";
        case -1014:
            return "+加号右边错误";
        case -1015:
            return "-减号右边错误";
        case -1016:
            return "+乘号右边错误";
        case -1017:
            return "-除号右边错误";
        case -1018:
            return "^乘方右边错误";
        case -1019:
            return "(左括号错误";
        case -1021:
            return ")右括号错误";
        case -1022:
            return "| |绝对值左边错误";
        case -1023:
            return "| |绝对值右边错误";
        case -1024:
            return "逻辑操作符右边错误(< > = == >= <= <> !=)";
        case -1025:
            return "逗号右边错误";
        case -1026:
            return "or || 逻辑或右边错误";
        case -1027:
            return "and && 逻辑并且右边错误";
        case -1028:
            return ":=赋值表达式右边错误";
        case -1029:
            return ":绘图操作符右边错误";
        case -1030:
            return "!取反右边错误";
        case -1031:
            return "标识符已经存在";
        case -1032:
            return "标识符未定义";
        case -1033:
            return "注释错误/**/ //";
        case -1034:
            return "至少需要一个表达式";
        case -1035:
            return "至少需要一个绘图表达式";
        case -1036:
            return "缺少引用符号";
        case -1037:
            return "缺少引用参数";
        case -1038:
            return "不能识别的周期";
        case -1039:
            return "公式嵌套太深或连接太长";
        default:
            return std::string();
    }
}
