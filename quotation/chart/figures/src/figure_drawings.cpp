// The user drawings of a figure: the tool table, creation and selection, the line commands,
// the list's persistence and the per-instrument drawing files.
#include "figures/figure_drawings.h"

#include <algorithm>
#include <cstring>

#include "base/archive.h"
#include "base/file.h"
#include "base/path.h"
#include "chart/chart_view.h"
#include "common/stock_user_info.h"
#include "figures/minute_figure.h"
#include "figures/tech_kline.h"
#include "ui/input.h"
#include "ui/keys.h"

namespace {

constexpr DrawToolInfo kTools[] = {
    {30095, "阻速线"},      {30096, "上下甘线"},    {30097, "线段"},
    {30098, "直线"},        {30099, "平行线"},      {30100, "黄金分割线"},
    {30101, "波段线"},      {30102, "百分比线"},    {30103, "线性回归"},
    {30104, "线性回归带"},  {30105, "回归通道"},    {30106, "周期线"},
    {30107, "费波拉契线"},  {30108, "矩形", 100, 100, 5},
    {30109, "圆弧"},        {30110, "圆弧"},        {30111, "文本", 100, 20, 5},
    {30112, "向上箭头", 12, 18, 5}, {30113, "向下箭头", 12, 18, 5},
};

DrawLineMaker g_maker = nullptr;

// The drawing mode word the view keeps while a new drawing's handle follows the mouse.
constexpr uint32_t kDrawingModeWord = 0x75A20000;
constexpr uint32_t kSelectionTool = 3;

// The view side a drawing repaints through while it moves: the figure's part of the view.
class FigureViewSide : public DrawLineView {
  public:
    explicit FigureViewSide(CQXMinuteFigure* figure) : figure_(figure) {}
    void Repaint(const ui::Rect& area) override { figure_->Repaint(area); }

  private:
    CQXMinuteFigure* figure_;
};

}  // namespace

const DrawToolInfo* FindDrawTool(int command) {
    for (const DrawToolInfo& tool : kTools)
        if (tool.command == command) return &tool;
    return nullptr;
}

void SetDrawLineMaker(DrawLineMaker maker) { g_maker = maker; }

std::unique_ptr<CDrawLine> CreateDrawLine(int command, const ui::Rect& rect,
                                          DrawLineFigure* figure) {
    if (!FindDrawTool(command) || !g_maker) return nullptr;
    return g_maker(command, rect, figure);
}

bool IsSafeFileNamePart(std::string_view part) {
    if (part.empty() || part.find("..") != std::string_view::npos) return false;
    for (unsigned char c : part)
        if (c == '\\' || c == '/' || c == ':' || c < 0x20) return false;
    return true;
}

int SerializeObjectToFile(base::Object* object, std::string_view path, bool load) {
    if (!object) return 0;
    if (load) {
        std::string bytes;
        if (!base::ReadWholeFile(path, &bytes)) return 0;
        try {
            base::Archive ar{std::string_view(bytes)};
            object->Serialize(ar);
        } catch (const base::ArchiveException& e) {
            // A damaged file would fail again at every load; a record of a tool this program
            // lacks is no damage, and the file stays as it is.
            if (e.cause() != base::kArchiveBadClass) base::File::Remove(path);
            return 0;
        }
        return 1;
    }
    std::string bytes;
    try {
        base::Archive ar(&bytes);
        object->Serialize(ar);
        ar.Close();
    } catch (const base::ArchiveException&) {
        return 0;
    }
    return base::AtomicReplaceFile(path, bytes) ? 1 : 0;
}

// ---- the figure's side ----

void CQXMinuteFigure::AppendDrawLine(std::unique_ptr<CDrawLine> line) {
    if (line) lines_.push_back(std::move(line));
}

void CQXMinuteFigure::ClearDrawLines() {
    current_ = nullptr;
    currentHandle_ = 0;
    lines_.clear();
}

