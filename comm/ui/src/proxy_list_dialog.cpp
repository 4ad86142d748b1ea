#include <ui/messages.h>

#include "comm/ui/proxy_settings.h"

int RunProxyListDialog(ui::Window*) { return ui::IDCANCEL; }
