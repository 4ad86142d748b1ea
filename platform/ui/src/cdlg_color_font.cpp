// Colour and font choosers on the toolkit's dialogs (or the test hook). The font chooser works
// on the logical-font record: what it does not offer keeps the caller's values.
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

#include "base/text.h"
#include "cdlg_internal.h"
#include "core.h"
#include "gdi_internal.h"
#include "ui/app.h"
#include "ui/window.h"

namespace ui {

using namespace cdlg;

namespace {

QColor ToColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
// Drops the alpha of the QColor, as a COLORREF has room for three channels.
COLORREF FromColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// One set of custom colours shared by the ColorDialog objects, so what the user defines in one
// dialog shows up in the next while the program runs.
COLORREF g_savedCustom[16] = {};

}  // namespace

// ---- colours

bool ChooseColor(CHOOSECOLOR* cc) {
    SetLastError(0);
    if (!cc) return false;
    // Without CC_RGBINIT the incoming `rgbResult` is ignored and the choice starts at black.
    const COLORREF start = (cc->Flags & CC_RGBINIT) ? cc->rgbResult : 0;
    // The hook is asked before HasWidgets, so a scripted answer works where no dialog could be
    // shown.
    if (const auto hook = Hook()) {
        test::CommonDialogCall c;
        c.kind = test::CommonDialogCall::Kind::Color;
        c.owner = cc->hwndOwner;
        c.flags = cc->Flags;
        c.color = start;
        if (cc->lpCustColors)
            std::copy(cc->lpCustColors, cc->lpCustColors + 16, c.customColors.begin());
        // A refusal leaves both the result and the caller's custom colours untouched.
        if (!hook(c)) return false;
        // Keeps the three colour bytes and clears the top one.
        cc->rgbResult = c.color & 0x00FFFFFF;
        if (cc->lpCustColors)
            std::copy(c.customColors.begin(), c.customColors.end(), cc->lpCustColors);
        return true;
    }
    if (!HasWidgets()) return false;
    // The toolkit holds custom colours globally, not per dialog, so they are loaded before the
    // dialog is built. `lpCustColors` must point to 16 entries, and customCount guards against a
    // toolkit with fewer.
    if (cc->lpCustColors) {
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, ToColor(cc->lpCustColors[i]));
    }
    // Declared before the dialog so that it is destroyed after it; the dialog uses the parent it
    // supplies.
    ModalScope scope(cc->hwndOwner);
    QColorDialog dlg(ToColor(start), scope.Parent());
    dlg.setOption(QColorDialog::DontUseNativeDialog, true);
    dlg.setWindowTitle(core::ToQt("颜色"));
    const bool ok = dlg.exec() == QDialog::Accepted;
    // Runs before the `ok` test, so custom colours edited in the dialog reach the caller even
    // after a cancel. `rgbResult` changes only on acceptance.
    if (cc->lpCustColors) {
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
            cc->lpCustColors[i] = FromColor(QColorDialog::customColor(i));
    }
    if (!ok) return false;
    cc->rgbResult = FromColor(dlg.selectedColor());
    return true;
}

ColorDialog::ColorDialog(COLORREF clrInit, std::uint32_t dwFlags, Window* pParentWnd) {
    m_cc.rgbResult = clrInit;
    // A black `clrInit` needs no flag, since ChooseColor starts from 0 without it.
    m_cc.Flags = dwFlags | (clrInit ? CC_RGBINIT : 0);
    m_cc.lpCustColors = g_savedCustom;
    m_cc.hwndOwner = pParentWnd ? pParentWnd->m_hWnd : 0;
}

// A cancel and a failure to show the dialog both come back as IDCANCEL.
int ColorDialog::DoModal() { return ChooseColor(&m_cc) ? IDOK : IDCANCEL; }

// Hands out the live 16-entry array: changes made through the pointer appear in the next
// ColorDialog, and the caller must not free it.
COLORREF* ColorDialog::GetSavedCustomColors() { return g_savedCustom; }

// ---- fonts

