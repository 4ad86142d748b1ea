// The static class: texts (left, centred, right, without wrapping, simple), icons, bitmaps,
// rectangles and frames, etched lines and owner-drawn statics.
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTextLayout>
#include <functional>

#include "ctl_host.h"
#include "gdi_internal.h"
#include "ui/bitmap_io.h"
#include "ui/dc.h"
#include "ui/input.h"
#include "ui/resources.h"
#include "ui/system.h"

namespace ui::ctl {

namespace {

// Shows texts, icons and bitmaps through a QLabel and paints frames, rectangles, etched lines and
// owner-drawn statics itself in WM_PAINT. Build chooses between the two from the type bits and
// records the choice in kind_ and label_; label_ is null for the painted types. Creation loads an
// image named by the window text, then sets the label's text and the mask, and a later change of
// type builds a new widget that has to be filled again. Without SS_NOTIFY the control hands its
// mouse messages to the parent.
UINT TypeOf(std::uint32_t style) { return style & SS_TYPEMASK; }

// Icon and bitmap statics are left out because their window text names a resource and must not be
// displayed.
bool IsText(UINT t) {
    return t == SS_LEFT || t == SS_CENTER || t == SS_RIGHT || t == SS_SIMPLE ||
           t == SS_LEFTNOWORDWRAP;
}

// The text as drawn: "&x" underlines x on Windows; here the mark is dropped, "&&" is one '&'.
QString DisplayText(const std::string& gbk, bool noPrefix) {
    QString t = core::ToQt(gbk);
    // CR LF ends a line, as in every text control.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (noPrefix) return t;
    QString out;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == '&') {
            // The pair is consumed together, so "&&&x" gives "&x": two marks make one '&' and the
            // third is dropped. "A&&B &C" becomes "A&B C".
            if (i + 1 < t.size() && t[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += t[i];
    }
    return out;
}

// A label that lays its text out as device contexts do: lines one cell height apart, each
// baseline at the cell's ascent from the line's top. The toolkit's own line for the CJK faces
// is much taller and would push the glyphs below a row laid out in dialog units.
class TextLabel : public QLabel {
  public:
    // Asked at each paint, so a change of font needs no extra call. The function refers to the
    // owning control and has to be emptied before that control goes.
    std::function<CellMetrics()> cell;
    bool endEllipsis = false;  // SS_ENDELLIPSIS: a line too long for the width ends in "..."

  protected:
    void paintEvent(QPaintEvent* e) override {
        const QString t = text();
        // A label that holds a pixmap has no text, so icons and bitmaps are drawn by QLabel here.
        if (!cell || t.isEmpty()) {
            QLabel::paintEvent(e);
            return;
        }
        const CellMetrics m = cell();
        const QRect cr = contentsRect();
        QTextOption opt(alignment() & Qt::AlignHorizontal_Mask);
        opt.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
        // A text layout breaks lines only at line separators.
        QString laid = t;
        if (endEllipsis && !wordWrap()) {
            const QFontMetrics fm(font());
            QStringList lines = laid.split(QChar('\n'));
            // Each line is shortened by itself, so one long line does not cost the others their
            // ends. This comes before the newlines are replaced, as the split looks for them.
            for (QString& line : lines) line = fm.elidedText(line, Qt::ElideRight, cr.width());
            laid = lines.join(QChar('\n'));
        }
        laid.replace(QChar('\n'), QChar::LineSeparator);
        QTextLayout layout(laid, font());
        layout.setTextOption(opt);
        int y = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text the line takes, so it must be set before the next
            // line is created.
            line.setLineWidth(cr.width());
            // Puts the baseline at y + m.ascent whatever the font's own line ascent is. With a
            // cell ascent of 12, a cell height of 16 and a line ascent of 18, the first line sits
            // at -6 and the second at 10, giving baselines at 12 and 28.
            line.setPosition(QPointF(0, y + m.ascent - line.ascent()));
            y += m.height;
        }
        layout.endLayout();
        int top = cr.top();
        // y is now the height of all lines. Three lines of 16 in a height of 60 start 6 pixels
        // down; text taller than the label gets a negative offset and is cut at both ends.
        if (alignment() & Qt::AlignVCenter) top += (cr.height() - y) / 2;
        QPainter p(this);
        p.setClipRect(cr);
        // QTextLayout draws with the painter's pen, so the label's text colour has to be set by
        // hand.
        p.setPen(palette().color(foregroundRole()));
        layout.draw(&p, QPointF(cr.left(), top));
    }
};

class StaticCtl : public Control {
  protected:
    QWidget* MakeWidget(const CREATESTRUCT& cs) override { return Build(cs.style); }

