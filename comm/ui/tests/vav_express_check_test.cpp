// The formula-verification dialog: shown modally with its text, it ends with OK or Cancel and
// gives 0 for both its result and its output.
#include "comm/ui/vav_express_check.h"

#include "comm_ui_fixture.h"

namespace commui {
namespace {

using namespace ui;
using VavExpressCheckTest = CommUiTest;

TEST_F(VavExpressCheckTest, EndsWithNoResultWhateverIsTyped) {
    for (const int button : {IDOK, IDCANCEL}) {
        HWND shown = 0;
        Script::Get().WaitFirst([&] { return (shown = FindTopLevel("公式验证")) != 0; });
        Script::Get().Then([&] {
            EXPECT_EQ(GetDlgItemText(shown, kIdVavText), "MA(CLOSE,5)");
            SetItemText(shown, kIdVavUser, "张三");
            SetItemText(shown, kIdVavPassword, "secret");
            if (button == IDOK) SavePicture(shown, "vav_express_check");
            PostMessage(shown, WM_COMMAND, WPARAM(button), 0);
        });
        int output = 5;
        EXPECT_EQ(RunVavExpressCheck("MA(CLOSE,5)", "验证", 3, &output), 0);
        EXPECT_EQ(output, 0);
        EXPECT_NE(shown, 0u);
    }
}

}  // namespace
}  // namespace commui