namespace {

// The toolkit font a record stands for (the face substitution of the drawing layer).
QFont QtFontOf(const LOGFONT& lf) {
    // Works on a copy so that the default height does not leak into the caller's record. A height
    // of -12 is 9 points at 96 pixels per inch.
    LOGFONT at = lf;
    if (at.lfHeight == 0) at.lfHeight = -12;
    const HFONT h = CreateFontIndirect(at);
    QFont f;
    // The font is copied out before the temporary handle is deleted. If the lookup fails, the
    // toolkit's default font is returned.
    if (auto obj = detail::LookupFont(h)) f = obj->Realize(1000).font;
    DeleteObject(h);
    return f;
}

// The chosen font back into the record: face, size, weight, italic, underline, strike-out;
// the other fields stay. The face stays the caller's while the family is unchanged.
void FillRecord(LOGFONT* lf, const QFont& chosen, const QFont& initial, bool effects) {
    // `initial` already carries the substituted face. Writing it back unconditionally would
    // replace the caller's face name with the substitute even when the user changed nothing.
    if (chosen.family() != initial.family()) SetFaceName(lf, core::FromQt(chosen.family()));
    // pointSizeF is -1 for a font sized in pixels, hence the fallback to 9 points.
    const double pt = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : 9.0;
    // Negative heights mean character height without internal leading. 10.5 points give 14 pixels,
    // stored as -14.
    lf->lfHeight = -int(pt * 96.0 / 72.0 + 0.5);
    // Zero lets the width follow from the height; an old width would distort the newly chosen
    // size.
    lf->lfWidth = 0;
    lf->lfWeight = std::clamp(int(chosen.weight()), 100, 900);  // the same scale
    lf->lfItalic = chosen.italic() ? 1 : 0;
    if (effects) {
        lf->lfUnderline = chosen.underline() ? 1 : 0;
        lf->lfStrikeOut = chosen.strikeOut() ? 1 : 0;
    }
}

int PointTenths(const LOGFONT& lf) {
    // The sign only tells how the height is measured, so the magnitude is used. Adding 48, half
    // the divisor, rounds to nearest: 13 pixels are 97.5 tenths and give 98.
    const int h = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    return (h * 720 + 48) / 96;  // pixels at 96 per inch -> tenths of a point
}

// The toolkit's font dialog with a colour button beside it for CF_EFFECTS.
class FontColorDialog : public QDialog {
  public:
    FontColorDialog(QWidget* parent, const QFont& font, COLORREF color, bool withColor)
        : QDialog(parent), color_(color) {
        setWindowTitle(core::ToQt("字体"));
        auto* layout = new QVBoxLayout(this);
        fonts_ = new QFontDialog(font, this);
        fonts_->setOption(QFontDialog::DontUseNativeDialog, true);
        fonts_->setOption(QFontDialog::NoButtons, true);
        // A QFontDialog is a window of its own by default. Plain widget flags let it sit in this
        // layout, and with its buttons switched off the box below is what closes the dialog.
        fonts_->setWindowFlags(Qt::Widget);
        layout->addWidget(fonts_);
        auto* row = new QHBoxLayout;
        if (withColor) {
            auto* pick = new QPushButton(core::ToQt("颜色(&C)..."), this);
            // The picked colour is stored in `color_` at once, but ChooseFont copies it to the
            // caller only if the outer dialog is accepted.
            QObject::connect(pick, &QPushButton::clicked, this, [this] {
                QColorDialog cd(ToColor(color_), this);
                cd.setOption(QColorDialog::DontUseNativeDialog, true);
                if (cd.exec() == QDialog::Accepted) color_ = FromColor(cd.selectedColor());
            });
            row->addWidget(pick);
        }
        auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        box->button(QDialogButtonBox::Ok)->setText(core::ToQt("确定"));
        box->button(QDialogButtonBox::Cancel)->setText(core::ToQt("取消"));
        QObject::connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
        QObject::connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
        row->addWidget(box);
        layout->addLayout(row);
    }
    // Reads the current font, because selectedFont is set when the inner dialog is accepted, and
    // here the outer one is accepted instead.
    QFont Font() const { return fonts_->currentFont(); }
    COLORREF Color() const { return color_; }

  private:
    QFontDialog* fonts_;
    COLORREF color_;
};

}  // namespace

