// The month calendar: the selected day, its range and its notifications.
#include <QCalendarWidget>

#include "ctl_host.h"
#include "ctl_systemtime.h"
#include "ui/input.h"
#include "ui/system.h"

namespace ui::ctl {
namespace {

// Answers the month calendar messages with a QCalendarWidget and turns the widget's signals into
// notifications to the parent. Messages carry SYSTEMTIME values and the widget works with QDate,
// so each handler converts at its edge; outgoing values have a time of midnight. Changes made by a
// message run under a QuietScope on quiet_, and the signal handlers return early while it is set,
// so the parent hears about the user's changes and not its own. The widget must have been made
// before a message is handled here; until then messages are declined.
class MonthCalCtl : public Control {
  protected:
    QWidget* MakeWidget(const CREATESTRUCT&) override {
        cal_ = new QCalendarWidget;
        cal_->setLocale(ChineseLocale());
        cal_->setGridVisible(false);
        cal_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        // This signal also fires when code moves the selection, which is why it needs the quiet_
        // test. One day can be selected at a time, so both ends of the reported range are the
        // same.
        QObject::connect(cal_, &QCalendarWidget::selectionChanged, cal_, [this] {
            if (quiet_) return;
            NMSELCHANGE nm;
            nm.stSelStart = nm.stSelEnd = ToSystemTime(QDateTime(cal_->selectedDate(), QTime()));
            Notify(&nm.nmhdr, MCN_SELCHANGE);
        });
        QObject::connect(cal_, &QCalendarWidget::clicked, cal_, [this](QDate d) {
            if (quiet_) return;
            NMSELCHANGE nm;
            nm.stSelStart = nm.stSelEnd = ToSystemTime(QDateTime(d, QTime()));
            Notify(&nm.nmhdr, MCN_SELECT);
        });
        return cal_;
    }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override {
        if (!cal_) return false;
        switch (message) {
            case WM_GETDLGCODE:
                *r = DLGC_WANTARROWS;
                return true;
            case MCM_GETCURSEL: {
                auto* st = UnpackPtr<SYSTEMTIME>(lParam);
                if (st) *st = ToSystemTime(QDateTime(cal_->selectedDate(), QTime()));
                *r = st ? 1 : 0;
                return true;
            }
            case MCM_SETCURSEL: {
                auto* st = UnpackPtr<const SYSTEMTIME>(lParam);
                // QDate refuses days that don't exist, such as 31 February, so a bad date answers
                // 0 and the old selection stays.
                if (!st || !QDate(st->wYear, st->wMonth, st->wDay).isValid()) {
                    *r = 0;
                    return true;
                }
                // setSelectedDate emits selectionChanged before it returns, so the scope must be
                // open by now.
                QuietScope q(quiet_);
                cal_->setSelectedDate(QDate(st->wYear, st->wMonth, st->wDay));
                *r = 1;
                return true;
            }
            case MCM_SETRANGE: {
                auto* st = UnpackPtr<const SYSTEMTIME>(lParam);
                if (!st) {
                    *r = 0;
                    return true;
                }
                // A narrower range can push the selected day inside it, which would emit
                // selectionChanged as well.
                QuietScope q(quiet_);
                // The parameter points to two entries, the minimum first and the maximum second.
                // An entry is read when its flag is set, so the other may be left unfilled.
                if (wParam & GDTR_MIN)
                    cal_->setMinimumDate(QDate(st[0].wYear, st[0].wMonth, st[0].wDay));
                if (wParam & GDTR_MAX)
                    cal_->setMaximumDate(QDate(st[1].wYear, st[1].wMonth, st[1].wDay));
                *r = 1;
                return true;
            }
            case MCM_GETRANGE: {
                auto* st = UnpackPtr<SYSTEMTIME>(lParam);
                // The caller's buffer must have room for two SYSTEMTIME entries.
                if (st) {
                    st[0] = ToSystemTime(QDateTime(cal_->minimumDate(), QTime()));
                    st[1] = ToSystemTime(QDateTime(cal_->maximumDate(), QTime()));
                }
                *r = GDTR_MIN | GDTR_MAX;
                return true;
            }
            case MCM_GETTODAY: {
                auto* st = UnpackPtr<SYSTEMTIME>(lParam);
                if (st) *st = ToSystemTime(QDateTime(QDate::currentDate(), QTime()));
                *r = st ? 1 : 0;
                return true;
            }
            case MCM_SETTODAY:
                *r = 0;
                return true;
            case MCM_GETMINREQRECT: {
                auto* rc = UnpackPtr<Rect>(lParam);
                const QSize s = cal_->sizeHint();
                if (rc) *rc = Rect(0, 0, s.width(), s.height());
                *r = rc ? 1 : 0;
                return true;
            }
            default:
                return false;
        }
    }

  private:
    QCalendarWidget* cal_ = nullptr;
    int quiet_ = 0;
};

// The initializer registers the class during static initialization, before a window of it can be
// created.
const bool kRegistered = [] {
    RegisterControlClass(MONTHCAL_CLASS, CS_DBLCLKS | CS_PARENTDC, COLOR_WINDOW + 1, IDC_ARROW,
                         [] { return std::make_unique<MonthCalCtl>(); });
    return true;
}();

}  // namespace
}  // namespace ui::ctl
