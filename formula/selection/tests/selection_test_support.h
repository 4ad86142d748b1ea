// Shared pieces of the selection module's tests: a temporary program folder, a host window that
// answers the instrument look-up and records the "Compile Data" requests it gets, and pictures.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/stock_user_info.h"
#include "ui/window.h"

namespace selection_test {

class ProgramFolder {
  public:
    ProgramFolder();
    ~ProgramFolder();
    std::string native;   // no trailing '/'
    std::string setting;  // Windows form of Setting\ .

  private:
    std::string saved_;
};

StockUserInfo MakeStock(uint16_t market, const char* code, const char* name);

// The library's host: answers 19 from its instruments (its default record for an unknown key,
// as the quotation client does), 32 with its page instruments, 31 and 30 with block members.
class FakeHost : public ui::Window {
  public:
    FakeHost();
    ~FakeHost() override;
    std::vector<StockUserInfo> stocks;
    StockUserInfo fallback;
    std::vector<StockUserInfo*> page;
    std::vector<StockUserInfo*> blockMembers;
    struct Request {
        ui::WPARAM code;
        ui::LPARAM lParam;
    };
    std::vector<Request> requests;
    std::vector<ui::WPARAM> Codes() const;
    std::vector<std::pair<ui::WPARAM, ui::LPARAM>> dragData;  // "Compile Drag Data" got
    // Answer of a code the host does not serve otherwise.
    std::function<ui::LRESULT(ui::WPARAM, ui::LPARAM)> other;

    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override;
};

// Renders a window to pictures/<name>.png and checks that it is not blank.
void Picture(ui::HWND window, const std::string& name);

std::string ReadText(const std::string& winPath);

}  // namespace selection_test
