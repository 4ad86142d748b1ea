// The account dialogs the login and the main window open: the password change, the password
// reset, the e-mail setting and the communication settings.
#pragma once

#include <string>

namespace trading::shell {

enum class PasswordKind : int { kFund = 0, kLogin = 1 };

// Modal runs; true when the dialog ended with IDOK (a changed password, a reset done).
bool RunPasswordChange(PasswordKind kind);
bool RunPasswordReset(const std::string& customerCode, bool fundMode);
void RunEmailSetting();
void RunCommSettings();
// The clearing of cached reference data (ServerData.ini).
void RunCacheClearing();

}  // namespace trading::shell

namespace trading::shell {

// The rules of a new password in the change dialog: the message of the first rule broken, or
// empty when the passwords may be sent.
std::string PasswordChangeError(const std::string& oldPassword, const std::string& newPassword,
                                const std::string& confirmation);
// The digit and letter rules shared by the reset dialogs: a message or empty.
std::string NewPasswordRuleError(const std::string& password);

// The network operator to select for a stored "LOGIN.net_agent": the last whose code begins
// with the stored text; -1 for none.
int SelectNetOperator(const std::string& stored);

}  // namespace trading::shell
