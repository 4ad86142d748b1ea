// The library's pictures, drawn in code, and the image lists made from them.
#include "formula_manager/library_pictures.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/host_channel.h"
#include "ui/image_list.h"
#include "ui/resources.h"

namespace {

// Pixels are 0xAARRGGBB.
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kTeal = 0xFF008080;
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kGrey = 0xFF808080;
constexpr std::uint32_t kLight = 0xFFC0C0C0;
constexpr std::uint32_t kFace = 0xFFC0C0C0;  // the 3-D face the buttons map
constexpr std::uint32_t kBlue = 0xFF0000C0;
constexpr std::uint32_t kNavy = 0xFF000080;
constexpr std::uint32_t kGreen = 0xFF008000;
constexpr std::uint32_t kRise = 0xFFE00000;
constexpr std::uint32_t kYellow = 0xFFF0C000;
constexpr std::uint32_t kDarkYellow = 0xFF906000;
constexpr std::uint32_t kGold = 0xFFD4A017;

struct Canvas {
    ui::PixelImage image;
    int x0 = 0;  // the left edge of the cell being drawn
    Canvas(int w, int h, std::uint32_t fill) {
        image.width = w;
        image.height = h;
        image.pixels.assign(std::size_t(w) * std::size_t(h), fill);
    }
    void Set(int x, int y, std::uint32_t c) {
        x += x0;
        if (x >= 0 && y >= 0 && x < image.width && y < image.height)
            image.pixels[std::size_t(y) * std::size_t(image.width) + std::size_t(x)] = c;
    }
    void Fill(int l, int t, int r, int b, std::uint32_t c) {
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) Set(x, y, c);
    }
    void Frame(int l, int t, int r, int b, std::uint32_t c) {
        Fill(l, t, r, t, c);
        Fill(l, b, r, b, c);
        Fill(l, t, l, b, c);
        Fill(r, t, r, b, c);
    }
    void Line(int xa, int ya, int xb, int yb, std::uint32_t c) {
        const int steps = std::max(std::abs(xb - xa), std::abs(yb - ya));
        for (int i = 0; i <= steps; ++i) {
            const int x = steps ? xa + (xb - xa) * i / steps : xa;
            const int y = steps ? ya + (yb - ya) * i / steps : ya;
            Set(x, y, c);
        }
    }
};

// --- shapes of one 16 x 16 cell ---

void Book(Canvas& c, std::uint32_t cover) {
    c.Fill(3, 1, 13, 14, cover);
    c.Frame(3, 1, 13, 14, kBlack);
    c.Fill(4, 2, 5, 13, kBlack);
    c.Fill(12, 3, 12, 13, kWhite);
    c.Fill(7, 4, 11, 5, kWhite);
}

void Folder(Canvas& c, std::uint32_t body, std::uint32_t edge) {
    c.Fill(1, 3, 6, 4, body);
    c.Frame(1, 3, 6, 5, edge);
    c.Fill(1, 5, 14, 13, body);
    c.Frame(1, 5, 14, 13, edge);
    c.Fill(2, 6, 13, 6, kWhite);
}

// A page with text lines and a mark: 0 none, 1 a star, 2 a bold "f", 3 a tick.
void Page(Canvas& c, std::uint32_t lines, int mark, std::uint32_t markColour) {
    c.Fill(3, 1, 12, 14, kWhite);
    c.Frame(3, 1, 12, 14, kGrey);
    for (int y = 4; y <= 12; y += 2) c.Fill(5, y, 10, y, lines);
    if (mark == 1) {
        c.Fill(10, 0, 12, 4, markColour);
        c.Fill(9, 2, 13, 2, markColour);
        c.Set(11, 2, kWhite);
    } else if (mark == 2) {
        c.Fill(6, 4, 10, 12, kWhite);
        c.Fill(8, 4, 9, 12, markColour);
        c.Fill(8, 4, 11, 5, markColour);
        c.Fill(6, 7, 11, 8, markColour);
    } else if (mark == 3) {
        c.Line(6, 9, 8, 11, markColour);
        c.Line(6, 8, 8, 10, markColour);
        c.Line(8, 11, 12, 5, markColour);
        c.Line(8, 10, 12, 4, markColour);
    }
}

