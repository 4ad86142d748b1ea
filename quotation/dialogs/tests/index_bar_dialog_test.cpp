// The index-bar settings: the current group's slots shown one list each, an instrument put into
// the focused list's slot, a slot cleared, and OK keeping the slots in the store's file.
#include "dialogs/index_bar_dialog.h"

#include <algorithm>
#include <cstring>

#include "frame/index_bar_store.h"
#include "settings_fixture.h"

namespace settingstest {
namespace {

// The code is cut to the size of its field and gets no terminator of its own, while snprintf cuts
// the name and ends it with a zero.
StockUserInfo Index(uint16_t market, const char* code, const char* name) {
    StockUserInfo s;
    s.codeInfo.marketType = market;
    std::memcpy(s.codeInfo.code, code, std::min(sizeof s.codeInfo.code, std::strlen(code)));
    std::snprintf(s.name, sizeof s.name, "%s", name);
    return s;
}

class IndexBarDialogTest : public SettingsTest {
  protected:
    // The store is shared by the whole program, so it is emptied before the base class cleans up
    // and the next test starts without these slots.
    void TearDown() override {
        GetIndexBarStore().Clear();
        SettingsTest::TearDown();
    }
};

TEST_F(IndexBarDialogTest, TheSlotsOfTheCurrentGroupAreEditedAndSaved) {
    IndexBarStore& store = GetIndexBarStore();
    store.Clear();
    // The class is set after Clear and before the slots are filled, so that the slots go into the
    // group the dialog will open.
    store.currentClass = 0x1000;
    GetCurrentIndexBarGroup().slots[0] = Index(0x1201, "AU9999", "黄金9999");
    GetCurrentIndexBarGroup().slots[1] = Index(0x1201, "AG99", "白银99");
    std::vector<int> counts;
    WhenUp(kIndexBarListIds[0], [&](ui::HWND box) {
        for (int id : kIndexBarListIds) counts.push_back(int(ui::SendMessage(ui::GetDlgItem(box, id), ui::LB_GETCOUNT)));
        auto* dialog = dynamic_cast<CDlgIndexUserDef*>(ui::Window::FromHandlePermanent(box));
        ASSERT_NE(dialog, nullptr);
        // TakeInstrument and the delete button both act on the current list, so the list is chosen
        // before each of them.
        dialog->SetCurrentList(2);
        EXPECT_TRUE(dialog->TakeInstrument(Index(0x1201, "AUTD", "黄金延期")));
        dialog->SetCurrentList(1);
        Press(box, kIndexBarDeleteId);
        Save(box, "index_bar_settings");
        Press(box, ui::IDOK);
    });
    EXPECT_EQ(RunIndexBarDialog(nullptr), ui::IDOK);
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 0, 0}));
    // What the strip shows now, also after the next start.
    store.Clear();
    // The store was emptied just before, so whatever the group holds now was read from the file
    // that OK wrote.
    ASSERT_EQ(LoadIndexBarStore(), 1);
    const IndexDataItem& group = GetCurrentIndexBarGroup();
    EXPECT_EQ(group.slots[0].GetCode(), "AU9999");
    // A market type of 0 marks an empty slot.
    EXPECT_EQ(group.slots[1].codeInfo.marketType, 0);
    EXPECT_EQ(group.slots[2].GetCode(), "AUTD");
}

TEST_F(IndexBarDialogTest, CancelKeepsTheStoreAsItWas) {
    GetIndexBarStore().Clear();
    GetCurrentIndexBarGroup().slots[0] = Index(0x1201, "AU9999", "黄金9999");
    WhenUp(kIndexBarListIds[0], [&](ui::HWND box) {
        auto* dialog = dynamic_cast<CDlgIndexUserDef*>(ui::Window::FromHandlePermanent(box));
        dialog->SetCurrentList(0);
        // The deletion stays inside the dialog until OK: after Cancel the slot still holds its
        // instrument and no file has been written.
        Press(box, kIndexBarDeleteId);
        Press(box, ui::IDCANCEL);
    });
    RunIndexBarDialog(nullptr);
    EXPECT_EQ(GetCurrentIndexBarGroup().slots[0].GetCode(), "AU9999");
    EXPECT_FALSE(base::File::Exists(GetAppSubDirectory(kSubDirUserDefineIndex)));
}

}  // namespace
}  // namespace settingstest