    QWidget* Build(std::uint32_t style) {
        kind_ = TypeOf(style);
        // OnStyleChanged calls this to replace a widget, so the old pointer is dropped first; it
        // stays null for the types that paint themselves.
        label_ = nullptr;
        if (IsText(kind_) || kind_ == SS_ICON || kind_ == SS_BITMAP) {
            auto* label = new TextLabel;
            // A font in colors_ takes precedence over the control's own. The lambda keeps this,
            // which is why the destructor clears it.
            label->cell = [this] { return CellMetricsOf(colors_.font ? colors_.font : font()); };
            label_ = label;
            // Keeps QLabel from taking text such as "<b>" for markup.
            label_->setTextFormat(Qt::PlainText);
            label_->setAutoFillBackground(false);
            SyncAlignment(style);
            ShowWidget(true);
            return label_;
        }
        ShowWidget(false);  // frames, rectangles, lines and owner-drawn statics paint themselves
        return nullptr;
    }

    void SyncAlignment(std::uint32_t style) {
        if (!label_) return;
        Qt::Alignment a = Qt::AlignTop;
        if (kind_ == SS_CENTER)
            a |= Qt::AlignHCenter;
        else if (kind_ == SS_RIGHT)
            a |= Qt::AlignRight;
        else
            a |= Qt::AlignLeft;
        // For text SS_CENTERIMAGE centres vertically only, and the top flag has to go because the
        // two contradict each other. For images, below, it centres both ways.
        if (style & SS_CENTERIMAGE) a = (a & ~Qt::AlignTop) | Qt::AlignVCenter;
        if (kind_ == SS_ICON || kind_ == SS_BITMAP) {
            a = (style & SS_CENTERIMAGE) ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop);
        }
        label_->setAlignment(a);
        // A line that ends in an ellipsis is never broken.
        const bool ellipsis = (style & SS_ENDELLIPSIS) != 0;
        // SS_SIMPLE and SS_LEFTNOWORDWRAP break only at the newlines in their text.
        label_->setWordWrap(!ellipsis && (kind_ == SS_LEFT || kind_ == SS_CENTER || kind_ == SS_RIGHT));
        if (auto* text = dynamic_cast<TextLabel*>(label_)) text->endEllipsis = ellipsis;
    }

    void SyncText() {
        if (!label_ || !IsText(kind_)) return;
        label_->setText(DisplayText(ui::GetWindowText(m_hWnd), (Style() & SS_NOPREFIX) != 0));
    }

    void SyncImage() {
        if (!label_) return;
        QImage img;
        if (kind_ == SS_ICON) img = detail::IconImage(icon_);
        if (kind_ == SS_BITMAP) {
            if (auto bo = detail::LookupBitmap(bitmap_)) img = bo->image;
        }
        // A missing handle or a type without an image ends here with an empty pixmap, which also
        // removes an image shown before.
        label_->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
    }

    // An icon or picture static made from a template names its resource by its text ("#10111"
    // or "10111").
    void LoadFromText() {
        if (kind_ != SS_ICON && kind_ != SS_BITMAP) return;
        std::string t = ui::GetWindowText(m_hWnd);
        if (!t.empty() && t[0] == '#') t.erase(0, 1);
        // Only a plain number names a resource: "#10111" and "10111" both load 10111, while any
        // other text leaves the handles as they are.
        if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return;
        const UINT id = UINT(std::strtoul(t.c_str(), nullptr, 10));
        if (kind_ == SS_ICON) {
            icon_ = LoadIcon(GetResourceHandle(), id);
            // Falls back to the system's icons when the program's resources have no icon with this
            // number.
            if (!icon_) icon_ = LoadIcon(nullptr, id);
        } else {
            bitmap_ = LoadBitmap(GetResourceHandle(), id);
            // Only a bitmap loaded here is the control's to delete; one set by message stays with
            // its sender.
            ownBitmap_ = bitmap_ != 0;
        }
        SyncImage();
    }

