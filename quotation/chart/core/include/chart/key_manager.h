// Key presses of the page views turned into numbered key functions through the process-wide key
// tables of the current style's key file (Keyboard\<hot-key template>).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Virtual-key code in bits 16-31; bit 4 Alt, bit 3 Ctrl, bit 2 Shift.
int32_t MakeKeyCode(int virtualKey, bool alt, bool ctrl, bool shift);
// The key code of `virtualKey` with the modifier states of this moment.
int32_t GetKeyCode(int virtualKey);

inline constexpr int kNoKeyFunction = 0x7FFFFFFF;

struct KeyFunction {
    int32_t kind = -1;  // 0-15
};

struct KeyPageInfo {
    int32_t pageId = -1;
    std::string first;
    std::string second;
    int16_t value1 = 0;
    int16_t value2 = 0;
};

// The process-wide tables.
struct KeyTables {
    std::map<std::string, KeyFunction> names;
    std::map<int32_t, KeyFunction> keys;
    std::vector<KeyPageInfo> pages;
};
KeyTables& GetKeyTables();

class CKeyManager {
  public:
    virtual ~CKeyManager() = default;

    // Dispatches the key's function to the operation of its kind; kNoKeyFunction when the key
    // has none (kinds 2 and 3 are never dispatched).
    virtual intptr_t OnKey(int virtualKey, intptr_t arg1, intptr_t arg2, intptr_t arg3);
    // The same for a key code formed already.
    intptr_t DispatchKeyCode(int32_t keyCode, intptr_t arg1, intptr_t arg2, intptr_t arg3);

    virtual intptr_t OnKeyFunction0(intptr_t, intptr_t) { return 0; }
    virtual intptr_t OnKeyFunction1(intptr_t, intptr_t) { return 0; }
    virtual intptr_t OnKeyFunction2(intptr_t) { return 0; }
    virtual intptr_t OnKeyFunction3(intptr_t) { return 0; }
    virtual intptr_t OnKeyFunction4(intptr_t) { return 0; }
    virtual intptr_t OnKeyFunction5(intptr_t) { return 0; }
    virtual intptr_t OnKeyFunction6(intptr_t, intptr_t, intptr_t) { return 0; }
    virtual intptr_t OnKeyFunction7(intptr_t, intptr_t, intptr_t) { return 0; }
    // Kinds 8 to 15.
    virtual intptr_t OnKeyFunctionN(int kind, intptr_t) {
        (void)kind;
        return 0;
    }

    // Mode 1 loads (a damaged file is deleted and the tables stay empty), mode 0 saves. 1 on
    // success.
    static int LoadKeyFile(std::string_view path, int mode);
    static void FreeTables();
};
