// The library's own pictures, drawn in code and registered in its resource module: the manager's
// tab images, the trees' check-box states, the formula images that trees use when the host hands
// over none, and the keyboard wizard's pin. The image lists made from them
// live as long as the process.
#pragma once

#include "ui/types.h"

namespace ui {
class ImageList;
class ResourceModule;
}  // namespace ui

enum LibraryPictureId : ui::UINT {
    kBmpWizardClose = 140,        // the shared close picture of the data tip
    kBmpManagerTabs = 264,        // 4 cells of 16 x 16, mask red
    kBmpTreeStates = 311,         // 4 cells of 16 x 16 (none, unchecked, checked, partly), mask red
    kBmpWizardPinned = 28594,     // 14 x 14
    kBmpWizardUnpinned = 28595,   // 14 x 14
    kBmpFormulaImages = 28601,    // kFormulaImageCells cells of 16 x 16, mask RGB(0, 128, 128)
};

inline constexpr int kFormulaImageCells = 48;
inline constexpr ui::COLORREF kFormulaImageMask = 0x808000;  // RGB(0, 128, 128)
inline constexpr ui::COLORREF kRedMask = 0x0000FF;           // RGB(255, 0, 0)

void RegisterLibraryPictures(ui::ResourceModule* module);

// The manager's tab images, made once.
ui::ImageList* ManagerTabImages();
// The check-box state images of the trees, made once.
ui::ImageList* TreeStateImages();
// The formula images of the trees: the host's list from the handshake, else the library's own.
ui::ImageList* FormulaImages();
