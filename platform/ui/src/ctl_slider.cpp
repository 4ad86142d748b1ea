// The slider (track bar): range, position, page and line sizes, ticks, and the scroll
// notifications to the parent.
#include <QSlider>

#include "ctl_host.h"
#include "ui/input.h"
#include "ui/system.h"

namespace ui::ctl {
namespace {

// Serves the trackbar messages from a QSlider and turns the slider's signals into WM_HSCROLL or
// WM_VSCROLL for the parent. A user action passes through two signals: the first stores a TB_ code
// in pending_, the second sends that code once the value has changed. Changes made by message run
// under quiet_, so the parent hears only of the user's own moves. moved_ stays set from the first
// notification until TB_ENDTRACK closes the gesture at button or key release.
class SliderCtl : public Control {
  protected:
    QWidget* MakeWidget(const CREATESTRUCT& cs) override {
        slider_ = new QSlider((cs.style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal);
        slider_->setRange(0, 100);
        slider_->setPageStep(20);
        slider_->setSingleStep(1);
        if (cs.style & TBS_NOTICKS) {
            slider_->setTickPosition(QSlider::NoTicks);
        } else if (cs.style & TBS_BOTH) {
            slider_->setTickPosition(QSlider::TicksBothSides);
        } else {
            // TBS_TOP and TBS_LEFT are the same bit, and TicksAbove equals TicksLeft, so this
            // choice also serves vertical sliders.
            slider_->setTickPosition((cs.style & TBS_TOP) ? QSlider::TicksAbove
                                                          : QSlider::TicksBelow);
        }
        // Qt emits actionTriggered before the new value is set, so the code is ready when
        // valueChanged runs. An action at the end of the range changes no value and leaves its
        // code in pending_.
        QObject::connect(slider_, &QAbstractSlider::actionTriggered, slider_, [this](int a) {
            if (quiet_) return;
            switch (a) {
                case QAbstractSlider::SliderSingleStepSub:
                    pending_ = TB_LINEUP;
                    break;
                case QAbstractSlider::SliderSingleStepAdd:
                    pending_ = TB_LINEDOWN;
                    break;
                case QAbstractSlider::SliderPageStepSub:
                    pending_ = TB_PAGEUP;
                    break;
                case QAbstractSlider::SliderPageStepAdd:
                    pending_ = TB_PAGEDOWN;
                    break;
                case QAbstractSlider::SliderToMinimum:
                    pending_ = TB_TOP;
                    break;
                case QAbstractSlider::SliderToMaximum:
                    pending_ = TB_BOTTOM;
                    break;
                case QAbstractSlider::SliderMove:
                    pending_ = TB_THUMBTRACK;
                    break;
                default:
                    break;
            }
        });
        QObject::connect(slider_, &QAbstractSlider::valueChanged, slider_, [this](int v) {
            if (quiet_ || pending_ < 0) return;
            Scroll(pending_, v);
            pending_ = -1;
        });
        QObject::connect(slider_, &QAbstractSlider::sliderReleased, slider_, [this] {
            // Ends a drag: the final position, then TB_ENDTRACK. Clearing moved_ keeps
            // WM_LBUTTONUP from sending a second end.
            Scroll(TB_THUMBPOSITION, slider_->value());
            Scroll(TB_ENDTRACK, slider_->value());
            moved_ = false;
        });
        return slider_;
    }
    void Scroll(int code, int pos) {
        const HWND p = ParentHwnd();
        if (!p) return;
        if (code != TB_ENDTRACK) moved_ = true;
        // Only the two thumb codes carry a position, cut to 16 bits: dragging to 70000 sends 4464.
        // For the others the high word is 0 and the parent has to ask with TBM_GETPOS.
        ui::SendMessage(
            p, (Style() & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL,
            MAKEWPARAM(std::uint16_t(code),
                       std::uint16_t(code == TB_THUMBTRACK || code == TB_THUMBPOSITION ? pos : 0)),
            LPARAM(m_hWnd));
    }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override {
        if (!slider_) return false;
        switch (message) {
            case WM_GETDLGCODE:
                *r = DLGC_WANTARROWS;
                return true;
            case TBM_GETPOS:
                *r = slider_->value();
                return true;
            case TBM_SETPOS: {
                // Without this, a code left in pending_ would be reported for a change the program
                // made itself.
                QuietScope q(quiet_);
                slider_->setValue(int(lParam));
                *r = 0;
                return true;
            }
            case TBM_GETRANGEMIN:
                *r = slider_->minimum();
                return true;
            case TBM_GETRANGEMAX:
                *r = slider_->maximum();
                return true;
            case TBM_SETRANGE: {
                QuietScope q(quiet_);
                // The low word is the minimum and the high word the maximum, both signed:
                // 0x0064FFF6 gives -10 to 100.
                slider_->setRange(std::int16_t(LOWORD(std::uint32_t(lParam))),
                                  std::int16_t(HIWORD(std::uint32_t(lParam))));
                *r = 0;
                return true;
            }
            case TBM_SETRANGEMIN: {
                QuietScope q(quiet_);
                slider_->setMinimum(int(lParam));
                *r = 0;
                return true;
            }
            case TBM_SETRANGEMAX: {
                QuietScope q(quiet_);
                slider_->setMaximum(int(lParam));
                *r = 0;
                return true;
            }
            case TBM_SETPAGESIZE:
                *r = slider_->pageStep();
                // The old size is the reply, so it is read before this line replaces it.
                slider_->setPageStep(int(lParam));
                return true;
            case TBM_GETPAGESIZE:
                *r = slider_->pageStep();
                return true;
            case TBM_SETLINESIZE:
                *r = slider_->singleStep();
                slider_->setSingleStep(int(lParam));
                return true;
            case TBM_GETLINESIZE:
                *r = slider_->singleStep();
                return true;
            case TBM_SETTICFREQ:
                slider_->setTickInterval(int(wParam));
                *r = 0;
                return true;
            case WM_LBUTTONUP: {
                const LRESULT res = CommonProc(message, wParam, lParam);
                // A drag has already been closed by sliderReleased if that signal fired in
                // CommonProc; what is left is a click that paged the slider.
                if (moved_ && !slider_->isSliderDown()) {
                    Scroll(TB_ENDTRACK, slider_->value());
                    moved_ = false;
                }
                *r = res;
                return true;
            }
            case WM_KEYUP:
                if (moved_) {
                    Scroll(TB_ENDTRACK, slider_->value());
                    moved_ = false;
                }
                *r = 0;
                return true;
            case WM_CHAR:
                *r = 0;
                return true;
            default:
                return false;
        }
    }

  private:
    QSlider* slider_ = nullptr;
    int quiet_ = 0;
    // -1 means none, because TB_LINEUP is 0.
    int pending_ = -1;
    bool moved_ = false;
};

const bool kRegistered = [] {
    RegisterControlClass(TRACKBAR_CLASS, CS_DBLCLKS | CS_PARENTDC, COLOR_3DFACE + 1, IDC_ARROW,
                         [] { return std::make_unique<SliderCtl>(); });
    return true;
}();

}  // namespace
}  // namespace ui::ctl
