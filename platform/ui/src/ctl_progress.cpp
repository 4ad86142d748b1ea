// The progress bar: range, position, step and colours.
#include <QProgressBar>

#include "ctl_host.h"
#include "ui/image_list.h"
#include "ui/input.h"
#include "ui/system.h"

namespace ui::ctl {
namespace {

// Shows a range and a position in a QProgressBar, driven by the PBM_ messages. The fields lo_, hi_
// and pos_ hold the true state and the widget is a copy of it: handlers change the fields, and
// SetPos clamps the position and calls Sync to push the result out. Messages that change something
// answer with the value from before the change, so the old value has to be taken first.
class ProgressCtl : public Control {
  protected:
    QWidget* MakeWidget(const CREATESTRUCT& cs) override {
        bar_ = new QProgressBar;
        bar_->setTextVisible(false);
        bar_->setOrientation((cs.style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
        Sync();
        return bar_;
    }
    bool TakesFocusOnClick() const override { return false; }
    void Sync() {
        if (!bar_) return;
        // In Qt a range of 0 to 0 turns the bar into a busy indicator. pos_ is still kept up to
        // date, but it is not shown.
        if (Style() & PBS_MARQUEE) {
            bar_->setRange(0, 0);
            return;
        }
        // Both Qt and std::clamp need an upper bound that is not below the lower one, hence the
        // max.
        bar_->setRange(lo_, std::max(lo_, hi_));
        bar_->setValue(std::clamp(pos_, lo_, std::max(lo_, hi_)));
    }
    int SetPos(int p) {
        const int old = pos_;
        // The ends may come in reversed order, and std::clamp is undefined for that, so they are
        // sorted here.
        pos_ = std::clamp(p, std::min(lo_, hi_), std::max(lo_, hi_));
        Sync();
        return old;
    }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override {
        switch (message) {
            case PBM_SETRANGE: {
                *r = LRESULT(std::uint32_t(MAKELONG(std::uint16_t(lo_), std::uint16_t(hi_))));
                // The 16-bit form: both ends are unsigned words.
                lo_ = LOWORD(std::uint32_t(lParam));
                hi_ = HIWORD(std::uint32_t(lParam));
                // A position outside the new range is pulled to its nearer end: 80 becomes 50 when
                // the range shrinks to 0..50.
                SetPos(pos_);
                return true;
            }
            case PBM_SETRANGE32:
                *r = LRESULT(std::uint32_t(MAKELONG(std::uint16_t(lo_), std::uint16_t(hi_))));
                // The answer above packs the old ends into 16 bits each, so it must be built
                // before they are overwritten.
                lo_ = int(std::intptr_t(wParam));
                hi_ = int(lParam);
                SetPos(pos_);
                return true;
            case PBM_GETRANGE: {
                if (auto* pr = UnpackPtr<PBRANGE>(lParam)) {
                    pr->iLow = lo_;
                    pr->iHigh = hi_;
                }
                *r = wParam ? lo_ : hi_;
                return true;
            }
            case PBM_SETPOS:
                *r = SetPos(int(std::intptr_t(wParam)));
                return true;
            case PBM_DELTAPOS:
                *r = SetPos(pos_ + int(std::intptr_t(wParam)));
                return true;
            case PBM_GETPOS:
                *r = pos_;
                return true;
            case PBM_SETSTEP:
                *r = step_;
                step_ = int(std::intptr_t(wParam));
                return true;
            case PBM_STEPIT: {
                *r = pos_;
                int p = pos_ + step_;
                // A step past one end comes in again at the other. With 0..100 and a step of 10,
                // 95 goes to 105 and wraps to 5; with a step of -10, 5 goes to -5 and wraps to 95.
                if (p > std::max(lo_, hi_)) p = std::min(lo_, hi_) + (p - std::max(lo_, hi_));
                if (p < std::min(lo_, hi_)) p = std::max(lo_, hi_) - (std::min(lo_, hi_) - p);
                SetPos(p);
                return true;
            }
            case PBM_SETBARCOLOR:
            case PBM_SETBKCOLOR: {
                COLORREF& c = message == PBM_SETBARCOLOR ? barColor_ : bkColor_;
                *r = LRESULT(c);
                c = COLORREF(lParam);
                // Starting from the base palette lets a colour set back to CLR_DEFAULT disappear
                // again, while the other colour is reapplied.
                QPalette pal = basePalette_;
                if (barColor_ != CLR_DEFAULT) pal.setColor(QPalette::Highlight, ToColor(barColor_));
                if (bkColor_ != CLR_DEFAULT) {
                    pal.setColor(QPalette::Base, ToColor(bkColor_));
                    pal.setColor(QPalette::Window, ToColor(bkColor_));
                }
                if (bar_) bar_->setPalette(pal);
                return true;
            }
            // Keys and characters are taken here and have no effect on the bar.
            case WM_KEYDOWN:
            case WM_KEYUP:
            case WM_CHAR:
                *r = 0;
                return true;
            default:
                return false;
        }
    }

  private:
    QProgressBar* bar_ = nullptr;
    int lo_ = 0, hi_ = 100, pos_ = 0, step_ = 10;
    COLORREF barColor_ = CLR_DEFAULT, bkColor_ = CLR_DEFAULT;
};

const bool kRegistered = [] {
    RegisterControlClass(PROGRESS_CLASS, CS_PARENTDC, COLOR_3DFACE + 1, IDC_ARROW,
                         [] { return std::make_unique<ProgressCtl>(); });
    return true;
}();

}  // namespace
}  // namespace ui::ctl
