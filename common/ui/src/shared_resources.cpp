/*
 * Adds the dialog pictures, the shared control pictures, the preview bar template and the path
 * dialog template to one module.
 */
#include "common/ui/shared_resources.h"

#include "common/ui/control_pictures.h"
#include "common/ui/dialog_pictures.h"
#include "common/ui/file_pickers.h"
#include "common/ui/print_preview_window.h"

void RegisterCommonUiResources(ui::ResourceModule* module) {
    RegisterDialogPictures(module);
    RegisterSharedControlPictures(module);
    RegisterPreviewBarTemplate(module);
    RegisterPathDialogTemplate(module);
}
