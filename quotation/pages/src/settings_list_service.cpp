/*
 * Gives the settings lists one interface to the live display settings, so that they needn't know
 * the public data or the page classes. Colours, fonts and options are handed out as small copies,
 * while the setters write straight into the public data. Frame and page calls look up the active
 * frame afresh each time and do nothing, or return 0, when there is no suitable one.
 * InstallSettingsListService registers a single instance for the whole program.
 */
#include "pages/settings_list_service.h"

#include <utility>

#include "chart/public_data.h"
#include "frame/frame_colours.h"
#include "frame/page_view.h"
#include "pages/cut_page.h"
#include "pages/cut_page_frame_view.h"
#include "pages/page_template.h"
#include "shell/main_frame.h"
#include "ui/gdi.h"

namespace {

// The menu page's list is drawn like the classic menu page: its background and text items.
constexpr int16_t kListBackgroundItem = kColorBackground;
constexpr int16_t kCommandTextItem = 2;

class DisplaySettingsListService : public SettingsListServices {
  public:
    // The data is not owned and is used without a null test, so it must exist and outlive the
    // service.
    explicit DisplaySettingsListService(CPublicData* data) : data_(data) {}

    std::optional<ColourSettingView> FindColour(int id) const override {
        // Ids are narrowed to 16 bits here and in the other lookups, so callers have to stay
        // within that range.
        const ColorProperty* item = data_->GetColorItem(int16_t(id));
        if (!item) return std::nullopt;
        return ColourSettingView{ui::COLORREF(item->colour), item->penStyle, item->penWidth};
    }
    void SetColour(int id, ui::COLORREF colour) override {
        // An unknown id is passed over silently; the pen style and width are not touched.
        if (ColorProperty* item = data_->GetColorItem(int16_t(id))) item->colour = colour;
    }
    std::optional<FontSettingView> FindFont(int id) const override {
        const FontProperty* item = data_->GetFontItem(int16_t(id));
        if (!item) return std::nullopt;
        FontSettingView view;
        view.name = item->name;
        // Without a font object the view keeps its default font description, but its name is still
        // filled in.
        if (const ui::Font* font = FontOf(*item)) font->GetLogFont(&view.font);
        return view;
    }
    bool ReplaceFont(int id, const ui::LOGFONT& font) override {
        FontProperty* item = data_->GetFontItem(int16_t(id));
        if (!item) return false;
        // The new font is built before the old one is let go, so a failure leaves the item
        // unchanged. On success the old font object is freed, and pointers to it must not be kept
        // across this call.
        auto made = std::make_unique<ui::Font>();
        if (!made->CreateFontIndirect(font)) return false;
        item->font = std::make_unique<GdiFontObject>(std::move(made));
        return true;
    }
    std::optional<OptionSettingView> FindOption(int index) const override {
        const TavSettingProperty* setting = data_->FindSettingProperty(int16_t(index));
        if (!setting) return std::nullopt;
        OptionSettingView view;
        view.kind = static_cast<int>(setting->kind);
        // For this kind settingId is itself the mask, not a bit number; other kinds leave the mask
        // at its default.
        if (setting->kind == SettingKind::kOptionBit) view.mask = std::uint32_t(setting->settingId);
        view.valueText = setting->value;
        return view;
    }
    std::uint64_t GetOptionWord() const override { return data_->chartOptions; }
    // Replaces the whole word. Callers must read it, change their bits and write it back, or other
    // options are lost, such as the one that moves the cost distribution into the chart.
    void SetOptionWord(std::uint64_t word) override { data_->chartOptions = word; }
    ui::COLORREF GetDisplayBackground() const override { return data_->GetColor(kColorBackground); }
    ui::COLORREF GetListBackground() const override { return data_->GetColor(kListBackgroundItem); }
    ui::COLORREF GetCommandTextColour() const override { return data_->GetColor(kCommandTextItem); }
    const ui::ImageList* GetSettingIcons() const override { return data_->imageList.get(); }

    // The system parameter page and the line-style dialog belong to the settings dialogs,
    // which are not part of this program yet: the option and the line stay as they are.
    void EditSystemParameter(int) override {}
    bool EditLineStyle(int) override { return false; }

    ui::HWND GetActiveFrame() const override {
        ui::FrameWnd* frame = shell::GetActiveChildFrame();
        return frame ? frame->GetSafeHwnd() : 0;
    }
    // The leading :: picks the free function; without it the method would call itself without end.
    void ApplySettingsToAllFrames() override { ::ApplySettingsToAllFrames(); }
    void RunPageCommand(ui::UINT command, int param) override {
        if (CViewCutPage* page = ActiveCutPage(nullptr)) page->OnViewCommand(command, param);
    }
    ui::HWND ActivateCutPage() override {
        CChildFrame* frame = nullptr;
        CViewCutPage* page = ActiveCutPage(&frame);
        if (!page || !frame) return 0;
        frame->SetActiveViewEx(frame->GetActivePageView(), false);
        return page->GetSafeHwnd();
    }

  private:
    // The cut page of the active page frame's active view, or null.
    static CViewCutPage* ActiveCutPage(CChildFrame** frameOut) {
        auto* frame = dynamic_cast<CChildFrame*>(shell::GetActiveChildFrame());
        // Written before the null test, so the caller's pointer is set on failure too.
        if (frameOut) *frameOut = frame;
        if (!frame) return nullptr;
        auto* view = dynamic_cast<CutPageFrameView*>(frame->GetActivePageView());
        return view ? view->GetPage() : nullptr;
    }

    CPublicData* data_;
};

}  // namespace

std::unique_ptr<SettingsListServices> MakeSettingsListService(CPublicData* data) {
    return std::make_unique<DisplaySettingsListService>(data);
}

void InstallSettingsListService() {
    // Made on the first call and kept until the program ends, so the raw pointer handed on stays
    // valid. Later calls install the same object.
    static std::unique_ptr<SettingsListServices> service = MakeSettingsListService(GetPublicData());
    SetSettingsListServices(service.get());
}