    void Paint() {
        PaintDC dc(m_hWnd);
        Rect c;
        ui::GetClientRect(m_hWnd, &c);
        switch (kind_) {
            case SS_BLACKRECT:
                dc.FillSolidRect(c, GetSysColor(COLOR_WINDOWFRAME));
                break;
            case SS_GRAYRECT:
                dc.FillSolidRect(c, GetSysColor(COLOR_3DSHADOW));
                break;
            case SS_WHITERECT:
                dc.FillSolidRect(c, GetSysColor(COLOR_3DHILIGHT));
                break;
            case SS_BLACKFRAME:
                dc.Draw3dRect(c, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
                break;
            case SS_GRAYFRAME:
                dc.Draw3dRect(c, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DSHADOW));
                break;
            case SS_WHITEFRAME:
                dc.Draw3dRect(c, GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DHILIGHT));
                break;
            case SS_ETCHEDHORZ:
            case SS_ETCHEDVERT:
            case SS_ETCHEDFRAME:
                // A horizontal line is just the top edge of an etched box and a vertical one just
                // its left edge.
                dc.DrawEdge(&c, EDGE_ETCHED,
                            kind_ == SS_ETCHEDHORZ   ? BF_TOP
                            : kind_ == SS_ETCHEDVERT ? BF_LEFT
                                                     : BF_RECT);
                break;
            case SS_OWNERDRAW: {
                DRAWITEMSTRUCT dis;
                dis.CtlType = ODT_STATIC;
                dis.CtlID = UINT(CtrlId());
                dis.itemAction = ODA_DRAWENTIRE;
                if (!ui::IsWindowEnabled(m_hWnd)) dis.itemState |= ODS_DISABLED;
                dis.hwndItem = m_hWnd;
                // The structure and the device context live on this stack frame, so the parent may
                // use them only while it handles the message.
                dis.hDC = &dc;
                dis.rcItem = c;
                if (ParentHwnd())
                    ui::SendMessage(ParentHwnd(), WM_DRAWITEM, WPARAM(CtrlId()), PackPtr(&dis));
                break;
            }
            default:
                break;
        }
    }

    // Frames and rectangles lie around other controls: only their outline band is theirs.
    void SyncMask() {
        auto d = core::Find(m_hWnd);
        if (!d || !d->widget) return;
        const bool frame = kind_ == SS_BLACKFRAME || kind_ == SS_GRAYFRAME ||
                           kind_ == SS_WHITEFRAME || kind_ == SS_ETCHEDFRAME;
        // Clearing matters after a style change from a frame type, or the new widget would keep
        // showing only its outer band.
        if (!frame) {
            d->widget->clearMask();
            return;
        }
        const QRect all = d->widget->rect();
        QRegion ring(all);
        // Cuts out all but a band 2 pixels wide: a frame of 100 by 50 gets a hole of 96 by 46,
        // through which the controls inside stay visible and clickable.
        ring -= QRegion(all.adjusted(2, 2, -2, -2));
        d->widget->setMask(ring);
    }

    // The mask is computed from the widget's size, so an old one would not fit after resizing.
    void OnResized() override { SyncMask(); }

    void OnStyleChanged(std::uint32_t oldStyle, std::uint32_t newStyle) override {
        if (TypeOf(oldStyle) != TypeOf(newStyle)) {
            SetWidget(Build(newStyle));
            // The image goes before the text, because setting a pixmap clears a QLabel's text. In
            // the other order a new text static would come out blank.
            SyncImage();
        } else {
            SyncAlignment(newStyle);
        }
        SyncText();
        SyncMask();
        ui::InvalidateRect(m_hWnd, nullptr, true);
    }

    bool TakesFocusOnClick() const override { return false; }

