// The gate every server answer and push passes before it reaches a page: the length must fit
// what the head announces, the type must be one of the known groups and an answer (not a push)
// must name a requester that is still alive. A refused record is logged once per fault and type,
// so that a misbehaving server cannot fill the run log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class AnswerFault {
    kNone,
    kTooShort,        // shorter than the head
    kLengthMismatch,  // the records the head announces do not fit the length
    kUnknownType,
    kNoRequester,  // the requester key names no live object
};

std::string_view AnswerFaultText(AnswerFault fault);

// The checks of the length and the type only.
AnswerFault CheckAnswerShape(const uint8_t* data, size_t length);

// Whether a requester key names a live object. The default knows chart objects; page parts
// with keys of their own add a lookup of their kind.
using RequesterLookup = bool (*)(uint32_t key);
void AddRequesterLookup(RequesterLookup lookup);
bool IsLiveRequester(uint32_t key);

// Shape, then the requester of an answer (pushes and the login group carry none).
AnswerFault CheckAnswer(const uint8_t* data, size_t length);

// CheckAnswer; a fault is written to the run log the first time it is seen for its type.
bool AcceptAnswer(const uint8_t* data, size_t length);

// Forgets which faults were logged (tests).
void ResetAnswerFaultLog();
