// Resource and command ids of the main frame.
#pragma once

#include "ui/types.h"

namespace shell {

using ui::UINT;

// The frame resource: menu, title and icon of the main frame and of the page frames.
inline constexpr UINT kFrameResourceId = 129;

inline constexpr UINT kCmdTradeClient = 28912;          // "交易委托"
inline constexpr UINT kCmdCommunicationLogin = 30057;   // the communication settings' login page
inline constexpr UINT kCmdFullScreen = 30007;           // "全屏显示\tALT+ENTER"
inline constexpr UINT kCmdFinanceFigures = 30648;       // "财务图示\tCtrl+F5", run by the page views
// The page commands of the system menu: a new page named by the user, a saved page opened by
// name, the active page saved under another name.
inline constexpr UINT kCmdNewPage = 32801;
inline constexpr UINT kCmdOpenPage = 32802;
inline constexpr UINT kCmdSavePageAs = 32803;

// Posted to the main frame by the initialisation workers once they rebuilt instrument tables
// (wParam the number of bourses rebuilt); the main frame passes it on to the active page frame.
inline constexpr UINT kMsgInitTablesBuilt = 0x0400 + 0x1901;

// Posted to a quote page's view when the display settings changed (WM_USER + 110).
inline constexpr UINT kMsgQuoteViewNotice = 0x0400 + 110;

// Posted to the main frame once the boss key hid the windows: the notice how they come back.
inline constexpr UINT kMsgBossKeyNotice = 0x0400 + 0x1902;

// Bars of the main frame.
inline constexpr UINT kTradeDockBarId = 0xE880;
inline constexpr UINT kPageTabBarId = 0xE881;

}  // namespace shell
