// The pages of the options window that this client keeps itself: display, order, cancel and
// feedback. Each reads the process-wide options into its controls and writes them back to the
// options and the user's settings file when stored.
#pragma once

#include <functional>
#include <string>

#include "trading/shell/option_page_base.h"
#include "trading/user_options.h"

namespace trading::shell {

// What storing the options asks of the main window; installed by the main window.
class OptionEffects {
  public:
    virtual ~OptionEffects() = default;
    // The order window moves to the other side.
    virtual void SwapOrderPane() = 0;
    // The main panel lays its panels out again in the style (0 classic, 1 compact).
    virtual void RelayoutMainPanel(int uiStyle) = 0;
    // The upper panel lays itself out after "AlwayShowBS5" changed.
    virtual void RelayoutUpperPanel() = 0;
};
void SetOptionEffects(OptionEffects* effects);

// The options as the pages read and store them (the settings object's, or a test's).
class OptionStore {
  public:
    virtual ~OptionStore() = default;
    virtual UserOptions Get() const = 0;
    virtual void Set(const UserOptions& options) = 0;
    // The user's settings file (Windows form).
    virtual std::string UserIni() const = 0;
    virtual bool PreOrderFeature() const = 0;
    virtual bool StopPLFeature() const = 0;
};
// Null puts the settings object back.
void SetOptionStore(OptionStore* store);
OptionStore& Options();

// Message to the order panel after "ShowDeferMode" was stored.
inline constexpr ui::UINT kMsgShowDeferModeChanged = 1141;

class COptionDisplay : public CModelessBaseDlg {
  public:
    explicit COptionDisplay(ui::Window* parent) : CModelessBaseDlg(180, parent) {}
    ui::DialogTemplate PageTemplate() const override;
    void LoadSettings() override;
    bool Validate() override;
    void SaveSettings() override;
};

class COptionOrder : public CModelessBaseDlg {
  public:
    explicit COptionOrder(ui::Window* parent) : CModelessBaseDlg(182, parent) {}
    ui::DialogTemplate PageTemplate() const override;
    bool OnInitDialog() override;
    void LoadSettings() override;
    void SaveSettings() override;
};

class COptionOrderModify : public CModelessBaseDlg {
  public:
    explicit COptionOrderModify(ui::Window* parent) : CModelessBaseDlg(183, parent) {}
    ui::DialogTemplate PageTemplate() const override;
    void LoadSettings() override;
    void SaveSettings() override;
};

class COptionTips : public CModelessBaseDlg {
  public:
    explicit COptionTips(ui::Window* parent) : CModelessBaseDlg(187, parent) {}
    ui::DialogTemplate PageTemplate() const override;
    void LoadSettings() override;
    void SaveSettings() override;

    // Asks for a sound file (initial folder given); false when the user cancels. Tests answer
    // it themselves.
    using SoundFileChooser = std::function<bool(const std::string& folder, std::string& path)>;
    static void SetSoundFileChooser(SoundFileChooser chooser);

  protected:
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void FillSoundList(int id, const std::string& sound);
    std::string SoundOf(int id) const;
};

}  // namespace trading::shell
