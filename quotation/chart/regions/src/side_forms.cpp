/*
 * Keeps one process-wide maker pointer, null until it is set, and gives the scale for item kinds:
 * 1000 for 0, 2 to 11, 22, 23 and 26, otherwise 1.
 */
#include "regions/side_forms.h"

namespace {

SideFormMaker*& Maker() {
    static SideFormMaker* maker = nullptr;
    return maker;
}

}  // namespace

void SetSideFormMaker(SideFormMaker* maker) { Maker() = maker; }
SideFormMaker* GetSideFormMaker() { return Maker(); }

int GetFormValueScale(int itemKind) {
    switch (itemKind) {
    case 0:
    case 22:
    case 23:
    case 26: return 1000;
    default: return itemKind >= 2 && itemKind <= 11 ? 1000 : 1;
    }
}
