/*
 * Binds the command ids to the test classes' logging handlers; the ranges rely on consecutive ids,
 * so 1003 skips view and document and is first matched by the template.
 */
#include "frames_test_util.h"

namespace frtest {

// kCmdUpdate (1007) lies beyond the widest range below, which ends at 1005, so it gets only this
// update handler.
BEGIN_MESSAGE_MAP(TestDoc, Document)
ON_COMMAND(kCmdAll, OnAll)
ON_COMMAND(kCmdDocUp, OnDocUp)
ON_UPDATE_COMMAND_UI(kCmdUpdate, OnUpdateCmd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(TestView, View)
ON_COMMAND(kCmdAll, OnAll)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(TestTemplate, MultiDocTemplate)
ON_COMMAND_RANGE(kCmdAll, kCmdTmplUp, OnCmd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(TestFrame, FrameWnd)
ON_COMMAND_RANGE(kCmdAll, kCmdFrameUp, OnCmd)
ON_COMMAND(kCmdAccel, OnCmd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(TestApp, WinApp)
ON_COMMAND_RANGE(kCmdAll, kCmdApp, OnCmd)
END_MESSAGE_MAP()

}  // namespace frtest
