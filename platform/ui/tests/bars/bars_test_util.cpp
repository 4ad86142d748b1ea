/*
 * Routes commands 100 to 109 and three update requests to the test frame's handlers.
 */
#include "bars_test_util.h"

namespace barstest {

BEGIN_MESSAGE_MAP(TestFrame, ui::Window)
ON_COMMAND_RANGE(100, 109, OnCommandRange)
ON_UPDATE_COMMAND_UI(kCmdSave, OnUpdateSave)
ON_UPDATE_COMMAND_UI(kCmdBold, OnUpdateBold)
ON_UPDATE_COMMAND_UI(kPaneState, OnUpdateState)
END_MESSAGE_MAP()

}  // namespace barstest
