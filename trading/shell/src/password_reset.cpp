#include "trading/shell/account_dialogs.h"

namespace trading::shell {

bool RunPasswordReset(const std::string&, bool) { return false; }

}  // namespace trading::shell
