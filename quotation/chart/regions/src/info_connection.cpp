/*
 * Recognises information index answers by the type in their first two bytes, and hands out the
 * decoder bound for them or ParseInfoIndexAnswer when none is.
 */
#include "regions/info_connection.h"

#include <cstring>

#include "regions/tech_view_messages.h"

namespace {

// The request head every information answer starts with.
constexpr int32_t kInfoHeadSize = 20;

InfoIndexDecoder& BoundDecoder() {
    // A static inside the function is set up on first use, so binding works even from another
    // file's static initialisation.
    static InfoIndexDecoder decoder = nullptr;
    return decoder;
}

}  // namespace

void BindInfoIndexDecoder(InfoIndexDecoder decoder) { BoundDecoder() = decoder; }

InfoIndexDecoder GetInfoIndexDecoder() {
    const InfoIndexDecoder bound = BoundDecoder();
    return bound ? bound : &ParseInfoIndexAnswer;
}

bool IsInfoConnectionData(const CommData* data) {
    if (!data || !data->data || data->length < kInfoHeadSize) return false;
    uint16_t type = 0;
    std::memcpy(&type, data->data, sizeof type);
    return type == kInfoIndexAnswerType || type == kInfoIndexNextAnswerType;
}
