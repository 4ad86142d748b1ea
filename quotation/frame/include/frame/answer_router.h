// The road of a received packet: a complete packet is checked once, the login and
// initialisation group goes to the quote-service start, everything else to every page frame and
// then once to the open dialogs.
#pragma once

#include <functional>

#include "chart/chart_object.h"
#include "common/comm_binding.h"

// Login and initialisation answers (group 0x01); unset, they are dropped.
using InitAnswerHandler = std::function<void(const CommData& answer, const CommNotifyData& record)>;
void SetInitAnswerHandler(InitAnswerHandler handler);

// A "TAV Comm Data" record. 1 when an answer was passed on, else 0 (progress records, refused
// answers).
int RouteReceivedRecord(const CommNotifyData* record);
