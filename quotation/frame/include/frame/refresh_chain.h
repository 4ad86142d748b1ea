// The round-robin refresh: shortly after a login the active page frame asks for its page's data
// again and arms the next page frame (MDI order) with a timer; each frame's timer refreshes that
// frame and arms the next, round all page frames, while the quote connection is up.
#pragma once

#include <cstdint>
#include <functional>

class CQXChildFrame;

inline constexpr uintptr_t kRefreshTimerId = 0x5201;
inline constexpr unsigned kRefreshStartDelayMs = 10;
inline constexpr unsigned kRefreshStepMs = 500;

// Arms the active page frame (after a login answer). A chain already running is restarted.
void StartRefreshChain();
void StopRefreshChain();
bool IsRefreshChainRunning();
// The frame whose timer is armed, null when none.
CQXChildFrame* ArmedRefreshFrame();

// Whether the chain goes on; the default asks whether the quote connection is up.
void SetRefreshCondition(std::function<bool()> condition);  // empty restores the default

// The page frame after this one in MDI order, round to the first; the frame itself when it is
// the only one, null when it has no window.
CQXChildFrame* NextPageFrame(CQXChildFrame* frame);

// The frame's refresh timer went off.
void OnRefreshTimer(CQXChildFrame* frame);
// A frame is going away: its armed timer passes to the next frame.
void ForgetRefreshFrame(CQXChildFrame* frame);
