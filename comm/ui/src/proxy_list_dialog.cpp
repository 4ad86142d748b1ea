/*
 * Runs the proxy list dialog modally with this module's resources in scope.
 */
#include <ui/resources.h>

#include "comm/ui/comm_settings.h"
#include "comm/ui/proxy_dialogs.h"
#include "comm/ui/proxy_settings.h"

int RunProxyListDialog(ui::Window* parent) {
    ui::ResourceScope resources(CommResourceModule());
    ZORDlgProxyList dlg(parent);
    return dlg.DoModal();
}
