// The packets with which the data tools send bars to the data server: the history-bar body of
// an instrument's bars, wrapped as a request of its type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/code_info.h"
#include "common/finance_data.h"

inline constexpr uint16_t kBarUploadRequestType = 0x0C01;
inline constexpr uint16_t kBarUploadOption = 4;
inline constexpr size_t kUploadHeadSize = 20;
inline constexpr size_t kUploadUnit = 8;

// The body: a 20-byte head (bar count u16 at 8, period kind u16 at 10, the instrument at 12)
// and the bars as stored 40-byte records.
std::vector<uint8_t> BuildBarUploadBody(const CodeInfo& code, uint16_t kind, const std::vector<StockDay>& bars);
// The request: type u16 at 0, the body's length u32 at 4, 0xFFFF at 16, the option u16 at 18,
// the body from 20 padded with zeros to a multiple of 8. Empty for an empty body.
std::vector<uint8_t> BuildUploadRequest(uint16_t type, const uint8_t* body, size_t length, uint16_t option);
// Hands the request to the active page frame for the data server; false when nothing was sent
// (empty body, no page frame).
bool SendBarUpload(uint16_t type, const uint8_t* body, size_t length, uint16_t option);
