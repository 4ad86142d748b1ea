// The settings dialogs of the quotation client as the program plugs them in: their templates,
// the seams they fill, and the frame windows they are.
#pragma once

#include <memory>
#include <string>

namespace ui {
class Window;
class ResourceModule;
}
class PromptWindow;
struct PublicInputRequest;

// The templates of every settings dialog, in the module.
void RegisterSettingsDialogTemplates(ui::ResourceModule* module);
// The indicator pages of the system settings sheet (the common indicators and the indicator
// combinations): their templates in the module, and the sheet makes them.
void InstallSettingsSheetPages(ui::ResourceModule* module);
// Registers the templates in the program's module and fills the seams the settings dialogs
// serve: the drawings' property sheet, the charts' drawn-line list and (after the settings
// lists' service is in place) the lists' system parameter page and line style dialog.
void InstallSettingsDialogs();

// The frame windows these dialogs are (frame/frame_windows.h).
std::unique_ptr<PromptWindow> MakeNoticePromptWindow(const std::string& text);
int RunPublicInputDialog(const PublicInputRequest& request, std::string* text);