bool ChooseFont(CHOOSEFONT* cf) {
    SetLastError(0);
    // The error code lets a caller tell a bad request from a cancel, which leaves the last error
    // at 0 as set above.
    if (!cf || !cf->lpLogFont) {
        SetLastError(CDERR_INITIALIZATION);
        return false;
    }
    // A reference to the caller's record, so the defaults set below are written before the dialog
    // opens and remain there after a cancel.
    LOGFONT& lf = *cf->lpLogFont;
    if (!(cf->Flags & CF_INITTOLOGFONTSTRUCT)) {
        // Without an initial font the dialog proposes the default one; the record's other
        // fields still come back as they were.
        SetFaceName(&lf, "宋体");
        lf.lfHeight = -12;
        lf.lfWeight = FW_NORMAL;
    }
    const bool effects = (cf->Flags & CF_EFFECTS) != 0;
    if (const auto hook = Hook()) {
        test::CommonDialogCall c;
        c.kind = test::CommonDialogCall::Kind::Font;
        c.owner = cf->hwndOwner;
        c.flags = cf->Flags;
        c.font = lf;
        c.pointSize = PointTenths(lf);
        c.fontColor = cf->rgbColors;
        if (!hook(c)) return false;
        // The script answers the fields a user can change.
        SetFaceName(&lf, c.font.lfFaceName);
        lf.lfHeight = c.font.lfHeight;
        lf.lfWeight = c.font.lfWeight;
        lf.lfItalic = c.font.lfItalic;
        // Without CF_EFFECTS, underline, strike-out and colour keep the caller's values whatever
        // the hook answered.
        if (effects) {
            lf.lfUnderline = c.font.lfUnderline;
            lf.lfStrikeOut = c.font.lfStrikeOut;
            cf->rgbColors = c.fontColor & 0x00FFFFFF;
        }
    } else {
        if (!HasWidgets()) return false;
        ModalScope scope(cf->hwndOwner);
        // Kept beside the dialog because FillRecord compares the chosen family with it.
        const QFont initial = QtFontOf(lf);
        FontColorDialog dlg(scope.Parent(), initial, cf->rgbColors, effects);
        if (dlg.exec() != QDialog::Accepted) return false;
        FillRecord(&lf, dlg.Font(), initial, effects);
        if (effects) cf->rgbColors = dlg.Color();
    }
    if (cf->Flags & CF_LIMITSIZE) {
        // A size outside the limits is brought inside them.
        const int pt = (PointTenths(lf) + 5) / 10;
        // std::clamp requires the lower bound not to exceed the upper. The lower is therefore at
        // least 1 and the upper is raised to it when `nSizeMax` is smaller or unset.
        const int clamped = std::clamp(pt, std::max(1, cf->nSizeMin),
                                       std::max(std::max(1, cf->nSizeMin), cf->nSizeMax));
        // A size already within limits keeps its exact pixel height. With a maximum of 24, a
        // height of -40 counts as 30 points, is clamped to 24 and becomes -32.
        if (clamped != pt) lf.lfHeight = -((clamped * 96 + 36) / 72);
    }
    // Computed after the limits so that it matches the final height: -32 gives 240 tenths.
    cf->iPointSize = PointTenths(lf);
    return true;
}

FontDialog::FontDialog(const LOGFONT* lplfInitial, std::uint32_t dwFlags, Window* pParentWnd) {
    // A given record is copied and flagged as the starting font. Without one the flag is left as
    // passed, and ChooseFont normally fills in its default font.
    if (lplfInitial) {
        m_lf = *lplfInitial;
        dwFlags |= CF_INITTOLOGFONTSTRUCT;
    }
    m_cf.lpLogFont = &m_lf;
    m_cf.Flags = dwFlags;
    m_cf.hwndOwner = pParentWnd ? pParentWnd->m_hWnd : 0;
}

int FontDialog::DoModal() {
    // Set again before each run because `m_cf` points into this object; a pointer copied from
    // another FontDialog would lead to that object's record.
    m_cf.lpLogFont = &m_lf;
    return ChooseFont(&m_cf) ? IDOK : IDCANCEL;
}

}  // namespace ui
