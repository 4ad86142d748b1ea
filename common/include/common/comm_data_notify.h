// The page frame's side of the connection manager: the interface through which
// CCommDataManager::OnCommNotify hands the library's notifications on. The page frames implement
// it; until they exist, tests use a double of it.
#pragma once

#include <cstdint>

class CCommDataNotify {
  public:
    virtual ~CCommDataNotify() = default;

    // Reconnects one server type with the current server of the settings: with `closeAllFirst`
    // every keeper is disconnected first. The word is not used.
    virtual int ReconnectType(int type, uint16_t ignored, bool closeAllFirst);
    // Market-data notifications (quote, futures, forex, Hong Kong, foreign, gold servers): the
    // message's two parameters as OnCommNotify got them; the result is OnCommNotify's.
    virtual int OnCommEvent(uintptr_t code, intptr_t data);
    // Notifications of the information server.
    virtual int OnInfoEvent(uintptr_t code, intptr_t data);
};
