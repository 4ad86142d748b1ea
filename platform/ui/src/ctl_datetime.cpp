// The date and time picker: the time, its range and format, and its notifications.
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QEvent>
#include <cstring>

#include "base/text.h"
#include "ctl_host.h"
#include "ctl_systemtime.h"
#include "ui/input.h"
#include "ui/system.h"

namespace ui::ctl {
namespace {

// Puts the Windows date and time picker messages in front of a QDateTimeEdit, which holds the
// value, the range and the display format. Times cross the border as SYSTEMTIME structures and are
// checked before they are used. Changes made by the user reach the owner as DTN_DATETIMECHANGE,
// while those made by messages raise quiet_ for their duration and stay silent. Showing and hiding
// the calendar is caught by an event filter and reported as drop-down and close-up. Apart from the
// value, none_ remembers that the owner has set the picker to no date.
class DateTimeCtl : public Control {
  protected:
    QWidget* MakeWidget(const CREATESTRUCT& cs) override {
        edit_ = new QDateTimeEdit(QDateTime::currentDateTime());
        edit_->setLocale(ChineseLocale());
        edit_->setFrame(false);
        // The whole mask is compared because DTS_TIMEFORMAT shares a bit with DTS_UPDOWN: a plain
        // non-zero test would take an up-down date picker for a time picker.
        const bool time = (cs.style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
        edit_->setCalendarPopup(!(cs.style & DTS_UPDOWN) && !time);
        edit_->setButtonSymbols((cs.style & DTS_UPDOWN) || time ? QAbstractSpinBox::UpDownArrows
                                                                : QAbstractSpinBox::NoButtons);
        edit_->setDisplayFormat(time                              ? "H:mm:ss"
                                : (cs.style & DTS_LONGDATEFORMAT) ? "yyyy'年'M'月'd'日'"
                                                                  : "yyyy-MM-dd");
        // These bounds hold until DTM_SETRANGE. They do not touch rangeFlags_, so DTM_GETRANGE
        // writes them out but reports neither limit as set.
        edit_->setMinimumDateTime(QDateTime(QDate(1752, 9, 14), QTime(0, 0)));
        edit_->setMaximumDateTime(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
        QObject::connect(edit_, &QDateTimeEdit::dateTimeChanged, edit_, [this] {
            // Qt emits this signal for changes from code too, and quiet_ is what tells the two
            // apart.
            if (quiet_) return;
            NMDATETIMECHANGE nm;
            nm.dwFlags = std::uint32_t(GDT_VALID);
            nm.st = ToSystemTime(edit_->dateTime());
            Notify(&nm.nmhdr, DTN_DATETIMECHANGE);
        });
        if (edit_->calendarPopup()) {
            QCalendarWidget* cal = edit_->calendarWidget();
            cal->setLocale(ChineseLocale());
            // The calendar exists only for pickers with a popup, so time and up-down pickers send
            // neither of these notifications.
            cal->installEventFilter(&popupWatch_);
            popupWatch_.onShow = [this] { Notify(DTN_DROPDOWN); };
            popupWatch_.onHide = [this] { Notify(DTN_CLOSEUP); };
        }
        return edit_;
    }
    UINT CtlColorMessage() const override { return WM_CTLCOLOREDIT; }
    void OnFocus(bool gained) override { Notify(gained ? NM_SETFOCUS : NM_KILLFOCUS); }

    struct PopupWatch : QObject {
        std::function<void()> onShow, onHide;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Show && onShow) onShow();
            if (e->type() == QEvent::Hide && onHide) onHide();
            // The filter only watches: false lets the calendar handle the event as usual.
            return false;
        }
    };

