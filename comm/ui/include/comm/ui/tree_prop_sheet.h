// The container of the communication settings: a property sheet whose tab row is replaced by a
// tree of the page captions on the left and, on the right, a frame around the active page with a
// caption bar that repeats the page's caption and image.
#pragma once

#include <ui/ctl_treeview.h>
#include <ui/dc.h>
#include <ui/image_list.h>
#include <ui/property_sheet.h>

#include <cstdint>
#include <memory>
#include <string>

namespace TreePropSheet {

// Ids of the sheet's own children.
inline constexpr ui::UINT kPageTreeId = 0x7EEE;
inline constexpr ui::UINT kPageFrameId = 0xFFFF;
// Centred both ways on one line, no prefix processing.
inline constexpr ui::UINT kDefaultMessageFormat = 0x825;

// What a page frame shows: an optional caption bar over a message area.
class CPropPageFrame {
  public:
    CPropPageFrame() = default;
    virtual ~CPropPageFrame() = default;
    CPropPageFrame(const CPropPageFrame&) = delete;
    CPropPageFrame& operator=(const CPropPageFrame&) = delete;

    virtual bool CreateFrameWindow(std::uint32_t style, const ui::Rect& rect, ui::Window* parent,
                                   ui::UINT id) = 0;
    virtual ui::Window* FrameWindow() = 0;
    virtual void ShowCaptionBar(bool show);
    virtual void SetCaptionBarHeight(int height);
    virtual void SetCaptionText(const std::string& text, ui::HICON icon);
    virtual void SetMessageText(const std::string& text);
    virtual void SetMessageFormat(ui::UINT format);
    virtual void PaintFrame(ui::DC* dc);
    virtual ui::Rect MessageArea();
    virtual void PaintMessage(ui::DC* dc, const ui::Rect& rect, const std::string& text,
                              ui::UINT format);
    virtual ui::Rect CaptionArea();
    virtual void PaintCaption(ui::DC* dc, const ui::Rect& rect, const std::string& text,
                              ui::HICON icon);

    bool IsCaptionBarShown() const { return showCaption_; }
    int CaptionBarHeight() const { return captionHeight_; }
    const std::string& CaptionText() const { return captionText_; }
    const std::string& MessageText() const { return messageText_; }

  protected:
    // Invalidates with erasing, only once the window exists.
    void SafeInvalidate(const ui::Rect& rect);
    ui::Rect ClientArea();

    bool showCaption_ = false;
    int captionHeight_ = 0;
    std::string captionText_;
    ui::HICON captionIcon_ = 0;
    std::string messageText_;
    ui::UINT messageFormat_ = kDefaultMessageFormat;
};

// The frame's window. Without visual styles (this platform has none) the caption bar is a
// gradient from the inactive caption colour to the colour at the bar's right end.
class CPropPageFrameDefault : public ui::Window, public CPropPageFrame {
  public:
    CPropPageFrameDefault();
    ~CPropPageFrameDefault() override;

    bool CreateFrameWindow(std::uint32_t style, const ui::Rect& rect, ui::Window* parent,
                           ui::UINT id) override;
    ui::Window* FrameWindow() override { return this; }
    void SetCaptionText(const std::string& text, ui::HICON icon) override;
    ui::Rect MessageArea() override;
    ui::Rect CaptionArea() override;
    void PaintCaption(ui::DC* dc, const ui::Rect& rect, const std::string& text,
                      ui::HICON icon) override;

    // The icon of the caption bar (empty without one).
    const ui::ImageList& CaptionImages() const { return images_; }

  protected:
    DECLARE_MESSAGE_MAP()
    void OnPaint();
    bool OnEraseBkgnd(ui::DC* dc);

  private:
    ui::ImageList images_;
};

class CTreePropSheet : public ui::PropertySheet {
  public:
    explicit CTreePropSheet(const std::string& caption, ui::Window* parent = nullptr,
                            ui::UINT selectPage = 0);
    ~CTreePropSheet() override;

    // Refused (false) once the window exists; captions and images follow only in tree mode.
    bool SetTreeMode(bool treeMode, bool showCaptions = false, bool treeImages = false);
    bool SetTreePaneWidth(int width);
    void SetPageImages(const ui::ImageList& images);
    void SetEmptyPageText(const std::string& format) { emptyPageFormat_ = format; }

    virtual std::string MakeEmptyPageText(const std::string& format, const std::string& caption);
    virtual std::unique_ptr<ui::TreeCtrl> NewPageTree();
    virtual std::unique_ptr<CPropPageFrame> NewPageFrame();

    bool OnInitDialog() override;
    bool PreTranslateMessage(ui::MSG* msg) override;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;
    ui::LRESULT DefWindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

    ui::TreeCtrl* PageTree() const { return pageTree_.get(); }
    CPropPageFrame* Frame() const { return frame_.get(); }
    int TreeWidth() const { return treeWidth_; }

  protected:
    DECLARE_MESSAGE_MAP()
    void OnDestroy();
    void RebuildPageTree();
    void SelectCurrentPageItem();
    void RefreshCaption();
    // The item of a caption, made level by level at "::" (nodes that are no page carry -1).
    ui::HTREEITEM ItemOfCaption(const std::string& caption);

  private:
    ui::ImageList pageImages_;
    bool treeMode_ = true;
    std::unique_ptr<ui::TreeCtrl> pageTree_;
    std::unique_ptr<CPropPageFrame> frame_;
    bool inSelChange_ = false;
    bool showCaptions_ = false;
    bool treeImages_ = false;
    ui::ImageList captionImages_;
    ui::ImageList spareImages_;
    std::string emptyPageFormat_;
    int treeWidth_ = 150;
};

}  // namespace TreePropSheet
