// The settings lists' view of the quotation client: the display settings behind their items and
// the page frames that take a change.
#pragma once

#include <memory>

#include "common/ui/settings_list_services.h"

class CPublicData;

// `data` is the display-settings object the items edit (the process's one in the program).
std::unique_ptr<SettingsListServices> MakeSettingsListService(CPublicData* data);
// Puts the program's service in place for every settings list of the process.
void InstallSettingsListService();
