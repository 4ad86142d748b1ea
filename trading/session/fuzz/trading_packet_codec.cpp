// The trading protocol's packets read from a peer: request/reply and push packets, their body,
// list and table texts. Whatever decodes is read as the handlers read it and must decode again
// from its own encoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "trading/packet.h"

namespace {

using namespace trading;

// Every value of the body read as each type a handler asks for.
void ReadBody(const CPairPacket& body) {
    for (const std::string& key : body.GetKeys()) {
        std::string text;
        int32_t number = 0;
        double real = 0;
        char buffer[128];
        HashtableMsg table;
        ArrayListMsg list;
        body.GetParameterVal(key, text);
        body.GetParameterVal(key, number);
        body.GetParameterVal(key, real);
        body.GetParameterVal(key, buffer);
        if (body.GetParameterVal(key, table) == 0) {
            for (size_t row = 0; row < table.size(); ++row) {
                for (const auto& [k, v] : table.GetMap(row)) table.GetDouble(row, k);
            }
        }
        if (body.GetParameterVal(key, list) == 0) {
            list.SizeEx2();
            for (size_t i = 0; i < list.size(); ++i) {
                list.GetValue(i);
                list.GetStringEx(i, 1);
            }
        }
    }
    body.Print("#", "=");
}

// What was decoded encodes into bytes that decode to the same packet.
template <typename Packet>
void CheckRoundTrip(const Packet& packet) {
    Packet again;
    if (again.Decode(packet.Encode()) != 0 || again.GetKeys() != packet.GetKeys()) abort();
}

template <typename Packet>
void DecodePacket(std::string_view bytes) {
    Packet packet;
    if (packet.Decode(bytes) != 0) return;
    packet.GetCmdID();
    ReadBody(packet);
    CheckRoundTrip(packet);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    const uint8_t mode = input.Take<uint8_t>() % 6;
    const std::string rest = input.TakeRestAsString();
    // Most modes put the length field in front, so that the fuzzer need not keep it right.
    const std::string framed = FormatLengthField(rest.size()) + rest;
    switch (mode) {
        case 0:
            DecodePacket<CTradePacket>(framed);
            break;
        case 1:
            DecodePacket<CBroadcastPacket>(framed);
            break;
        case 2:
            DecodePacket<CTradePacket>(rest);
            DecodePacket<CBroadcastPacket>(rest);
            break;
        case 3: {
            ArrayListMsg list;
            if (list.Parse(rest) == 0) {
                ArrayListMsg again;
                if (again.Parse(list.ToString()) != 0 || !(again == list)) abort();
            }
            break;
        }
        case 4: {
            HashtableMsg table;
            if (table.Parse(rest) == 0) {
                HashtableMsg again;
                if (again.Parse(table.ToString()) != 0 || !(again == table)) abort();
            }
            break;
        }
        default: {
            CPairPacket body;
            if (body.ParseBodyText(rest) == 0) {
                ReadBody(body);
                CPairPacket again;
                if (again.ParseBodyText(body.BodyText()) != 0 || again.GetKeys() != body.GetKeys())
                    abort();
            }
            break;
        }
    }
    return 0;
}