    LRESULT ForwardToParent(UINT message, WPARAM wParam, LPARAM lParam) {
        const HWND parent = ParentHwnd();
        if (!parent) return 0;
        Point p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // Mouse positions are relative to the receiving window. For a static at (20, 30) in the
        // parent, a click at (5, 5) is passed on as (25, 35).
        MapWindowPoints(m_hWnd, parent, &p, 1);
        return ui::SendMessage(parent, message, wParam,
                               MAKELPARAM(std::uint16_t(p.x), std::uint16_t(p.y)));
    }

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override {
        const bool notify = (Style() & SS_NOTIFY) != 0;
        switch (message) {
            case WM_CREATE:
                LoadFromText();
                SyncText();
                SyncMask();
                return false;
            case WM_SETTEXT:
                *r = CommonProc(message, wParam, lParam);
                // Must follow CommonProc, since SyncText reads the text back from the window.
                SyncText();
                return true;
            case WM_GETDLGCODE:
                *r = DLGC_STATIC;
                return true;
            case WM_NCHITTEST:
                *r = notify ? HTCLIENT : HTTRANSPARENT;
                return true;
            case STM_SETICON:
            case STM_SETIMAGE: {
                LRESULT old = 0;
                // STM_SETICON carries the handle in wParam. STM_SETIMAGE has the image type there
                // and the handle in lParam; a type other than icon or bitmap changes nothing and
                // replies 0.
                if (message == STM_SETICON || wParam == WPARAM(IMAGE_ICON)) {
                    old = LRESULT(icon_);
                    icon_ = HICON(message == STM_SETICON ? wParam : WPARAM(lParam));
                } else if (wParam == WPARAM(IMAGE_BITMAP)) {
                    if (ownBitmap_) DeleteObject(bitmap_);
                    ownBitmap_ = false;
                    old = LRESULT(bitmap_);
                    bitmap_ = std::uintptr_t(lParam);
                }
                SyncImage();
                *r = old;
                return true;
            }
            case STM_GETICON:
                *r = LRESULT(icon_);
                return true;
            case STM_GETIMAGE:
                *r = wParam == WPARAM(IMAGE_ICON) ? LRESULT(icon_) : LRESULT(bitmap_);
                return true;
            case WM_PAINT:
                // Only the types without a label are painted here; for the others the message goes
                // on to the usual handling.
                if (!label_) {
                    Paint();
                    *r = 0;
                    return true;
                }
                return false;
            case WM_ENABLE:
                // The parent is only informed; returning false lets the normal enabling continue.
                if (notify) Command(wParam ? STN_ENABLE : STN_DISABLE);
                return false;
            case WM_LBUTTONDOWN:
                if (notify) {
                    Command(STN_CLICKED);
                    *r = 0;
                    return true;
                }
                *r = ForwardToParent(message, wParam, lParam);
                return true;
            case WM_LBUTTONDBLCLK:
                if (notify) {
                    Command(STN_DBLCLK);
                    *r = 0;
                    return true;
                }
                *r = ForwardToParent(message, wParam, lParam);
                return true;
            case WM_MOUSEMOVE:
            case WM_LBUTTONUP:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONUP:
                if (notify) {
                    if (message == WM_RBUTTONUP) return false;  // WM_CONTEXTMENU
                    *r = 0;
                    return true;
                }
                *r = ForwardToParent(message, wParam, lParam);
                return true;
            case WM_KEYDOWN:
            case WM_KEYUP:
            case WM_CHAR:
                *r = 0;
                return true;
            default:
                return false;
        }
    }

  public:
    ~StaticCtl() override {
        // The label calls back into this object when it paints. With cell empty, a paint that
        // comes later falls back to QLabel's own drawing.
        if (auto* t = dynamic_cast<TextLabel*>(qt_.data())) t->cell = nullptr;
        if (ownBitmap_) DeleteObject(bitmap_);
    }

  private:
    bool ownBitmap_ = false;
    UINT kind_ = SS_LEFT;
    QLabel* label_ = nullptr;
    HICON icon_ = 0;
    std::uintptr_t bitmap_ = 0;
};

const bool kRegistered = [] {
    // Runs while the constant is initialised, so the class is registered without an explicit call.
    // The colour index is raised by one, as Windows expects in a class brush, to keep index 0
    // apart from no brush.
    RegisterControlClass(WC_STATIC, CS_DBLCLKS | CS_PARENTDC, COLOR_3DFACE + 1, IDC_ARROW,
                         [] { return std::make_unique<StaticCtl>(); });
    return true;
}();

}  // namespace
}  // namespace ui::ctl
