// The user pages' shortcuts in the keyboard wizard of the formula library: each page of the
// page settings offers its shortcut there, and leaves it when the page is deleted.
#pragma once

#include "formula_manager/host_channel.h"
#include "pages/page_settings.h"

// Hands one shortcut to the wizard (add or remove). False without the library binding or with
// an empty shortcut.
bool RegisterPageShortcut(const WizardPageEntry& entry, WizardPageOperation operation);
// The shortcut of `entry`, or with none those of every user page of `store` (system pages are
// never offered). False when the store lists no page.
bool RegisterPageShortcuts(const CQXPageInfoSetting& store, const PageInfoItem* entry = nullptr);