void CQXMinuteFigure::Serialize(base::Archive& ar) {
    if (ar.IsStoring()) {
        ar << int32_t(lines_.size());
        for (auto& line : lines_) {
            ar << int32_t(line->toolCommand);
            line->Serialize(ar);
        }
        return;
    }
    int32_t count = 0;
    ar >> count;
    // Every drawing takes at least its tool command.
    if (count < 0) throw base::ArchiveException(base::kArchiveEndOfFile);
    ar.CheckCount(uint64_t(count), 4);
    for (int32_t i = 0; i < count; ++i) {
        int32_t command = 0;
        ar >> command;
        std::unique_ptr<CDrawLine> line = CreateDrawLine(command, ui::Rect(), this);
        // The stream has no record length to skip an unknown tool by: the load stops there and
        // keeps the drawings read so far.
        if (!line) throw base::ArchiveException(base::kArchiveBadClass);
        line->Serialize(ar);
        line->toolCommand = command;
        line->figure = this;
        lines_.push_back(std::move(line));
    }
}

std::string CQXMinuteFigure::GetDrawFileName(std::string_view code) const {
    return std::string(code) + ".dawline";
}

int CQXMinuteFigure::SaveDrawLines(const StockUserInfo* instrument, int store) {
    if (GetId() != kMainPaneId || !instrument) return 0;
    const std::string code = instrument->codeInfo.GetCode();
    if (code.empty() || !IsSafeFileNamePart(code)) return 0;
    const std::string name = GetDrawFileName(code);
    if (name.empty()) return 0;
    const std::string folder = base::ProgramFolder() + "SaveDrawInfo\\";
    if (store) {
        // A file that holds tools this program lacks is never written over.
        if (name == keptDrawFile_) return 0;
        base::MakeFolder(folder);
        return SerializeObjectToFile(this, folder + name, false);
    }
    // The instrument's file replaces the drawings: the region loads it again on every first
    // answer of an instrument or period.
    ClearDrawLines();
    keptDrawFile_.clear();
    std::string bytes;
    if (!base::ReadWholeFile(folder + name, &bytes)) return 0;
    try {
        base::Archive ar{std::string_view(bytes)};
        Serialize(ar);
    } catch (const base::ArchiveException& e) {
        // The drawings before the record of a tool this program lacks are shown and the file
        // stays as it is; a damaged file would fail again at every load.
        if (e.cause() == base::kArchiveBadClass)
            keptDrawFile_ = name;
        else
            base::File::Remove(folder + name);
        return 0;
    }
    return 1;
}

std::string CDrawTechKLine::GetDrawFileName(std::string_view code) const {
    if (paramName_.empty()) return std::string(code) + "_.dawline";
    if (!IsSafeFileNamePart(paramName_)) return std::string();
    return std::string(code) + "_" + paramName_ + ".dawline";
}

int CQXMinuteFigure::HitTest(int x, int y, CQXView* view, int press) {
    if (!view) return 0;
    const uint32_t w = view->GetDrawToolWord();
    if (w == 0) {
        if (press && !view->IsLastMouseMessage(0x200)) {
            if (current_) InvalidateObject(this, view);
            current_ = nullptr;
            currentHandle_ = 0;
            for (auto& line : lines_) {
                const int handle = line->HitTest(x, y, true);
                if (handle != 0) {
                    current_ = line.get();
                    currentHandle_ = handle;
                    break;
                }
            }
            if (current_) {
                InvalidateObject(this, view);
                return kHitDrawing;
            }
        } else if (press) {
            if (current_) return kHitDrawing;
        }
        if (press) return HitTestValue(x, y, 1) + 1;
        if (current_) {
            currentHandle_ = current_->HitTest(x, y, false);
            if (currentHandle_ != 0) {
                InvalidateObject(this, view);
                return kHitDrawing;
            }
        }
        currentHandle_ = 0;
        return 0;
    }
    if (!press) {
        currentHandle_ = 0;
        return 0;
    }
    if (w == kSelectionTool) return -1;
    if (const DrawToolInfo* tool = FindDrawTool(int(w))) {
        std::unique_ptr<CDrawLine> line =
            CreateDrawLine(tool->command, ui::Rect(x, y, x + tool->width, y + tool->height), this);
        if (!line) return 0;
        line->toolCommand = tool->command;
        std::strncpy(line->toolText, tool->text, sizeof line->toolText - 1);
        currentHandle_ = tool->startHandle;
        if (current_) InvalidateObject(this, view);
        current_ = line.get();
        lines_.push_back(std::move(line));
        view->SetDrawToolWord(kDrawingModeWord);
        return kHitDrawing;
    }
    currentHandle_ = 0;
    return 0;
}

