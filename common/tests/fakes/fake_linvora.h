// A stand-in for the communication library that the binding loads in the foundation's tests: it
// records every call and answers as the test sets it up. Reached through its extra entry
// FakeLinvoraControl.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/comm_binding.h"

struct FakeLinvoraState {
    int commInitCalls = 0;
    std::string profile;
    int connectCalls = 0;
    tagConnectParam lastParam{};
    std::vector<uint8_t> lastCookie;
    TavHandle nextHandle = 100;
    int connectResult = 1;
    // The session state each handle reports (3 online); handles not listed are not live.
    std::map<TavHandle, int> state;
    std::vector<std::pair<TavHandle, int>> sends;  // handle, length (-1 the keep-alive)
    int sendResult = 1;
    std::vector<TavHandle> disconnects;
    std::vector<TavHandle> releases;
    int optionsCalls = 0;
    int lastOptionFlags = 0;
    std::string lastOptionTitle;
    int colorCalls = 0;
};

using FakeLinvoraControlFn = FakeLinvoraState* (*)();
