// The rich-edit view the dialogs place as a plain child: it tells its parent of every change of
// its text (EN_CHANGE with its id), as a plain edit does.
#pragma once

#include "ui/ctl_richedit.h"

namespace shell {

class CRichEditViewExt : public ui::RichEditCtrl {
  public:
    // className and windowName are taken as none: the view is always a rich edit.
    bool Create(const char* className, const char* windowName, std::uint32_t style, const ui::Rect& rect,
                ui::Window* parent, ui::UINT nID, void* lpParam = nullptr) override;
};

}  // namespace shell