// Three candles: rising, falling and a third colour.
void Candles(Canvas& c, std::uint32_t third) {
    const struct {
        int x, top, bottom, wick0, wick1;
        std::uint32_t colour;
    } candles[] = {{2, 5, 11, 2, 13, kRise}, {7, 3, 8, 1, 11, kGreen}, {12, 7, 12, 4, 14, third}};
    for (const auto& k : candles) {
        c.Fill(k.x + 1, k.wick0, k.x + 1, k.wick1, kBlack);
        c.Fill(k.x, k.top, k.x + 2, k.bottom, k.colour);
    }
}

void LineChart(Canvas& c) {
    c.Fill(1, 1, 1, 14, kBlack);
    c.Fill(1, 14, 14, 14, kBlack);
    c.Line(2, 11, 5, 6, kBlue);
    c.Line(5, 6, 8, 9, kBlue);
    c.Line(8, 9, 13, 2, kBlue);
    c.Line(2, 12, 5, 7, kBlue);
    c.Line(5, 7, 8, 10, kBlue);
    c.Line(8, 10, 13, 3, kBlue);
}

void BuySell(Canvas& c) {
    for (int y = 0; y < 5; ++y) c.Fill(4 - y, 1 + y, 4 + y, 1 + y, kRise);
    c.Fill(3, 6, 5, 13, kRise);
    for (int y = 0; y < 5; ++y) c.Fill(11 - y, 14 - y, 11 + y, 14 - y, kGreen);
    c.Fill(10, 2, 12, 9, kGreen);
}

void Funnel(Canvas& c, std::uint32_t colour) {
    for (int y = 0; y < 7; ++y) c.Fill(1 + y, 2 + y, 14 - y, 2 + y, colour);
    c.Fill(1, 2, 14, 2, kBlack);
    c.Fill(7, 9, 8, 14, colour);
    c.Frame(7, 9, 8, 14, kBlack);
}

void CheckBox(Canvas& c, int state) {
    c.Fill(2, 2, 13, 13, kWhite);
    c.Frame(2, 2, 13, 13, kGrey);
    c.Frame(3, 3, 12, 12, kBlack);
    if (state == 2) {
        for (int d = 0; d < 3; ++d) {
            c.Line(5, 7 + d, 7, 9 + d, kBlack);
            c.Line(7, 9 + d, 11, 5 + d, kBlack);
        }
    } else if (state == 3) {
        c.Fill(5, 5, 10, 10, kGrey);
    }
}

// Condition groups: all must hold (two ticks) or one suffices (one tick and a cross).
void ConditionGroup(Canvas& c, bool all) {
    c.Fill(1, 1, 14, 14, kWhite);
    c.Frame(1, 1, 14, 14, kNavy);
    c.Line(3, 4, 4, 6, kGreen);
    c.Line(4, 6, 7, 2, kGreen);
    if (all) {
        c.Line(3, 11, 4, 13, kGreen);
        c.Line(4, 13, 7, 9, kGreen);
    } else {
        c.Line(3, 9, 7, 13, kRise);
        c.Line(7, 9, 3, 13, kRise);
    }
    c.Fill(9, 4, 12, 4, kNavy);
    c.Fill(9, 11, 12, 11, kNavy);
}

ui::PixelImage Strip(int cells, std::uint32_t mask, void (*draw)(Canvas&, int)) {
    Canvas c(cells * 16, 16, mask);
    for (int i = 0; i < cells; ++i) {
        c.x0 = i * 16;
        draw(c, i);
    }
    c.x0 = 0;
    return c.image;
}

