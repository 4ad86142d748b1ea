// The formula export format of another vendor, accepted on import. The reader only locates the
// records' parts inside the file's bytes; CExpression::ImportForeign converts them. Every
// position is computed in 64 bits and checked against the buffer before it is read.
#pragma once

#include <string_view>
#include <vector>

#include "formula/expression.h"

// The records of a foreign formula file, pointing into `bytes` (which must outlive them).
// Empty when the buffer is not of that format.
std::vector<VavExpress> ReadForeignFormulas(std::string_view bytes);