void CQXMinuteFigure::MoveHandleTo(int handle, int x, int y, CQXView*) {
    if (handle != kHitDrawing || !current_) return;
    // The drawing moves the handle (or its body) that the press took.
    FigureViewSide side(this);
    current_->MoveHandleTo(currentHandle_, x, y, &side);
}

int CQXMinuteFigure::OnViewKeyDown(unsigned key, unsigned, unsigned, CQXView* view) {
    if (!current_ || !view) return 0;
    auto it = std::find_if(lines_.begin(), lines_.end(),
                           [&](const std::unique_ptr<CDrawLine>& l) { return l.get() == current_; });
    if (key == ui::VK_DELETE && it != lines_.end()) {
        invalid_ = rect_;
        view->InvalidateObject(this);
        lines_.erase(it);
        current_ = nullptr;
        currentHandle_ = 0;
        return 1;
    }
    FigureViewSide side(this);
    const bool ctrl = ui::GetKeyState(ui::VK_CONTROL) < 0;
    return current_->OnViewKeyDown(int(key), ctrl, &side);
}

void CQXMinuteFigure::OnDblClkHandle(int handle, CQXView*) {
    if (handle < 0 && current_) current_->OnDblClkHandle(currentHandle_);
}

int CQXMinuteFigure::SetCurrentLine(CDrawLine* line, CQXView* view, int command, int force) {
    if (!line) return 0;
    InvalidateObject(this, view);
    current_ = line;
    return DoLineCommand(view, command, force);
}

int CQXMinuteFigure::DoLineCommand(CQXView* view, int command, int force) {
    if (!view || (!current_ && !force)) return 0;
    switch (command) {
        case 0:
            if (current_) current_->OnDblClkHandle(currentHandle_);
            invalid_ = rect_;
            return 1;
        case 1: return CopyLine(current_, view);
        case 2: OnViewKeyDown(ui::VK_DELETE, 0, 0, view); return 1;
        case 3:
            if (lines_.empty()) return 0;
            ClearDrawLines();
            view->InvalidateObject(this);
            return 1;
        case 4:
            if (lines_.empty()) return 0;
            view->ViewHook74(30114, reinterpret_cast<intptr_t>(this));
            return 1;
        case 5: return 1;
        case 6: return int(lines_.size());
        default: return 0;
    }
}

int CQXMinuteFigure::CopyLine(CDrawLine* line, CQXView* view) {
    if (!line) return 0;
    ui::Rect r = line->rect;
    r.OffsetRect(10, 10);
    std::unique_ptr<CDrawLine> copy = CreateDrawLine(line->toolCommand, r, this);
    if (!copy) return 0;
    // Every field of the tool, its own ones included, through its record; what a tool holds
    // beyond it (a text's edit window) stays with the drawing it was copied from.
    try {
        std::string bytes;
        base::Archive out(&bytes);
        line->Serialize(out);
        out.Close();
        base::Archive in{std::string_view(bytes)};
        copy->Serialize(in);
    } catch (const base::ArchiveException&) {
        return 0;
    }
    copy->rect = line->rect;
    copy->style = line->style;
    copy->toolCommand = line->toolCommand;
    copy->figure = this;
    CDrawLine* raw = copy.get();
    lines_.push_back(std::move(copy));
    current_ = raw;
    InvalidateObject(this, view);
    FigureViewSide side(this);
    raw->MoveRect(r, &side);
    return 1;
}
