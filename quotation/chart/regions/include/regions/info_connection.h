// The information connection's data as the regions take it: the page hands every information
// index answer to its objects' OnCommDataEx, and the items of the answer come from one
// process-wide decoder — our own index decoder unless another is bound.
#pragma once

#include <cstddef>
#include <vector>

#include "chart/chart_object.h"
#include "common/info_provider.h"

// Decodes an index answer of an information kind (status 4: arrived whole) of `received` bytes
// into its entries and, when asked, their runs of one date; false when the bytes are not one.
using InfoIndexDecoder = bool (*)(int kind, int status, const void* answer, size_t received,
                                  std::vector<InfoIndex>* entries,
                                  std::vector<InfoDateGroup>* groups);

// Null binds our own decoder again.
void BindInfoIndexDecoder(InfoIndexDecoder decoder);
InfoIndexDecoder GetInfoIndexDecoder();

// True for the data of the information connection: an index answer (0x0501, 0x0502) with a
// whole request head.
bool IsInfoConnectionData(const CommData* data);
