// The shell's parts of the program: the pages' parts, with the settings dialogs' share of the
// start (the style's schemes and hot keys, the tip of the day).
#include "app/program_parts.h"

#include "dialogs/day_tip.h"
#include "dialogs/hot_key_templates.h"
#include "dialogs/scheme_templates.h"
#include "pages/pages_parts.h"

namespace quotation {
namespace {

class ProgramShellParts : public PagesShellParts {
  public:
    void ApplyStyleSchemes() override {
        ApplyTemplate(std::string(), std::string(), kTemplateColours | kTemplateFonts);
        LoadHotKeyTemplate();
    }
    void ShowTipOfTheDay(std::string_view commandLine) override { ShowTipOfTheDayAtStart(commandLine); }
};

}  // namespace

std::unique_ptr<shell::ShellParts> MakeProgramShellParts() { return std::make_unique<ProgramShellParts>(); }

}  // namespace quotation