void TabCell(Canvas& c, int index) {
    switch (index) {
        case 0: LineChart(c); break;       // technical indicators
        case 1: BuySell(c); break;         // trading systems
        case 2: Funnel(c, kGold); break;   // selection conditions
        default: Candles(c, kYellow); break;  // coloured K-lines
    }
}

void StateCell(Canvas& c, int index) {
    if (index > 0) CheckBox(c, index);
}

// Formula images by index: kinds and tree items that name one of them, the rest pages in
// changing colours so that no index is blank.
void FormulaCell(Canvas& c, int index) {
    static const std::uint32_t others[] = {kBlue, kGreen, kRise, kDarkYellow, kNavy, kGrey};
    switch (index) {
        case 0: Book(c, kBlue); break;                       // a kind root
        case 1: Page(c, kLight, 1, kYellow); break;          // a formula just written
        case 2: Folder(c, kYellow, kDarkYellow); break;      // a group
        case 3: Page(c, kLight, 2, kRise); break;            // a common indicator, selections
        case 4: Page(c, kBlue, 0, 0); break;                 // a formula, trading systems
        case 7: Page(c, kGrey, 0, 0); break;                 // a formula of another kind
        case 8: Candles(c, kYellow); break;                  // a coloured K-line
        case 9: Funnel(c, kBlue); break;                     // a combined condition
        case 27: Book(c, kGreen); break;                     // a root of a loaded file
        case 28: Folder(c, 0xFF80C080, kGreen); break;       // a group of a loaded file
        case 44: ConditionGroup(c, true); break;
        case 45: ConditionGroup(c, false); break;
        default: Page(c, others[index % 6], 3, others[(index + 1) % 6]); break;
    }
}

// The keyboard wizard's pin on the button face: lying (not pinned) or standing (pinned).
ui::PixelImage WizardButton(int size, int kind) {
    Canvas c(size, size, kFace);
    const int cx = size / 2, cy = size / 2;
    if (kind == 0) {  // not pinned
        c.Frame(cx - 1, cy - 2, cx + 3, cy + 2, kBlack);
        c.Fill(cx - 1, cy - 3, cx - 1, cy + 3, kBlack);
        c.Fill(cx - 5, cy, cx - 1, cy, kBlack);
    } else {  // pinned
        c.Fill(cx - 2, cy - 4, cx + 2, cy, kBlack);
        c.Fill(cx - 4, cy + 1, cx + 4, cy + 1, kBlack);
        c.Fill(cx, cy + 1, cx, cy + 5, kBlack);
    }
    return c.image;
}

ui::ImageList* MakeList(ui::UINT id, int cells, ui::COLORREF mask) {
    auto* list = new ui::ImageList;  // lives as long as the process
    ui::ResourceScope resources(LibraryResources());
    if (!list->Create(id, 16, cells, mask)) {
        delete list;
        return nullptr;
    }
    return list;
}

}  // namespace

void RegisterLibraryPictures(ui::ResourceModule* module) {
    if (module == nullptr) return;
    module->AddBitmap(kBmpManagerTabs, Strip(4, kRed, TabCell));
    module->AddBitmap(kBmpTreeStates, Strip(4, kRed, StateCell));
    module->AddBitmap(kBmpFormulaImages, Strip(kFormulaImageCells, kTeal, FormulaCell));
    module->AddBitmap(kBmpWizardUnpinned, WizardButton(14, 0));
    module->AddBitmap(kBmpWizardPinned, WizardButton(14, 1));
}

ui::ImageList* ManagerTabImages() {
    static ui::ImageList* list = MakeList(kBmpManagerTabs, 4, kRedMask);
    return list;
}

ui::ImageList* TreeStateImages() {
    static ui::ImageList* list = MakeList(kBmpTreeStates, 4, kRedMask);
    return list;
}

ui::ImageList* FormulaImages() {
    if (const HostConnection* host = GetHostConnection(); host != nullptr && host->images)
        return host->images;
    static ui::ImageList* list = MakeList(kBmpFormulaImages, kFormulaImageCells, kFormulaImageMask);
    return list;
}
