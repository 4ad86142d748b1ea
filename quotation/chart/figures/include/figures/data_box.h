// Two relatives of the side tables that a region floats over its figures: the data box of a
// region title (item names over their values) and the magnifier, which shows a snapshot of
// the region's figures stretched into its rectangle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "figures/quote_table.h"
#include "ui/gdi.h"

// The window to which the data box hands its texts instead of showing them (0: none); the
// application sets it while the external data window is open.
void SetExternalDataWindow(ui::HWND window);
ui::HWND GetExternalDataWindow();

// Data-box flags: which items the box shows.
enum DataBoxFlag : uint32_t {
    kBoxNoTime = 0x4,  // day records: prices instead of a time
};

class CDrawBox : public CDrawRTable {
    BASE_RUNTIME_CLASS_ABSTRACT(CDrawBox, CDrawRTable)

  public:
    CDrawBox();
    explicit CDrawBox(const ui::Rect& rect);

    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    // The box takes no keys.
    int OnViewKeyDown(unsigned, unsigned, unsigned, CQXView*) override { return 0; }

    // One name row and one value row per item the flags ask for.
    void BuildLayout(CQXView* view, uint32_t flags);
    // Value i goes under item i; the box widens to its widest value.
    void SetValues(const std::vector<std::string>& values, CQXView* view, ui::DC* dc);
    const std::vector<std::string>& GetItemNames() const { return names_; }
    uint32_t GetFlags() const { return flags_; }

  private:
    uint32_t flags_ = 1;
    std::vector<std::string> values_;
    std::vector<std::string> names_;
};

class CAmpliferBox : public CQXDrawObj {
    BASE_RUNTIME_CLASS_ABSTRACT(CAmpliferBox, CQXDrawObj)

  public:
    CAmpliferBox();
    explicit CAmpliferBox(const ui::Rect& rect);
    ~CAmpliferBox() override;

    void ShowObject(bool show, CQXView* view) override { CQXDrawObj::ShowObject(show, view); }
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    // A new bitmap of the box's size for the region to render into; the bits join the mode.
    ui::Bitmap* CreateSnapshot(CQXView* view, uint32_t modeBits);
    ui::Bitmap* GetSnapshot() const { return bitmap_.get(); }
    uint32_t GetSnapshotMode() const { return mode_; }
    // Draws at once into the context, or without one repaints the whole view.
    void Refresh(CQXView* view, ui::DC* dc);

  private:
    uint32_t mode_ = 2048;
    std::unique_ptr<ui::Bitmap> bitmap_;
};
