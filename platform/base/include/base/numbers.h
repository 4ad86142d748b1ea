// Number parsing and printing in the C locale whatever the environment's locale is, so that a
// decimal comma in the user's settings never breaks "12.5".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// atoi/atol: leading blanks, optional sign, decimal digits; 0 when there are none. 32-bit result
// (the Windows runtime's long), saturating like strtol cut to 32 bits.
int32_t AtoI(std::string_view s);
int64_t AtoI64(std::string_view s);
double AtoF(std::string_view s);
// strtod/strtol/strtoul with the end position (bytes consumed) returned through `consumed`.
double StrToD(std::string_view s, size_t* consumed = nullptr);
int32_t StrToL(std::string_view s, int radix, size_t* consumed = nullptr);
uint32_t StrToUL(std::string_view s, int radix, size_t* consumed = nullptr);

}  // namespace base