    // Windows pictures ("yyyy-MM-dd dddd", 'quoted' text) to the toolkit's: the letters mean the
    // same; what is neither a picture letter nor quoted is literal.
    static QString ToQtFormat(const std::string& gbk) {
        const QString f = core::ToQt(gbk);
        QString out;
        QString literal;
        // Writes the collected literal text as one quoted run. Thus "yyyy-MM-dd" becomes
        // "yyyy'-'MM'-'dd", and Qt cannot read a literal letter as a picture.
        auto flush = [&] {
            if (!literal.isEmpty()) {
                out += '\'' + QString(literal).replace("'", "''") + '\'';
                literal.clear();
            }
        };
        for (int i = 0; i < f.size(); ++i) {
            const QChar c = f[i];
            if (c == '\'') {
                int j = i + 1;
                while (j < f.size() && f[j] != '\'') literal += f[j++];
                // Moves on to the closing quote. If it is missing, j is at the end of the text, so
                // the rest counts as literal and the loop ends.
                i = j;
                continue;
            }
            if (QString("yMdHhmstg").contains(c)) {
                flush();
                if (c == 't') {
                    out += 'A';  // AM/PM marker
                } else if (c == 'g') {
                    // era: not shown
                } else {
                    out += c;
                }
            } else {
                literal += c;
            }
        }
        flush();
        return out;
    }

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override {
        if (!edit_) return false;
        switch (message) {
            case WM_GETDLGCODE:
                *r = DLGC_WANTARROWS | DLGC_WANTCHARS;
                return true;
            case DTM_GETSYSTEMTIME: {
                auto* st = UnpackPtr<SYSTEMTIME>(lParam);
                if (!st) {
                    *r = GDT_ERROR;
                    return true;
                }
                // With no date set the caller's structure is left untouched.
                if (none_) {
                    *r = GDT_NONE;
                    return true;
                }
                *st = ToSystemTime(edit_->dateTime());
                *r = GDT_VALID;
                return true;
            }
            case DTM_SETSYSTEMTIME: {
                if (LRESULT(wParam) == GDT_NONE) {
                    // No date is accepted only with DTS_SHOWNONE. Without that style the request
                    // answers 0 and the value stays.
                    none_ = (Style() & DTS_SHOWNONE) != 0;
                    *r = none_ ? 1 : 0;
                    return true;
                }
                auto* st = UnpackPtr<const SYSTEMTIME>(lParam);
                if (!st || !ValidTime(*st)) {
                    *r = 0;
                    return true;
                }
                const QDateTime t = FromSystemTime(*st);
                // A time outside the range is refused with 0. Handed to Qt, it would be moved to
                // the nearest bound instead.
                if (t < edit_->minimumDateTime() || t > edit_->maximumDateTime()) {
                    *r = 0;
                    return true;
                }
                QuietScope q(quiet_);
                none_ = false;
                edit_->setDateTime(t);
                *r = 1;
                return true;
            }
            case DTM_SETRANGE: {
                auto* st = UnpackPtr<const SYSTEMTIME>(lParam);
                if (!st) {
                    *r = 0;
                    return true;
                }
                // A narrower range can make Qt move the current value, and that must not be
                // reported as a user's change.
                QuietScope q(quiet_);
                // The structure pair holds the minimum first and the maximum second. An entry that
                // is not flagged, or not valid, leaves its old bound and flag in place.
                if ((wParam & GDTR_MIN) && ValidTime(st[0])) {
                    edit_->setMinimumDateTime(FromSystemTime(st[0]));
                    rangeFlags_ |= GDTR_MIN;
                }
                if ((wParam & GDTR_MAX) && ValidTime(st[1])) {
                    edit_->setMaximumDateTime(FromSystemTime(st[1]));
                    rangeFlags_ |= GDTR_MAX;
                }
                // The popup calendar is given the same days as the edit field.
                if (edit_->calendarPopup())
                    edit_->calendarWidget()->setDateRange(edit_->minimumDate(),
                                                          edit_->maximumDate());
                *r = 1;
                return true;
            }
            case DTM_GETRANGE: {
                auto* st = UnpackPtr<SYSTEMTIME>(lParam);
                if (st) {
                    st[0] = ToSystemTime(edit_->minimumDateTime());
                    st[1] = ToSystemTime(edit_->maximumDateTime());
                }
                *r = rangeFlags_;
                return true;
            }
            case DTM_SETFORMAT: {
                const char* f = UnpackPtr<const char>(lParam);
                const std::uint32_t style = Style();
                const bool time = (style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
                QuietScope q(quiet_);
                // A null or empty format brings back the default for the current style, the same
                // three choices as in MakeWidget.
                if (f && *f) {
                    edit_->setDisplayFormat(ToQtFormat(f));
                } else {
                    edit_->setDisplayFormat(time                           ? "H:mm:ss"
                                            : (style & DTS_LONGDATEFORMAT) ? "yyyy'年'M'月'd'日'"
                                                                           : "yyyy-MM-dd");
                }
                *r = 1;
                return true;
            }
            case DTM_GETMONTHCAL:
                *r = 0;
                return true;
            case DTM_SETMCCOLOR:
            case DTM_GETMCCOLOR:
                *r = 0;
                return true;
            case WM_GETTEXT:
            case WM_GETTEXTLENGTH: {
                // The text is what the field shows, in its current format. It is taken from the
                // widget, and lengths count GBK bytes.
                const std::string t = core::FromQt(edit_->text());
                if (message == WM_GETTEXTLENGTH) {
                    *r = LRESULT(t.size());
                    return true;
                }
                char* buf = UnpackPtr<char>(lParam);
                if (!buf || wParam == 0) {
                    *r = 0;
                    return true;
                }
                // One byte is kept for the terminator. The test for a zero size above is needed,
                // since 0 - 1 would wrap round to a huge size.
                const std::size_t n = base::CharBoundary(t, std::size_t(wParam) - 1);
                std::memcpy(buf, t.data(), n);
                buf[n] = 0;
                *r = LRESULT(n);
                return true;
            }
            case WM_CHAR: {
                const QString t = TakeChar(wParam);
                // Digits are replayed into the widget as key presses that carry the character; a
                // digit's virtual key code equals its ASCII code, 0x35 for '5'. Other characters
                // are dropped.
                if (!t.isEmpty() && t[0].isDigit())
                    ReplayKey(WM_KEYDOWN, WPARAM('0' + (t[0].unicode() - '0')), 0, t);
                *r = 0;
                return true;
            }
            case WM_KEYDOWN:
                // Tab, Enter and Escape are answered here so that the Qt widget does not act on
                // them. Other keys go on.
                if (wParam == WPARAM(VK_TAB) || wParam == WPARAM(VK_RETURN) ||
                    wParam == WPARAM(VK_ESCAPE)) {
                    *r = 0;
                    return true;
                }
                return false;
            default:
                return false;
        }
    }

  private:
    QDateTimeEdit* edit_ = nullptr;
    PopupWatch popupWatch_;
    // Above zero while a message handler changes the widget. It is a count, so scopes may nest.
    int quiet_ = 0;
    bool none_ = false;
    // The GDTR_MIN and GDTR_MAX bits of the limits set so far. Bits are added here and not taken
    // away.
    LRESULT rangeFlags_ = 0;
};

const bool kRegistered = [] {
    // The factory makes one new DateTimeCtl per call, so pickers share no state.
    RegisterControlClass(DATETIMEPICK_CLASS, CS_DBLCLKS | CS_PARENTDC, COLOR_WINDOW + 1, IDC_ARROW,
                         [] { return std::make_unique<DateTimeCtl>(); });
    return true;
}();

}  // namespace
}  // namespace ui::ctl
