/*
 * Swaps the process-wide program folder for a temporary one while a ProgramFolder object lives,
 * and plays the host window for dialogs under test. FakeHost logs a compile-data request before it
 * answers, so a test fills its instrument lists, drives a dialog and then reads the log. Drag data
 * goes to a separate list and does not show up in Codes(). Picture needs a live window and works
 * on what that window has painted.
 */
#include "selection_test_support.h"

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "base/file.h"
#include "base/path.h"
#include "formula_manager/host_channel.h"
#include "ui/message_queue.h"
#include "ui/styles.h"
#include "ui/test_driver.h"

namespace selection_test {

ProgramFolder::ProgramFolder() {
    saved_ = base::ProgramFolderNative();
    char pattern[] = "/tmp/selection_test_XXXXXX";
    if (mkdtemp(pattern) != nullptr) native = pattern;
    base::SetProgramFolder(native);
    setting = base::ProgramFolder() + "Setting\\";
    base::MakeFolder(base::ProgramFolder() + "Setting");
}

ProgramFolder::~ProgramFolder() {
    // The old folder is restored before the tree is deleted, so the global setting never names a
    // removed folder.
    base::SetProgramFolder(saved_);
    base::DeleteTree(base::WinPath(native));
}

StockUserInfo MakeStock(uint16_t market, const char* code, const char* name) {
    StockUserInfo stock;
    stock.codeInfo = CodeInfo(market, code);
    std::memcpy(stock.name, name, std::min(std::strlen(name), sizeof stock.name));
    return stock;
}

FakeHost::FakeHost() { fallback = MakeStock(0x1101, "000001", "默认"); }
FakeHost::~FakeHost() {
    // Destroying the window here, while the members still exist, lets messages sent by the
    // destruction reach this class's WindowProc.
    if (GetSafeHwnd()) DestroyWindow();
}

std::vector<ui::WPARAM> FakeHost::Codes() const {
    std::vector<ui::WPARAM> codes;
    for (const Request& r : requests) codes.push_back(r.code);
    return codes;
}

ui::LRESULT FakeHost::WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) {
    const HostMessages& messages = GetHostMessages();
    if (m == messages.compileDragData) {
        dragData.push_back({w, l});
        return 0;
    }
    if (m != messages.compileData) return ui::Window::WindowProc(m, w, l);
    requests.push_back({w, l});
    switch (w) {
        case 19: {
            const auto* key = ui::UnpackPtr<const CodeInfo>(l);
            // A match needs both market and code. The answer points into `stocks`, so the vector
            // must not grow while a caller holds it.
            for (StockUserInfo& s : stocks)
                if (key && s.codeInfo.marketType == key->marketType && s.GetCode() == key->GetCode())
                    return ui::PackPtr(&s);
            return ui::PackPtr(&fallback);
        }
        case 32:
            if (page.empty()) return 0;
            // 0 and -1 ask for the count alone. Another value is a window handle, which gets the
            // page synchronously, before the count is returned.
            if (l != -1 && l != 0)
                ui::SendMessage(ui::HWND(l), messages.compileData, 0,
                                ui::PackPtr(&page));
            return ui::LRESULT(page.size());
        default:
            return other ? other(w, l) : 0;
    }
}

void Picture(ui::HWND window, const std::string& name) {
    ui::ShowWindow(window, ui::SW_SHOW);
    ui::test::PumpUntilIdle(200);
    const ui::test::Image image = ui::test::RenderWindow(window);
    std::set<ui::COLORREF> colours(image.pixels.begin(), image.pixels.end());
    // Four colours or fewer count as blank. EXPECT does not abort, so the picture is still saved
    // for inspection.
    EXPECT_GT(colours.size(), 4u) << name << " is blank";
    EXPECT_TRUE(ui::test::SavePng(image, std::string(FORMULA_SELECTION_PICTURE_DIR "/") + name + ".png"));
}

std::string ReadText(const std::string& winPath) {
    std::string bytes;
    base::ReadWholeFile(winPath, &bytes);
    return bytes;
}

}  // namespace selection_test
